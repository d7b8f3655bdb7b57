#!/usr/bin/env bash
# Installs the Debian 12 packages of scripts/packages.txt that are missing.
# Run as root (or through sudo). Does nothing when everything is there.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mapfile -t wanted < <(grep -v -E '^\s*(#|$)' "$here/packages.txt")
missing=()
for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi
echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
# Another apt or dpkg (an unattended upgrade, a second checkout's set-up) may hold
# the package manager's locks: while apt says a lock is held, try again every
# 10 seconds, up to 20 minutes, instead of failing.
apt_wait() {
    local out status
    for _ in $(seq 120); do
        status=0
        out=$($SUDO env DEBIAN_FRONTEND=noninteractive apt-get "$@" 2>&1) || status=$?
        printf '%s\n' "$out"
        if [ "$status" -eq 0 ]; then return 0; fi
        if ! printf '%s' "$out" | grep -qiE 'could not get lock|unable to lock|is another process using it'; then
            return "$status"
        fi
        echo "The package manager is busy; waiting" >&2
        sleep 10
    done
    echo "The package manager stayed busy for 20 minutes" >&2
    return 1
}
apt_wait update -qq
apt_wait install -y --no-install-recommends "${missing[@]}"
