#!/usr/bin/env bash
# Checks the layers of the #include lines (scripts/layers.py), installs what is
# missing, builds everything and runs every test:
#   1. all unit, GUI (offscreen) and peer tests, in parallel;
#   2. the end-to-end cases (real program under Xvfb): beside 1, a case per
#      core, each in a network namespace of its own where one can be made;
#      else after 1, one at a time;
#   3. the core library's tests once more under AddressSanitizer and UBSan;
#   4. every libFuzzer target, side by side, within a fixed wall-time budget
#      ($FUZZ_BUDGET seconds, default 45 for two cores up to 150 from seven;
#      or $FUZZ_SECONDS for each target), at idle priority beside 3.
# 3 and 4 share one build (clang, the sanitizers and the fuzzer's coverage),
# made at idle priority beside 1 and 2.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
build=${BUILD_DIR:-$top/build}
export BUILD_DIR=$build
jobs=$(nproc)
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
summary=$(mktemp)
# Wall time of each stage, printed at the end (and when a stage fails).
stages=()
stage_name=""
stage_start=$SECONDS
stage() {
    if [ -n "$stage_name" ]; then
        stages+=("$(printf '%-12s %4ds' "$stage_name" $((SECONDS - stage_start)))")
    fi
    stage_name=$1
    stage_start=$SECONDS
    [ -n "$stage_name" ] && echo "== $stage_name"
    return 0
}
stage_report() {
    stage ""
    echo "-- stage times (total ${SECONDS}s)"
    printf '   %s\n' "${stages[@]}"
}
# The sanitizer build runs in the background (see "tests" below), in a process
# group of its own, ended with the script.
bg_pid=""
bg_stop() {
    if [ -n "$bg_pid" ]; then kill -- "-$bg_pid" 2>/dev/null || true; fi
    return 0
}
e2e_stop() {
    if [ -n "${e2e_pid:-}" ]; then kill -- "-$e2e_pid" 2>/dev/null || true; fi
    return 0
}
trap 'bg_stop; e2e_stop; stage_report; rm -f "$summary" "${bg_log:-}" "${e2e_log:-}"' EXIT
# A compiler cache, where there is one, makes the three builds below cheap when
# the sources did not change (as for scripts/run.sh).
. "$top/scripts/compiler-cache.sh"
debug_info=${DEBUG_INFO:-lines}

stage "packages"
"$top/scripts/install-deps.sh"

# The layer check over the #include lines needs no build: it fails early.
stage "layers"
python3 "$top/scripts/layers.py"

# The sanitizer build below compiles the core library in batches (DOZ_UNITY) and
# parses the Qt headers once per library and once for all the tests (DOZ_PCH).
# Both hide a file that does not include what it uses (another file of its
# batch, or the precompiled header, includes it for it), so the main build never
# uses them.
fast_build=(-DDOZ_PCH=ON -DDOZ_UNITY=ON)

stage "build"
# Configured as scripts/run.sh configures build/ (scripts/build.sh: each file
# compiled on its own), with every test, benchmark and simulator: a file that
# would not compile in the README's run command fails here. tests/headers also
# compiles each header that has no .cpp of its own alone.
"$top/scripts/build.sh" -DDOZ_TESTS=ON -DDOZ_BENCH=ON

