#!/usr/bin/env bash
# Installs what is missing, builds everything (the benchmarks too) and runs every test
# headless: the suite, the same suite under AddressSanitizer and UndefinedBehaviorSanitizer,
# each fuzz target for a bounded time, and lintian on the Debian package.
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

# The end-to-end tests: an X server and X input, a session bus with the accessibility bus a
# desktop has, and a screen-reader client (AT-SPI for Python) that also reads the screen's
# pixels.
kelvoth_install "${KELVOTH_BUILD_PACKAGES[@]}" xvfb xauth xdotool x11-utils dbus-daemon \
    at-spi2-core python3-pyatspi gir1.2-atspi-2.0 python3-pil desktop-file-utils appstream \
    clang libclang-rt-14-dev clang-format libbenchmark-dev libxcb1-dev pkg-config

export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$KELVOTH_ROOT/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
jobs="$(nproc)"

echo "== formatting"
kelvoth_check_format

echo "== tests"
# The benchmarks are built too (not run: scripts/bench.sh does that), so that they keep
# building as the code under them changes.
kelvoth_build "$KELVOTH_ROOT/build/test" -DCMAKE_BUILD_TYPE=Debug -DKELVOTH_WERROR=ON \
    -DKELVOTH_BUILD_BENCH=ON
ctest --test-dir "$KELVOTH_ROOT/build/test" --output-on-failure -j "$jobs"

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
kelvoth_build "$KELVOTH_ROOT/build/asan" -DCMAKE_BUILD_TYPE=Debug -DKELVOTH_SANITIZE=ON -DKELVOTH_WERROR=ON
ctest --test-dir "$KELVOTH_ROOT/build/asan" --output-on-failure -j "$jobs"

echo "== fuzzing"
CXX=clang++ kelvoth_build "$KELVOTH_ROOT/build/fuzz" -DKELVOTH_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVOTH_WERROR=ON
ctest --test-dir "$KELVOTH_ROOT/build/fuzz" --output-on-failure -j "$jobs"

echo "== Debian package"
bash "$KELVOTH_ROOT/scripts/package.sh"
