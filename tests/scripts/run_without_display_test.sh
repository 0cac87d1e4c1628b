#!/usr/bin/env bash
# scripts/run outside a graphical session: one line that says what is missing, a failing
# status, and nothing built or started.
set -uo pipefail
root=$1
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM bash "$root/scripts/run" 2>&1)
status=$?
fail() {
    echo "FAIL: $*"
    printf '%s\n' "$out"
    exit 1
}
[ $status -ne 0 ] || fail "scripts/run succeeded without a display"
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "more than one line"
printf '%s\n' "$out" | grep -q "graphical session" || fail "the line does not say what is needed"
# On a fresh machine xvfb-run is not there yet: the line says how to get it and use it.
printf '%s\n' "$out" | grep -qF "scripts/setup, then xvfb-run -a scripts/run" ||
    fail "the line does not say how to run the player without a desktop"
echo "ok: $out"
