#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless.
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

kelvoth_install "${KELVOTH_BUILD_PACKAGES[@]}" xvfb xauth
kelvoth_build "$KELVOTH_ROOT/build/test" -DCMAKE_BUILD_TYPE=Debug
cd "$KELVOTH_ROOT/build/test"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)"
