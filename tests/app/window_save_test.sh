#!/usr/bin/env bash
# The first save of a fresh install, in a real window: COLORS, a colour, Square, NEXT, a style, OK,
# SHARE! and SAVE. The Pictures folder was never opened, so the save asks whether Scriblo may use it while
# the progress indicator shows; the question must lie above the indicator and take a click on OK,
# after which the picture is written into the folder's album and "Saved" shows. Run under xvfb-run
# by CTest. Arguments: the scriblo executable, a folder for the screenshots.
set -euo pipefail
app="$1"
shots="$2"
source "$(dirname "${BASH_SOURCE[0]}")/window_lib.sh"

# A home of its own: the Pictures folder is $HOME/Pictures.
export HOME="$work/home"
mkdir -p "$HOME/Pictures"
album="$HOME/Pictures/Scriblo"

start
# COLORS (right of STOCK IMAGES) shows the colours; the second tile, black, opens the crop screen
# (its header bar over the dark screen) with that colour.
colors_page() { shot "$shots/colors.png" 187 230 "0,0,0" 187 160 "64,67,78"; }
until_ok 60 eval 'xdotool mousemove --window "$wid" 284 145 click 1 && until_ok 5 colors_page' ||
    fail "the click did not show the colours: tile $(pixel "$shots/colors.png" 187 230)"
crop_screen() { shot "$shots/crop.png" 187 22 "64,67,78" 187 100 "20,20,20" 370 615 "20,20,20"; }
until_ok 60 eval 'colors_page && xdotool mousemove --window "$wid" 187 230 click 1; until_ok 5 crop_screen' ||
    fail "the colour did not open the crop screen: header $(pixel "$shots/crop.png" 187 22)"
# Square, the second ratio, then NEXT.
xdotool mousemove --window "$wid" 140 715 click 1
sleep 0.5
until_ok 90 click_next || fail "NEXT did not open the editor"
# A style: the first preview in the styles list.
xdotool mousemove --window "$wid" 55 664 click 1
sleep 1

# OK, SHARE! (the header's right end) opens the share panel: its dark bar where the canvas began.
share_panel() { shot "$shots/share.png" 187 120 "64,67,78"; }
open_share() {
    running || return 1
    share_panel && return 0
    editor_screen && { xdotool mousemove --window "$wid" 330 22 click 1 || return 1; }
    until_ok 10 share_panel
}
until_ok 60 open_share || fail "OK, SHARE! did not open the share panel: $(pixel "$shots/share.png" 187 120)"

# SAVE (the first target) asks the question: its card, light (a little translucent), where the
# indicator's dimming lay.
# The card's OK button is the right half of its bottom row.
question() {
    shot "$shots/question.png" && near "$shots/question.png" 120 467 "244,243,244" &&
        near "$shots/question.png" 187 330 "244,243,244"
}
until_ok 30 eval 'xdotool mousemove --window "$wid" 45 75 click 1 && until_ok 10 question' ||
    fail "no question over the indicator: card $(pixel "$shots/question.png" 120 467)"
saved() { compgen -G "$album/*.png" >/dev/null; }
until_ok 30 eval 'saved || { xdotool mousemove --window "$wid" 255 467 click 1 && until_ok 10 saved; }' ||
    fail "OK did not save: the album holds $(ls "$album" 2>&1)"
[[ "$(identify -format '%m' "$album"/*.png)" == PNG ]] || fail "the saved picture is no PNG"
shot "$shots/saved.png" || fail "no screenshot after the save"
quit
