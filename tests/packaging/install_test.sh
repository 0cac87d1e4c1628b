#!/usr/bin/env bash
# `cmake --install` into a clean prefix gives a player that the desktop knows.
#   install_test.sh BUILD_FOLDER
set -euo pipefail
build=$1
. "$(dirname "$0")/installed_checks.sh"
make_home

cmake --install "$build" --prefix "$work/prefix" >/dev/null || fail "cmake --install failed"
check_installed "" "$work/prefix"
