#!/usr/bin/env bash
# The Debian package: made by CPack from the build, it names the packages the player needs,
# dpkg installs it into a clean root, and what it installed works as a desktop application.
#   deb_test.sh BUILD_FOLDER
set -euo pipefail
build=$1
. "$(dirname "$0")/installed_checks.sh"
need_tools cpack dpkg dpkg-deb apt-get
make_home

cpack --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null || fail "cpack failed"
deb=$(ls "$work"/package/sonavert_*.deb) || fail "cpack made no Debian package"

[ "$(dpkg-deb -f "$deb" Package)" = sonavert ] || fail "the package is not named sonavert"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in 'libqt6widgets6' 'libqt6gui6' 'libfluidsynth3' \
    'timgm6mb-soundfont | fluid-soundfont-gm' 'fonts-ipafont-gothic' 'qt6-translations-l10n'; do
    case ", $depends," in
    *", $needed"[\ ,]*) ;;
    *) fail "the package does not depend on '$needed': $depends" ;;
    esac
done
pass "the package depends on Qt 6, FluidSynth, a GM SoundFont, the IPA fonts and Qt's translations"

# Every dependency can be had on this system (without installing anything).
apt-get install --simulate "$deb" >"$work/apt.log" 2>&1 ||
    fail "apt cannot satisfy the package's dependencies: $(tail -n 5 "$work/apt.log")"
pass "apt can satisfy every dependency"

# dpkg itself installs the package, into a root of its own with an empty package database;
# the dependencies are this system's, checked above.
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: >"$root/var/lib/dpkg/status"
dpkg --root="$root" --force-not-root --force-depends --force-script-chrootless \
    --log=/dev/null -i "$deb" >"$work/dpkg.log" 2>&1 ||
    fail "dpkg -i failed: $(tail -n 5 "$work/dpkg.log")"
dpkg --root="$root" -s sonavert 2>/dev/null | grep -qx 'Status: install ok installed' ||
    fail "dpkg does not hold sonavert as installed"
pass "dpkg -i installs the package"

check_installed "$root" /usr
