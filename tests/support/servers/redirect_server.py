"""Web server for Penwick's integration tests that sends pages elsewhere: a request for a path named with
--redirect PATH=LOCATION is answered "302 Found" with that Location; any other path gets a short page naming
it ("page at PATH"). With --cert and --key it speaks HTTPS. Binds 127.0.0.1 on a port the kernel picks and
prints "PORT N" once it listens. Each request is logged to standard output as "GET PATH".
"""
import argparse
import http.server
import ssl
import sys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--redirect", action="append", default=[])
    parser.add_argument("--cert")
    parser.add_argument("--key")
    args = parser.parse_args()
    redirects = dict(rule.split("=", 1) for rule in args.redirect)

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def do_GET(self):
            print("GET " + self.path, flush=True)
            if self.path in redirects:
                self.send_response(302)
                self.send_header("Location", redirects[self.path])
                body = b""
            else:
                self.send_response(200)
                self.send_header("Content-Type", "text/html")
                body = ("page at " + self.path).encode()
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
