# Checks of an installed Sonavert, sourced by the packaging tests: what a desktop makes of the
# files, and the installed program itself under a real X server. Each check says what it
# looked at; the first failure ends the test.
#
#   check_installed ROOT PREFIX    the files are in ROOT/PREFIX (ROOT empty for a plain prefix)

app_id=io.github.sonavert.Sonavert

# The tools dpkg and the desktop's cache updaters run (ldconfig, start-stop-daemon) live in the
# system's own folders, which an ordinary user's PATH on Debian leaves out.
export PATH="$PATH:/usr/local/sbin:/usr/sbin:/sbin"
mime_type=application/x-sonavert-playlist

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

pass() {
    echo "ok: $*"
}

need_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup installs it)"
    done
}

# A home of the test's own: nothing here reads or writes the real user's files.
make_home() {
    work=$(mktemp -d "${TMPDIR:-/tmp}/sonavert-packaging.XXXXXX")
    trap 'stop_display; rm -rf "$work"' EXIT
    mkdir -p "$work/home/.config" "$work/home/.local/share" "$work/home/.cache" \
        "$work/etc-xdg" "$work/runtime"
    chmod 700 "$work/runtime"
}

# The environment a desktop session would give the program, and nothing of the caller's:
#   env -i "${clean[@]}" COMMAND...
clean_environment() {
    clean=(PATH="$bin:/usr/bin:/bin" HOME="$work/home" LANG=C.UTF-8
        XDG_CONFIG_HOME="$work/home/.config" XDG_CONFIG_DIRS="$work/etc-xdg"
        XDG_DATA_HOME="$work/home/.local/share" XDG_DATA_DIRS="$share:/usr/share"
        XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/runtime"
        ASAN_OPTIONS=detect_leaks=0)
    if [ -n "${DISPLAY:-}" ]; then
        clean+=(DISPLAY="$DISPLAY")
    fi
}

run_clean() {
    env -i "${clean[@]}" "$@"
}

# A play list as the player writes it: the fixed header, two marks, title, count, songs.
write_list() {
    local path=$1 title=$2 song=$3
    printf 'Sonavert(\x89\xbc\x8f\xcc) ver0.1 bata\x020987873\x020987873\x02%s\x021\x02%s\x02' \
        "$title" "$song" >"$path"
}

# One note, so that the list names a real Standard MIDI File.
write_song() {
    printf 'MThd\0\0\0\6\0\0\0\1\1\xe0MTrk\0\0\0\x0c\0\x90\x3c\x40\x83\x60\x80\x3c\0\0\xff\x2f\0' >"$1"
}

# An X server of the test's own. The server itself picks a display number that no other
# server holds, not even one in another mount namespace whose lock file this test cannot see,
# and writes it once it answers. It is not reset when its last client leaves: a reset between
# the check below and the player's start could turn the player away.
start_display() {
    Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1024x768x24 3>"$work/display" >/dev/null 2>&1 &
    xvfb_pid=$!
    local tries=0
    until grep -qx '[0-9][0-9]*' "$work/display" 2>/dev/null; do
        kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb ended at start"
        tries=$((tries + 1))
        [ $tries -lt 300 ] || fail "Xvfb did not name its display"
        sleep 0.1
    done
    export DISPLAY=":$(cat "$work/display")"
    eventually "xdpyinfo -display $DISPLAY >/dev/null" || fail "the X server on $DISPLAY does not answer"
}

