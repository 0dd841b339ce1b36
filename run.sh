#!/bin/bash
# Installs what is missing, builds, and starts a program: ./run.sh Kestrun [arguments...] or
# ./run.sh Pollwick [file or playlist]
set -euo pipefail
cd "$(dirname "$0")"

program="${1:-}"
case "$program" in
    Kestrun | Pollwick) ;;
    *)
        echo "Usage: $0 Kestrun [arguments...] | $0 Pollwick [file or playlist]" >&2
        exit 2 ;;
esac
shift

# Only the program and its folder: the tests are test.sh's to build.
./bootstrap.sh "$program"
exec "build/$program/$program" "$@"
