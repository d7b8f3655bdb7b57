#!/usr/bin/env bash
# Normalizes the log files that the end-to-end harness kept (DOZ_E2E_LOG_DIR):
# RAW/<program>/<case>/<n>/log*.txt -> OUT/<program>.<case>.log.
# Used by scripts/e2e-debuglog.sh; see there.
set -euo pipefail
raw=$1
out=$2
normalize() {
    # The station's fixed ports (162, 7754, 7500) stay; any other port is a free
    # one picked for the run.
    perl -pe '
        s/^\[\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d(\.\d+)?\]/[TIME]/;
        s/\b\d\d\.\d\d\.\d{4}\b/DATE/g;
        s/\b\d{4}-\d\d-\d\d\b/DATE/g;
        s/\b\d\d:\d\d(:\d\d(\.\d+)?)?\b/TIME/g;
        s/\blog\d{10}\.txt\b/logHOUR.txt/g;
        s#/tmp/[^\s"'"'"',;:)\]]*#/TMP#g;
        s/\b0x[0-9a-fA-F]{6,}\b/0xPTR/g;
        s/\b(pid|PID|process)( id)?[ =:]+\d+/$1$2 PID/g;
        s/((?:127\.\d+\.\d+\.\d+|0\.0\.0\.0|localhost|port)[: ]+)(\d+)/$1 . (($2 == 162 || $2 == 7754 || $2 == 7500) ? $2 : "PORT")/ge;
        s/\b\d+(\.\d+)? ?(ms|msec|s|seconds|µs|us)\b/N $2/g;
    '
}
shopt -s nullglob
for program in "$raw"/*/; do
    p=$(basename "$program")
    for case in "$program"*/; do
        c=$(basename "$case")
        target="$out/$p.$c.log"
        : >"$target"
        for start in $(ls "$case" | sort -n); do
            echo "== start $start" >>"$target"
            # A line repeated right after itself (a poll sent again while the
            # test waits) counts as one: how often depends on the machine's speed.
            for f in "$case$start"/log*.txt; do
                normalize <"$f"
            done | uniq >>"$target"
        done
    done
done
