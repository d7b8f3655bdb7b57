#!/usr/bin/env python3
"""Layer check over the station's own #include "..." lines (src/**).

Layers, lowest first; a file may include its own layer and the layers below:
  core         files compiled into the window-less library: every file named in a
               `target_sources(dozcore ...)` call of a src/**/CMakeLists.txt;
  forms        every other file outside src/app/ that is not a controller
               (windows, dialogs, widgets, the designer forms' code);
  controllers  files whose name ends in "controller" (foo_controller.h,
               alarmcontroller.cpp, ...) and the files named in CONTROLLERS below;
  app          everything under src/app/ (also files of the core library kept there).

Folders: src/core/ (the vocabulary every folder shares: the node record, the
node list, the XEL-08 record, the event codes and their table) ranks first,
below every other folder: its files are in the core library and include only
each other.

The check fails (exit 1, one line for each breach) when:
  - a file includes a file of a higher layer;
  - a file outside src/app/ includes a file under src/app/ (listed apart);
  - a file under src/core/ includes a file of another folder, or is not in the
    core library;
  - a controller includes a controller of a higher rank in CONTROLLER_ORDER
    (a lower controller knows nothing of a higher one; the higher one calls
    it, the lower one tells by signals or through a small interface of a
    lower layer), or a controller is missing from the order;
  - classes include each other in a circle. A class unit is a file pair
    dir/name.h + dir/name.cpp (a lone file is a unit of its own); unit A depends
    on unit B when a file of A includes B's header. Each circle is printed.
Otherwise it prints one summary line and exits 0.

  --report [--build DIR]  prints the structure figures and never fails; with a
                          build directory (ninja), also the translation units that
                          compile app/mainwindow.h (from `ninja -t deps`).
  --src DIR               the source folder to check (default: src/ of this checkout).

Python 3 standard library only.
"""
import argparse
import os
import re
import subprocess
import sys

# Window-holding classes that steer the main window's parts. Add new controller
# files here by stem (the file name without .h/.cpp), or name them *controller.*.
CONTROLLERS = {
    "alarmcentre",
    "notificationcenter",
    "eventlog",
}

# The order among the controllers, lowest first, by file stem. The store keeps
# the event log and the database; the tree shows the nodes and writes their
# rows through the store; the alarm centre (with its notifications) marks the
# tree's rows and posts to the event log; the XEL-08 link places the nodes that
# call in. Controllers of one rank may include each other (the circle check
# still applies).
CONTROLLER_ORDER = [
    ("store", {"eventlog", "storecontroller"}),
    ("tree", {"treecontroller"}),
    ("alarms", {"notificationcenter", "alarmcentre"}),
    ("xel link", {"xellinkcontroller"}),
]

# The folder below all the others (the shared vocabulary).
CORE_FOLDER = "core/"

LAYERS = ["core", "forms", "controllers", "app"]
RANK = {name: i for i, name in enumerate(LAYERS)}
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
INCLUDE_RE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
MAINWINDOW_HEADER = "app/mainwindow.h"


