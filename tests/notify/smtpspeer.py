#!/usr/bin/python3
# SMTP server with TLS from the first byte and AUTH LOGIN for the station's
# mail tests. Arguments: host port cert key user password mailfile.
# Prints "SMTPS listening", one "SESSION <peer port>" per connection that says
# EHLO, "AUTH ok|FAILED" per login; appends every mail to mailfile as
# "=== from=<..> to=<..>" and the raw data. Options: "no8bitmime",
# "greylist=N" (the first N RCPT TO answered 451), "reject=LxC" (a refused
# login is answered with a 535 reply of L lines of C characters each), "stall"
# (the end of every mail's data is never answered; "STALLED" is printed),
# "dropdata=N" (the connection of each of the first N mails is cut at the end
# of its data, the mail not stored; "DROPPED" is printed), "dropstored=N" (the
# same, the mail stored first), "holdquit" (QUIT is never answered; "HELD" is
# printed). "PEAK n" is printed whenever more dialogues than ever before run at
# once (from EHLO to QUIT or the connection's end).
import asyncio, signal, ssl, sys
from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

host, port, cert, key, user, password, outfile = sys.argv[1:8]
options = sys.argv[8:]
greylist = [int(o.split("=", 1)[1]) for o in options if o.startswith("greylist=")]
greylist = greylist[0] if greylist else 0
reject = [o.split("=", 1)[1] for o in options if o.startswith("reject=")]
reject_text = None
if reject:
    lines, chars = (int(n) for n in reject[0].split("x"))
    reject_text = "\r\n".join("535%s%s" % ("-" if i < lines - 1 else " ", "x" * chars) for i in range(lines))
def count(name):
    values = [int(o.split("=", 1)[1]) for o in options if o.startswith(name + "=")]
    return values[0] if values else 0
drops = {"dropdata": count("dropdata"), "dropstored": count("dropstored")}
seen = set()
dialogues = {}  # id(session) -> the session's SMTP server, from EHLO to QUIT
peak = [0]

def dialogue_begins(server, session):
    for key, other in list(dialogues.items()):
        if other.transport is None or other.transport.is_closing():
            del dialogues[key]
    dialogues[id(session)] = server
    if len(dialogues) > peak[0]:
        peak[0] = len(dialogues)
        print("PEAK %d" % peak[0], flush=True)

class Store:
    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        if session.peer not in seen:
            seen.add(session.peer)
            print("SESSION %s" % session.peer[1], flush=True)
        if not getattr(session, "dialogue", False):
            session.dialogue = True
            dialogue_begins(server, session)
        session.host_name = hostname
        return responses

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        global greylist
        if greylist > 0:
            greylist -= 1
            print("GREYLISTED", flush=True)
            return "451 4.7.1 Greylisted, try again later"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if "stall" in options:
            print("STALLED", flush=True)
            await asyncio.sleep(3600)
        if drops["dropdata"] > 0:
            drops["dropdata"] -= 1
            return await self.cut(server)
        self.store(session, envelope)
        if drops["dropstored"] > 0:
            drops["dropstored"] -= 1
            return await self.cut(server)
        print("MAIL stored", flush=True)
        return "250 OK stored"

    async def cut(self, server):
        # The connection ends before the answer to the data (a server that
        # stops, a line that breaks).
        server.transport.abort()
        print("DROPPED", flush=True)
        await asyncio.sleep(3600)

    async def handle_QUIT(self, server, session, envelope):
        dialogues.pop(id(session), None)
        if "holdquit" in options:
            print("HELD", flush=True)
            await asyncio.sleep(3600)
        return "221 Bye"

    def store(self, session, envelope):
        with open(outfile, "ab") as f:
            f.write(("=== authenticated=%s from=%s to=%s\n" % (session.authenticated, envelope.mail_from,
                                                                ",".join(envelope.rcpt_tos))).encode())
            f.write(envelope.original_content or envelope.content)
            f.write(b"\n=== end\n")

def authenticator(server, session, envelope, mechanism, auth_data):
    ok = (isinstance(auth_data, LoginPassword)
          and auth_data.login == user.encode() and auth_data.password == password.encode())
    print("AUTH", "ok" if ok else "FAILED", flush=True)
    return AuthResult(success=ok, handled=False, message=None if ok else reject_text)

ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
ctx.load_cert_chain(cert, key)
ctl = Controller(Store(), hostname=host, port=int(port), ssl_context=ctx,
                 authenticator=authenticator, auth_require_tls=False,
                 decode_data="no8bitmime" in options)
ctl.start()
print("SMTPS listening on %s:%s" % (host, port), flush=True)
signal.signal(signal.SIGTERM, lambda *a: (ctl.stop(), sys.exit(0)))
signal.pause()
