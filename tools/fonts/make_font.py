#!/usr/bin/env python3
"""Builds the UI font: a subset of Noto Sans CJK SC Bold (face 2 of the collection) holding
printable ASCII plus every other character that the game's templates, scenes, data tables and
game sources use. Writes Assets/Project/Fonts/CarvexUI.otf and charset.txt (the characters it
covers), so a later check can tell when a new text needs a rebuild.

    tools/fonts/make_font.py            # rebuild the font
    tools/fonts/make_font.py --check    # exit 1 when some used character is not covered
"""
import os
import subprocess
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SOURCE_FONT = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"
FACE_SC = 2
OUT_DIR = os.path.join(ROOT, "Assets", "Project", "Fonts")
TEXT_SUFFIXES = (".prefab", ".scene", ".json", ".txt")
CODE_SUFFIXES = (".h", ".cpp")
# Punctuation the UI may compose at run time (numbers, "+N", timers, tips).
EXTRA = "：，。！？、～~…·—“”‘’（）《》【】×÷％+-"


def used_characters():
    chars = set(chr(c) for c in range(0x20, 0x7F))
    chars.update(EXTRA)
    roots = [(os.path.join(ROOT, "Assets"), TEXT_SUFFIXES),
             (os.path.join(ROOT, "src", "game"), CODE_SUFFIXES)]
    for root, suffixes in roots:
        for folder, _, files in os.walk(root):
            for name in sorted(files):
                if not name.endswith(suffixes) or name == "charset.txt":
                    continue
                with open(os.path.join(folder, name), encoding="utf-8", errors="ignore") as f:
                    text = f.read()
                # The string tables' comments are for translators, never drawn.
                if os.path.basename(folder) == "Texts":
                    text = "\n".join(l for l in text.splitlines() if not l.lstrip().startswith("#"))
                for ch in text:
                    if ord(ch) >= 0x80 and ch.isprintable():
                        chars.add(ch)
    return "".join(sorted(chars))


def main():
    chars = used_characters()
    charset_path = os.path.join(OUT_DIR, "charset.txt")
    if "--check" in sys.argv:
        covered = set(open(charset_path, encoding="utf-8").read()) if os.path.exists(charset_path) else set()
        missing = [c for c in chars if c not in covered]
        if missing:
            print("font: characters used but not in the UI font (run tools/fonts/make_font.py): "
                  + "".join(missing))
            return 1
        return 0
    os.makedirs(OUT_DIR, exist_ok=True)
    with open(charset_path, "w", encoding="utf-8") as f:
        f.write(chars)
    subprocess.run(["pyftsubset", SOURCE_FONT, f"--font-number={FACE_SC}",
                    f"--text-file={charset_path}", "--layout-features=*", "--no-hinting",
                    "--desubroutinize",
                    f"--output-file={os.path.join(OUT_DIR, 'CarvexUI.otf')}"], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
