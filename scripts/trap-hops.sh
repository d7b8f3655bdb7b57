#!/usr/bin/env bash
# The hops of one trap from the socket to the store, on the real code: runs the
# station test that routes a gateway's traps (tst_gatewaystation
# trapsAreRoutedByAddress: the main window on free ports, snmpd as the gateway)
# under gdb with breakpoints that do not stop, and prints the station's own
# frames (functions in src/) on the reader thread up to the hand-off queue and on
# the window thread up to the store, then "hops N, folder changes M".
#   scripts/trap-hops.sh BUILD_DIR
# Needs gdb and a build with full debug information (RelWithDebInfo or Debug; a
# build of scripts/build.sh or scripts/test.sh with DEBUG_INFO=full).
set -euo pipefail
if [ $# -ne 1 ]; then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
fi
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
exe=$build/tests/gateway/tst_gatewaystation
[ -x "$exe" ] || { echo "missing $exe (build the target tst_gatewaystation)" >&2; exit 2; }
command -v gdb >/dev/null || { echo "gdb is not installed" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
QT_QPA_PLATFORM=offscreen DOZ_SOURCE_DIR=$top DOZ_BINARY_DIR=$build DOZ_FIXTURES=$top/tests/fixtures \
DOZ_HOPS_SRC=$top/src \
    gdb -q -batch -nx -ex "set pagination off" -ex "set debuginfod enabled off" \
        -ex "set print thread-events off" -ex "set breakpoint pending on" \
        -x "$top/scripts/trap-hops.py" --args "$exe" trapsAreRoutedByAddress 2>&1 \
    | grep -E '^(\*| ) (reader|window) |^hops |^\(reader|^trap-hops:|^(PASS|FAIL|Totals)'
