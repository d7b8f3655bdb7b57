#!/bin/sh
# Runs an end-to-end case in a network namespace of its own, with only its own
# loopback: the station's fixed ports (UDP 162 and 7754, TCP 7500) are then the
# case's alone, so cases run side by side and beside any other program on the
# machine. Where no namespace can be made (no privilege for it), the case runs
# as it is, and the cases are run one at a time (tests/CMakeLists.txt).
if unshare -n true 2>/dev/null; then
    exec unshare -n sh -c 'ip link set lo up && exec "$@"' sh "$@"
fi
exec "$@"
