#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks (Release) and runs them: each of KELVOTH's
# costs against what the platform itself needs for the same job, ending with a table of the
# ratios and their targets. Arguments go to the benchmark program, for example
# --benchmark_filter=wrap_up. Exits with 1 when a target is missed.
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

kelvoth_install "${KELVOTH_BUILD_PACKAGES[@]}" libbenchmark-dev

build="$KELVOTH_ROOT/build/bench"
options=(-DCMAKE_BUILD_TYPE=Release -DKELVOTH_BUILD_BENCH=ON -DKELVOTH_BUILD_TESTS=OFF)
# A folder configured earlier without the benchmarks is configured again.
if [ -f "$build/CMakeCache.txt" ] && ! grep -q '^KELVOTH_BUILD_BENCH:BOOL=ON$' "$build/CMakeCache.txt"; then
    cmake -S "$KELVOTH_ROOT" -B "$build" -G Ninja "${options[@]}" >/dev/null
fi
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
kelvoth_build "$build" "${options[@]}"

exec "$build/bench/kelvoth_bench" "$@"
