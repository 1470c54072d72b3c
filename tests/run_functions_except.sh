#!/usr/bin/env bash
# Runs the Qt Test program $1 with every test function but those named after it, which CTest
# runs as tests of their own (kelvoth_add_test's SPLIT); nothing when none is left.
set -euo pipefail
program="$1"
shift
mapfile -t functions < <("$program" -functions | sed -n 's/^\([A-Za-z_][A-Za-z0-9_]*\)()$/\1/p')
[ ${#functions[@]} -gt 0 ] || { echo "$program lists no test functions" >&2; exit 1; }
rest=()
for function in "${functions[@]}"; do
    split=0
    for named in "$@"; do
        [ "$function" != "$named" ] || split=1
    done
    [ $split -eq 1 ] || rest+=("$function")
done
[ ${#rest[@]} -eq 0 ] || exec "$program" "${rest[@]}"
