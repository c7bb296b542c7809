#!/usr/bin/env bash
# The application on a screen lower than the phone layout (1024 x 768, run by CTest under xvfb-run):
# the first window takes the layout's shape scaled to the screen's height, 354 x 768 points. Then,
# in the editor, windows of other sizes: the canvas fits between the header and the menus, in the
# photo's proportion, never covers the header's bar and buttons, and shows the design as it was at
# the first size, its text grown or shrunk with the canvas. Last, a scale too large for the screen.
# Arguments: the scriblo executable, a folder for the screenshots.
set -euo pipefail
app="$1"
shots="$2"
window_width=354
source "$(dirname "${BASH_SOURCE[0]}")/window_lib.sh"

# A photo whose top half is red and bottom half blue.
convert -size 800x300 xc:'rgb(230,20,20)' xc:'rgb(20,20,230)' -append -quality 95 "$work/photo.jpg"
start "$work/photo.jpg"
[[ "$(xdotool getwindowgeometry "$wid" | sed -n 's/ *Geometry: //p')" == 354x768 ]] ||
    fail "the first window is $(xdotool getwindowgeometry "$wid" | sed -n 's/ *Geometry: //p'), not 354x768"

# The crop screen (its header bar, the photo's red top half in the middle of the stage), then NEXT
# (the header's right end) to the editor, whose text styles' list lies under the canvas.
crop_screen() { shot "$shots/sizes-crop.png" 177 22 "64,67,78" && near "$shots/sizes-crop.png" 177 240 "230,20,20"; }
until_ok 120 crop_screen || fail "no crop screen: header $(pixel "$shots/sizes-crop.png" 177 22)"
editor_screen() { shot "$shots/sizes-editor.png" 120 22 "64,67,78" 350 571 "237,242,243"; }
until_ok 90 click_next 328 || fail "NEXT did not open the editor: styles list $(pixel "$shots/sizes-editor.png" 350 571)"

# The canvas of a screenshot, its top three fifths (the style hint may cover its bottom left) brought
# to one size, to compare between window sizes: canvas_part FILE X Y WIDTH HEIGHT OUT.
canvas_part() {
    convert "$1" -crop "$4x$5+$2+$3" +repage -resize '300x225!' -crop 300x135+0+0 +repage "$6"
}
# The normalised root mean square difference of two pictures of the same size.
difference() { compare -metric RMSE "$1" "$2" null: 2>&1 | sed 's/.*(\(.*\))/\1/'; }
# The design at the first size (a 354 x 265.5 canvas at 170.75), once it stays still.
still_design() {
    shot "$shots/sizes-editor.png" && canvas_part "$shots/sizes-editor.png" 0 171 354 265 "$work/design.png" &&
        sleep 0.5 && shot "$work/again.png" && canvas_part "$work/again.png" 0 171 354 265 "$work/design-again.png" &&
        [[ "$(compare -metric AE "$work/design.png" "$work/design-again.png" null: 2>&1)" == 0 ]]
}
until_ok 60 still_design || fail "the editor's canvas does not settle"

# resized WIDTH HEIGHT: the window takes that size and the editor lays out for it; the header's
# colour at its left and in its lowest row at both ends, the photo's red at the canvas's top and
# blue at its bottom (a twentieth of the canvas's width in from its right side, where neither the
# text nor the style hint reaches: the first style's box, drawn at random, may span the canvas's
# height in its middle), the styles' list 8 points into the menu area; and the canvas shows the
# design as at the first size, the text grown or shrunk with it (a text that keeps its size in
# points differs by 0.3, the same design by about 0.03).
resized() {
    local w=$1 h=$2 file="$shots/sizes-editor-$1x$2.png"
    # The room between the header (44) and the menus (205), and the 4:3 canvas centred in it.
    local room=$((h - 249)) canvas=$((w * 3 / 4))
    ((canvas < room)) || canvas=$room
    local top=$((44 + (room - canvas) / 2 + 3)) bottom=$((44 + (room + canvas) / 2 - 3))
    local menu=$((h - 205 + 8)) side=$(((w + canvas * 4 / 3) / 2 - canvas / 15))
    shot "$file" 120 22 "64,67,78" 20 43 "64,67,78" "$((w - 20))" 43 "64,67,78" "$((w - 10))" "$menu" "237,242,243" &&
        near "$file" "$side" "$top" "230,20,20" && near "$file" "$side" "$bottom" "20,20,230" &&
        canvas_part "$file" "$(((w - canvas * 4 / 3) / 2))" "$((top - 3))" "$((canvas * 4 / 3))" "$canvas" "$work/resized.png" &&
        awk -v d="$(difference "$work/resized.png" "$work/design.png")" 'BEGIN { exit !(d < 0.1) }'
}
# A screenshot shows only what lies on the screen: the window goes to its top left corner first.
xdotool windowmove "$wid" 0 0
for size in "700 600" "320 480" "375 600"; do
    read -r w h <<<"$size"
    xdotool windowsize "$wid" "$w" "$h"
    window_width=$w
    until_ok 30 resized "$w" "$h" || fail "the editor at ${w}x${h}: header $(pixel "$shots/sizes-editor-${w}x${h}.png" 20 43)," \
        "canvas middle $(pixel "$shots/sizes-editor-${w}x${h}.png" "$((w / 2))" "$((44 + (h - 249) / 2))")," \
        "difference from the design $(difference "$work/resized.png" "$work/design.png")"
done
quit

# At any scale the first window fits the screen: "window.scale" 4 would make even the smallest
# window (320 x 480 points) 1280 x 1920, so the scale is lowered to 1.5, the largest quarter step at
# which it fits, and the window takes 320 x 512 points.
mkdir -p "$XDG_CONFIG_HOME/scriblo"
echo '{"window.scale": 4}' >"$XDG_CONFIG_HOME/scriblo/config.json"
start
geometry="$(xdotool getwindowgeometry "$wid" | sed -n 's/ *Geometry: //p')"
[[ "$geometry" == 480x768 ]] || fail "at scale 4 the first window is $geometry, not 480x768"
quit
echo "1 passed, 0 failed"
