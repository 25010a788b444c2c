#!/usr/bin/env python3
"""HTTPS server for the update tests: serves ROOT on 127.0.0.1 at a free port.

usage: https_server.py ROOT CERT.pem KEY.pem

Prints the port on the first line of stdout and serves until killed or until
stdin closes. Besides plain files:
  /silent/...  accepts the request and never answers;
  /slow/PATH   sends ROOT/PATH in 8 KiB pieces, 50 ms apart;
  /trickle/PATH sends ROOT/PATH one byte every 200 ms (never silent long,
               never done soon).
"""
import http.server
import os
import ssl
import sys
import threading
import time


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        if self.path.startswith("/silent"):
            time.sleep(3600)
            return
        if self.path.startswith("/slow/"):
            self.send_slowly(self.path[len("/slow"):], 8192, 0.05)
            return
        if self.path.startswith("/trickle/"):
            self.send_slowly(self.path[len("/trickle"):], 1, 0.2)
            return
        super().do_GET()

    def send_slowly(self, path, piece, pause):
        name = os.path.join(self.directory, path.lstrip("/"))
        try:
            with open(name, "rb") as f:
                data = f.read()
        except OSError:
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        try:
            for i in range(0, len(data), piece):
                self.wfile.write(data[i:i + piece])
                self.wfile.flush()
                time.sleep(pause)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass


def main():
    root, cert, key = sys.argv[1:4]

    def handler(*args, **kwargs):
        return Handler(*args, directory=root, **kwargs)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    # The handshake runs in the request thread, so a stalled client blocks no one.
    server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()  # the test closes stdin (or kills us) to stop


if __name__ == "__main__":
    main()
