#!/usr/bin/env bash
# Runs the end-to-end tests (label e2e) of BUILD_DIR with the station's debug log
# kept (the harness's DOZ_E2E_LOG_DIR switch), and writes one normalized log for
# each test case to OUTDIR: <test program>.<function>[__<row>].log, the starts
# of the case one after the other. Time stamps, dates, pointers, pids, passing
# ports, temporary paths and durations are replaced by fixed words, and a line
# repeated right after itself is kept once, so two runs of the same code give
# (almost) the same files; compare two outputs with scripts/e2e-debuglog-diff.sh.
# What may still differ: how often a periodic line (a poll) shows between other
# lines, and a case that failed or was skipped in one run only.
#   scripts/e2e-debuglog.sh BUILD_DIR OUTDIR [ctest -R regex]
# The raw log files stay under OUTDIR/raw, ctest's output in OUTDIR/ctest.log.
# The fixed ports are the machine's: the tests run under /tmp/doz-e2e.lock.
set -uo pipefail
if [ $# -lt 2 ]; then
    echo "usage: $0 BUILD_DIR OUTDIR [ctest -R regex]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
filter=${3:-}
rm -rf "$out/raw" "$out"/*.log
mkdir -p "$out/raw"
here=$(cd "$(dirname "$0")" && pwd)

lock=()
if command -v flock >/dev/null 2>&1; then lock=(flock /tmp/doz-e2e.lock); fi
args=(--output-on-failure --no-tests=error -j1 -L e2e)
[ -n "$filter" ] && args+=(-R "$filter")
status=0
(cd "$build" && DOZ_E2E_LOG_DIR="$out/raw" "${lock[@]}" ctest "${args[@]}") >"$out/ctest.log" 2>&1 || status=$?
tail -3 "$out/ctest.log"

"$here/e2e-debuglog-normalize.sh" "$out/raw" "$out"
echo "$(find "$out" -maxdepth 1 -name '*.log' ! -name ctest.log | wc -l) test case logs in $out"
exit "$status"
