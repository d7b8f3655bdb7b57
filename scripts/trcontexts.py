#!/usr/bin/env python3
"""Checks that every text the code translates has a finished translation in
every catalog, under the context the code looks it up in.

The texts are found by lupdate, the same tool that writes the catalogs: tr() of
a class (its context is the class), QCoreApplication::translate and QObject::tr
(the context named), QT_TRANSLATE_NOOP, and the texts of the designer forms
(context: the form's class). lupdate runs on copies of the catalogs in a
temporary folder, so the catalogs themselves are never touched by the check.
A text is missing from a catalog when lupdate had to add it, or when the
catalog has it unfinished or with an empty translation. Where lupdate cannot
tell a text's context as the program does (a class without Q_OBJECT, a tr()
that follows QCoreApplication::translate in one expression), the check fails
too. When code moves from
one class to another its texts change context too: a text that a catalog
translates under another context is reported with that context, and --fix
copies it over.

Texts that read the same in every language (names, numbers, "XEL-08") are not
passed through tr() at all (in forms: notr="true"). Where such a text must go
through tr() all the same, its catalog entry carries the source text itself as
its translation: a finished translation like any other.

    scripts/trcontexts.py            check; exit 1 with one line per text:
                                     file:line, catalogs, context and text
    scripts/trcontexts.py --fix      copy each text that a catalog translates
                                     under another context into the context
                                     the code uses (MainWindow's first)
    --src DIR                        the sources to scan (default: src)
    --catalogs UK.ts RU.ts ...       the catalogs (default: resources/i18n/*.ts)
    --lupdate PATH                   the lupdate to run (default: $LUPDATE,
                                     lupdate on PATH, /usr/lib/qt6/bin/lupdate)

A catalog that holds one text twice under one context fails the check too
(lrelease keeps the first entry and warns at every build).

Exit codes: 0 all translated, 1 texts missing or held twice, 2 lupdate not found or failed.
Only literal texts are seen; a text built at run time is not checked.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CATALOGS = [os.path.join(TOP, "resources", "i18n", f) for f in ("qrvSentravox_uk.ts", "qrvSentravox_ru.ts")]
LUPDATE_PLACES = ["/usr/lib/qt6/bin/lupdate", "/usr/lib/qt6/libexec/lupdate"]


def find_lupdate(given):
    for candidate in (given, os.environ.get("LUPDATE"), shutil.which("lupdate")) + tuple(LUPDATE_PLACES):
        if candidate and os.path.isfile(candidate) and os.access(candidate, os.X_OK):
            return candidate
    return None


def finished(message):
    """The translation of a <message>, or None when it is missing, unfinished or empty."""
    tr = message.find("translation")
    if tr is None or tr.get("type") in ("unfinished", "obsolete", "vanished"):
        return None
    forms = [f.text or "" for f in tr.iter("numerusform")]
    text = "".join(forms) if forms else (tr.text or "")
    return text if text else None


def read_catalog(path):
    """{context: {source: translation}} of the finished translations."""
    catalog = {}
    for ctx in ET.parse(path).getroot().iter("context"):
        name = ctx.findtext("name")
        for msg in ctx.iter("message"):
            text = finished(msg)
            if text is not None:
                catalog.setdefault(name, {})[msg.findtext("source")] = text
    return catalog


def scan(lupdate, src, catalogs):
    """Runs lupdate on copies of the catalogs. Returns (missing, warnings, count):
    missing maps (context, source) to [locations, catalog names]; warnings are
    lupdate's own complaints (a tr() whose context it cannot tell); count is the
    number of texts the code translates."""
    missing = {}
    count = 0
    with tempfile.TemporaryDirectory() as tmp:
        copies = []
        for i, path in enumerate(catalogs):
            # Same file name (the language comes from the file), one folder each.
            folder = os.path.join(tmp, str(i))
            os.mkdir(folder)
            copy = os.path.join(folder, os.path.basename(path))
            shutil.copyfile(path, copy)
            copies.append(copy)
        run = subprocess.run([lupdate, src, "-locations", "absolute", "-no-obsolete", "-ts"] + copies,
                             capture_output=True, text=True, timeout=120)
        if run.returncode != 0:
            raise RuntimeError("lupdate failed (%d): %s" % (run.returncode, run.stderr.strip()))
        warnings = [line.strip() for line in (run.stdout + run.stderr).splitlines()
                    if re.search(r":\d+: ", line) or "Qualifying with unknown" in line or "lacks Q_OBJECT" in line]
        for n, (path, copy) in enumerate(zip(catalogs, copies)):
            for ctx in ET.parse(copy).getroot().iter("context"):
                context = ctx.findtext("name")
                for msg in ctx.iter("message"):
                    if n == 0:
                        count += 1
                    where = []
                    for loc in msg.iter("location"):
                        file = os.path.normpath(os.path.join(os.path.dirname(copy), loc.get("filename")))
                        where.append("%s:%s" % (os.path.relpath(file, TOP), loc.get("line")))
                    # lupdate reads a tr() that follows QCoreApplication::translate in
                    # one expression under "QCoreApplication"; the program looks it
                    # up under its class.
                    if context == "QCoreApplication" and n == 0:
                        warnings.append("%s: %r: lupdate files it under QCoreApplication, the program looks it up "
                                        "under its class: give the tr() a statement of its own"
                                        % (", ".join(where), msg.findtext("source")))
                        continue
                    if context == "QCoreApplication" or finished(msg) is not None:
                        continue
                    entry = missing.setdefault((context, msg.findtext("source")), [[], []])
                    for w in where:
                        if w not in entry[0]:
                            entry[0].append(w)
                    entry[1].append(os.path.basename(path))
    return missing, warnings, count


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
            # A new context goes where lupdate would put it: the contexts are in
            # the order of their names.
            end = text.rindex("</TS>")
            for m in re.finditer(r"<context>\n    <name>([^<]*)</name>\n", text):
                if m.group(1) > context:
                    end = m.start()
                    break
            text = text[:end] + marker + block + "</context>\n" + text[end:]
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def duplicates(path):
    """Messages a catalog holds more than once under one context (lrelease keeps
    the first and warns): [(context, source), ...]."""
    seen, twice = set(), []
    for ctx in ET.parse(path).getroot().iter("context"):
        name = ctx.findtext("name")
        for msg in ctx.iter("message"):
            key = (name, msg.findtext("source"), msg.findtext("comment"))
            if key in seen and key[:2] not in twice:
                twice.append(key[:2])
            seen.add(key)
    return twice


def donor_of(catalog, context, source):
    """Another context under which the catalog translates the same text."""
    donors = ["MainWindow"] + sorted(c for c in catalog if c != "MainWindow")
    return next((c for c in donors if c != context and source in catalog.get(c, {})), None)


def main(argv):
    args = list(argv)
    fix = "--fix" in args
    src = os.path.join(TOP, "src")
    catalogs = CATALOGS
    given = None
    i = 0
    while i < len(args):
        if args[i] == "--src":
            src = os.path.abspath(args[i + 1])
            i += 1
        elif args[i] == "--lupdate":
            given = args[i + 1]
            i += 1
        elif args[i] == "--catalogs":
            catalogs = []
            while i + 1 < len(args) and not args[i + 1].startswith("--"):
                catalogs.append(os.path.abspath(args[i + 1]))
                i += 1
        i += 1
    lupdate = find_lupdate(given)
    if not lupdate:
        print("trcontexts: lupdate not found (qt6-l10n-tools; or set LUPDATE)")
        return 2
    try:
        missing, warnings, count = scan(lupdate, src, catalogs)
    except (RuntimeError, subprocess.TimeoutExpired, OSError) as e:
        print("trcontexts: %s" % e)
        return 2

    lines = []
    read = {path: read_catalog(path) for path in catalogs}
    additions = {path: {} for path in catalogs}
    for (context, source), (where, names) in sorted(missing.items(), key=lambda kv: (kv[1][0], kv[0])):
        hints = []
        for path in catalogs:
            if os.path.basename(path) not in names:
                continue
            donor = donor_of(read[path], context, source)
            if donor:
                hints.append("%s has it under %s" % (os.path.basename(path), donor))
                pair = (source, read[path][donor][source])
                if pair not in additions[path].setdefault(context, []):
                    additions[path][context].append(pair)
        lines.append("%s: %s: no translation under %s of %r%s"
                     % (", ".join(where) or "(no location)", ", ".join(sorted(set(names))), context, source,
                        " (%s; --fix copies it)" % "; ".join(hints) if hints else ""))
    if fix:
        copied = 0
        for path, by_context in additions.items():
            if by_context:
                add_messages(path, by_context)
                copied += sum(len(items) for items in by_context.values())
        print("trcontexts: %d translations copied into the contexts the code uses" % copied)
        return 0
    doubles = ["%s: %s: %r twice (one source text, one entry)" % (os.path.basename(path), context, source)
               for path in catalogs for context, source in duplicates(path)]
    if doubles:
        print("Entries a catalog holds twice:")
        print("\n".join(doubles))
    if warnings:
        print("Texts whose context lupdate cannot tell or tells wrong:")
        print("\n".join(warnings))
    if lines:
        print("Texts the code translates that a catalog does not (write the translation, or see the head of "
              "scripts/trcontexts.py for texts that read the same in every language):")
        print("\n".join(lines))
    if lines or warnings or doubles:
        return 1
    print("trcontexts: the %d texts the code translates are translated in all %d catalogs" % (count, len(catalogs)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