def read_text(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def list_sources(src):
    files = []
    for root, dirs, names in os.walk(src):
        dirs.sort()
        for name in sorted(names):
            if name.endswith(SOURCE_SUFFIXES):
                files.append(os.path.relpath(os.path.join(root, name), src).replace(os.sep, "/"))
    return files


def core_files(src):
    """Files named in target_sources(dozcore ...) calls, relative to src."""
    core = set()
    for root, dirs, names in os.walk(src):
        if "CMakeLists.txt" not in names:
            continue
        text = read_text(os.path.join(root, "CMakeLists.txt"))
        text = re.sub(r"#[^\n]*", "", text)
        for m in re.finditer(r"target_sources\s*\(\s*dozcore\b([^)]*)\)", text):
            for word in m.group(1).split():
                if word in ("PRIVATE", "PUBLIC", "INTERFACE") or "$" in word:
                    continue
                path = os.path.normpath(os.path.join(root, word))
                core.add(os.path.relpath(path, src).replace(os.sep, "/"))
    return core


def stem(path):
    return os.path.splitext(os.path.basename(path))[0]


def layer_of(path, core):
    if path.startswith("app/"):
        return "app"
    s = stem(path)
    if s.endswith("controller") or s in CONTROLLERS:
        return "controllers"
    if path in core:
        return "core"
    return "forms"


def controller_rank(path):
    """(rank, name) of a controller file in CONTROLLER_ORDER; (None, None) when it is not listed."""
    s = stem(path)
    for rank, (name, stems) in enumerate(CONTROLLER_ORDER):
        if s in stems:
            return rank, name
    return None, None


def unit_of(path):
    return os.path.splitext(path)[0]


def read_includes(src, files):
    """[(from, line number, to)] for every #include "..." naming a file of src."""
    known = set(files)
    edges = []
    for path in files:
        here = os.path.dirname(path)
        for number, line in enumerate(read_text(os.path.join(src, path)).splitlines(), 1):
            m = INCLUDE_RE.match(line)
            if not m:
                continue
            name = m.group(1)
            for candidate in (os.path.normpath(os.path.join(here, name)).replace(os.sep, "/"),
                              os.path.normpath(name).replace(os.sep, "/")):
                if candidate in known:
                    edges.append((path, number, candidate))
                    break
    return edges


def circles(edges):
    """Strongly connected unit groups of more than one unit, each with one circle through it."""
    graph = {}
    for frm, _, to in edges:
        a, b = unit_of(frm), unit_of(to)
        graph.setdefault(a, set())
        graph.setdefault(b, set())
        if a != b:
            graph[a].add(b)
    index, low, on_stack, stack, groups = {}, {}, set(), [], []
    counter = [0]

    def connect(v):  # Tarjan, iterative
        work = [(v, iter(sorted(graph[v])))]
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        while work:
            node, it = work[-1]
            advanced = False
            for w in it:
                if w not in index:
                    index[w] = low[w] = counter[0]
                    counter[0] += 1
                    stack.append(w)
                    on_stack.add(w)
                    work.append((w, iter(sorted(graph[w]))))
                    advanced = True
                    break
                if w in on_stack:
                    low[node] = min(low[node], index[w])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    w = stack.pop()
                    on_stack.discard(w)
                    group.append(w)
                    if w == node:
                        break
                if len(group) > 1:
                    groups.append(sorted(group))

    for v in sorted(graph):
        if v not in index:
            connect(v)
    result = []
    for group in sorted(groups, key=lambda g: (-len(g), g)):
        result.append((group, one_circle(graph, set(group), group[0])))
    return result


def one_circle(graph, members, start):
    """Shortest path start -> ... -> start inside members (breadth first)."""
    previous = {start: None}
    queue = [start]
    while queue:
        v = queue.pop(0)
        for w in sorted(graph[v]):
            if w not in members:
                continue
            if w == start:
                path = [v]
                while previous[path[-1]] is not None:
                    path.append(previous[path[-1]])
                return list(reversed(path)) + [start]
            if w not in previous:
                previous[w] = v
                queue.append(w)
    return [start]


def analyse(src):
    files = list_sources(src)
    core = core_files(src)
    layer = {f: layer_of(f, core) for f in files}
    edges = read_includes(src, files)
    into_app, upward, controller_upward, below_core = [], [], [], []
    for frm, number, to in edges:
        if to.startswith("app/") and not frm.startswith("app/"):
            into_app.append((frm, number, to))
        elif RANK[layer[frm]] < RANK[layer[to]]:
            upward.append((frm, number, to))
        elif frm.startswith(CORE_FOLDER) and not to.startswith(CORE_FOLDER):
            below_core.append((frm, number, to))
        elif layer[frm] == "controllers" and layer[to] == "controllers":
            low, _ = controller_rank(frm)
            high, _ = controller_rank(to)
            if low is not None and high is not None and low < high:
                controller_upward.append((frm, number, to))
    unordered = sorted(f for f in files if layer[f] == "controllers" and controller_rank(f)[0] is None)
    return {
        "files": files,
        "layer": layer,
        "edges": edges,
        "into_app": into_app,
        "upward": upward,
        "controller_upward": controller_upward,
        "below_core": below_core,
        "core_outside_library": sorted(f for f in files if f.startswith(CORE_FOLDER) and layer[f] != "core"),
        "unordered": unordered,
        "circles": circles(edges),
    }


MEMBER_DEF_RE = re.compile(r"^[A-Za-z_][^;{}()]*?\bMainWindow::~?[A-Za-z_][A-Za-z_0-9]*\s*\(")


def mainwindow_definitions(src, files):
    """[(file, line)] of MainWindow member function definitions outside src/app."""
    found = []
    for path in files:
        if path.startswith("app/") or not path.endswith((".cpp", ".cc")):
            continue
        for number, line in enumerate(read_text(os.path.join(src, path)).splitlines(), 1):
            if MEMBER_DEF_RE.match(line) and not line.rstrip().endswith(";"):
                found.append((path, number))
    return found


def units_compiling(build, header_abs):
    """Object files whose recorded dependencies name header_abs (ninja -t deps)."""
    out = subprocess.run(["ninja", "-C", build, "-t", "deps"], check=True,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
    objects, current, total = set(), None, 0
    for line in out.splitlines():
        if line and not line[0].isspace():
            current = line.split(":", 1)[0]
            total += 1
        elif line.strip() and current and os.path.realpath(os.path.join(build, line.strip())) == header_abs:
            objects.add(current)
    return sorted(objects), total


def loc(item):
    frm, number, to = item
    return "%s:%d includes %s" % (frm, number, to)


def report(src, result, build):
    files = result["files"]
    defs = mainwindow_definitions(src, files)
    lower_mw = sorted({frm for frm, _, to in result["into_app"] if to == MAINWINDOW_HEADER})
    print("MainWindow member definitions outside app/: %d" % len(defs))
    per_file = {}
    for path, _ in defs:
        per_file[path] = per_file.get(path, 0) + 1
    for path in sorted(per_file):
        print("    %-40s %d" % (path, per_file[path]))
    print("lower files including app/mainwindow.h: %d" % len(lower_mw))
    for path in lower_mw:
        print("    " + path)
    print("include lines into app/ from below: %d" % len(result["into_app"]))
    print("include lines to a higher layer (other than app/): %d" % len(result["upward"]))
    print("include lines to a higher controller: %d" % len(result["controller_upward"]))
    print("include lines from core/ to other folders: %d" % len(result["below_core"]))
    cs = result["circles"]
    biggest = max((len(g) for g, _ in cs), default=0)
    print("class-level circles: %d (biggest: %d units)" % (len(cs), biggest))
    for group, path in cs:
        print("    %d units: %s" % (len(group), " ".join(group)))
        print("      e.g. " + " -> ".join(path))
    if build:
        header = os.path.realpath(os.path.join(src, MAINWINDOW_HEADER))
        objects, total = units_compiling(build, header)
        program = [o for o in objects if o.startswith("src/")]
        print("translation units compiling app/mainwindow.h: %d (of %d with recorded deps; %d of them"
              " in the program, the others tests and benchmarks)" % (len(objects), total, len(program)))
        for obj in objects:
            print("    " + obj)


def main(argv=None):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description="Layer check over #include lines.")
    parser.add_argument("--src", default=os.path.join(here, "..", "src"))
    parser.add_argument("--report", action="store_true", help="print the figures, never fail")
    parser.add_argument("--build", help="build directory (ninja) for the translation-unit figure")
    args = parser.parse_args(argv)
    src = os.path.abspath(args.src)
    result = analyse(src)
    if args.report:
        report(src, result, args.build)
        return 0
    problems = []
    for item in result["into_app"]:
        problems.append("into app/: " + loc(item))
    for item in result["upward"]:
        frm, _, to = item
        problems.append("upward (%s -> %s): %s" % (result["layer"][frm], result["layer"][to], loc(item)))
    for item in result["controller_upward"]:
        frm, _, to = item
        problems.append("controller order (%s -> %s): %s" % (controller_rank(frm)[1], controller_rank(to)[1], loc(item)))
    for item in result["below_core"]:
        problems.append("below core/: " + loc(item))
    for path in result["core_outside_library"]:
        problems.append("core/ outside the core library: " + path)
    for path in result["unordered"]:
        problems.append("controller outside CONTROLLER_ORDER: " + path)
    for group, path in result["circles"]:
        problems.append("circle of %d units: %s" % (len(group), " -> ".join(path)))
    if problems:
        print("layers: %d breaches" % len(problems))
        for p in problems:
            print("  " + p)
        return 1
    counts = {name: 0 for name in LAYERS}
    for f in result["files"]:
        counts[result["layer"][f]] += 1
    print("layers: OK (%d files: %s; %d include lines; no circle)" % (
        len(result["files"]), ", ".join("%s %d" % (n, counts[n]) for n in LAYERS), len(result["edges"])))
    return 0


if __name__ == "__main__":
    sys.exit(main())
