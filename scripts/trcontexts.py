#!/usr/bin/env python3
"""Checks that every text the code translates is found under the context it is
looked up in.

A text is looked up under the class whose member function calls tr() (or the
context named in QCoreApplication::translate / QObject::tr). When code moves from
one class to another, its texts keep their translations only if the catalogs
carry them under the new class too. This script lists every text that the
catalogs translate under some context but not under the one the code uses.

    scripts/trcontexts.py            check; exit 1 with the list
    scripts/trcontexts.py --fix      copy each missing text into its context
                                     (the translation of the same text in
                                     another context: MainWindow's first)

Only string literals are followed; a text built at run time is not checked.
"""
import os
import re
import sys
import xml.etree.ElementTree as ET

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CATALOGS = [os.path.join(TOP, "resources", "i18n", f) for f in ("qrvSentravox_uk.ts", "qrvSentravox_ru.ts")]

DEFINITION = re.compile(r"^[A-Za-z_][\w:<>,\*& ]*?\b([A-Za-z_]\w*)::~?[A-Za-z_]\w*\s*\(")
LITERAL = r'"((?:[^"\\]|\\.)*)"(?:\s*"((?:[^"\\]|\\.)*)")*'
TR_CALL = re.compile(r'(?<![\w:])tr\(\s*' + LITERAL)
QOBJECT_TR = re.compile(r'QObject::tr\(\s*' + LITERAL)
TRANSLATE = re.compile(r'QCoreApplication::translate\(\s*"(\w+)"\s*,\s*' + LITERAL)


def unescape(text):
    return re.sub(r'\\(.)', lambda m: {"n": "\n", "t": "\t"}.get(m.group(1), m.group(1)), text)


def literal_text(match, first_group):
    # Adjacent literals ("a" "b") are one text.
    whole = match.group(0)
    start = whole.index('"')
    parts = re.findall(r'"((?:[^"\\]|\\.)*)"', whole[start:])
    return "".join(unescape(p) for p in parts)


def texts_in_code(src_dir):
    """(context, text, file:line) of every literal the code translates."""
    found = []
    for root, _dirs, files in os.walk(src_dir):
        for name in sorted(files):
            if not name.endswith(".cpp"):
                continue
            path = os.path.join(root, name)
            context = None
            with open(path, encoding="utf-8") as f:
                lines = f.read().split("\n")
            for number, line in enumerate(lines, 1):
                m = DEFINITION.match(line)
                if m and not line.rstrip().endswith(";"):
                    context = m.group(1)
                elif re.match(r"^(namespace|static |[A-Za-z_][\w<>:\*& ]* [a-z]\w*\()", line) and "::" not in line.split("(")[0]:
                    context = None  # a free function: tr() is not a member there
                where = "%s:%d" % (os.path.relpath(path, TOP), number)
                for m in TRANSLATE.finditer(line):
                    found.append((m.group(1), literal_text(m, 2), where))
                for m in QOBJECT_TR.finditer(line):
                    found.append(("QObject", literal_text(m, 1), where))
                stripped = QOBJECT_TR.sub("", line)
                for m in TR_CALL.finditer(stripped):
                    if context:
                        found.append((context, literal_text(m, 1), where))
    return found


def read_catalog(path):
    catalog = {}
    for ctx in ET.parse(path).getroot().iter("context"):
        name = ctx.findtext("name")
        for msg in ctx.iter("message"):
            tr = msg.find("translation")
            if tr is None or tr.get("type") in ("unfinished", "obsolete", "vanished"):
                continue
            catalog.setdefault(name, {})[msg.findtext("source")] = tr.text or ""
    return catalog


def escape(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;").replace("'", "&apos;"))


def add_messages(path, additions):
    """Appends messages to their contexts (made where missing), in the file's own layout."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    for context, items in additions.items():
        block = "".join("    <message>\n        <source>%s</source>\n        <translation>%s</translation>\n"
                        "    </message>\n" % (escape(s), escape(t)) for s, t in items)
        marker = "<context>\n    <name>%s</name>\n" % context
        at = text.find(marker)
        if at >= 0:
            end = text.index("</context>", at)
            text = text[:end] + block + text[end:]
        else:
            end = text.rindex("</TS>")
            text = text[:end] + marker + block + "</context>\n" + text[end:]
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main(argv):
    fix = "--fix" in argv
    code = texts_in_code(os.path.join(TOP, "src"))
    missing = []
    for path in CATALOGS:
        catalog = read_catalog(path)
        additions = {}
        for context, text, where in code:
            if text in catalog.get(context, {}):
                continue
            donors = ["MainWindow"] + sorted(c for c in catalog if c != "MainWindow")
            donor = next((c for c in donors if text in catalog.get(c, {})), None)
            if donor is None:
                continue  # translated nowhere: not this check's business
            missing.append("%s: %s has %r under %s, not under %s"
                           % (where, os.path.basename(path), text, donor, context))
            if (text, catalog[donor][text]) not in additions.get(context, []):
                additions.setdefault(context, []).append((text, catalog[donor][text]))
        if fix and additions:
            add_messages(path, additions)
    if missing and not fix:
        print("Texts translated, but not under the context the code looks them up in:")
        print("\n".join(missing))
        return 1
    print("trcontexts: %d translated texts checked%s" % (len(code), ", %d added" % len(missing) if fix else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
