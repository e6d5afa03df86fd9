#!/usr/bin/env python3
"""Serves the web build's site (build/web/site) for playing and for the browser tests.

    scripts/web/serve.py SITE_DIR [--port N] [--host ADDRESS]

Loopback (127.0.0.1) only unless --host names another address: --host 0.0.0.0 lets a phone on
the same network play, and lets everyone else on that network in too. The files carrying a
content hash in their name are sent as never changing (cached for a year); everything else, the
page first, is checked again on every load. A pre-compressed .gz beside a file is sent to browsers
that take gzip. The cross-origin isolation headers go out too, so a threaded build could be tried
unchanged (the game itself needs none of them: it runs on any static host).
"""
import argparse
import errno
import functools
import http.server
import ipaddress
import os
import re
import sys

HASHED = re.compile(r"\.[0-9a-f]{12}\.(js|wasm|data)$")


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".data": "application/octet-stream", ".webmanifest": "application/manifest+json"}

    def send_head(self):
        # The .gz copy when the browser takes gzip; the file as it is otherwise.
        path = self.translate_path(self.path)
        self._encoded = False
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        accepts = "gzip" in self.headers.get("Accept-Encoding", "")
        if accepts and os.path.isfile(path) and os.path.isfile(path + ".gz"):
            try:
                f = open(path + ".gz", "rb")
            except OSError:
                return super().send_head()
            self._encoded = True
            self._served = path
            fs = os.fstat(f.fileno())
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(path))
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(fs.st_size))
            self.send_header("Last-Modified", self.date_time_string(fs.st_mtime))
            self.end_headers()
            return f
        self._served = path
        return super().send_head()

    def send_response(self, code, message=None):
        self._status = code
        super().send_response(code, message)

    def end_headers(self):
        served = getattr(self, "_served", self.path)
        if getattr(self, "_status", 0) == 200 and HASHED.search(served):
            self.send_header("Cache-Control", "public, max-age=31536000, immutable")
        else:
            self.send_header("Cache-Control", "no-cache")
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        super().end_headers()

    def log_message(self, fmt, *args):
        pass  # quiet: the page's own console tells what happens


def main():
    parser = argparse.ArgumentParser(description="Serves the browser build of Carvex.")
    parser.add_argument("site", help="the site folder (build/web/site)")
    parser.add_argument("--port", type=int, default=8640, help="port (default 8640; 0 picks a free one)")
    parser.add_argument("--host", default="127.0.0.1",
                        help="address to listen on (default 127.0.0.1, this machine only; "
                             "0.0.0.0 opens the game to the whole network)")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.site, "index.html")):
        print(f"serve: {args.site} has no index.html (scripts/web/build.sh makes the site)", file=sys.stderr)
        return 1
    handler = functools.partial(Handler, directory=args.site)
    try:
        server = http.server.ThreadingHTTPServer((args.host, args.port), handler)
    except OSError as e:
        if e.errno == errno.EADDRINUSE:
            print(f"serve: port {args.port} on {args.host} is already in use (another server, perhaps an "
                  f"earlier serve.py, still runs); pick another with --port N", file=sys.stderr)
        elif e.errno == errno.EADDRNOTAVAIL:
            print(f"serve: {args.host} is not an address of this machine", file=sys.stderr)
        else:
            print(f"serve: cannot listen on {args.host}:{args.port}: {e.strerror}", file=sys.stderr)
        return 1
    host, port = server.server_address[:2]
    shown = "127.0.0.1" if host in ("0.0.0.0", "") else host
    print(f"Carvex in the browser: http://{shown}:{port}/", flush=True)
    try:
        loopback = ipaddress.ip_address(host).is_loopback
    except ValueError:
        loopback = False
    if not loopback:
        print(f"serve: listening on {host}: anyone on the network can open the game at this machine's "
              f"address, port {port}", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
