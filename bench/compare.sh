#!/usr/bin/env bash
# The end-to-end benchmarks of two builds side by side, in one run: for each
# benchmark the base build runs, then the head build, and one table closes the run
# (benchmark, base figure, head figure). Short settings, about ten minutes in all
# when no other run holds the lock:
#   trap storm      bench/snmp/bench_trapstorm.py, 20,000 traps/s for 5 s
#   start-up        bench_startup of each build, 2,000 gateways, median of 3 starts
#   polling         bench/snmp/bench_polling.py, 200 gateways, 15 s after 10 s warm-up
#   notification    bench/notify/bench_notify_e2e.py, short idle and dialog windows
#   XEL-08 storm    bench/xel/bench_xelstorm_e2e.py, 5,000 traps/s for 10 s to a XEL-08
#                   with its window open, beside a gateway coldStart storm,
#                   accessibility off and on
#
#   bench/compare.sh BASE_BUILD HEAD_BUILD [OUTDIR]
# The same build given twice shows the run-to-run spread. Each benchmark's full
# output is kept in OUTDIR (default: a new temporary folder, named at the end).
# The benchmarks use the station's fixed ports: each runs under /tmp/doz-e2e.lock
# (the notification benchmark takes the lock itself). Run as root.
set -uo pipefail
if [ $# -lt 2 ]; then
    echo "usage: $0 BASE_BUILD HEAD_BUILD [OUTDIR]" >&2
    exit 2
fi
base=$(cd "$1" && pwd)
head=$(cd "$2" && pwd)
out=${3:-$(mktemp -d /tmp/doz-compare-XXXXXX)}
mkdir -p "$out"
here=$(cd "$(dirname "$0")" && pwd)
lock=()
if command -v flock >/dev/null 2>&1; then lock=(flock /tmp/doz-e2e.lock); fi
for b in "$base" "$head"; do
    for f in dozidez bench/snmp/trapsender bench/app/bench_startup; do
        if [ ! -x "$b/$f" ]; then
            echo "missing $b/$f (build with -DDOZ_BENCH=ON)" >&2
            exit 2
        fi
    done
done

started=$(date +%s)
run() { # benchmark side build
    local name=$1 side=$2 build=$3
    local t0=$(date +%s) status=0
    echo "-- $name, $side ($build)"
    "$name" "$build" >"$out/$name.$side.txt" 2>&1 || status=$?
    echo "   $(( $(date +%s) - t0 )) s, exit $status"
}
# One function for each benchmark, given the build folder.
trapstorm() {
    "${lock[@]}" python3 "$here/snmp/bench_trapstorm.py" --build "$1" --rates 20000 --seconds 5 --warmup 2
}
startup() {
    DOZ_BINARY_DIR="$1" "${lock[@]}" "$1/bench/app/bench_startup" --sizes 2000 --runs 3 --locked
}
polling() {
    "${lock[@]}" python3 "$here/snmp/bench_polling.py" --build "$1" --devices 200 --seconds 15 --warmup 10
}
notify() { # takes the lock itself
    python3 "$here/notify/bench_notify_e2e.py" --build "$1" --warmup 2 --idle-seconds 5 --dialog-seconds 3 --settle 2
}
xelstorm() {
    "${lock[@]}" python3 "$here/xel/bench_xelstorm_e2e.py" --build "$1" --rate 5000 --seconds 10 --settle 90
}
for name in trapstorm startup polling notify xelstorm; do
    run "$name" base "$base"
    run "$name" head "$head"
done

python3 - "$out" <<'PY'
import re
import sys

out = sys.argv[1]


def text(name, side):
    try:
        with open("%s/%s.%s.txt" % (out, name, side)) as f:
            return f.read()
    except OSError:
        return ""


def figures(name, t):
    """[(row label, figure)] of one benchmark's output; missing ones show as '-'."""
    rows = []
    if name == "trapstorm":
        m = re.search(r"^\s*20000\s+(\d+) of (\d+) /\s+\d+ of \d+\s+([\d.]+) /\s+[\d.]+\s+([\d.]+) s\s+([\d.]+) ms", t, re.M)
        rows += [("trap storm 20,000/s: stored of sent", "%s of %s" % (m.group(1), m.group(2)) if m else "-"),
                 ("trap storm: station CPU us/trap", m.group(3) if m else "-"),
                 ("trap storm: commit lag s", m.group(4) if m else "-"),
                 ("trap storm: longest stall ms", m.group(5) if m else "-")]
        m = re.search(r"resident memory: ([\d.]+) MB at start, ([\d.]+) MB after", t)
        rows.append(("trap storm: resident MB after", m.group(2) if m else "-"))
    elif name == "startup":
        m = re.search(r"^\s*2000\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)", t, re.M)
        rows += [("start-up 2,000 gateways: shown ms", m.group(1) if m else "-"),
                 ("start-up: resident MB shown", m.group(2) if m else "-"),
                 ("start-up: resident MB later", m.group(3) if m else "-")]
    elif name == "polling":
        m = re.search(r"station: \d+ gateways, ([\d.]+) requests/s, CPU ([\d.]+) % of a core \(([\d.]+) us", t)
        rows += [("polling 200 gateways: requests/s", m.group(1) if m else "-"),
                 ("polling: station CPU % of a core", m.group(2) if m else "-"),
                 ("polling: station us/request", m.group(3) if m else "-")]
        m = re.search(r"station / poller CPU: ([\d.]+)", t)
        rows.append(("polling: station / minimal poller CPU", m.group(1) if m else "-"))
    elif name == "notify":
        m = re.search(r"longest stall, ms: idle ([\d.]+) \| dialog: no ports ([\d.]+), \d+ silent ports ([\d.]+) "
                      r"\((\d+) probed\) \| alarm ([\d.]+) \| mail waiting ([\d.]+)", t)
        labels = ["idle", "dialog, no ports", "dialog, silent ports", None, "alarm", "mail waiting"]
        for i, label in enumerate(labels):
            if label:
                rows.append(("notification stall ms: " + label, m.group(i + 1) if m else "-"))
        m = re.search(r"after SIGSTOP, s: event 6 row ([\d.]+) \| first AT byte (\S+) \| SMS text (\S+) \| "
                      r"SMTP accept ([\d.]+)", t)
        rows += [("notification: event row s after the alarm", m.group(1) if m else "-"),
                 ("notification: first AT byte s", m.group(2) if m else "-"),
                 ("notification: SMTP accept s", m.group(4) if m else "-")]
    elif name == "xelstorm":
        for mode in ("off", "on"):
            for storm in ("xel", "gateway"):
                m = re.search(r"^%s\s+\S+\s+%s\s+(\d+)\s+(\d+)\s+(\d+) \((\d+)\)\s+([\d.-]+) ms" % (mode, storm), t,
                              re.M)
                what = "XEL-08 storm" if storm == "xel" else "gateway storm"
                rows += [("%s, a11y %s: stored of sent" % (what, mode),
                          "%s of %s" % (m.group(2), m.group(1)) if m else "-"),
                         ("%s, a11y %s: devices lost" % (what, mode), m.group(4) if m else "-"),
                         ("%s, a11y %s: longest stall ms" % (what, mode), m.group(5) if m else "-")]
    return rows


print()
print("%-44s %18s %18s" % ("benchmark", "base", "head"))
for name in ("trapstorm", "startup", "polling", "notify", "xelstorm"):
    for (label, a), (_, b) in zip(figures(name, text(name, "base")), figures(name, text(name, "head"))):
        print("%-44s %18s %18s" % (label, a, b))
PY
echo "whole run $(( $(date +%s) - started )) s; outputs in $out"
