#!/bin/sh
# The real executable with the button levels' planner linked in: `--autoplay`
# prints one line per level won, then the count, then the usual summary
# line, and exits 0; a level no one wins fails the run with exit code 1.
# Arguments: the executable, the game's content folder, tests/data/autoplay.
set -u
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/content" "$work/won" "$work/stuck"
cp -r "$2"/. "$work/content" && cp -r "$3"/. "$work/content" || exit 1

out=$("$program" --headless --autoplay --content "$work/content" --data-dir "$work/won" 2>&1)
code=$?
report=$(echo "$out" | grep -E '^(level [0-9]+:|autoplay: [0-9]|limber: )' | sed -E 's/^limber: .*/limber: summary/')
expected='level 1: won, 3 attempts, reward 1200, money 1200
level 2: won, 1 attempts, reward 1200, money 2400
autoplay: 2 of 2 levels finished
limber: summary'
if [ "$code" -ne 0 ] || [ "$report" != "$expected" ]; then
    echo "$out"
    echo "--- a winning run: exit $code, report:"
    echo "$report"
    exit 1
fi

out=$("$program" --headless --autoplay --remote AppVersion=0 --stall-after 10 --content "$work/content" \
    --data-dir "$work/stuck" 2>&1)
code=$?
if [ "$code" -ne 1 ] || ! echo "$out" | grep -q '^autoplay: 0 of 2 levels finished' ||
    ! echo "$out" | grep -q 'Stalled'; then
    echo "$out"
    echo "--- a stalled run: exit $code"
    exit 1
fi
exit 0
