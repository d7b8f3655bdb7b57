#!/usr/bin/python3
# A hostile SMTP server with TLS from the first byte: to one connection it sends
# "220-" continuation lines without end, until the client closes the connection
# or the bounds are reached (256 MB, 20 s). Arguments: host port cert key.
# Prints "FLOOD listening", then "FLOOD ended <bytes sent>".
import socket, ssl, sys, time

host, port, cert, key = sys.argv[1:5]
ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
ctx.load_cert_chain(cert, key)
srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
srv.bind((host, int(port)))
srv.listen(1)
print("FLOOD listening", flush=True)
conn, _ = srv.accept()
sent = 0
try:
    tls = ctx.wrap_socket(conn, server_side=True)
    chunk = b"220-mail.test flooding the client with an endless greeting\r\n" * 256
    deadline = time.monotonic() + 20
    while sent < 256 * 1024 * 1024 and time.monotonic() < deadline:
        tls.sendall(chunk)
        sent += len(chunk)
except (OSError, ssl.SSLError):
    pass
print("FLOOD ended %d" % sent, flush=True)
