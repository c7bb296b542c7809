# The shared part of the tests of the application in a real window (sourced by each window test):
# a private runtime, data and configuration folder, and the steps that start the program, wait for
# its window, take screenshots, read their pixels and quit. The sourcing script sets `app` (the
# scriblo executable) and `shots` (a folder for the screenshots) first; `window_width` (375) is the
# width a screenshot must have.
window_width="${window_width:-375}"
mkdir -p "$shots"

work="$(mktemp -d)"
pid=""
cleanup() {
    [[ -n "$pid" ]] && kill "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export SCRIBLO_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
# No desktop bus: without an address, the bus library SDL opens (for input methods and the screen
# saver) forks a helper to start one, where the machine has the launcher a bus of its own for the
# virtual display that outlives the test. An address with nothing behind it makes the library give
# up at once. (The start without a bus is test_host_window's.)
export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/no-bus"
# A virtual display has no GPU: SDL's own software renderer instead of the GL emulation, whose
# worker threads, still ending when the leak check at exit starts, have crashed the leak checker.
export SDL_RENDER_DRIVER=software

fail() {
    echo "FAIL: $*"
    echo "--- application log"
    cat "$work/log" || true
    exit 1
}

# The colour of one pixel of a screenshot, as "r,g,b".
pixel() {
    convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}

# Whether a pixel is within 8 levels of a colour in every channel: near FILE X Y R,G,B. For the
# pixels of a photo, whose decoding and scaling may round differently.
near() {
    local have want
    IFS=, read -ra have <<<"$(pixel "$1" "$2" "$3")"
    IFS=, read -ra want <<<"$4"
    for i in 0 1 2; do
        ((have[i] - want[i] <= 8 && want[i] - have[i] <= 8)) || return 1
    done
}

# Every step waits for the state it needs, up to a deadline that a loaded machine under the
# sanitizers stays well within: `until_ok SECONDS COMMAND...` runs the command until it succeeds.
until_ok() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.2
    done
}
running() { kill -0 "$pid" 2>/dev/null; }
focused() { [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$wid" ]]; }
# Takes a screenshot of the window into $1 and checks that the pixels named after it have the
# colours given: shot FILE X Y COLOUR [X Y COLOUR...].
shot() {
    local file="$1"
    shift
    running || return 1
    import -window "$wid" "$file" 2>/dev/null || return 1
    [[ "$(identify -format '%w' "$file")" == "$window_width" ]] || return 1
    while (($#)); do
        [[ "$(pixel "$file" "$1" "$2")" == "$3" ]] || return 1
        shift 3
    done
}
# Keys go through the XTEST extension to the window with the input focus, which is checked to be
# ours first: sent to the window by its id instead, a key that quits would leave its release to
# be sent to a window that no longer exists.
focus() {
    running || return 1
    xdotool windowfocus "$wid" 2>/dev/null || true
    until_ok 5 focused
}

# The window, mapped: xdotool lists only viewable windows with --onlyvisible. What xdotool said
# the last time is kept for the failure message: a display it cannot reach shows as such.
find_window() {
    running || fail "the application ended at start"
    wid="$(xdotool search --onlyvisible --name '^Scriblo$' 2>"$work/xdotool.err" | head -n 1)"
    [[ -n "$wid" ]]
}
# Why no window was found: what xdotool said, and whether the display's cookie is still there.
no_window() {
    local cookie="none"
    [[ -n "${XAUTHORITY:-}" ]] && { [[ -f "$XAUTHORITY" ]] && cookie="present" || cookie="gone"; }
    echo "no window on $DISPLAY (cookie file $cookie; xdotool: $(head -c 300 "$work/xdotool.err" | tr '\n' ' '))"
    # What the display holds and where each of the program's threads waits; with gdb, their stacks.
    echo "--- windows on the display"
    xwininfo -root -tree 2>&1 | head -n 30 || true
    echo "--- the program's threads (name, state, waiting in)"
    local task
    for task in /proc/"$pid"/task/*; do
        echo "$(cat "$task/comm" 2>/dev/null) $(cut -d' ' -f3 "$task/stat" 2>/dev/null) $(cat "$task/wchan" 2>/dev/null)"
    done
    if command -v gdb >/dev/null; then
        echo "--- stacks"
        timeout 60 gdb -batch -p "$pid" -ex "thread apply all bt" 2>&1 | grep -E '^(Thread|#)' | head -n 200 || true
    fi
}
# Starts the application with the arguments given, its output in $work/log, and waits for its
# window to show and take the input focus.
start() {
    "$app" "$@" >"$work/log" 2>&1 &
    pid=$!
    until_ok 120 find_window || fail "$(no_window)"
    until_ok 60 focus || fail "the window did not get the input focus"
}
# Ctrl+Q quits: the process ends by itself, successfully, and removes its socket.
quit() {
    until_ok 60 focus || fail "the window lost the input focus"
    xdotool key ctrl+q
    until_ok 60 eval '! running' || fail "Ctrl+Q did not quit"
    local status=0
    wait "$pid" || status=$?
    pid=""
    [[ "$status" == 0 ]] || fail "exit status $status"
    [[ ! -e "$XDG_RUNTIME_DIR/scriblo.socket" ]] || fail "socket left behind"
}

# The road to the editor. `photo FILE` writes a photo, red above and blue below; a start given it
# opens the crop screen: its header bar, the dark screen around the photo, the photo's red top half
# in the middle.
photo() {
    convert -size 800x600 xc:'rgb(230,20,20)' xc:'rgb(20,20,230)' -append -resize 800x600! -quality 95 "$1"
}
crop_screen() {
    shot "$shots/crop.png" 187 22 "64,67,78" 187 100 "20,20,20" 370 615 "20,20,20" &&
        near "$shots/crop.png" 187 240 "230,20,20"
}
# NEXT (the header's right end) opens the editor: the text styles' list under the canvas (its light
# background at the right end).
editor_screen() { shot "$shots/editor.png" 120 22 "64,67,78" 370 615 "237,242,243"; }
# Clicks NEXT at (X, 22) on the crop screen until the editor shows: click_next [X] (349, the 375
# wide window's). A test of other window sizes defines its own crop_screen and editor_screen, each
# true while its screen shows. A click made while the crop screen still opens is lost, so it is
# made again while the crop screen stays; never once it has gone, where the editor's OK, SHARE!
# takes that place.
click_next() {
    running || return 1
    if crop_screen; then
        xdotool mousemove --window "$wid" "${1:-349}" 22 click 1 || return 1
        until_ok 5 eval '! crop_screen' || return 1
    fi
    until_ok 30 editor_screen
}
