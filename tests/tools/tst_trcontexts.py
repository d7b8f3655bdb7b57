#!/usr/bin/env python3
"""scripts/trcontexts.py on tiny source trees and catalogs: every text the code
translates and a catalog does not is named with its file, line and context; a
text that reads the same in every language passes with its source as its
translation; --fix copies a text translated under another context."""
import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import trcontexts  # noqa: E402

LUPDATE = trcontexts.find_lupdate(os.environ.get("LUPDATE"))

CODE = """#include <QCoreApplication>
#include <QObject>

class Probe : public QObject
{
    Q_OBJECT
public:
    Probe();
    QString text() const;
};

Probe::Probe()
{
    setObjectName(tr("Probe"));
}

QString Probe::text() const
{
    const QString same = tr("XEL-08");
    return tr("Modem lost")
        + QCoreApplication::translate("MainWindow",
                                      "Backup failed")
        + same;
}
"""

# lupdate files a tr() that follows QCoreApplication::translate in one
# expression under "QCoreApplication"; the program looks it up under Probe.
MISREAD = CODE.replace("        + same;", "        + tr(\"Misread\");")

FORM = """<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>ProbeForm</class>
 <widget class="QWidget" name="ProbeForm">
  <property name="windowTitle"><string>Probe window</string></property>
  <widget class="QLabel" name="label"><property name="text"><string notr="true">127.0.0.1</string></property></widget>
 </widget>
</ui>
"""


def catalog(language, messages):
    """A catalog with `messages`: {context: [(source, translation or None for unfinished)]}."""
    out = ['<?xml version="1.0" encoding="utf-8"?>', "<!DOCTYPE TS>", '<TS version="2.1" language="%s">' % language]
    for context in sorted(messages):
        out.append("<context>\n    <name>%s</name>" % context)
        for source, translation in messages[context]:
            if translation is None:
                tr = '<translation type="unfinished"></translation>'
            else:
                tr = "<translation>%s</translation>" % trcontexts.escape(translation)
            out.append("    <message>\n        <source>%s</source>\n        %s\n    </message>"
                       % (trcontexts.escape(source), tr))
        out.append("</context>")
    out.append("</TS>\n")
    return "\n".join(out)


COMPLETE = {
    "Probe": [("Probe", "Зонд"), ("Modem lost", "Модем втрачено"), ("XEL-08", "XEL-08")],
    "MainWindow": [("Backup failed", "Копію не зроблено")],
    "ProbeForm": [("Probe window", "Вікно зонда")],
}


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