# The sanitizer build needs the CPU that the tests leave idle (on two cores the
# unit and end-to-end tests use about half of it): it starts in the background at
# idle priority (SCHED_IDLE, or nice 19 where that is refused), so a test that
# wakes up always gets its core at once, and the stage of the build's name waits
# for what is left of it.
san_build() {
    # One build for the sanitizer tests and the fuzz targets: the core library and
    # its tests, with clang, AddressSanitizer, UBSan (a report ends the program)
    # and the fuzzer's coverage (which a test that is no fuzz target never reads).
    # Debug, so that assertions hold; the libraries at -O1, the tests' own code at
    # -O0 (DOZ_TEST_OPTIMISE): these tests wait on sockets, peers and timers, not
    # on the CPU. Two builds of their own (gcc for the tests, clang for the fuzz
    # targets) took about 80 s longer on two cores.
    CC=clang CXX=clang++ cmake -S "$top" -B "$top/build-san" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DDOZ_CORE_ONLY=ON -DDOZ_TESTS=ON -DDOZ_FUZZ=ON -DDOZ_DEBUG_INFO="$debug_info" "${fast_build[@]}" \
        -DCMAKE_CXX_FLAGS="-O1 -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
    cmake --build "$top/build-san" --parallel "$jobs"
}
bg_log=$(mktemp)
# bg_start FUNCTION: runs it in the background, at idle priority, its output in $bg_log.
bg_start() {
    set -m # a process group of its own
    ( chrt --idle -p 0 "$BASHPID" >/dev/null 2>&1 || renice -n 19 -p "$BASHPID" >/dev/null 2>&1 || true
      start=$SECONDS; "$1"; echo "-- $1: $((SECONDS - start)) s in the background" ) >"$bg_log" 2>&1 &
    bg_pid=$!
    set +m
}
# bg_wait [all]: waits for it and shows how it ended: its last lines (with "all",
# all of its output), or all of it when it failed.
bg_wait() {
    local status=0
    wait "$bg_pid" || status=$?
    bg_pid=""
    if [ "$status" -ne 0 ]; then
        cat "$bg_log"
        echo "The background job failed (exit $status)" >&2
        exit 1
    fi
    if [ "${1:-}" = all ]; then cat "$bg_log"; else tail -n 2 "$bg_log"; fi
}
# fuzz_one TARGET SECONDS TOP OUT: one fuzz target with its seeds, its log and
# exit status in OUT.
fuzz_one() {
    local fz=$1 secs=$2 top=$3 out=$4 name corpus seeds status=0
    name=$(basename "$fz")
    corpus=$(mktemp -d)
    seeds="$top/fuzz/seeds/${name#fuzz_}"
    "$fz" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
        "$corpus" $( [ -d "$seeds" ] && echo "$seeds" ) >"$out/$name.log" 2>&1 || status=$?
    rm -rf "$corpus"
    echo "$status" >"$out/$name.status"
    return "$status"
}
export -f fuzz_one
# fuzz_all: every fuzz target of the sanitizer build. They run side by side, as
# many at once as there are cores, and keep to a budget however many targets
# there are: each gets its share of it, at least 10 s and at most 60 s. The
# default budget grows with the cores, 45 s for two up to 150 s: on a small
# machine every target still gets its 10 s, after its seeds.
fuzz_all() {
    local targets=() fz name status secs rounds budget fuzzout fuzzstatus=0
    for fz in "$top"/build-san/fuzz/fuzz_*; do
        [ -x "$fz" ] && targets+=("$fz")
    done
    if [ ${#targets[@]} -eq 0 ]; then
        echo "No fuzz targets were built" >&2
        return 1
    fi
    if [ -n "${FUZZ_SECONDS:-}" ]; then
        secs=$FUZZ_SECONDS
    else
        rounds=$(( (${#targets[@]} + jobs - 1) / jobs ))
        budget=$(( jobs * 45 / 2 ))
        [ "$budget" -gt 150 ] && budget=150
        secs=$(( ${FUZZ_BUDGET:-$budget} / rounds ))
        [ "$secs" -gt 60 ] && secs=60
        [ "$secs" -lt 10 ] && secs=10
    fi
    fuzzout=$(mktemp -d)
    printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'fuzz_one "$1" "$2" "$3" "$4"' _ {} "$secs" "$top" "$fuzzout" \
        || fuzzstatus=$?
    for fz in "${targets[@]}"; do
        name=$(basename "$fz")
        status=$(cat "$fuzzout/$name.status" 2>/dev/null || echo "?")
        echo "-- $name for ${secs}s (exit $status)"
        if [ "$status" = 0 ]; then
            tail -3 "$fuzzout/$name.log"
        else
            grep -E "ERROR|SUMMARY|Test unit written|^#" "$fuzzout/$name.log" | tail -30
        fi
    done
    rm -rf "$fuzzout"
    if [ "$fuzzstatus" -ne 0 ]; then
        echo "A fuzz target failed" >&2
        return 1
    fi
}
bg_start san_build

stage "tests"
# The end-to-end cases run the real program and wait for it. Where each gets a
# network namespace of its own (DOZ_E2E_OWN_NETWORK, found when the build was
# configured) they run beside the other tests, a case per core, and the
# stage "e2e" below only waits for them; otherwise they run after the other
# tests, one at a time (they then share the station's fixed ports).
e2e_log=$(mktemp)
e2e_pid=""
if grep -q '^DOZ_E2E_OWN_NETWORK:BOOL=ON' "$build/CMakeCache.txt"; then
    set -m # a process group of its own, ended with the script
    (cd "$build" && ctest --output-on-failure --no-tests=error -j"$jobs" -L e2e) >"$e2e_log" 2>&1 &
    e2e_pid=$!
    set +m
fi
# Most of these tests wait for peers, sockets and timers: at two per core they
# kept two cores busy for two fifths of the stage. Three per core (or
# $TEST_JOBS); the longest start first (their COST in tests/CMakeLists.txt).
test_jobs=${TEST_JOBS:-$((jobs * 3))}
# A private D-Bus session with an unlocked Secret Service, for the keyring tests.
dbus-run-session -- sh -c '
    printf "ci-keyring" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
    cd "$BUILD_DIR" && ctest --output-on-failure --no-tests=error -j'"$test_jobs"' -LE e2e
' 2>&1 | tee -a "$summary"
# The end-to-end cases: where they run beside the tests above, this stage waits
# for them and shows their output. Without a network namespace of their own they
# share the station's fixed ports with each other and with other checkouts: they
# run now, one at a time, under the machine's shared lock.
stage "e2e"
if [ -n "$e2e_pid" ]; then
    e2e_status=0
    wait "$e2e_pid" || e2e_status=$?
    e2e_pid=""
    tee -a "$summary" <"$e2e_log"
    if [ "$e2e_status" -ne 0 ]; then
        echo "End-to-end tests failed (exit $e2e_status)" >&2
        exit 1
    fi
else
    lock=()
    if command -v flock >/dev/null 2>&1; then lock=(flock /tmp/doz-e2e.lock); fi
    (cd "$build" && "${lock[@]}" ctest --output-on-failure --no-tests=error -j1 -L e2e) 2>&1 | tee -a "$summary"
fi

stage "san build"
bg_wait
# The fuzz targets run beside the sanitizer tests, at idle priority: those tests
# mostly wait on sockets, peers and timers, and the fuzzers take the CPU they
# leave (a test that wakes up gets its core at once).
bg_start fuzz_all
stage "san tests"
(cd build-san && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure --no-tests=error -j"$test_jobs") 2>&1 | tee -a "$summary"
stage "fuzzing"
bg_wait all
# One closing line over every ctest run above (a failed stage has ended the script already).
awk '/tests passed, [0-9]+ tests failed out of/ { for (i = 1; i <= NF; i++) if ($i == "of") total += $(i+1); for (i = 1; i <= NF; i++) if ($i == "failed") failed += $(i-2) }
     END { printf "%d passed, %d failed\n", total - failed, failed }' "$summary"
