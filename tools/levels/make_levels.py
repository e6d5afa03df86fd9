#!/usr/bin/env python3
"""Writes Assets/Project/DataTables/LevelMapInfo.txt: the thirty hand-made levels.

Each level names its tables (indices into MapMgr's TableEachList in Main.scene) and the gap left
between one table and the next; the depths follow from them: a table spans 18.5 m and ends at its
depth, the first one starts that gap after the start platform (which ends at z 1), the finish
table's stretch starts that gap after the last table. The first three levels teach, one table kind
each (level 1 with depths of its own, see FIRST_LEVEL_DEPTHS); later ones add tables, wider gaps,
turning tops and targets.
Run `ninja tables` (or cmake --build --preset debug --target tables) afterwards.

    tools/levels/make_levels.py [repository root]
"""
import os
import sys

# Indices into TableEachList.
FRUIT, GAPS, STEPS, SPIN, COMBO, WIDE, PLANK, TURN, HOLE, SHELF, BENCH, CRATES = range(12)
TABLE_LENGTH = 18.5
PLATFORM_END = 1.0

# Level 1 sets its depths itself: a first-time player taps once per landing, and a flight from
# rest always carries the knife the same 3.07 m, so the landings of such a player fall at the
# same places at any reaction time (0.2 to 1.5 s). These depths keep every one of them off the
# gaps (1.8 m after the start platform, 0.6 m before the finish stretch, the finish table's own
# 1 m before its finish surface) and carry the knife through the finish gate blade first.
# Proven by tests/e2e/first_level_test.cpp; move them only with it.
FIRST_LEVEL_DEPTHS = [21.3, 40.4]

LEVELS = [
    ("切水果", [FRUIT], 0.0, FIRST_LEVEL_DEPTHS),
    ("独木桥", [PLANK], 0.0),
    ("箱子台阶", [CRATES], 0.0),
    ("完美连击", [COMBO, FRUIT], 1.5),
    ("桌上的洞", [HOLE, STEPS], 1.6),
    ("小心缝隙", [GAPS, BENCH], 1.7),
    ("高架子", [SHELF, SPIN], 1.8),
    ("转起来", [TURN, COMBO], 2.0),
    ("长桌", [WIDE, PLANK, CRATES], 2.1),
    ("步步惊心", [GAPS, SPIN, HOLE], 2.2),
    ("上上下下", [STEPS, SHELF, COMBO], 2.3),
    ("低处的板凳", [BENCH, TURN, FRUIT], 2.4),
    ("风车", [CRATES, WIDE, SPIN], 2.5),
    ("连环洞", [HOLE, GAPS, SHELF], 2.7),
    ("转盘连击", [COMBO, TURN, BENCH, PLANK], 2.8),
    ("高低错落", [SPIN, CRATES, HOLE, STEPS], 2.9),
    ("大跨步", [SHELF, WIDE, TURN, GAPS], 3.0),
    ("独木与风车", [PLANK, BENCH, SPIN, COMBO], 3.1),
    ("转个不停", [TURN, HOLE, CRATES, WIDE], 3.2),
    ("二十关", [GAPS, SHELF, TURN, SPIN, BENCH], 3.3),
    ("长长的路", [WIDE, COMBO, HOLE, TURN, STEPS], 3.5),
    ("箱子与架子", [CRATES, SPIN, SHELF, TURN, GAPS], 3.6),
    ("旋转木马", [TURN, WIDE, SPIN, HOLE, SHELF], 3.7),
    ("六张桌子", [BENCH, GAPS, TURN, CRATES, SPIN, COMBO], 3.8),
    ("悬空", [HOLE, TURN, SHELF, WIDE, TURN, SPIN], 3.9),
    ("大风车", [SPIN, TURN, BENCH, TURN, SHELF, GAPS], 4.0),
    ("迷宫", [TURN, HOLE, SPIN, TURN, WIDE, SHELF], 4.2),
    ("高手之路", [SHELF, TURN, SPIN, TURN, GAPS, TURN, HOLE], 4.3),
    ("七张桌子", [WIDE, TURN, SHELF, TURN, HOLE, CRATES, TURN], 4.4),
    ("终极挑战", [TURN, SPIN, TURN, SHELF, TURN, WIDE, TURN, HOLE], 4.5),
]


def fmt(v):
    return f"{v:g}"


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    lines = [
        "#\t关卡布局表 LevelMapInfo",
        "#\tId\tName\tLevelTablesArray\tLevelDisArray",
        "#\tint\tstring\tint[]\tfloat[]",
        "#\t关卡编号\t备注\t桌子模板序号（从0起）\t每张桌子的深度Z，最后一项为终点桌",
        "#\tWritten by tools/levels/make_levels.py.",
    ]
    for number, (name, tables, gap, *fixed) in enumerate(LEVELS, start=1):
        depths = []
        start = PLATFORM_END + gap
        for _ in tables + [None]:  # the finish table comes last
            depths.append(round(start + TABLE_LENGTH, 2))
            start = depths[-1] + gap
        if fixed:
            depths = list(fixed[0])
        lines.append(f"{number}\t第{number}关 {name}\t{','.join(map(str, tables))}\t{','.join(map(fmt, depths))}")
    path = os.path.join(root, "Assets/Project/DataTables/LevelMapInfo.txt")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