@unittest.skipUnless(LUPDATE, "lupdate not installed")
class TrContextsTest(unittest.TestCase):
    def run_on(self, uk, ru=None, *extra, code=CODE):
        with tempfile.TemporaryDirectory() as top:
            src = os.path.join(top, "src", "probe")
            os.makedirs(src)
            with open(os.path.join(src, "probe.cpp"), "w") as f:
                f.write(code)
            with open(os.path.join(src, "probeform.ui"), "w") as f:
                f.write(FORM)
            paths = []
            for name, messages in (("app_uk.ts", uk), ("app_ru.ts", ru if ru is not None else uk)):
                paths.append(os.path.join(top, name))
                with open(paths[-1], "w", encoding="utf-8") as f:
                    f.write(catalog("uk_UA" if "uk" in name else "ru_RU", messages))
            before = [read(p) for p in paths]
            out = io.StringIO()
            with contextlib.redirect_stdout(out):
                result = trcontexts.main(["--src", os.path.join(top, "src"), "--lupdate", LUPDATE,
                                        "--catalogs"] + paths + list(extra))
            after = [read(p) for p in paths]
            text = out.getvalue().replace(os.path.relpath(top, trcontexts.TOP) + os.sep, "")
            return result, text, before, after

    def test_complete_catalogs_pass_and_stay_untouched(self):
        code, out, before, after = self.run_on(COMPLETE)
        self.assertEqual(code, 0, out)
        self.assertIn("the 5 texts the code translates are translated in all 2 catalogs", out)
        self.assertEqual(before, after)

    def test_each_missing_text_is_named_with_file_line_and_context(self):
        cases = [
            ("a tr() text no catalog has",
             {"Probe": [("Probe", "Зонд"), ("XEL-08", "XEL-08")], "MainWindow": COMPLETE["MainWindow"],
              "ProbeForm": COMPLETE["ProbeForm"]}, None,
             "src/probe/probe.cpp:20: app_ru.ts, app_uk.ts: no translation under Probe of 'Modem lost'"),
            ("a translate() text over two lines, one catalog only",
             COMPLETE, {c: m for c, m in COMPLETE.items() if c != "MainWindow"},
             "src/probe/probe.cpp:21: app_ru.ts: no translation under MainWindow of 'Backup failed'"),
            ("an unfinished entry",
             dict(COMPLETE, Probe=[("Probe", None), ("Modem lost", "Модем втрачено"), ("XEL-08", "XEL-08")]), None,
             "src/probe/probe.cpp:14: app_ru.ts, app_uk.ts: no translation under Probe of 'Probe'"),
            ("an empty translation",
             dict(COMPLETE, Probe=[("Probe", "Зонд"), ("Modem lost", ""), ("XEL-08", "XEL-08")]), None,
             "src/probe/probe.cpp:20: app_ru.ts, app_uk.ts: no translation under Probe of 'Modem lost'"),
            ("a form text",
             {c: m for c, m in COMPLETE.items() if c != "ProbeForm"}, None,
             "src/probe/probeform.ui:5: app_ru.ts, app_uk.ts: no translation under ProbeForm of 'Probe window'"),
            ("a text under the context it had before it moved",
             {"Probe": [("Probe", "Зонд"), ("XEL-08", "XEL-08")], "MainWindow": [("Backup failed", "Копію не зроблено"),
              ("Modem lost", "Модем втрачено")], "ProbeForm": COMPLETE["ProbeForm"]}, None,
             "src/probe/probe.cpp:20: app_ru.ts, app_uk.ts: no translation under Probe of 'Modem lost' "
             "(app_uk.ts has it under MainWindow; app_ru.ts has it under MainWindow; --fix copies it)"),
        ]
        for what, uk, ru, line in cases:
            with self.subTest(what):
                code, out, before, after = self.run_on(uk, ru)
                self.assertEqual(code, 1, out)
                self.assertIn(line, out.splitlines())
                self.assertEqual(len([l for l in out.splitlines() if "no translation" in l]), 1, out)
                self.assertEqual(before, after)

    def test_a_text_held_twice_fails(self):
        # lrelease keeps the first of two entries and warns at every build; the
        # second's translation is never seen.
        twice = dict(COMPLETE, Probe=COMPLETE["Probe"] + [("Modem lost", "Модем загублено")])
        code, out, before, after = self.run_on(COMPLETE, twice)
        self.assertEqual(code, 1, out)
        self.assertIn("app_ru.ts: Probe: 'Modem lost' twice (one source text, one entry)", out.splitlines())
        self.assertNotIn("app_uk.ts: Probe", out)
        self.assertEqual(before, after)

    def test_fix_copies_a_text_into_the_context_the_code_uses(self):
        moved = {"Probe": [("Probe", "Зонд"), ("XEL-08", "XEL-08")],
                 "MainWindow": [("Backup failed", "Копію не зроблено"), ("Modem lost", "Модем втрачено")],
                 "ProbeForm": COMPLETE["ProbeForm"]}
        code, out, _before, after = self.run_on(moved, None, "--fix")
        self.assertEqual(code, 0, out)
        self.assertIn("2 translations copied", out)  # one text, two catalogs
        for text in after:
            probe = text[text.index("<name>Probe</name>"):]
            probe = probe[:probe.index("</context>")]
            self.assertIn("<source>Modem lost</source>\n        <translation>Модем втрачено</translation>", probe)

    def test_a_context_lupdate_misreads_fails(self):
        code, out, _before, _after = self.run_on(COMPLETE, None, code=MISREAD)
        self.assertEqual(code, 1, out)
        self.assertIn("src/probe/probe.cpp:23: 'Misread': lupdate files it under QCoreApplication, the program "
                      "looks it up under its class: give the tr() a statement of its own", out.splitlines())

    def test_without_lupdate_the_check_fails(self):
        out = io.StringIO()
        saved = (trcontexts.LUPDATE_PLACES, os.environ.get("PATH"), os.environ.pop("LUPDATE", None))
        try:
            trcontexts.LUPDATE_PLACES = []
            os.environ["PATH"] = "/nonexistent"
            with contextlib.redirect_stdout(out):
                code = trcontexts.main(["--lupdate", "/nonexistent/lupdate"])
        finally:
            trcontexts.LUPDATE_PLACES = saved[0]
            os.environ["PATH"] = saved[1]
            if saved[2] is not None:
                os.environ["LUPDATE"] = saved[2]
        self.assertEqual(code, 2)
        self.assertIn("lupdate not found", out.getvalue())


if __name__ == "__main__":
    unittest.main()
