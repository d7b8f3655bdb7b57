#!/usr/bin/env bash
# Installs what is missing, builds, prepares the working directory and starts the station.
#   scripts/run.sh            work directory ./run (the database and the sounds stay there)
#   WORK_DIR=/path scripts/run.sh
# The settings are the user's, whatever the work directory: Orvantis/rirozaravo.conf
# in the user's config folder ($XDG_CONFIG_HOME, by default ~/.config). With a log
# switch (-d, -w, -c, -f) the hourly log files go beside the program, into build/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
# The compiler cache, as scripts/test.sh uses it: a later build compiles only
# what changed, also in another clone of the same sources.
. "$top/scripts/compiler-cache.sh"
# Each file compiled on its own (scripts/build.sh); scripts/test.sh builds the
# program the same way, with the tests beside it.
"$top/scripts/build.sh" -DDOZ_TESTS=OFF -DDOZ_BENCH=OFF
bin="$top/build/dozidez"
# UDP port 162 is privileged: let the binary bind it when a normal user runs it.
if command -v setcap >/dev/null 2>&1 && [ "$(id -u)" -eq 0 ]; then
    setcap cap_net_bind_service=+ep "$bin" || echo "setcap failed: run as root or allow port 162 another way"
fi
work=${WORK_DIR:-$top/run}
mkdir -p "$work"
for f in alarm.wav tel_out.wav; do
    [ -f "$work/$f" ] || cp "$top/resources/sounds/$f" "$work/$f"
done
cd "$work"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: start the station from a desktop session (it needs a system tray)." >&2
    exit 1
fi
exec "$bin" "$@"
