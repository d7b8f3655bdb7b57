#!/usr/bin/env python3
"""The figures a reader of the station's structure trips over, counted from the
sources (src/**) so that a change can be given as before -> after:

  hooks                 std::function members of the controllers' hook structs
                        (`struct Hooks`, `struct Collaborators`, ...), per class;
  MainWindow ctor       the lines of MainWindow::MainWindow, from its first line
                        to its closing brace;
  XelForm               lines of its files (xel/xelform*.h/.cpp), the member
                        functions (and the public ones) and the data members
                        its class declares;
  XelForm's reach       the files outside src/xel that include xel/xelform.h,
                        and the names of its designer widgets (xel/xelform.ui)
                        and of its Q_PROPERTYs written as string literals
                        outside src/xel (distinct names, and where; the
                        store's SQL column lists left out);
  public data members   per class with any (constants and static members left out);
  numeric case labels   `case 12:` in the answer and trap switches of the device
                        forms (src/xel, src/gateway), per file;
  calls by name         form methods called or looked up by their name or class
                        name (invokeMethod with a string, indexOfMethod,
                        inherits("..."), the store's by-name helpers), per file.

    scripts/structure-figures.py [--src DIR]

Python 3 standard library only; the parse is textual (class bodies between
braces, one declaration per statement), good for counting, not for compiling.
"""
import argparse
import os
import re
import sys

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def sources(src, suffixes):
    for root, dirs, names in os.walk(src):
        dirs.sort()
        for name in sorted(names):
            if name.endswith(suffixes):
                yield os.path.join(root, name)


CLASS_RE = re.compile(r"\b(class|struct)\s+(\w+)\s*(?:final\s*)?(?::[^{;]*)?\{")


def class_bodies(text):
    """(kind, name, body) of every class or struct defined in `text`, nested ones too."""
    for m in CLASS_RE.finditer(text):
        depth, i = 1, m.end()
        while i < len(text) and depth:
            if text[i] == "{":
                depth += 1
            elif text[i] == "}":
                depth -= 1
            i += 1
        yield m.group(1), m.group(2), text[m.end():i - 1]


def top_level_statements(body):
    """(access, statement) at the body's own level; nested bodies are skipped."""
    access = None
    depth = 0
    current = []
    for ch in body:
        if ch == "{":
            depth += 1
            if depth == 1:
                current.append("{}")
            continue
        if ch == "}":
            depth -= 1
            if depth == 0:
                # an inline body or a nested type: the statement ends here
                # unless a ';' follows (nested type, initialiser list)
                pass
            continue
        if depth:
            continue
        current.append(ch)
        text = "".join(current)
        # an access label, perhaps after a macro without a ';' (Q_OBJECT)
        label = re.search(r"(?:^|\s)(public|protected|private)(\s+(slots|Q_SLOTS))?\s*:$", text)
        sig = re.search(r"(?:^|\s)(signals|Q_SIGNALS)\s*:$", text)
        if label:
            access = label.group(1)
            current = []
        elif sig:
            access = "signals"
            current = []
        elif ch == ";" or (text.rstrip().endswith("{}") and "=" not in text.split("{}")[0][-3:]):
            stmt = " ".join(text.split())
            current = []
            if stmt and stmt != ";":
                yield access, stmt
    return


def without_templates(stmt):
    prev = None
    while prev != stmt:
        prev = stmt
        stmt = re.sub(r"<[^<>]*>", "", stmt)
    return stmt


def member_kind(stmt):
    """'function', 'data' or None (types, macros, constants, using, friend)."""
    s = stmt.strip().rstrip(";").strip()
    if not s or s.startswith(("Q_OBJECT", "Q_PROPERTY", "Q_ENUM", "Q_DISABLE", "Q_GADGET", "using ", "friend ",
                              "typedef ", "enum ", "enum{", "struct ", "class ", "union ", "template")):
        return None
    if s.endswith("{}") and re.match(r"(enum|struct|class|union)\b", s):
        return None
    if re.match(r"static\s+(constexpr|const|inline\s+const)\b", s) or s.startswith("constexpr "):
        return None
    plain = without_templates(s)
    head = plain.split("=")[0]
    if "(" in head and not re.search(r"\(\s*\*\s*\w+\s*\)", head):
        return "function"
    if s.startswith("static "):
        return None
    return "data"


def classes(src):
    found = {}
    for path in sources(src, (".h",)):
        text = strip_comments(read(path))
        for kind, name, body in class_bodies(text):
            default = "public" if kind == "struct" else "private"
            members = {"function": [], "public function": [], "data": {}}
            for access, stmt in top_level_statements(body):
                k = member_kind(stmt)
                if k == "function":
                    members["function"].append(stmt)
                    if (access or default) == "public":
                        members["public function"].append(stmt)
                elif k == "data":
                    members["data"].setdefault(access or default, []).append(stmt)
            found.setdefault(name, (kind, os.path.relpath(path, src), members))
    return found


def hooks(src):
    out = []
    for path in sources(src, (".h",)):
        text = strip_comments(read(path))
        for outer_kind, outer, body in class_bodies(text):
            for kind, name, inner in class_bodies(body):
                if kind != "struct":
                    continue
                n = len(re.findall(r"std::function\s*<", inner))
                if n and outer != name:
                    out.append((outer, name, n, os.path.relpath(path, src)))
    # a nested struct is also found as a top-level body of its own file: keep the
    # pairs whose outer class is a real class (not the struct itself)
    seen = set()
    result = []
    for outer, name, n, path in out:
        if (name, path) in seen:
            continue
        seen.add((name, path))
        result.append((outer, name, n, path))
    return result


