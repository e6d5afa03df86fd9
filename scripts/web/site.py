#!/usr/bin/env python3
"""Lays out the browser build's site from the linked game (carvex.js, carvex.wasm, carvex.data) and
the page (web/): every game file gets a content hash in its name (carvex.<hash>.wasm, ...) and
index.html names them with their sizes and hashes, so a redeploy never mixes an old file with a
new one; a service worker (sw.js) caches exactly these files for play without a network; the web
app manifest and icons make the page installable; every text and binary file also gets a
pre-compressed .gz beside it for servers that send those (scripts/web/serve.py does).

    scripts/web/site.py BUILD_DIR SITE_DIR

Prints each file's size, raw and compressed. SITE_DIR is emptied first.
"""
import gzip
import hashlib
import json
import pathlib
import shutil
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
WEB = ROOT / "web"
GAME_FILES = ("js", "wasm", "data")
COMPRESSED = (".html", ".js", ".wasm", ".data", ".webmanifest", ".json")
# The page's notice of the files it loads (index.html reads it before it downloads anything).
FILES_MARK = "/*CARVEX_FILES*/null"


def digest(data):
    return hashlib.sha256(data).hexdigest()


def write(site, name, data, sizes):
    path = site / name
    path.write_bytes(data)
    packed = None
    if path.suffix in COMPRESSED:
        packed = gzip.compress(data, compresslevel=9, mtime=0)
        (site / (name + ".gz")).write_bytes(packed)
    sizes.append((name, len(data), len(packed) if packed is not None else len(data)))


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    build = pathlib.Path(sys.argv[1])
    site = pathlib.Path(sys.argv[2])
    if site.exists():
        shutil.rmtree(site)
    site.mkdir(parents=True)
    sizes = []

    files = {}
    for kind in GAME_FILES:
        data = (build / f"carvex.{kind}").read_bytes()
        sha = digest(data)
        name = f"carvex.{sha[:12]}.{kind}"
        write(site, name, data, sizes)
        files[kind] = {"name": name, "size": len(data), "sha256": sha,
                       "packed": sizes[-1][2]}

    icons = sorted(p.name for p in (WEB / "icons").glob("carvex-*.png"))
    for icon in icons:
        write(site, icon, (WEB / "icons" / icon).read_bytes(), sizes)
    write(site, "favicon.png", (WEB / "icons" / "carvex-48.png").read_bytes(), sizes)

    manifest = {
        "name": "Carvex",
        "short_name": "Carvex",
        "description": "Flip the knife from table to table and cut everything on the way.",
        "start_url": "./",
        "scope": "./",
        "display": "fullscreen",
        "orientation": "portrait",
        "background_color": "#bfe6ff",
        "theme_color": "#8fc8f0",
        "icons": [{"src": icon, "sizes": icon[len("carvex-"):-len(".png")] + "x" +
                   icon[len("carvex-"):-len(".png")], "type": "image/png", "purpose": "any"}
                  for icon in icons],
    }
    write(site, "manifest.webmanifest", json.dumps(manifest, indent=1).encode(), sizes)

    page = (WEB / "index.html").read_text()
    if FILES_MARK not in page:
        raise SystemExit("web/index.html lost its file notice " + FILES_MARK)
    page = page.replace(FILES_MARK, json.dumps(files, separators=(",", ":")))
    page_bytes = page.encode()
    write(site, "index.html", page_bytes, sizes)

    # The service worker keeps one cache per deployment, named after the page it belongs to.
    cached = ["./", *(f["name"] for f in files.values()), "manifest.webmanifest", "favicon.png", *icons]
    worker = (WEB / "sw.js").read_text()
    worker = worker.replace('"CARVEX_VERSION"', json.dumps(digest(page_bytes)[:12]))
    worker = worker.replace("CARVEX_CACHED_FILES", json.dumps(cached))
    worker = worker.replace("CARVEX_FILE_SIZES", json.dumps({f["name"]: f["size"] for f in files.values()}))
    write(site, "sw.js", worker.encode(), sizes)

    # Cache rules for static hosts that read a _headers file (the same rules serve.py follows).
    headers = ["/*", "  Cache-Control: no-cache", *[l for f in files.values() for l in (
        f"/{f['name']}", "  Cache-Control: public, max-age=31536000, immutable")]]
    (site / "_headers").write_text("\n".join(headers) + "\n")

    raw = sum(s[1] for s in sizes)
    packed = sum(s[2] for s in sizes)
    for name, size, small in sizes:
        print(f"web: {name:28} {size:9d} bytes, {small:9d} compressed")
    print(f"web: the site is {raw} bytes, {packed} compressed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
