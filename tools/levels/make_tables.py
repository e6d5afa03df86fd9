#!/usr/bin/env python3
"""Writes the table templates that are built from parts: tops, legs, crates and the targets on
them (Assets/Project/Prefabs/Tables/Table_{Plank,Crates,Hole,Shelf,Bench,Turn}.prefab).

Every table spans local z -18.5 to 0 with its origin where the level builder places it (world
(0, -3, depth)); a normal top stands at local y -2 (world -5) and the floor at local -4 (world -7).
Run it after changing a layout here; the output is the same for the same script.

    tools/levels/make_tables.py [repository root]
"""
import json
import re
import os
import sys

TARGETS = "Assets/Project/Prefabs/Targets/"
FLOOR = -4.0  # local y of the death ground's top
# Height of a target's origin above the surface it stands on.
LIFT = {"CardboardBox": 0.225, "FoamBlock": 0.15, "CheeseWheel": 0.11, "Donut": 0.05}

HEADER = """// Placed by the level builder with its origin at the layout's depth (world (0, -3, depth)); like
// every table it spans local z -18.5 to 0. Table tops stand at world y -5 (1 m below the start
// platform) unless said otherwise and are tagged "SafeSpot" (the knife sticks in them). One tap
// carries the knife about 3.1 m forward, a second tap in mid-air 4.5 to 6.3 m.
// Written by tools/levels/make_tables.py; change the script, not this file.
//
"""


class Table:
    def __init__(self, name):
        self.name = name
        self.children = []
        self.count = {}

    def _name(self, base):
        self.count[base] = self.count.get(base, 0) + 1
        return f"{base}{self.count[base]}"

    def top(self, z0, z1, top=-2.0, width=1.4, thick=0.4, color="#E8C28E", legs=True, name=None):
        """A table top from z0 to z1 whose upper face is at local y `top`, on four legs."""
        name = name or self._name("Top")
        self.children.append({
            "name": name, "tag": "SafeSpot",
            "transform": {"position": [0, r(top - thick / 2), r((z0 + z1) / 2)],
                          "scale": [width, thick, r(z1 - z0)]},
            "components": [{"type": "MeshShape", "shape": "box", "color": color},
                           {"type": "BoxCollider"}]})
        if legs:
            leg_h = top - thick - FLOOR
            xs = [-(width / 2 - 0.15), width / 2 - 0.15] if width > 0.6 else [0]
            zs = [z0 + 0.35, z1 - 0.35] if z1 - z0 > 1.2 else [(z0 + z1) / 2]
            for i, z in enumerate(zs):
                for j, x in enumerate(xs):
                    self.leg(f"{name}Leg{i}{'LR'[j] if len(xs) > 1 else ''}", x, z, FLOOR + leg_h / 2, leg_h)
        return name

    def leg(self, name, x, z, y, height, radius=0.07, color="#B98A5A"):
        self.children.append({
            "name": name, "transform": {"position": [r(x), r(y), r(z)]},
            "components": [{"type": "MeshShape", "shape": "cylinder", "radius": radius,
                            "height": r(height), "segments": 12, "color": color}]})

    def block(self, name, x, y, z, size, color, tag=None):
        """A plain box (decoration unless tagged), centred at (x, y, z)."""
        child = {"name": name, "transform": {"position": [r(x), r(y), r(z)], "scale": [r(s) for s in size]},
                 "components": [{"type": "MeshShape", "shape": "box", "color": color}]}
        if tag:
            child["tag"] = tag
            child["components"].append({"type": "BoxCollider"})
        self.children.append(child)

    def crate(self, z0, z1, top, color):
        """A stack of crates from the floor up to `top`, all of it a surface the knife sticks in."""
        name = self._name("Crate")
        self.block(name, 0, (FLOOR + top) / 2, (z0 + z1) / 2, [1.3, top - FLOOR, z1 - z0], color, "SafeSpot")
        # Slats: a darker band round the top of each crate.
        self.block(f"{name}Band", 0, top - 0.12, (z0 + z1) / 2, [1.34, 0.1, z1 - z0 + 0.04], "#A0703F")

    def target(self, kind, z, surface=-2.0, combo=None, turn=None, parent=None):
        child = {"template": f"{TARGETS}{kind}.prefab", "name": self._name(kind),
                 "transform": {"position": [0, r(surface + LIFT.get(kind, 0.0)), r(z)]}}
        components = []
        if combo in ("first", "both"):
            components.append({"type": "KnifeTargetComboFirst"})
        if combo in ("last", "both"):
            components.append({"type": "KnifeTargetComboLast"})
        if turn:
            components.append({"type": "TargetRotator", "RotatorVector3Speed": turn})
        if components:
            child["components"] = components
        (parent if parent is not None else self.children).append(child)
        return child

    def write(self, root, comment):
        path = os.path.join(root, "Assets/Project/Prefabs/Tables", f"{self.name}.prefab")
        text = HEADER + "".join(f"// {line}\n" if line else "//\n" for line in comment.split("\n"))
        body = json.dumps({"name": self.name, "children": self.children}, indent=2, ensure_ascii=False)
        # Vectors on one line, as in the hand-written templates.
        body = re.sub(r"\[\s*(-?[0-9.]+),\s*(-?[0-9.]+),\s*(-?[0-9.]+)\s*\]", r"[\1, \2, \3]", body)
        text += body
        with open(path, "w", encoding="utf-8") as f:
            f.write(text + "\n")


