#!/usr/bin/env bash
# Installs what is missing, builds everything (the benchmarks too) and runs every test
# headless: the suite, the same suite under AddressSanitizer and UndefinedBehaviorSanitizer,
# each fuzz target for a bounded time, and lintian on the Debian package.
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

# The end-to-end tests: an X server and X input, a window manager, Wayland compositors (sway
# and Weston, headless) with Qt's Wayland plugin and what a launcher's token request is built
# from, a session bus with the accessibility bus a desktop has, a screen-reader client
# (AT-SPI for Python) that also reads the screen's pixels, the screen reader Orca with
# speech-dispatcher (its dummy output speaks nothing aloud) and pgrep to see that no other Orca
# runs, the CJK font Chinese and Japanese desktops have, Syncthing for two computers that
# sync their files, and a stand-in logind (python3-dbusmock) on a system bus of its own for
# the sleep watch; and lld, which links the tests in a fraction of the default linker's time.
kelvoth_install "${KELVOTH_BUILD_PACKAGES[@]}" xvfb xauth xdotool x11-utils dbus-daemon fonts-noto-cjk \
    orca speech-dispatcher procps openbox sway weston qt6-wayland libwayland-dev wayland-protocols \
    python3-dbusmock at-spi2-core python3-pyatspi gir1.2-atspi-2.0 python3-pil desktop-file-utils \
    appstream clang-19 libclang-rt-19-dev clang-format-19 libbenchmark-dev libxcb1-dev pkg-config \
    dpkg-dev file syncthing lld

export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$KELVOTH_ROOT/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
jobs="$(nproc)"

# A build beside a suite, at the lowest priority: it takes the processor time that the suite's
# end-to-end runs leave idle while they wait (a minute's sleep, Orca speaking), and yields it
# to the tests otherwise. It stays in this session: a session of its own would be scheduled as
# a group of its own (Linux's autogroups), at the tests' weight whatever its niceness. Its
# output is shown when it is waited for. beside KEY "WHAT" COMMAND...; wait_beside KEY.
declare -A beside_pid beside_what beside_log beside_start
beside() {
    local key="$1"
    beside_what[$key]="$2"
    shift 2
    beside_log[$key]="$(mktemp)"
    beside_start[$key]=$SECONDS
    nice -n 19 bash -c 'source "$0"; "$@"' "$KELVOTH_ROOT/scripts/setup.sh" "$@" \
        >"${beside_log[$key]}" 2>&1 &
    beside_pid[$key]=$!
}
wait_beside() {
    local key="$1" status=0
    wait "${beside_pid[$key]}" || status=$?
    unset "beside_pid[$key]"
    cat "${beside_log[$key]}"
    rm -f "${beside_log[$key]}"
    local took="$((SECONDS - beside_start[$key])) s"
    [ $status -eq 0 ] || took+=", failed"
    timings+=("$(printf '  %-66s %s' "${beside_what[$key]}, beside the suite" "$took")")
    echo "== ${beside_what[$key]}: $took"
    return $status
}
# Stops what still runs beside, children first, when a step before its wait failed.
stop_tree() {
    local child
    for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do stop_tree "$child"; done
    kill "$1" 2>/dev/null || true
}
stop_beside() {
    local pid
    for pid in "${beside_pid[@]}"; do stop_tree "$pid"; done
}

# Each section's time, as it ends and all together at the end.
timings=()
section_name=""
section_start=$SECONDS
end_section() {
    [ -n "$section_name" ] || return 0
    local took="$((SECONDS - section_start)) s${1:-}"
    timings+=("$(printf '%-68s %s' "$section_name" "$took")")
    echo "== $section_name: $took"
    section_name=""
}
section() {
    end_section
    section_name="$1"
    section_start=$SECONDS
    echo "== $1"
}
report_timings() {
    local status=$?
    stop_beside
    [ $status -eq 0 ] && end_section || end_section ", failed"
    echo "== Time taken"
    [ ${#timings[@]} -eq 0 ] || printf '  %s\n' "${timings[@]}"
}
trap report_timings EXIT

# A suite: two tests more than the cores at once, as the two end-to-end runs that wait a real
# minute for a sleep (started first, by their cost) leave the cores idle meanwhile.
run_suite() {
    ctest --test-dir "$1" --output-on-failure --no-tests=error -j "$((jobs + 2))"
}

section "formatting"
kelvoth_check_format

section "tests, built by GCC with CMake's default generator"
# One GCC build serves the suite, the check that what IDEs and packaging helpers run
# (configure, build, install and package, without Ninja) works, and the package: a Release
# build, as the package is, with warnings as errors at the optimisation that finds the most.
# The benchmarks are built too (not run: scripts/bench.sh does that), so that they keep
# building as the code under them changes. The tests are asked for by name: a folder
# configured earlier without them would keep that choice.
default="$KELVOTH_ROOT/build/default"
kelvoth_build --default-generator "$default" -DCMAKE_BUILD_TYPE=Release -DKELVOTH_BUILD_TESTS=ON \
    -DKELVOTH_WERROR=ON -DKELVOTH_BUILD_BENCH=ON
# The sanitizers' build, by clang 19 so that its warnings are errors too, beside this suite.
beside asan "the build with AddressSanitizer and UndefinedBehaviorSanitizer" \
    kelvoth_build "$KELVOTH_ROOT/build/asan" -DCMAKE_CXX_COMPILER=clang++-19 \
    -DCMAKE_BUILD_TYPE=Debug -DKELVOTH_SANITIZE=ON -DKELVOTH_WERROR=ON -DKELVOTH_BUILD_BENCH=ON
run_suite "$default"

section "tests under AddressSanitizer and UndefinedBehaviorSanitizer"
wait_beside asan
# The fuzzers' build and the package (made from the GCC build, checked with lintian) beside
# this suite.
beside fuzz "the fuzzers' build" kelvoth_build "$KELVOTH_ROOT/build/fuzz" \
    -DCMAKE_CXX_COMPILER=clang++-19 -DKELVOTH_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKELVOTH_WERROR=ON
beside package "the Debian package" bash "$KELVOTH_ROOT/scripts/package.sh" "$default"
run_suite "$KELVOTH_ROOT/build/asan"

section "fuzzing"
wait_beside fuzz
ctest --test-dir "$KELVOTH_ROOT/build/fuzz" --output-on-failure --no-tests=error -j "$jobs"

section "install, and the Debian package"
staging="$(mktemp -d)"
cmake --install "$default" --prefix "$staging" >/dev/null
[ -x "$staging/bin/kelvoth" ] && [ -f "$staging/share/man/man1/kelvoth.1.gz" ] ||
    { echo "the default generator's install lacks the program or its manual"; exit 1; }
rm -rf "$staging"
wait_beside package
