#!/usr/bin/env python3
"""Measures how hard each hand-made level is: the autoplay bot plays every level headless at a few
skills and seeds, each play a run of its own (`carvex --autoplay --preview-level N --levels 1`),
many at once. Writes docs/difficulty.md (the table and this command) and docs/images/difficulty.svg
(win rate per level, one line per skill).

    tools/levelcheck/levelcheck.py [--carvex build/release/src/main/carvex] [--levels 1-30]
                                   [--skills 0.3,0.6,0.9] [--seeds 20] [--jobs 12] [--out docs]
                                   [--stack-skill 0.6]

The finish-stack column is the share of the won plays at --stack-skill whose finish table
stacked at least one score block (the knife came near it with cuts still on the HUD's counter).

Use a Release build: a play there takes a fraction of a second of wall time.
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SUMMARY = re.compile(
    r"level (\d+) (won|lost) in ([\d.]+) s \((\d+) frames\): (\d+) taps?, (\d+) cuts?, "
    r"(\d+) perfect combos?, (\d+) finish coins?, (\d+) blocks?")
# A level that has not ended after three minutes of game time counts as lost.
FRAME_LIMIT = 60 * 180


def parse_range(text):
    levels = []
    for part in text.split(","):
        if "-" in part:
            a, b = part.split("-")
            levels.extend(range(int(a), int(b) + 1))
        else:
            levels.append(int(part))
    return levels


def play(carvex, level, skill, seed, work):
    """One level at one skill and seed; returns its result (a dict) or None when it did not end."""
    data = os.path.join(work, f"l{level}-s{skill}-n{seed}")
    command = [carvex, "--headless", "--assets", ROOT, "--data-dir", data, "--seed", str(seed),
               "--autoplay", "--autoplay-skill", str(skill), "--preview-level", str(level),
               "--levels", "1", "--frames", str(FRAME_LIMIT)]
    out = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    shutil.rmtree(data, ignore_errors=True)
    for line in out.stdout.splitlines():
        m = SUMMARY.search(line)
        if m:
            return {"level": int(m[1]), "won": m[2] == "won", "seconds": float(m[3]), "frames": int(m[4]),
                    "taps": int(m[5]), "cuts": int(m[6]), "combos": int(m[7]), "coins": int(m[8]),
                    "blocks": int(m[9])}
    if out.returncode != 0:
        sys.stderr.write(f"levelcheck: {' '.join(command)} failed ({out.returncode}):\n{out.stdout[-2000:]}\n")
    return None


def mean(values):
    return sum(values) / len(values) if values else 0.0


def chart(levels, skills, rates):
    """An SVG line chart: win rate (0-100 %) over the level number, one line per skill."""
    w, h, left, right, top, bottom = 760, 360, 56, 120, 20, 44
    pw, ph = w - left - right, h - top - bottom
    first, last = levels[0], levels[-1]
    span = max(last - first, 1)

    def x(level):
        return left + (level - first) / span * pw

    def y(rate):
        return top + (1.0 - rate) * ph

    colours = ["#d9534f", "#f0ad4e", "#5cb85c", "#337ab7", "#9b59b6"]
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}" '
           'font-family="sans-serif" font-size="12">',
           f'<rect width="{w}" height="{h}" fill="#ffffff"/>']
    for pct in range(0, 101, 20):
        yy = y(pct / 100)
        out.append(f'<line x1="{left}" y1="{yy:.1f}" x2="{left + pw}" y2="{yy:.1f}" stroke="#e3e3e3"/>')
        out.append(f'<text x="{left - 8}" y="{yy + 4:.1f}" text-anchor="end" fill="#555">{pct} %</text>')
    for level in levels:
        if level == first or level == last or level % 5 == 0:
            xx = x(level)
            out.append(f'<line x1="{xx:.1f}" y1="{top + ph}" x2="{xx:.1f}" y2="{top + ph + 4}" stroke="#555"/>')
            out.append(f'<text x="{xx:.1f}" y="{top + ph + 18}" text-anchor="middle" fill="#555">{level}</text>')
    out.append(f'<rect x="{left}" y="{top}" width="{pw}" height="{ph}" fill="none" stroke="#888"/>')
    out.append(f'<text x="{left + pw / 2:.1f}" y="{h - 6}" text-anchor="middle" fill="#333">level</text>')
    out.append(f'<text x="14" y="{top + ph / 2:.1f}" text-anchor="middle" fill="#333" '
               f'transform="rotate(-90 14 {top + ph / 2:.1f})">levels won</text>')
    for i, skill in enumerate(skills):
        colour = colours[i % len(colours)]
        points = " ".join(f"{x(level):.1f},{y(rates[(level, skill)]):.1f}" for level in levels)
        out.append(f'<polyline points="{points}" fill="none" stroke="{colour}" stroke-width="2"/>')
        for level in levels:
            out.append(f'<circle cx="{x(level):.1f}" cy="{y(rates[(level, skill)]):.1f}" r="2.5" fill="{colour}"/>')
        ly = top + 16 + i * 20
        out.append(f'<line x1="{left + pw + 14}" y1="{ly}" x2="{left + pw + 38}" y2="{ly}" stroke="{colour}" '
                   'stroke-width="2"/>')
        out.append(f'<text x="{left + pw + 44}" y="{ly + 4}" fill="#333">skill {skill:g}</text>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--carvex", default=os.path.join(ROOT, "build/release/src/main/carvex"))
    parser.add_argument("--levels", default="1-30")
    parser.add_argument("--skills", default="0.3,0.6,0.9")
    parser.add_argument("--seeds", type=int, default=20)
    parser.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) - 2))
    parser.add_argument("--out", default=os.path.join(ROOT, "docs"))
    parser.add_argument("--stack-skill", type=float, default=0.6)
    args = parser.parse_args()
    if not os.access(args.carvex, os.X_OK):
        sys.exit(f"levelcheck: no carvex at {args.carvex} (cmake --preset release && "
                 "cmake --build --preset release --target carvex)")
    levels = parse_range(args.levels)
    skills = [float(s) for s in args.skills.split(",")]
    if args.stack_skill not in skills:
        skills.append(args.stack_skill)
    seeds = list(range(1, args.seeds + 1))
    jobs = [(level, skill, seed) for level in levels for skill in skills for seed in seeds]

    began = time.monotonic()
    results = {}
    work = tempfile.mkdtemp(prefix="carvex-levelcheck-")
    try:
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            futures = {pool.submit(play, args.carvex, *job, work): job for job in jobs}
            for done, future in enumerate(concurrent.futures.as_completed(futures), start=1):
                results[futures[future]] = future.result()
                if done % 100 == 0 or done == len(jobs):
                    print(f"levelcheck: {done}/{len(jobs)} plays", file=sys.stderr, flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    wall = time.monotonic() - began

    rates, rows, stalls = {}, [], 0
    for level in levels:
        cells = []
        for skill in skills:
            runs = [results[(level, skill, seed)] for seed in seeds]
            stalls += sum(r is None for r in runs)
            ended = [r for r in runs if r is not None]
            rates[(level, skill)] = sum(r["won"] for r in ended) / len(runs)
            cells.append(ended)
        every = [r for c in cells for r in c]
        won = [r for r in every if r["won"]]
        stack_won = [r for r in cells[skills.index(args.stack_skill)] if r["won"]]
        stack = sum(r["blocks"] > 0 for r in stack_won) / len(stack_won) if stack_won else 0.0
        rows.append((level, [rates[(level, s)] for s in skills], every, won, stack))
    game = sum(r["seconds"] for r in results.values() if r)

    command = "tools/levelcheck/levelcheck.py " + " ".join(
        f"--{k} {v}" for k, v in [("levels", args.levels), ("skills", args.skills), ("seeds", args.seeds)])
    md = ["# How hard the levels are", "",
          "The autoplay bot played every hand-made level headless, each play a run of its own that ends",
          "with the level (won: the knife reached the finish table; lost: it fell onto the death ground).",
          "Below skill 1 (`--autoplay-skill`) it plays as a person would: it taps on in the rhythm of the",
          "landings it expects (so a tap may come while the knife is still coming down), answers a knife",
          "off course only after a reaction time, and spreads every aimed tap in time (up to 170 ms at",
          "skill 0). The seed (`--seed`) sets the game's and the bot's generators.",
          f"Each cell: {len(seeds)} seeds. Made by", "", "```", command, "```", "",
          f"({len(jobs)} plays, {game / 60:.1f} min of game time in {wall:.0f} s of wall time on "
          f"{args.jobs} processes, a Release build; {stalls} plays did not end within "
          f"{FRAME_LIMIT // 60} s and count as lost.)", "",
          "![levels won per skill](images/difficulty.svg)", "",
          "Win rate per skill; taps, cuts, perfect combos, finish coins and blocks are means over the won",
          "plays of all skills (a won level's coins are what the finish table paid, its blocks the score",
          "blocks the finish table stacked: the cuts still on the counter when the knife came near).",
          f"Finish stack: the share of the won plays at skill {args.stack_skill:g} that stacked at least one block.",
          "",
          "| level | " + " | ".join(f"won at {s:g}" for s in skills) +
          f" | finish stack at {args.stack_skill:g} | taps | cuts | perfect combos | finish coins | blocks |",
          "|---:|" + "---:|" * len(skills) + "---:|---:|---:|---:|---:|---:|"]
    for level, level_rates, every, won, stack in rows:
        md.append(f"| {level} | " + " | ".join(f"{100 * r:.0f} %" for r in level_rates) +
                  f" | {100 * stack:.0f} %"
                  f" | {mean([r['taps'] for r in won]):.1f} | {mean([r['cuts'] for r in won]):.1f}"
                  f" | {mean([r['combos'] for r in won]):.2f} | {mean([r['coins'] for r in won]):.2f}"
                  f" | {mean([r['blocks'] for r in won]):.2f} |")
    md.append("")
    os.makedirs(os.path.join(args.out, "images"), exist_ok=True)
    with open(os.path.join(args.out, "difficulty.md"), "w", encoding="utf-8") as f:
        f.write("\n".join(md))
    with open(os.path.join(args.out, "images", "difficulty.svg"), "w", encoding="utf-8") as f:
        f.write(chart(levels, skills, rates))
    print("\n".join(md[md.index("![levels won per skill](images/difficulty.svg)") + 4:]))
    print(f"levelcheck: {len(jobs)} plays in {wall:.0f} s; wrote {args.out}/difficulty.md and "
          f"{args.out}/images/difficulty.svg")


if __name__ == "__main__":
    main()
