#!/usr/bin/env python3
"""Loopback servers for the HTTP client tests: plain HTTP, HTTPS with a certificate made at
start, and a forward proxy. Prints one line "http=<port> https=<port> proxy=<port> cert=<path>"
once all three listen, and exits when its standard input closes."""
import gzip
import http.server
import os
import ssl
import subprocess
import sys
import threading
import urllib.parse
import zlib


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def request_head(self):
        lines = [self.requestline] + [f"{name}: {value}" for name, value in self.headers.items()]
        return "\r\n".join(lines) + "\r\n\r\n"

    def request_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def answer(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)
        self.close_connection = True

    def route(self):
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query))
        body = self.request_body()
        path = url.path
        if path == "/echo":
            # The request exactly as it arrived: request line, header lines, body.
            return self.answer(200, self.request_head().encode("latin-1") + body,
                               [("Content-Type", "text/plain")])
        if path.startswith("/hop/"):
            left = int(path[len("/hop/"):])
            if left > 0:
                return self.answer(302, headers=[("Location", f"/hop/{left - 1}")])
            return self.answer(200, self.request_head().encode("latin-1") + body)
        if path == "/redirect":
            return self.answer(int(query["status"]), headers=[("Location", query["to"])])
        if path == "/no-location":
            return self.answer(302)
        if path == "/gzip":
            return self.answer(200, gzip.compress(b"gzip decoded"), [("Content-Encoding", "gzip")])
        if path == "/deflate":
            return self.answer(200, zlib.compress(b"deflate decoded"), [("Content-Encoding", "deflate")])
        if path == "/chunked":
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.send_header("Connection", "close")
            self.end_headers()
            for part in (b"chunked ", b"body ", b"decoded"):
                self.wfile.write(b"%x\r\n%s\r\n" % (len(part), part))
            self.wfile.write(b"0\r\n\r\n")
            self.close_connection = True
            return None
        if path == "/cookies":
            return self.answer(200, b"{}", [("Set-Cookie", "a=1"), ("Set-Cookie", "b=2")])
        if path == "/missing":
            return self.answer(404, b"not here")
        if path == "/latin1":
            return self.answer(200, b"caf\xe9", [("Content-Type", "text/plain; charset=iso-8859-1")])
        if path == "/json":
            return self.answer(200, b'{"a":1}', [("Content-Type", "application/json")])
        if path == "/bad-header":
            # send_header writes latin-1: the value goes out as the single byte 0xFF.
            return self.answer(200, b"{}", [("X-Bad", "\xff")])
        return self.answer(500, b"no such route")

    def do_GET(self):
        self.route()

    do_POST = do_PUT = do_PATCH = do_DELETE = do_HEAD = do_PROPFIND = do_GET


class ProxyHandler(Handler):
    """Answers requests in absolute form itself, and refuses every tunnel."""

    def route(self):
        body = self.request_body()
        return self.answer(200, self.request_head().encode("latin-1") + body, [("X-Proxy", "seen")])

    def do_CONNECT(self):
        self.answer(403)


def make_certificate(folder):
    cert = os.path.join(folder, "cert.pem")
    key = os.path.join(folder, "key.pem")
    subprocess.run(
        ["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
         "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=localhost",
         "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1"],
        check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return cert, key


def serve(server):
    threading.Thread(target=server.serve_forever, daemon=True).start()


def main():
    folder = sys.argv[1]
    cert, key = make_certificate(folder)
    plain = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    secure = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    secure.socket = context.wrap_socket(secure.socket, server_side=True)
    proxy = http.server.ThreadingHTTPServer(("127.0.0.1", 0), ProxyHandler)
    for server in (plain, secure, proxy):
        server.daemon_threads = True
        serve(server)
    print(f"http={plain.server_address[1]} https={secure.server_address[1]} "
          f"proxy={proxy.server_address[1]} cert={cert}", flush=True)
    sys.stdin.read()


if __name__ == "__main__":
    main()
