#!/usr/bin/env bash
# Shared by scripts/run.sh and scripts/test.sh: installs the Debian packages that are
# missing (once; later calls only check), then configures and builds into $BUILD_DIR.
# Usage: source scripts/setup.sh; kelvoth_install PKG...; kelvoth_build DIR [CMAKE_ARGS...]
set -euo pipefail

KELVOTH_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
KELVOTH_BUILD_PACKAGES=(cmake ninja-build g++ qt6-base-dev nlohmann-json3-dev libxcb1-dev libfontconfig-dev pkg-config)

kelvoth_install() {
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing ${missing[*]}" >&2
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
}

kelvoth_build() {
    # Ninja, unless --default-generator asks for what CMake chooses itself (Makefiles), as
    # IDEs and packaging helpers build.
    local generator=(-G Ninja) made=build.ninja
    if [ "$1" = --default-generator ]; then
        generator=()
        made=Makefile
        shift
    fi
    local dir="$1"
    shift
    # Configured again only when its options changed since the last time.
    local stamp="$dir/.kelvoth-configured-with"
    if [ ! -f "$dir/$made" ] || [ "$(cat "$stamp" 2>/dev/null)" != "$*" ]; then
        cmake -S "$KELVOTH_ROOT" -B "$dir" "${generator[@]}" "$@" >/dev/null
        printf '%s' "$*" >"$stamp"
    fi
    cmake --build "$dir" -j "$(nproc)"
}

# Fails when a C++ file differs from what .clang-format makes of it. clang-format 19, which
# Debian 12 and 13 both package: each release's default one formats some lines differently.
kelvoth_check_format() {
    local files
    if git -C "$KELVOTH_ROOT" rev-parse --git-dir >/dev/null 2>&1; then
        mapfile -t files < <(git -C "$KELVOTH_ROOT" ls-files -co --exclude-standard '*.cpp' '*.h')
    else
        mapfile -t files < <(cd "$KELVOTH_ROOT" && find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
    fi
    (cd "$KELVOTH_ROOT" && clang-format-19 --dry-run --Werror "${files[@]}")
}
