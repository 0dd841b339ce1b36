#!/bin/bash
# Runs one fuzz target for a while from its seeds:
#   run-target.sh <target> <seconds> <seed folder or generator> <work folder> [libFuzzer options...]
# New inputs go to <work folder>/corpus, a crashing input to <work folder>/artifacts.
set -euo pipefail
target="$1" seconds="$2" seeds="$3" work="$4"
shift 4
rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"
if [ ! -d "$seeds" ]; then
    mkdir -p "$work/seeds"
    "$seeds" "$work/seeds"
    seeds="$work/seeds"
fi
exec "$target" -max_total_time="$seconds" -artifact_prefix="$work/artifacts/" -print_final_stats=1 "$@" \
    "$work/corpus" "$seeds"
