#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
#   1. all unit, GUI (offscreen) and peer tests, in parallel;
#   2. the end-to-end cases (real program under Xvfb), one at a time;
#   3. the core library's tests once more under AddressSanitizer and UBSan;
#   4. each libFuzzer target for a bounded time ($FUZZ_SECONDS, default 60).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
build=${BUILD_DIR:-$top/build}
export BUILD_DIR=$build
"$top/scripts/install-deps.sh"
jobs=$(nproc)
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
summary=$(mktemp)
trap 'rm -f "$summary"' EXIT

echo "== build"
# Whatever build/ holds (scripts/run.sh configures it without tests), this run
# builds the program with every test and benchmark.
"$top/scripts/build.sh" -DDOZ_CORE_ONLY=OFF -DDOZ_TESTS=ON -DDOZ_BENCH=ON

echo "== tests"
# A private D-Bus session with an unlocked Secret Service, for the keyring tests.
dbus-run-session -- sh -c '
    printf "ci-keyring" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
    cd "$BUILD_DIR" && ctest --output-on-failure --no-tests=error -j'"$jobs"' -LE e2e
' 2>&1 | tee -a "$summary"
# The end-to-end cases use the station's fixed ports: one at a time, and under
# the machine's shared lock where other checkouts run theirs too.
lock=()
if command -v flock >/dev/null 2>&1; then lock=(flock /tmp/doz-e2e.lock); fi
(cd "$build" && "${lock[@]}" ctest --output-on-failure --no-tests=error -j1 -L e2e) 2>&1 | tee -a "$summary"

echo "== sanitizers (core library)"
cmake -S "$top" -B "$top/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDOZ_CORE_ONLY=ON -DDOZ_TESTS=ON \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
cmake --build "$top/build-asan" --parallel "$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure --no-tests=error -j"$jobs") 2>&1 | tee -a "$summary"

echo "== fuzzing"
CC=clang CXX=clang++ cmake -S "$top" -B "$top/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DDOZ_CORE_ONLY=ON -DDOZ_TESTS=OFF -DDOZ_FUZZ=ON \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer"
cmake --build "$top/build-fuzz" --parallel "$jobs"
secs=${FUZZ_SECONDS:-60}
shopt -s nullglob
fuzzed=0
for fz in build-fuzz/fuzz/fuzz_*; do
    [ -x "$fz" ] || continue
    fuzzed=$((fuzzed + 1))
    name=$(basename "$fz")
    corpus=$(mktemp -d)
    seeds="$top/fuzz/seeds/${name#fuzz_}"
    echo "-- $name for ${secs}s"
    "$fz" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
        "$corpus" $( [ -d "$seeds" ] && echo "$seeds" ) 2>&1 | tail -3
    rm -rf "$corpus"
done
if [ "$fuzzed" -eq 0 ]; then
    echo "No fuzz targets were built" >&2
    exit 1
fi
# One closing line over every ctest run above (a failed stage has ended the script already).
awk '/tests passed, [0-9]+ tests failed out of/ { for (i = 1; i <= NF; i++) if ($i == "of") total += $(i+1); for (i = 1; i <= NF; i++) if ($i == "failed") failed += $(i-2) }
     END { printf "%d passed, %d failed\n", total - failed, failed }' "$summary"
