#!/usr/bin/env bash
# The application on a virtual display, driven as a person would: it starts and shows the home
# screen with its logo (screenshot), a mouse click on a tab reaches the tab's button, a second start hands its
# URL to the running instance, and Ctrl+Q quits cleanly. Then the main road: a start given a photo
# opens it on the crop screen, NEXT leads to the editor with the styles' previews, a tap on a text style changes the canvas,
# Ctrl+Q keeps the project on disk, and the next start lists it. Run under xvfb-run by CTest; in the
# sanitizer build every quit must end with status 0, with no suppressions but the program's own.
# Arguments: the scriblo executable, a folder for the screenshots.
set -euo pipefail
app="$1"
shots="$2"
source "$(dirname "${BASH_SOURCE[0]}")/window_lib.sh"

# A start given what cannot be opened (an argument the instance socket could not carry, a file that
# is not there, a folder) opens its window all the same and says why there, in one alert over the
# dimmed home screen that names each (screenshot); Escape closes it.
mkdir "$work/folder.jpg"
start $'scriblo://bad\xff' "$work/missing.jpg" "$work/folder.jpg"
# The alert's card in the middle of the window, a light grey a little darker than the page's white
# (its backdrop shows through it).
opening_failure() {
    local c
    shot "$shots/start-error.png" || return 1
    IFS=, read -ra c <<<"$(pixel "$shots/start-error.png" 58 406)"
    for i in 0 1 2; do ((c[i] >= 236 && c[i] <= 250)) || return 1; done
}
until_ok 60 eval 'opening_failure && shot "$shots/start-error.png" 187 230 "204,204,204"' ||
    fail "no alert for what the start could not open: page $(pixel "$shots/start-error.png" 187 230)," \
        "card $(pixel "$shots/start-error.png" 58 406)"
for why in 'Refused an argument that is not UTF-8 text: scriblo://bad\xFF' \
    "Cannot open $work/missing.jpg: No such file or directory" "Cannot read $work/folder.jpg: it is a folder, not a file"; do
    grep -qF "$why" "$work/log" || fail "not said: $why"
done
until_ok 60 focus || fail "the window did not get the input focus"
xdotool key Escape

# The home screen at 375 points wide, one point a pixel: the header (near black, colour type 0),
# the selection bar (colour type 1) under the tab on show (STOCK IMAGES, centred in the tab row, the
# row at 125-165, the bar its bottom 8 points) and its empty page (the screen's white).
if ! until_ok 60 shot "$shots/home.png" 10 10 "8,7,5" 187 160 "64,67,78" 187 230 "255,255,255"; then
    [[ -f "$shots/home.png" ]] || fail "no screenshot of the window"
    [[ "$(identify -format '%w' "$shots/home.png")" == 375 ]] || fail "window is not 375 wide"
    fail "home screen colours: header $(pixel "$shots/home.png" 10 10)," \
        "selection bar $(pixel "$shots/home.png" 187 160), page $(pixel "$shots/home.png" 187 230)"
fi

# The header shows the product's mark (drawn by the build, as every picture the program reads: a
# build that skipped them starts without them, and says so in its log).
logo() { shot "$shots/home.png" && near "$shots/home.png" 160 60 "235,37,65"; }
until_ok 30 logo || fail "no logo in the header: $(pixel "$shots/home.png" 160 60)"
! grep -q "is missing or empty" "$work/log" || fail "pictures missing: $(grep "is missing or empty" "$work/log")"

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
# A second start with an argument longer than a message says so and ends unsuccessfully.
if timeout 120 "$app" "scriblo://$(head -c 70000 /dev/zero | tr '\0' a)" >"$work/third.log" 2>&1; then
    fail "a start with an argument it could not hand over ended successfully"
fi
grep -q "Refused an argument longer than" "$work/third.log" || fail "the long argument was not logged"
# A second start given a picture whose end is missing and a file that is not there says why, in the
# decoder's and the file system's own words, and ends unsuccessfully; the running window shows the
# same (screenshot), until Return closes it.
photo "$work/whole.jpg"
head -c 4000 "$work/whole.jpg" >"$work/truncated.jpg"
if timeout 120 "$app" "$work/truncated.jpg" "$work/gone.jpg" >"$work/fourth.log" 2>&1; then
    fail "a start given a truncated picture ended successfully"
fi
for why in "$work/truncated.jpg: The image is damaged: " "Cannot open $work/gone.jpg: No such file or directory"; do
    grep -qF "scriblo: $why" "$work/fourth.log" || fail "not said: $why: $(cat "$work/fourth.log")"
    until_ok 30 grep -qF "The picture handed over cannot be read: $why" "$work/log" ||
        fail "the first instance did not say: $why"
done
until_ok 30 opening_failure || fail "no alert in the running window: card $(pixel "$shots/start-error.png" 58 406)"
cp "$shots/start-error.png" "$shots/unreadable-picture.png"
until_ok 60 focus || fail "the window lost the input focus"
xdotool key Return

