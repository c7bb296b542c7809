#!/usr/bin/env bash
# A soak run's log names its seed in its first line, and a replay of it starts the application's
# random choices (the text styles drawn, the colours suggested) from that seed, unless --seed
# says otherwise. Also checks the hang limit the program chose for its build.
#   replay_test.sh SOAK_PROGRAM EXPECTED_HANG_LIMIT
set -euo pipefail
soak="$1"
limit="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

expect() { # FILE PATTERN WHAT
    grep -q -- "$2" "$1" || {
        echo "$3; the output was:"
        grep -v '^Return' "$1" | tail -n 5
        exit 1
    }
}

"$soak" --seed 7 --events 20 --log run.log >run.out
expect run.out "^soak: hang limit $limit s " "expected a hang limit of $limit s"
head -n 1 run.log >first-line
expect first-line '^# scriblo_soak --seed 7 --events 20$' "the log's first line does not name the seed"

"$soak" --replay run.log >replay.out
expect replay.out "^soak: 20 events of run.log replayed from seed 7;" "the replay does not start from the log's seed"
"$soak" --replay run.log --seed 9 >replay.out
expect replay.out "^soak: 20 events of run.log replayed from seed 9;" "--seed does not override the log's seed"
echo "the log names seed 7 and its replay starts from it"

# The road of a saved project: a colour design (the terms accepted, COLORS, a colour, Square, NEXT)
# with a style tapped and BACK, then PROJECTS > the project > Edit, a smaller window and back, and
# the focus lost and regained, whose save without an edit is held to the records and thumbnail; the
# PROJECTS list on the way is held to list the project.
cat >road.txt <<'ROAD'
# scriblo_soak --seed 5
wait 2
tap 276 753
tap 280 190
wait 1
tap 187 396
wait 1
tap 140 682
wait 0.5
tap 349 67
wait 2
leave edit
reopen 0
resize 320 480
resize 375 812
leave away
ROAD
"$soak" --replay road.txt >road.out
expect road.out "^soak: 1 reopen roads: 1 reached the home screen, 1 found projects listed, 1 opened one in the editor; 2 leave roads found the editor" \
    "the road of a saved project was not walked"
expect road.out "1 projects opened again, 1 saves of those without an edit (1 with their thumbnails)" \
    "the save without an edit was not held to its design"
expect road.out " [1-9][0-9]* looks at the PROJECTS list finding every project written" \
    "the PROJECTS list the road went through was not looked at"
echo "a saved project is opened again, resized and saved without an edit, and keeps its design"
