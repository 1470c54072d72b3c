#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

kelvoth_install "${KELVOTH_BUILD_PACKAGES[@]}"
kelvoth_build "$KELVOTH_ROOT/build/release" -DCMAKE_BUILD_TYPE=Release -DKELVOTH_BUILD_TESTS=OFF
exec "$KELVOTH_ROOT/build/release/app/kelvoth"
