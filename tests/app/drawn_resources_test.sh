#!/usr/bin/env bash
# Building the program alone (as ./run does) must draw every picture it reads: the command of each
# custom step under tools/ (a build-time picture program's run, which ends by touching its stamp)
# must be among the commands that building the scriblo target runs.
# Arguments: the ninja program, the build folder.
set -euo pipefail
ninja="$1"
build="$2"

drawn=$("$ninja" -C "$build" -t targets all | sed -n 's/^\(tools\/[^:]*\): CUSTOM_COMMAND$/\1/p' | grep -v /CMakeFiles/ | sort -u)
[[ -n "$drawn" ]] || { echo "FAIL: no picture program's run found in $build"; exit 1; }
commands=$("$ninja" -C "$build" -t commands scriblo)
missing=$(while read -r step; do
    grep -qF "$(cd "$build" && pwd)/$step" <<<"$commands" || echo "$step"
done <<<"$drawn")
if [[ -n "$missing" ]]; then
    echo "FAIL: building scriblo does not run:"
    echo "$missing"
    exit 1
fi
echo "$(echo "$drawn" | wc -l) picture programs run when scriblo is built"
echo "1 passed, 0 failed"