def r(v):
    v = round(v, 4)
    return int(v) if v == int(v) else v


def plank(root):
    t = Table("Table_Plank")
    # One long narrow plank on trestles, no gap: the second lesson (new fruit, a thin board).
    t.top(-18.5, 0, width=0.36, thick=0.16, color="#D9A066", legs=False, name="Plank")
    for z in (-17.5, -12.5, -7.5, -1.0):
        t.block(f"Trestle{int(-z * 10)}", 0, (FLOOR - 2.16) / 2, z, [1.0, -2.16 - FLOOR, 0.12], "#8D6E63")
    for kind, z in (("Pear", -15.6), ("Pear", -15.1), ("Candle", -12.6), ("Pear", -9.7),
                    ("Candle", -9.2), ("Pear", -6.4), ("Pear", -5.9), ("Candle", -3.2), ("Pear", -2.7)):
        t.target(kind, z)
    t.write(root, "Table_Plank: one long narrow plank on trestles, no gap; pears and candles stand on it\n"
                  "in pairs.")


def crates(root):
    t = Table("Table_Crates")
    # Crates standing edge to edge, each a little higher or lower than the last: no gap, the third
    # lesson (heights).
    tops = [-2.0, -1.75, -2.0, -2.25, -2.0, -1.7, -1.95, -2.2, -2.0]
    colors = ["#C8965A", "#D4A76A", "#BF8B4E"]
    z = -18.5
    for i, top in enumerate(tops):
        t.crate(z, z + 2.05, top, colors[i % 3])
        z += 2.05
    for kind, zc, i in (("Apple", -16.0, 1), ("Orange", -13.6, 2), ("Can", -11.9, 3), ("Donut", -9.6, 4),
                        ("Apple", -7.8, 5), ("Orange", -5.6, 6), ("Donut", -3.5, 7), ("Can", -1.3, 8)):
        t.target(kind, zc, surface=tops[i])
    t.write(root, "Table_Crates: a row of crates edge to edge, their tops 0.25 to 0.3 m higher or lower\n"
                  "than the one before; no gap, but a blade into a crate's side sticks lower down.")


