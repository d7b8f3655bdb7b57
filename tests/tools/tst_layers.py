#!/usr/bin/env python3
"""scripts/layers.py on tiny source trees: each breach kind fails, a clean tree passes."""
import contextlib
import io
import os
import sys
import tempfile
import unittest
from unittest import mock

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import layers  # noqa: E402

CMAKE_CORE = "target_sources(dozcore PRIVATE\n    model.h model.cpp)  # window-less\n"
CLEAN = {
    "core/CMakeLists.txt": CMAKE_CORE,
    "core/model.h": "#pragma once\n",
    "core/model.cpp": '#include "core/model.h"\n#include <QString>\n',
    "core/model.ui": '#include "app/mainwindow.h"\n',  # not a source file: ignored
    "forms/dialog.h": '#include "core/model.h"\n',
    "forms/dialog.cpp": '#include "forms/dialog.h"\n#include "ui_dialog.h"\n',
    "forms/alarmcontroller.h": '#include "forms/dialog.h"\n',
    "forms/alarmcontroller.cpp": '#include "forms/alarmcontroller.h"\n',
    "forms/eventlog.h": '#include "forms/dialog.h"\n',
    "forms/widget.h": "",
    "forms/pollcontroller.h": "",
    "app/ports.h": "",
    "app/mainwindow.h": '#include "forms/alarmcontroller.h"\n#include "forms/eventlog.h"\n',
    "app/mainwindow.cpp": '#include "app/mainwindow.h"\nvoid MainWindow::show()\n{\n}\n',
}


# The tiny tree's controllers, lowest first: the poll controller raises alarms,
# the alarm controller posts to the event log.
ORDER = [("events", {"eventlog"}), ("alarms", {"alarmcontroller"}), ("polls", {"pollcontroller"})]


class LayersTest(unittest.TestCase):
    def setUp(self):
        patcher = mock.patch.object(layers, "CONTROLLER_ORDER", ORDER)
        patcher.start()
        self.addCleanup(patcher.stop)

    def run_on(self, changes, *extra):
        with tempfile.TemporaryDirectory() as top:
            tree = dict(CLEAN)
            tree.update(changes)
            for path, text in tree.items():
                if text is None:
                    continue
                full = os.path.join(top, path)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, "w") as f:
                    f.write(text)
            out = io.StringIO()
            with contextlib.redirect_stdout(out):
                code = layers.main(["--src", top] + list(extra))
            return code, out.getvalue()

    def test_clean_tree_passes(self):
        code, out = self.run_on({})
        self.assertEqual(code, 0, out)
        self.assertEqual(out.count("\n"), 1)
        self.assertIn("core 2, forms 3, controllers 4, app 3", out)

    def test_controllers_include_lower_ones(self):
        code, out = self.run_on({"forms/pollcontroller.cpp": '#include "forms/pollcontroller.h"\n'
                                                             '#include "forms/alarmcontroller.h"\n'
                                                             '#include "forms/eventlog.h"\n'})
        self.assertEqual(code, 0, out)

    def test_breaches_fail(self):
        cases = [
            ("core includes a form", {"core/model.cpp": '#include "forms/widget.h"\n'},
             "upward (core -> forms): core/model.cpp:1 includes forms/widget.h"),
            ("form includes a controller", {"forms/dialog.cpp": '\n#include "forms/pollcontroller.h"\n'},
             "upward (forms -> controllers): forms/dialog.cpp:2 includes forms/pollcontroller.h"),
            ("controller includes app/", {"forms/alarmcontroller.cpp": '#include "app/ports.h"\n'},
             "into app/: forms/alarmcontroller.cpp:1 includes app/ports.h"),
            ("include relative to the file's folder",
             {"forms/dialog.cpp": '#include "../app/ports.h"\n'},
             "into app/: forms/dialog.cpp:1 includes app/ports.h"),
            ("lower controller includes a higher one",
             {"forms/eventlog.h": '#include "forms/dialog.h"\n#include "forms/alarmcontroller.h"\n'},
             "controller order (events -> alarms): forms/eventlog.h:2 includes forms/alarmcontroller.h"),
            ("a controller's source includes the next one up",
             {"forms/alarmcontroller.cpp": '#include "forms/alarmcontroller.h"\n#include "forms/pollcontroller.h"\n'},
             "controller order (alarms -> polls): forms/alarmcontroller.cpp:2 includes forms/pollcontroller.h"),
            ("controller outside the order", {"forms/mapcontroller.h": '#include "forms/eventlog.h"\n'},
             "controller outside CONTROLLER_ORDER: forms/mapcontroller.h"),
            ("core folder includes another folder of the core library",
             {"snmp/CMakeLists.txt": "target_sources(dozcore PRIVATE codec.h)\n", "snmp/codec.h": "",
              "core/model.cpp": '#include "core/model.h"\n#include "snmp/codec.h"\n'},
             "below core/: core/model.cpp:2 includes snmp/codec.h"),
            ("core folder file outside the core library", {"core/view.h": '#include "core/model.h"\n'},
             "core/ outside the core library: core/view.h"),
            ("circle of three units", {
                "forms/a.h": '#include "forms/b.h"\n',
                "forms/b.cpp": '#include "forms/c.h"\n', "forms/b.h": "",
                "forms/c.h": "", "forms/c.cpp": '#include "forms/a.h"\n'},
             "circle of 3 units: forms/a -> forms/b -> forms/c -> forms/a"),
        ]
        for name, changes, expected in cases:
            with self.subTest(name):
                code, out = self.run_on(changes)
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out)
                self.assertIn("layers: 1 breaches", out)

    def test_report_counts_and_never_fails(self):
        code, out = self.run_on({
            "forms/mainwindow_part.cpp": '#include "app/mainwindow.h"\n#include "app/mainwindow.h"\n'
                                         "void MainWindow::a()\n{\n}\nbool MainWindow::b(int x) const\n{\n"
                                         "    return MainWindow::c(x);\n}\nvoid MainWindow::d();\n",
            "core/model.cpp": '#include "forms/widget.h"\n',
            "forms/widget.h": '#include "core/model.h"\n'}, "--report")
        self.assertEqual(code, 0, out)
        for line in ("MainWindow member definitions outside app/: 2",
                     "lower files including app/mainwindow.h: 1",
                     "include lines into app/ from below: 2",
                     "include lines to a higher layer (other than app/): 1",
                     "include lines to a higher controller: 0",
                     "class-level circles: 1 (biggest: 2 units)"):
            self.assertIn(line, out)


if __name__ == "__main__":
    unittest.main()