def function_lines(src, qualified):
    for path in sources(src, (".cpp",)):
        lines = read(path).split("\n")
        for i, line in enumerate(lines):
            if re.match(r"^\s*" + re.escape(qualified) + r"\s*\(", line):
                depth, started = 0, False
                for j in range(i, len(lines)):
                    depth += lines[j].count("{") - lines[j].count("}")
                    started = started or "{" in lines[j]
                    if started and depth == 0:
                        return j - i + 1, os.path.relpath(path, src)
    return 0, None


BY_NAME = [
    re.compile(r'invokeMethod\s*\([^,]+,\s*"'),
    re.compile(r"indexOfMethod\s*\("),
    re.compile(r'inherits\s*\(\s*"'),
    re.compile(r'\bisClass\s*\('),
    re.compile(r'\bcall\s*\(\s*\w+\s*,\s*"'),
    re.compile(r'\bcallInt\s*\('),
    re.compile(r'\bformHasMethod\s*\('),
    re.compile(r'className\s*\(\s*\)\s*==?'),
]


def xel_reach(src):
    """Files outside src/xel that include the XEL-08 form's header, and the form's
    widget and property names spelt as string literals outside src/xel."""
    xel = os.path.join(src, "xel")
    outside = [p for p in sources(src, (".h", ".cpp")) if not p.startswith(xel + os.sep)]
    includers = [os.path.relpath(p, src) for p in outside
                 if re.search(r'^\s*#\s*include\s+"xel/xelform\.h"', read(p), flags=re.M)]
    folders = sorted({os.path.dirname(p) for p in includers})
    print(f"includes of xel/xelform.h outside xel/: {len(includers)} files in {len(folders)} folders")
    for path in includers:
        print(f"    {path}")
    # The form's own widget names (not its class, nor a name another designer
    # form uses too) and its properties' names.
    widget = r'<widget class="\w+" name="(\w+)"'
    names = set()
    ui = os.path.join(xel, "xelform.ui")
    if os.path.exists(ui):
        names |= set(re.findall(widget, read(ui))) - {"XelForm"}
    for other in sources(src, (".ui",)):
        if other != ui:
            names -= set(re.findall(widget, read(other)))
    header = os.path.join(xel, "xelform.h")
    if os.path.exists(header):
        names |= set(re.findall(r"Q_PROPERTY\(\s*\w+\s+(\w+)", read(header)))
    # The database's column lists spell some of them too, as columns.
    sql = {os.path.join(src, "store", f) for f in ("storeschema.cpp", "storerows.cpp")}
    used = {}
    for path in (p for p in outside if p not in sql):
        for literal in re.findall(r'"(\w+)"', strip_comments(read(path))):
            if literal in names:
                used.setdefault(literal, set()).add(os.path.relpath(path, src))
    print(f"XelForm widget and property names outside xel/: {len(used)}")
    for name in sorted(used):
        print(f"    {name}  ({', '.join(sorted(used[name]))})")


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--src", default=os.path.join(TOP, "src"))
    args = parser.parse_args(argv)
    src = args.src

    hs = hooks(src)
    print(f"hooks: {sum(n for *_x, n, _p in hs)}")
    for outer, name, n, path in sorted(hs, key=lambda h: -h[2]):
        print(f"    {outer}::{name} {n}  ({path})")

    n, path = function_lines(src, "MainWindow::MainWindow")
    print(f"MainWindow constructor: {n} lines ({path})")

    all_classes = classes(src)
    xel_lines = sum(len(read(p).split("\n")) - 1 for p in sources(os.path.join(src, "xel"), (".h", ".cpp"))
                    if os.path.basename(p).startswith("xelform") and not os.path.basename(p).startswith("xelform_ui"))
    if "XelForm" in all_classes:
        _k, _p, m = all_classes["XelForm"]
        data = m["data"]
        print(f"XelForm: {xel_lines} lines in xel/xelform*, {len(m['function'])} member functions "
              f"({len(m['public function'])} public), "
              f"{sum(len(v) for v in data.values())} data members ({len(data.get('public', []))} public)")
    xel_reach(src)

    pub = [(name, len(m["data"].get("public", [])), path) for name, (kind, path, m) in all_classes.items()
           if kind == "class" and m["data"].get("public")]
    print(f"public data members: {sum(n for _c, n, _p in pub)} in {len(pub)} classes")
    for name, n, path in sorted(pub, key=lambda c: (-c[1], c[0])):
        print(f"    {name} {n}  ({path})")

    cases = []
    for folder in ("xel", "gateway"):
        for path in sources(os.path.join(src, folder), (".cpp",)):
            n = len(re.findall(r"^\s*case\s+-?(?:0x[0-9a-fA-F]+|\d+)\s*:", strip_comments(read(path)), flags=re.M))
            if n:
                cases.append((os.path.relpath(path, src), n))
    print(f"numeric case labels: {sum(n for _p, n in cases)}")
    for path, n in sorted(cases, key=lambda c: -c[1]):
        print(f"    {path} {n}")

    calls = []
    for path in sources(src, (".cpp", ".h")):
        text = strip_comments(read(path))
        n = sum(len(r.findall(text)) for r in BY_NAME)
        if n:
            calls.append((os.path.relpath(path, src), n))
    print(f"calls by name: {sum(n for _p, n in calls)}")
    for path, n in sorted(calls, key=lambda c: -c[1]):
        print(f"    {path} {n}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
