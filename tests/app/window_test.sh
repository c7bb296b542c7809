#!/usr/bin/env bash
# The application on a virtual display, driven as a person would: it starts and shows the home
# screen (screenshot), a mouse click on a tab reaches the tab's button, a second start hands its
# URL to the running instance, and Ctrl+Q quits cleanly. Then the main road: a start given a photo
# opens it on the crop screen, NEXT leads to the editor, a tap on a text style changes the canvas,
# Ctrl+Q keeps the project on disk, and the next start lists it. Run under xvfb-run by CTest; in the
# sanitizer build every quit must end with status 0, with no suppressions but the program's own.
# Arguments: the scriblo executable, a folder for the screenshots.
set -euo pipefail
app="$1"
shots="$2"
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
    [[ "$(identify -format '%w' "$file")" == 375 ]] || return 1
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

# An argument the instance socket could not carry (not UTF-8 text) is logged and left out; the
# start opens its window all the same.
start $'scriblo://bad\xff'

# The home screen at 375 points wide, one point a pixel: the header (near black, colour type 0),
# the selection bar (colour type 1) under the tab on show (STOCK IMAGES, centred in the tab row, the
# row at 125-165, the bar its bottom 8 points) and its empty page (the screen's white).
if ! until_ok 60 shot "$shots/home.png" 10 10 "8,7,5" 187 160 "64,67,78" 187 230 "255,255,255"; then
    [[ -f "$shots/home.png" ]] || fail "no screenshot of the window"
    [[ "$(identify -format '%w' "$shots/home.png")" == 375 ]] || fail "window is not 375 wide"
    fail "home screen colours: header $(pixel "$shots/home.png" 10 10)," \
        "selection bar $(pixel "$shots/home.png" 187 160), page $(pixel "$shots/home.png" 187 230)"
fi

# A click on COLORS (right of STOCK IMAGES) shows the colour page: its second tile, the palette's
# first colour (black), fills the middle of the first row. The pointer is moved over the tab,
# relative to the window, and pressed through XTEST. A click that comes while the screen still
# takes no touches (its opening transition, on a loaded machine) is lost, so the click is made
# again until the page shows; a click on the selected tab changes nothing.
click_colors() {
    running || return 1
    xdotool mousemove --window "$wid" 284 145 click 1 || return 1
    until_ok 5 shot "$shots/colors.png" 187 230 "0,0,0" 187 160 "64,67,78"
}
until_ok 60 click_colors ||
    fail "the click did not show the colours: tile $(pixel "$shots/colors.png" 187 230)," \
        "selection bar $(pixel "$shots/colors.png" 187 160)"

# A second start hands its URL over and ends at once.
timeout 120 "$app" "scriblo://test/second-start" >"$work/second.log" 2>&1 ||
    fail "second start failed: $(cat "$work/second.log")"
until_ok 60 grep -q "Opening scriblo://test/second-start" "$work/log" || fail "the URL did not reach the first instance"
grep -q 'Refused an argument that is not UTF-8 text: scriblo://bad\\xFF' "$work/log" || fail "the refused argument was not logged"
# A second start with an argument longer than a message logs it and still reaches the first.
timeout 120 "$app" "scriblo://$(head -c 70000 /dev/zero | tr '\0' a)" >"$work/third.log" 2>&1 ||
    fail "third start failed: $(cat "$work/third.log")"
grep -q "Refused an argument longer than" "$work/third.log" || fail "the long argument was not logged"

quit

# The main road. A photo given on the command line opens on the crop screen: its header bar, the
# dark screen around the photo, the photo's red top half in the middle.
convert -size 800x600 xc:'rgb(230,20,20)' xc:'rgb(20,20,230)' -append -resize 800x600! \
    -quality 95 "$work/photo.jpg"
start "$work/photo.jpg"
crop_screen() {
    shot "$shots/crop.png" 187 22 "64,67,78" 187 100 "20,20,20" 370 615 "20,20,20" &&
        near "$shots/crop.png" 187 240 "230,20,20"
}
until_ok 120 crop_screen ||
    fail "no crop screen: header $(pixel "$shots/crop.png" 187 22), around $(pixel "$shots/crop.png" 187 100)," \
        "photo $(pixel "$shots/crop.png" 187 240)"

