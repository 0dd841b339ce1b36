#!/bin/bash
# Installs what is missing, builds, and starts a program: ./run.sh Kestrun [arguments...]
set -euo pipefail
cd "$(dirname "$0")"

program="${1:-}"
case "$program" in
    Kestrun) ;;
    Pollwick)
        echo "Pollwick is not built yet." >&2
        exit 1 ;;
    *)
        echo "Usage: $0 Kestrun [arguments...]" >&2
        exit 2 ;;
esac
shift

# Only the program and its folder: the tests are test.sh's to build.
./bootstrap.sh "$program"
exec "build/$program/$program" "$@"
