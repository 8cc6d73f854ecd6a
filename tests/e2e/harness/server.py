"""Loopback web servers for the pages under test.

The application origin serves `root_page` at "/" (the program always opens "/"), every other file
of the page folder under its own name, and `/harness-config.js` describing both origins. Pages
POST what they observe as JSON to `/report` on their own origin; tests wait on those reports."""

import errno
import http.server
import json
import mimetypes
import os
import threading
import time
import urllib.parse


class Reports:
    """Every report received, in arrival order, with a condition to wait on."""

    def __init__(self):
        self._items = []
        self._changed = threading.Condition()
        self._listeners = []

    def on_report(self, listener):
        """Calls listener(report) for every report from now on, before the page gets its answer,
        so a test can change what the site serves next in step with the page."""
        with self._changed:
            self._listeners.append(listener)

    def add(self, report):
        with self._changed:
            listeners = list(self._listeners)
        for listener in listeners:
            listener(report)
        with self._changed:
            self._items.append(report)
            self._changed.notify_all()

    def clear(self):
        with self._changed:
            self._items.clear()

    def all(self, kind=None):
        with self._changed:
            return [r for r in self._items if kind is None or r.get("kind") == kind]

    def wait_for(self, kind, timeout=20, where=None):
        """The first report of this kind (and, when given, matching where(report))."""
        deadline = time.monotonic() + timeout
        with self._changed:
            while True:
                for report in self._items:
                    if report.get("kind") == kind and (where is None or where(report)):
                        return report
                left = deadline - time.monotonic()
                if left <= 0:
                    seen = [r.get("kind") for r in self._items]
                    raise AssertionError(
                        f"no report {kind!r} within {timeout:g} s; reports so far: {seen}")
                self._changed.wait(left)


class _Handler(http.server.BaseHTTPRequestHandler):
    server_version = "QuilloryTestServer"
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def _send(self, status, body=b"", content_type="text/plain; charset=utf-8", headers=None):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.send_header("Access-Control-Allow-Origin", "*")
        self.end_headers()
        self.wfile.write(body)

    def do_OPTIONS(self):
        self.send_response(204)
        self.send_header("Access-Control-Allow-Origin", "*")
        self.send_header("Access-Control-Allow-Methods", "POST, GET")
        self.send_header("Access-Control-Allow-Headers", "Content-Type")
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_POST(self):
        site = self.server.site
        path = urllib.parse.urlsplit(self.path).path
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length)
        if path != "/report":
            self._send(404, b"not found")
            return
        try:
            report = json.loads(body)
        except ValueError:
            self._send(400, b"report is not JSON")
            return
        if not isinstance(report, dict):
            report = {"kind": None, "data": report}
        report["origin"] = self.server.origin
        site.reports.add(report)
        self._send(204)

    def do_GET(self):
        site = self.server.site
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        if path == "/harness-config.js":
            config = {"appOrigin": site.app.origin,
                      "otherOrigin": site.other.origin if site.other else None}
            self._send(200, f"window.HARNESS = {json.dumps(config)};\n".encode(),
                       "text/javascript; charset=utf-8")
            return
        if path in site.generated:
            content_type, body = site.generated[path]
            self._send(200, body if isinstance(body, bytes) else body.encode(), content_type)
            return
        name = site.root_page if path == "/" else path.lstrip("/")
        file_path = os.path.realpath(os.path.join(site.page_dir, name))
        if not file_path.startswith(site.page_dir + os.sep) or not os.path.isfile(file_path):
            self._send(404, b"not found")
            return
        with open(file_path, "rb") as f:
            body = f.read()
        content_type = mimetypes.guess_type(file_path)[0] or "application/octet-stream"
        if content_type.startswith("text/") or content_type.endswith("javascript"):
            content_type += "; charset=utf-8"
        self._send(200, body, content_type, site.page_headers.get(name))


class _Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def _bind(host, port, wait_for_port):
    """Binds host:port; a port held by someone else (another run of these tests, a demo) is
    waited for up to wait_for_port seconds."""
    deadline = time.monotonic() + wait_for_port
    while True:
        try:
            return _Server((host, port), _Handler)
        except OSError as error:
            if error.errno != errno.EADDRINUSE or time.monotonic() >= deadline:
                raise RuntimeError(f"cannot listen on {host}:{port}: {error}") from error
            time.sleep(0.2)


class Site:
    """The application origin and, when asked for, a second loopback origin."""

    def __init__(self, page_dir, app_host="127.0.0.1", app_port=8741, other_origin=True,
                 root_page="index.html", wait_for_port=30):
        self.page_dir = os.path.realpath(page_dir)
        self.root_page = root_page
        self.reports = Reports()
        # Extra answers made up by the caller: path -> (content type, text or bytes).
        self.generated = {}
        # Extra response headers of a page file, by its name: name -> {header: value}.
        self.page_headers = {}
        self._hosts = (app_host, app_port, other_origin, wait_for_port)
        self.app = None
        self.other = None
        self._threads = []

    def __enter__(self):
        app_host, app_port, other_origin, wait_for_port = self._hosts
        try:
            self.app = self._serve(app_host, app_port, wait_for_port)
            if other_origin:
                self.other = self._serve("127.0.0.1", 0, 0)
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def _serve(self, host, port, wait_for_port):
        server = _bind(host, port, wait_for_port)
        server.site = self
        bound_port = server.server_address[1]
        server.origin = f"http://{host}:{bound_port}"
        thread = threading.Thread(target=server.serve_forever, daemon=True)
        thread.start()
        self._threads.append(thread)
        return server

    def __exit__(self, *exc):
        for server in (self.app, self.other):
            if server is not None:
                server.shutdown()
                server.server_close()
        return False
