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
# runs, and the CJK font Chinese and Japanese desktops have.
kelvoth_install "${KELVOTH_BUILD_PACKAGES[@]}" xvfb xauth xdotool x11-utils dbus-daemon fonts-noto-cjk \
    orca speech-dispatcher procps openbox sway weston qt6-wayland libwayland-dev wayland-protocols \
    at-spi2-core python3-pyatspi gir1.2-atspi-2.0 python3-pil desktop-file-utils appstream \
    clang-19 libclang-rt-19-dev clang-format-19 libbenchmark-dev libxcb1-dev pkg-config dpkg-dev file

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
# Built by clang 19, so that its warnings are errors too (GCC built the suite above).
kelvoth_build "$KELVOTH_ROOT/build/asan" -DCMAKE_CXX_COMPILER=clang++-19 -DCMAKE_BUILD_TYPE=Debug \
    -DKELVOTH_SANITIZE=ON -DKELVOTH_WERROR=ON -DKELVOTH_BUILD_BENCH=ON
ctest --test-dir "$KELVOTH_ROOT/build/asan" --output-on-failure -j "$jobs"

echo "== fuzzing"
kelvoth_build "$KELVOTH_ROOT/build/fuzz" -DCMAKE_CXX_COMPILER=clang++-19 -DKELVOTH_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVOTH_WERROR=ON
ctest --test-dir "$KELVOTH_ROOT/build/fuzz" --output-on-failure -j "$jobs"

echo "== the program with CMake's default generator"
# What IDEs and packaging helpers run: configure, build, install and package, without Ninja.
default="$KELVOTH_ROOT/build/default"
[ -f "$default/Makefile" ] ||
    cmake -S "$KELVOTH_ROOT" -B "$default" -DCMAKE_BUILD_TYPE=Release -DKELVOTH_BUILD_TESTS=OFF >/dev/null
cmake --build "$default" -j "$jobs" >/dev/null
staging="$(mktemp -d)"
cmake --install "$default" --prefix "$staging" >/dev/null
[ -x "$staging/bin/kelvoth" ] && [ -f "$staging/share/man/man1/kelvoth.1.gz" ] ||
    { echo "the default generator's install lacks the program or its manual"; exit 1; }
rm -rf "$staging"
(cd "$default" && rm -f kelvoth_*.deb && cpack -G DEB >/dev/null && ls kelvoth_*.deb)

echo "== Debian package"
bash "$KELVOTH_ROOT/scripts/package.sh"
