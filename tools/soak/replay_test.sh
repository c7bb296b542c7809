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
