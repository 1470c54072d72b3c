#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks (Release) and runs them: each of KELVOTH's
# costs against what the platform itself needs for the same job, ending with a table of the
# ratios and their targets. Start-up is measured on an X server (Xvfb) with a session bus, as
# on a desktop, and offscreen. Arguments go to the benchmark program, for example
# --benchmark_filter=wrap_up. Exits with 1 when a target is missed.
#
#   bash scripts/bench.sh --peers    instead installs a few programs a user might pick instead
#                                    (from Debian) and times their start-up and memory beside
#                                    KELVOTH's; only this mode installs them
peers=()
if [ "${1:-}" = "--peers" ]; then
    shift
    peers=(--peers --benchmark_filter=peers)
fi
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

kelvoth_install "${KELVOTH_BUILD_PACKAGES[@]}" libbenchmark-dev libxcb1-dev pkg-config valgrind xvfb \
    xauth dbus

build="$KELVOTH_ROOT/build/bench"
options=(-DCMAKE_BUILD_TYPE=Release -DKELVOTH_BUILD_BENCH=ON -DKELVOTH_BUILD_TESTS=OFF)
# A folder configured earlier without the benchmarks is configured again.
if [ -f "$build/CMakeCache.txt" ] && ! grep -q '^KELVOTH_BUILD_BENCH:BOOL=ON$' "$build/CMakeCache.txt"; then
    cmake -S "$KELVOTH_ROOT" -B "$build" -G Ninja "${options[@]}" >/dev/null
fi
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
kelvoth_build "$build" "${options[@]}"
if [ ${#peers[@]} -gt 0 ]; then
    mapfile -t peer_packages < <("$build/bench/kelvoth_bench" --peer-packages)
    kelvoth_install "${peer_packages[@]}"
fi

source "$KELVOTH_ROOT/scripts/x_session.sh"
fail() {
    echo "bench: $*" >&2
    exit 1
}
# The server keeps its state when a probe, its last client, goes away (x_start_server starts
# it with -noreset), so each probe meets the same server instead of one starting over.
x_start_server 1920x1080x24 -dpi 96
mkdir -m 700 "$work/runtime"
# The same programs in every run: no style override from the caller's desktop, a session bus
# of their own.
status=0
env -u QT_STYLE_OVERRIDE -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$work/runtime" \
    dbus-run-session -- "$build/bench/kelvoth_bench" "${peers[@]}" "$@" || status=$?
exit "$status"
