#!/usr/bin/env python3
"""The analytics data service for the tests: Python's http.server speaking
HTTP/1.1 on 127.0.0.1 (HTTPS with --cert and --key), answering from a JSON
script and writing every request it read as one JSON line to a log.

Script: {"paths": {path: reply}, "replies": [reply, ...], "default": reply}.
A request to a path of "paths" gets that reply; otherwise the next of
"replies", then "default" (200 with "{}" when there is none). A reply:
  status   the status code (200)
  body     the body text ("{}")
  headers  further header lines {name: value}
  length   the Content-Length sent (the body's own length); null sends none
  chunks   body bytes per write, a short pause after each
  hangup   close the connection without a reply
  close    close the connection after the reply
The port is printed on the first line of standard output."""
import argparse
import http.server
import json
import socketserver
import ssl
import sys
import threading
import time

lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length).decode("utf-8", "replace")
        server = self.server
        with lock:
            with open(server.log_path, "a") as log:
                log.write(json.dumps({"line": self.requestline, "headers": list(self.headers.items()),
                                      "body": body, "peer": self.client_address[1]}) + "\n")
            script = server.script
            reply = script.get("paths", {}).get(self.path)
            if reply is None:
                if server.next_reply < len(script.get("replies", [])):
                    reply = script["replies"][server.next_reply]
                    server.next_reply += 1
                else:
                    reply = script.get("default", {})
        if reply.get("hangup"):
            self.close_connection = True
            return
        data = reply.get("body", "{}").encode()
        self.send_response_only(reply.get("status", 200))
        length = reply.get("length", len(data))
        if length is not None:
            self.send_header("Content-Length", str(length))
        for name, value in reply.get("headers", {}).items():
            self.send_header(name, value)
        self.end_headers()
        chunks = reply.get("chunks")
        if chunks:
            at = 0
            for n in chunks:
                self.wfile.write(data[at:at + n])
                self.wfile.flush()
                at += n
                time.sleep(0.05)
            self.wfile.write(data[at:])
        else:
            self.wfile.write(data)
        self.wfile.flush()
        if reply.get("close") or (length is not None and length != len(data)):
            self.close_connection = True


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--script", required=True)
    p.add_argument("--log", required=True)
    p.add_argument("--cert")
    p.add_argument("--key")
    a = p.parse_args()
    server = Server(("127.0.0.1", 0), Handler)
    with open(a.script) as f:
        server.script = json.load(f)
    server.log_path = a.log
    server.next_reply = 0
    if a.cert:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(a.cert, a.key)
        server.socket = ctx.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