stop_display() {
    if [ -n "${xvfb_pid:-}" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=
    fi
}

check_files() {
    [ -x "$bin/sonavert" ] || fail "no program at $bin/sonavert"
    local file
    for file in "applications/$app_id.desktop" "mime/packages/$app_id.xml" \
        "metainfo/$app_id.metainfo.xml" "icons/hicolor/scalable/apps/$app_id.svg" \
        man/man1/sonavert.1.gz man/ja/man1/sonavert.1.gz; do
        [ -f "$share/$file" ] || fail "$share/$file is not installed"
    done
    local size
    for size in 16 22 24 32 48 64 128 256; do
        file -b "$share/icons/hicolor/${size}x$size/apps/$app_id.png" |
            grep -q "PNG image data, $size x $size" ||
            fail "the ${size}x$size icon is missing or not $size pixels square"
    done
    grep -q '<svg' "$share/icons/hicolor/scalable/apps/$app_id.svg" || fail "the scalable icon is no SVG"
    local page
    for page in man1/sonavert.1.gz ja/man1/sonavert.1.gz; do
        gzip -t "$share/man/$page" || fail "$page is not a gzip file"
        man -l "$share/man/$page" 2>/dev/null | grep -q 'sonavert' || fail "$page does not render"
    done
    pass "program, desktop entry, file type, metadata, icons of every size and manual pages installed"
}

check_validators() {
    desktop-file-validate "$share/applications/$app_id.desktop" ||
        fail "desktop-file-validate refused the desktop entry"
    appstreamcli validate --no-net "$share/metainfo/$app_id.metainfo.xml" ||
        fail "appstreamcli refused the metadata"
    grep -qx 'Exec=sonavert %f' "$share/applications/$app_id.desktop" ||
        fail "the desktop entry does not start sonavert on one file"
    grep -qx "Icon=$app_id" "$share/applications/$app_id.desktop" ||
        fail "the desktop entry does not name the installed icon"
    grep -qx "MimeType=$mime_type;" "$share/applications/$app_id.desktop" ||
        fail "the desktop entry claims other types than the play lists"
    pass "desktop-file-validate and appstreamcli validate accept the installed files"
}

check_file_type() {
    update-mime-database "$share/mime" 2>/dev/null || fail "update-mime-database failed"
    update-desktop-database "$share/applications" || fail "update-desktop-database failed"

    write_song "$work/song.mid"
    write_list "$work/rock.mdd" Rock "$work/song.mid"
    cp "$work/rock.mdd" "$work/list-without-extension"
    printf 'not a list' >"$work/empty-name.mdd"

    local type
    type=$(run_clean xdg-mime query filetype "$work/rock.mdd")
    [ "$type" = "$mime_type" ] || fail "rock.mdd is of type '$type'"
    type=$(run_clean xdg-mime query filetype "$work/list-without-extension")
    [ "$type" = "$mime_type" ] || fail "a list without its extension is not known by its header ('$type')"
    type=$(run_clean xdg-mime query filetype "$work/song.mid")
    [ "$type" != "$mime_type" ] || fail "a MIDI file is taken for a play list"
    if command -v gio >/dev/null; then
        type=$(run_clean gio info -a standard::content-type "$work/list-without-extension" |
            sed -n 's/^ *standard::content-type: //p')
        [ "$type" = "$mime_type" ] || fail "GIO takes a list without its extension for '$type'"
    fi

    local handler
    handler=$(run_clean xdg-mime query default "$mime_type")
    [ "$handler" = "$app_id.desktop" ] || fail "xdg-mime names '$handler' for play lists"
    handler=$(run_clean xdg-mime query default audio/midi)
    [ "$handler" != "$app_id.desktop" ] || fail "Sonavert claims MIDI files"
    pass "a .mdd file is a Sonavert play list by its name and by its first bytes, and Sonavert opens it"
}

# Waits until the player listens for later starts, so that it is up and handles signals:
# its socket, named after its window class, lies in the session's runtime folder.
wait_listening() {
    local pid=$1 tries=0
    until grep -qF " $work/runtime/QVSonaverterMainFrame.socket" /proc/net/unix; do
        kill -0 "$pid" 2>/dev/null || fail "the player ended at start"
        tries=$((tries + 1))
        [ $tries -lt 300 ] || fail "the player did not come up"
        sleep 0.1
    done
}

# Waits until a window of the program is mapped; answers its id. xdotool gives up on a
# window that goes away while it looks (as Qt's first windows may), so it is asked again.
wait_window() {
    local id tries=0
    until id=$(xdotool search --onlyvisible --classname sonavert 2>/dev/null | head -n 1) &&
        [ -n "$id" ]; do
        tries=$((tries + 1))
        [ $tries -lt 300 ] || fail "no window of the player appeared"
        sleep 0.1
    done
    echo "$id"
}

# True once the shell command given holds, tried for up to five seconds.
eventually() {
    local tries=0
    until eval "$1" 2>/dev/null; do
        tries=$((tries + 1))
        [ $tries -lt 50 ] || return 1
        sleep 0.1
    done
}

wait_exit() {
    local pid=$1 tries=0
    while kill -0 "$pid" 2>/dev/null; do
        tries=$((tries + 1))
        [ $tries -lt 300 ] || fail "the player did not end"
        sleep 0.1
    done
}

check_program() {
    start_display
    clean_environment
    local config="$work/home/.config/Quorvanstead/SONAV.conf"

    # As a file manager opens a play list: through the file type's default application.
    run_clean xdg-open "$work/rock.mdd" &
    local opener=$!
    local window pid
    window=$(wait_window)
    pid=$(xdotool getwindowpid "$window")
    [ -n "$pid" ] || fail "the player's window names no process"
    # The window may be mapped before its caption and icon are all set.
    eventually "xdotool getwindowname $window | grep -q Rock" ||
        fail "the player did not open rock.mdd (caption '$(xdotool getwindowname "$window")')"
    eventually "xprop -id $window WM_CLASS | grep -q '\"sonavert\"'" ||
        fail "the window's class is not sonavert"
    eventually "xprop -id $window _NET_WM_ICON | grep -q 'Icon ('" || fail "the window has no icon"
    pass "opening rock.mdd from the desktop starts the player on it"

    # A second start with another list brings the running one forward and ends.
    write_list "$work/other.mdd" Other "$work/song.mid"
    local status=0
    run_clean timeout 30 sonavert "$work/other.mdd" || status=$?
    [ $status -eq 255 ] || fail "a second start ended with status $status, not 255"
    kill -0 "$pid" 2>/dev/null || fail "the running player ended on a second start"
    [ "$(xdotool search --onlyvisible --classname sonavert | wc -l)" -eq 1 ] ||
        fail "a second start opened a window of its own"
    pass "a second start brings the running player forward and ends with 255"

    kill -TERM "$pid"
    status=0
    wait "$opener" || status=$?
    wait_exit "$pid"
    [ $status -eq 0 ] || fail "the player opened by xdg-open ended with status $status on SIGTERM"
    grep -qi "^List=$work/rock.mdd\$" "$config" ||
        fail "the player did not keep rock.mdd as its list: $(cat "$config" 2>/dev/null)"

    # Started from the command line with no display but Qt's own.
    env -i "${clean[@]}" QT_QPA_PLATFORM=offscreen sonavert &
    pid=$!
    wait_listening "$pid"
    kill -TERM "$pid"
    status=0
    wait "$pid" || status=$?
    [ $status -eq 0 ] || fail "the player ended with status $status on SIGTERM"
    pass "the installed player starts headless and ends cleanly on SIGTERM"
    stop_display
}

check_installed() {
    local root=$1 prefix=$2
    bin="$root$prefix/bin"
    share="$root$prefix/share"
    need_tools desktop-file-validate appstreamcli update-mime-database update-desktop-database \
        xdg-mime xdg-open mimetype Xvfb xdotool xprop xdpyinfo file man gzip
    clean_environment
    check_files
    check_validators
    check_file_type
    check_program
}