# A start with the same data folder that cannot reach the running instance (started with another
# XDG_RUNTIME_DIR, or without one) says that the folder is in use, in a small window of its own and
# on the terminal, and ends unsuccessfully; the running instance's save in progress stays.
staged="$SCRIBLO_HOME/Documents/Scriblo/Projects/.saving-inprogress"
mkdir -p "$staged" && echo "being written" >"$staged/project.SCB"
mkdir -m 700 "$work/run2"
# The message's window: named Scriblo, without the program's window class.
message_box() { box="$(xwininfo -root -tree | awk '/"Scriblo": \(\)/ { print $1; exit }')" && [[ -n "$box" ]]; }
for runtime in "$work/run2" ""; do
    if [[ -n "$runtime" ]]; then
        XDG_RUNTIME_DIR="$runtime" "$app" >"$work/refused.log" 2>&1 &
    else
        env -u XDG_RUNTIME_DIR "$app" >"$work/refused.log" 2>&1 &
    fi
    refused=$!
    if ! until_ok 60 message_box; then
        kill "$refused" 2>/dev/null || true
        fail "a start from another runtime folder ('$runtime') did not say the data folder is in use"
    fi
    sleep 0.5
    import -window "$box" "$shots/folder-in-use.png" 2>/dev/null || true
    xdotool key --window "$box" Return
    until_ok 30 eval '! kill -0 "$refused" 2>/dev/null' || fail "OK did not close the message"
    status=0
    wait "$refused" || status=$?
    ((status == 1)) || fail "a start refused the data folder ended with status $status"
    grep -q "is in use by another Scriblo (process $pid)" "$work/refused.log" ||
        fail "no message on the terminal: $(cat "$work/refused.log")"
    [[ -f "$staged/project.SCB" ]] || fail "a refused start removed the running instance's save in progress"
done
running || fail "the first instance ended"

# The data folder made again while the instance runs (removed, or moved away, and made again, or
# only its lock file removed): its next write there (a URL handed over takes the text another
# program left in the application-group container, and writes the settings) takes the lock again
# first, so a start from another runtime folder is still refused. A refused start ended by SIGTERM
# (a session manager, timeout) takes its message window with it.
for how in removed moved lock; do
    case "$how" in
    removed) rm -rf "$SCRIBLO_HOME" && mkdir -m 700 "$SCRIBLO_HOME" ;;
    moved) mv "$SCRIBLO_HOME" "$work/data-moved" && mkdir -m 700 "$SCRIBLO_HOME" ;;
    lock) rm "$SCRIBLO_HOME/instance.lock" ;;
    esac
    mkdir -p "$SCRIBLO_HOME/Preferences"
    printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' '<plist version="1.0"><dict>' \
        "<key>inputText</key><dict><key>text</key><string>folder $how</string></dict>" '</dict></plist>' \
        >"$SCRIBLO_HOME/Preferences/group.DM.Scriblo.plist"
    timeout 120 "$app" "scriblo://test/folder-$how" >"$work/second.log" 2>&1 ||
        fail "a start after the data folder was $how did not hand over: $(cat "$work/second.log")"
    locked_again() { [[ "$(cat "$SCRIBLO_HOME/instance.lock" 2>/dev/null)" == "$pid" ]]; }
    until_ok 60 locked_again || fail "the data folder ($how) was not locked again: $(ls -A "$SCRIBLO_HOME")"
    XDG_RUNTIME_DIR="$work/run2" "$app" >"$work/refused.log" 2>&1 &
    refused=$!
    if ! until_ok 60 message_box; then
        kill "$refused" 2>/dev/null || true
        fail "a start beside the instance whose data folder was $how was not refused: $(cat "$work/refused.log")"
    fi
    grep -q "is in use by another Scriblo (process $pid)" "$work/refused.log" ||
        fail "no message on the terminal: $(cat "$work/refused.log")"
    kill -TERM "$refused"
    wait "$refused" || true
    until_ok 10 eval '! message_box' || fail "the message of a start ended by SIGTERM stayed"
done
grep -q "The lock of the data folder $SCRIBLO_HOME was lost" "$work/log" || fail "the lost lock was not logged"
running || fail "the first instance ended"

quit

# The main road. A photo given on the command line opens on the crop screen: its header bar, the
# dark screen around the photo, the photo's red top half in the middle.
photo "$work/photo.jpg"
start "$work/photo.jpg"
until_ok 120 crop_screen ||
    fail "no crop screen: header $(pixel "$shots/crop.png" 187 22), around $(pixel "$shots/crop.png" 187 100)," \
        "photo $(pixel "$shots/crop.png" 187 240)"

until_ok 90 click_next || fail "NEXT did not open the editor: styles list $(pixel "$shots/editor.png" 370 615)"
# The styles list shows the styles' previews, not its plain background.
strip_spread() {
    convert "$shots/editor.png" -crop 375x70+0+630 +repage -colorspace gray -format '%[fx:standard_deviation]' info:
}
previews() { shot "$shots/editor.png" && awk -v d="$(strip_spread)" 'BEGIN { exit !(d > 0.05) }'; }
until_ok 30 previews || fail "the styles list shows no previews (spread $(strip_spread))"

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