# NEXT (the header's right end) opens the editor: the text styles' list under the canvas (its light
# background at the right end). A click made while the crop screen still opens is lost, so it is
# made again while the crop screen stays; never once it has gone, where the editor's OK, SHARE!
# takes that place.
editor_screen() { shot "$shots/editor.png" 120 22 "64,67,78" 370 615 "237,242,243"; }
click_next() {
    running || return 1
    if crop_screen; then
        xdotool mousemove --window "$wid" 349 22 click 1 || return 1
        until_ok 5 eval '! crop_screen' || return 1
    fi
    until_ok 30 editor_screen
}
until_ok 90 click_next || fail "NEXT did not open the editor: styles list $(pixel "$shots/editor.png" 370 615)"

# The canvas (the photo's frame, 375 x 281 points at 185) before a style tap, once it stays still.
canvas() {
    shot "$1" || return 1
    convert "$1" -crop 375x281+0+185 +repage "$2"
}
# still_canvas SCREENSHOT CANVAS: the canvas is the same twice half a second apart.
still_canvas() {
    canvas "$1" "$2" && sleep 0.5 && canvas "$1" "$work/canvas-again.png" &&
        [[ "$(compare -metric AE "$2" "$work/canvas-again.png" null: 2>&1)" == 0 ]]
}
until_ok 60 still_canvas "$shots/editor.png" "$work/canvas-before.png" || fail "the editor's canvas does not settle"
# A tap on the first text style sets the text in that style: the canvas changes.
canvas_changed() {
    canvas "$shots/styled.png" "$work/canvas-after.png" &&
        (($(compare -metric AE "$work/canvas-before.png" "$work/canvas-after.png" null: 2>&1) > 500))
}
tap_style() {
    running || return 1
    xdotool mousemove --window "$wid" 55 664 click 1 || return 1
    until_ok 5 canvas_changed
}
until_ok 60 tap_style || fail "a style tap did not change the canvas"
until_ok 60 still_canvas "$shots/styled.png" "$work/canvas-after.png" || fail "the styled canvas does not settle"

# Ctrl+Q in the editor keeps the project: its folder with the archive and both pictures.
quit
projects=("$SCRIBLO_HOME"/Documents/Scriblo/Projects/*/)
((${#projects[@]} == 1)) || fail "${#projects[@]} project folders after the quit, not 1"
for file in project.SCB thumbnailImage.png backgroundImage.png; do
    [[ -s "${projects[0]}$file" ]] || fail "the project has no $file"
done

# The next start lists it: the home screen opens on PROJECTS, whose first tile (124 points square at
# 1,166) shows the project's thumbnail centred and cut to a square. The style's variant is random and
# its text may cover any one point of the tile, so the tile's inside is compared with the same part
# of the thumbnail as a whole, both made small, by normalised cross-correlation: the start's prompt
# about news dims the tile as it fades in over it.
thumbnail="${projects[0]}thumbnailImage.png"
side=$(identify -format '%[fx:min(w,h)]' "$thumbnail")
inside=$((side * 117 / 124))
convert "$thumbnail" -gravity center -crop "${side}x${side}+0+0" +repage -crop "${inside}x${inside}+0+0" \
    +repage -resize '24x24!' "$work/thumbnail-small.png"
tile_correlation() {
    convert "$1" -crop 117x117+4+169 +repage -resize '24x24!' "$work/tile-small.png" &&
        compare -metric NCC "$work/tile-small.png" "$work/thumbnail-small.png" null: 2>&1
}
home_with_project() {
    shot "$shots/projects.png" &&
        awk -v c="$(tile_correlation "$shots/projects.png")" 'BEGIN { exit !(c > 0.95) }'
}
start
until_ok 60 home_with_project ||
    fail "the project is not listed: the first tile's correlation with its thumbnail is" \
        "$(tile_correlation "$shots/projects.png")"
quit
echo "1 passed, 0 failed"
