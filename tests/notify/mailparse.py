#!/usr/bin/python3
# Reads one mail as a mail reader would (Python's email package) and prints what
# it found as JSON: subject, body text, date, Message-ID, MIME version, content
# type and charset, transfer encoding and every defect the parser noted.
import email, email.policy, json, sys

msg = email.message_from_bytes(open(sys.argv[1], "rb").read(), policy=email.policy.default)
date = msg["date"]
defects = [type(d).__name__ for d in msg.defects]
for name in msg.keys():
    defects += [type(d).__name__ for d in getattr(msg[name], "defects", ())]
print(json.dumps({
    "subject": str(msg["subject"]),
    "body": msg.get_content(),
    "dateParsed": bool(date is not None and date.datetime is not None),
    "messageId": str(msg["message-id"] or ""),
    "mimeVersion": str(msg["mime-version"] or ""),
    "contentType": msg.get_content_type(),
    "charset": msg.get_content_charset() or "",
    "encoding": str(msg["content-transfer-encoding"] or ""),
    "defects": defects,
}))
