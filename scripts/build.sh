#!/usr/bin/env bash
# Configures and builds the station and its tests into ./build (or $BUILD_DIR).
# The objects carry function names and line tables only (back traces with file
# and line); DEBUG_INFO=full keeps the build type's whole debug information (gdb
# with variables: scripts/trap-hops.sh), DEBUG_INFO=none drops it.
# Every file is compiled on its own, without precompiled headers or batches
# (DOZ_PCH, DOZ_UNITY), unless the arguments turn them on: scripts/run.sh and
# the main build of scripts/test.sh compile the program the same way, so a file
# that does not include what it uses fails the tests as it would fail run.sh.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} \
    -DDOZ_DEBUG_INFO="${DEBUG_INFO:-lines}" -DDOZ_CORE_ONLY=OFF -DDOZ_PCH=OFF -DDOZ_UNITY=OFF "$@"
cmake --build "$build" --parallel "$(nproc)"