def hole(root):
    t = Table("Table_Hole")
    # One long table with a hole in the middle: a single tap from the wrong place drops through.
    t.top(-18.5, -10.9, color="#E3B77F")
    t.top(-8.3, 0, color="#E3B77F")
    for x in (-0.72, 0.72):  # the frame that runs past the hole (no collider: it is under the edge)
        t.block(f"Rail{'LR'[x > 0]}", x, -2.25, -9.6, [0.08, 0.3, 2.8], "#B98A5A")
    for kind, z in (("CheeseWheel", -16.8), ("Watermelon", -13.0), ("Pear", -11.6), ("Pumpkin", -7.4),
                    ("CheeseWheel", -4.6), ("Orange", -2.2), ("Orange", -1.7)):
        t.target(kind, z)
    t.write(root, "Table_Hole: one long table with a 2.6 m hole in its middle; a watermelon and a pear\n"
                  "wait at its near edge, a pumpkin at its far one.")


def shelf(root):
    t = Table("Table_Shelf")
    t.top(-18.5, -13.2)
    # The shelf: 1.1 m higher than a table, reached only from the top of a flight.
    t.top(-11.9, -6.2, top=-0.9, width=1.2, thick=0.3, color="#A1887F")
    t.top(-4.6, 0)
    for kind, z, s in (("Apple", -15.0, -2.0), ("Candle", -10.6, -0.9), ("Bottle", -9.0, -0.9),
                       ("Candle", -7.4, -0.9), ("Can", -3.0, -2.0), ("Bread", -1.2, -2.0)):
        t.target(kind, z, surface=s)
    t.write(root, "Table_Shelf: a high shelf (world y -3.9, 1.1 m above a table top) between two tables,\n"
                  "with gaps of 1.3 and 1.6 m; candles and a bottle stand on the shelf.")


def bench(root):
    t = Table("Table_Bench")
    t.top(-18.5, -14.0)
    # The bench: 1.2 m lower, 0.8 m over the death ground.
    t.top(-12.6, -5.4, top=-3.2, width=1.2, thick=0.25, color="#90A4AE")
    t.top(-3.8, 0)
    for kind, z, s in (("Orange", -15.5, -2.0), ("Pumpkin", -10.8, -3.2), ("CheeseWheel", -8.9, -3.2),
                       ("Pumpkin", -6.8, -3.2), ("Apple", -2.0, -2.0), ("Apple", -1.5, -2.0)):
        t.target(kind, z, surface=s)
    t.write(root, "Table_Bench: a low bench (world y -6.2, 0.8 m over the death ground) between two\n"
                  "tables, with gaps of 1.4 and 1.6 m; pumpkins and a cheese on the bench.")


def turn(root):
    t = Table("Table_Turn")
    t.top(-18.5, -14.2)
    # The turning table: a long board turning about its pedestal, 40 degrees a second. Lined up
    # with the row it spans 4.8 m and the gaps to either table are 2 m; across it, 4 m.
    t.leg("Pedestal", 0, -9.2, (FLOOR - 2.4) / 2, -2.4 - FLOOR, radius=0.25, color="#7E8C99")
    board = {"name": "TurnTop", "tag": "SafeSpot",
             "transform": {"position": [0, -2.2, -9.2]},
             "components": [{"type": "MeshShape", "shape": "box", "size": [1.4, 0.4, 4.8], "color": "#F0B36B"},
                            {"type": "BoxCollider", "size": [1.4, 0.4, 4.8]},
                            {"type": "TargetRotator", "RotatorVector3Speed": [0, 40, 0]}],
             "children": []}
    t.children.append(board)
    for kind, z in (("Donut", -1.6), ("Pear", 0.0), ("Donut", 1.6)):
        child = t.target(kind, z, surface=0.2, parent=board["children"])
    t.top(-4.2, 0)
    for kind, z in (("Orange", -16.4), ("Candle", -2.6), ("Watermelon", -1.4)):
        t.target(kind, z)
    t.write(root, "Table_Turn: a turning table: a 4.8 m board on a pedestal turns 40 degrees a second\n"
                  "with donuts and a pear on it; the knife lands on it when it lines up with the row.")


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    for make in (plank, crates, hole, shelf, bench, turn):
        make(root)


if __name__ == "__main__":
    main()
