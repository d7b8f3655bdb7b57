#!/usr/bin/env bash
# Compares two outputs of scripts/e2e-debuglog.sh (before and after a change):
# a unified diff of each test case's normalized debug log, then a one-line count.
# Exit 0 when they are the same, 1 when they differ.
#   scripts/e2e-debuglog-diff.sh BEFORE_DIR AFTER_DIR
set -uo pipefail
if [ $# -ne 2 ]; then
    echo "usage: $0 BEFORE_DIR AFTER_DIR" >&2
    exit 2
fi
a=$1
b=$2
same=0
differ=0
for f in $( (cd "$a" && ls *.log; cd "$b" && ls *.log) 2>/dev/null | grep -v '^ctest.log$' | sort -u); do
    if [ ! -f "$a/$f" ] || [ ! -f "$b/$f" ]; then
        echo "only in $( [ -f "$a/$f" ] && echo "$a" || echo "$b"): $f"
        differ=$((differ + 1))
    elif diff -u --label "$a/$f" --label "$b/$f" "$a/$f" "$b/$f"; then
        same=$((same + 1))
    else
        differ=$((differ + 1))
    fi
done
echo "test case logs: $same the same, $differ differ"
[ "$differ" -eq 0 ]
