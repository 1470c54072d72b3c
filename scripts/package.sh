#!/usr/bin/env bash
# Installs what is missing, builds the Release program into build/release (as
# scripts/run.sh does, so only what changed is rebuilt), makes the Debian package with
# CPack and checks it with lintian: any error or warning fails. Info and pedantic tags
# are shown too. CPack finds the libraries the program needs with file and dpkg-shlibdeps.
#
#   bash scripts/package.sh [BUILD_DIR]
#
# BUILD_DIR: a folder already configured as a Release build, with or without the tests, with any
# generator (the test command's default-generator build), packaged in place of build/release.
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

kelvoth_install "${KELVOTH_BUILD_PACKAGES[@]}" dpkg-dev file lintian
if [ $# -gt 0 ]; then
    build="$(cd "$1" && pwd)"
    grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$build/CMakeCache.txt" ||
        { echo "package.sh: $build is not a Release build"; exit 1; }
    cmake --build "$build" -j "$(nproc)" >/dev/null
else
    build="$KELVOTH_ROOT/build/release"
    kelvoth_build "$build" -DCMAKE_BUILD_TYPE=Release -DKELVOTH_BUILD_TESTS=OFF
fi
rm -f "$build"/kelvoth_*.deb
(cd "$build" && cpack >/dev/null)
package="$(echo "$build"/kelvoth_*.deb)"
echo "built $package"
# lintian refuses to run as root without --allow-root; CI runs as root.
lintian --allow-root --fail-on error,warning --display-info --pedantic "$package"
echo "lintian: no errors, no warnings"
