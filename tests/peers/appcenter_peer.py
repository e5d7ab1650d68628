#!/usr/bin/env python3
"""The web application-center service as the desktop client meets it, on
127.0.0.1: every request is logged as one JSON line (path, cookie, body or
multipart parts); /ws/scripts/execute answers the text of the reply file,
uploads answer "uploaded".

usage: appcenter_peer.py LOG REPLY [CERT KEY]   (prints "port N")
"""
import email.parser
import email.policy
import http.server
import json
import ssl
import sys
import urllib.parse

LOG, REPLY = sys.argv[1], sys.argv[2]


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        entry = {"path": self.path, "cookie": self.headers.get("Cookie", ""),
                 "type": self.headers.get("Content-Type", "")}
        if entry["type"].startswith("multipart/form-data"):
            msg = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
                b"Content-Type: " + entry["type"].encode() + b"\r\n\r\n" + body)
            parts = {}
            for part in msg.iter_parts():
                name = part.get_param("name", header="content-disposition")
                parts[name] = part.get_payload(decode=True).decode("latin-1")
            entry["parts"] = parts
            reply = b"uploaded"
        else:
            entry["body"] = body.decode("latin-1")
            text = entry["body"]
            if text.startswith("command="):
                entry["command"] = urllib.parse.unquote(text[len("command="):])
            with open(REPLY, "rb") as f:
                reply = f.read()
        with open(LOG, "a") as f:
            f.write(json.dumps(entry) + "\n")
        self.send_response(200)
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
if len(sys.argv) > 4:
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(sys.argv[3], sys.argv[4])
    server.socket = ctx.wrap_socket(server.socket, server_side=True)
print("port %d" % server.server_address[1], flush=True)
server.serve_forever()
