#!/usr/bin/env bash
# The application on a virtual display, driven as a person would: it starts and shows the home
# screen (screenshot), a mouse click on a tab reaches the tab's button, a second start hands its
# URL to the running instance, and Ctrl+Q quits cleanly. Run under xvfb-run by CTest.
# Arguments: the scriblo executable, a folder for the screenshots, the leak suppressions.
set -euo pipefail
app="$1"
shots="$2"
suppressions="$3"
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
export LSAN_OPTIONS="suppressions=$suppressions"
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

# An argument the instance socket could not carry (not UTF-8 text) is logged and left out; the
# start opens its window all the same.
"$app" $'scriblo://bad\xff' >"$work/log" 2>&1 &
pid=$!
wid="$(timeout 60 xdotool search --sync --onlyvisible --name '^Scriblo$' | head -n 1)" || fail "no window"
xdotool windowfocus --sync "$wid" || true
sleep 2

# The home screen: the header (near black, colour type 0) and the tab on show (STOCK IMAGES, the
# fourth of five, drawn in colour type 1) at 375 points wide, one point a pixel.
import -window "$wid" "$shots/home.png"
[[ "$(identify -format '%w' "$shots/home.png")" == 375 ]] || fail "window is not 375 wide"
[[ "$(pixel "$shots/home.png" 10 10)" == "8,7,5" ]] || fail "header colour $(pixel "$shots/home.png" 10 10)"
[[ "$(pixel "$shots/home.png" 262 50)" == "64,67,78" ]] || fail "selected tab colour $(pixel "$shots/home.png" 262 50)"
[[ "$(pixel "$shots/home.png" 112 50)" == "8,7,5" ]] || fail "PRESETS already selected"

# A click on PRESETS (second tab) selects it.
xdotool mousemove --window "$wid" 112 61 click 1
sleep 1
import -window "$wid" "$shots/presets.png"
[[ "$(pixel "$shots/presets.png" 112 50)" == "64,67,78" ]] || fail "the click did not select PRESETS"
[[ "$(pixel "$shots/presets.png" 262 50)" == "8,7,5" ]] || fail "STOCK IMAGES still selected"

# A second start hands its URL over and ends at once.
timeout 20 "$app" "scriblo://test/second-start" >"$work/second.log" 2>&1 || fail "second start failed: $(cat "$work/second.log")"
for _ in $(seq 50); do
    grep -q "Opening scriblo://test/second-start" "$work/log" && break
    sleep 0.1
done
grep -q "Opening scriblo://test/second-start" "$work/log" || fail "the URL did not reach the first instance"
grep -q 'Refused an argument that is not UTF-8 text: scriblo://bad\\xFF' "$work/log" || fail "the refused argument was not logged"
# A second start with an argument longer than a message logs it and still reaches the first.
timeout 20 "$app" "scriblo://$(head -c 70000 /dev/zero | tr '\0' a)" >"$work/third.log" 2>&1 || fail "third start failed: $(cat "$work/third.log")"
grep -q "Refused an argument longer than" "$work/third.log" || fail "the long argument was not logged"

# Ctrl+Q quits: the process ends by itself, successfully, and removes its socket.
xdotool key --window "$wid" ctrl+q
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "Ctrl+Q did not quit"
status=0
wait "$pid" || status=$?
pid=""
[[ "$status" == 0 ]] || fail "exit status $status"
[[ ! -e "$XDG_RUNTIME_DIR/scriblo.socket" ]] || fail "socket left behind"
echo "1 passed, 0 failed"
