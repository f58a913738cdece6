#!/usr/bin/env python3
"""A small static server for the runner's web page.

Serves the files of one folder (the web build's output) with the types a
browser needs (application/wasm for the WebAssembly, the manifest's type),
compressed with gzip when the browser accepts it, and nothing outside the
folder. Only GET and HEAD. Prints the address to open, one per line, then
serves until interrupted.

Usage: serve.py [--host ADDRESS] [--port N] FOLDER
  --host  the address to listen on (default 127.0.0.1, this machine only;
          0.0.0.0 for every network of this machine, so a phone on the same
          network can play)
  --port  the port (default 8080; 0 picks a free one)
"""

import argparse
import gzip
import hashlib
import http.server
import os
import socket
import sys
import threading

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".svg": "image/svg+xml",
    ".png": "image/png",
}
COMPRESSIBLE = {".html", ".js", ".css", ".json", ".webmanifest", ".wasm", ".data", ".svg"}


class Files:
    """The folder's files, read and compressed once per change of the file."""

    def __init__(self, root):
        self.root = os.path.realpath(root)
        self.cache = {}
        self.lock = threading.Lock()

    def resolve(self, url_path):
        """The file for a request path, or None when it is not inside the folder."""
        path = url_path.split("?", 1)[0].split("#", 1)[0]
        try:
            from urllib.parse import unquote

            path = unquote(path, errors="strict")
        except UnicodeDecodeError:
            return None
        if "\0" in path:
            return None
        if path.endswith("/"):
            path += "index.html"
        full = os.path.realpath(os.path.join(self.root, path.lstrip("/")))
        if os.path.commonpath([full, self.root]) != self.root or not os.path.isfile(full):
            return None
        return full

    def read(self, full, compressed):
        """The body to send and its entity tag (a hash of the file's bytes)."""
        stat = os.stat(full)
        key = (full, compressed)
        with self.lock:
            hit = self.cache.get(key)
            if hit and hit[0] == (stat.st_mtime_ns, stat.st_size):
                return hit[1], hit[2]
        with open(full, "rb") as f:
            body = f.read()
        tag = '"%s%s"' % (hashlib.sha256(body).hexdigest()[:32], "-gz" if compressed else "")
        if compressed:
            body = gzip.compress(body, compresslevel=9, mtime=0)
        with self.lock:
            self.cache[key] = ((stat.st_mtime_ns, stat.st_size), body, tag)
        return body, tag


def make_handler(files):
    class Handler(http.server.BaseHTTPRequestHandler):
        server_version = "runner-web"
        sys_version = ""

        # As the base class's, with the body's size in the request's log line.
        def send_response(self, code, message=None, size="-"):
            self.log_request(code, size)
            self.send_response_only(code, message)
            self.send_header("Server", self.version_string())
            self.send_header("Date", self.date_time_string())

        def do_GET(self):
            self.answer(send_body=True)

        def do_HEAD(self):
            self.answer(send_body=False)

        def answer(self, send_body):
            full = files.resolve(self.path)
            if full is None:
                self.send_error(404, "Not Found")
                return
            extension = os.path.splitext(full)[1].lower()
            accepts_gzip = "gzip" in self.headers.get("Accept-Encoding", "")
            compressed = accepts_gzip and extension in COMPRESSIBLE
            try:
                body, tag = files.read(full, compressed)
            except OSError:
                self.send_error(404, "Not Found")
                return
            # The browser has this build's file already.
            if tag in [t.strip() for t in self.headers.get("If-None-Match", "").split(",")]:
                self.send_response(304, size=0)
                self.send_header("ETag", tag)
                self.send_header("Cache-Control", "no-cache")
                self.end_headers()
                return
            self.send_response(200, size=len(body))
            self.send_header("Content-Type", TYPES.get(extension, "application/octet-stream"))
            self.send_header("Content-Length", str(len(body)))
            if compressed:
                self.send_header("Content-Encoding", "gzip")
            self.send_header("Vary", "Accept-Encoding")
            self.send_header("ETag", tag)
            # The service worker keeps the offline copy; the browser asks
            # again each time so that a new build shows at once.
            self.send_header("Cache-Control", "no-cache")
            self.send_header("X-Content-Type-Options", "nosniff")
            self.end_headers()
            if send_body:
                self.wfile.write(body)

        def log_message(self, format, *args):
            if os.environ.get("RUNNER_WEB_QUIET"):
                return
            sys.stderr.write("serve: %s %s\n" % (self.address_string(), format % args))

    return Handler


def addresses(host, port):
    if host not in ("0.0.0.0", "::"):
        shown = "[%s]" % host if ":" in host else host
        return ["http://%s:%d/" % (shown, port)]
    found = ["http://127.0.0.1:%d/" % port]
    # This machine's own addresses, as its name resolves (no packet is sent).
    try:
        infos = socket.getaddrinfo(socket.gethostname(), port, socket.AF_INET, socket.SOCK_STREAM)
    except OSError:
        infos = []
    for address in sorted({info[4][0] for info in infos}):
        if not address.startswith("127."):
            found.append("http://%s:%d/   (from another device on the same network)" % (address, port))
    return found


def main():
    parser = argparse.ArgumentParser(description="Serves the runner's web page.")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("folder")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.folder, "index.html")):
        sys.exit("serve: %s has no index.html (build the web page first: scripts/web)" % args.folder)

    family = socket.AF_INET6 if ":" in args.host else socket.AF_INET

    class Server(http.server.ThreadingHTTPServer):
        address_family = family
        daemon_threads = True

    try:
        server = Server((args.host, args.port), make_handler(Files(args.folder)))
    except OSError as e:
        sys.exit("serve: cannot listen on %s port %d: %s" % (args.host, args.port, e.strerror))
    port = server.server_address[1]
    for line in addresses(args.host, port):
        print("serve: the game is at %s" % line, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
