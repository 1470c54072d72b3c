#!/usr/bin/env bash
# Runs a command of this checkout inside a Debian root of another release, made with
# debootstrap from the archive the machine's apt sources name, so that one machine checks
# both supported releases. Needs root (debootstrap, mount, chroot).
#
#   bash scripts/in_debian_root.sh [--fresh] RELEASE COMMAND...
#   e.g. bash scripts/in_debian_root.sh --fresh trixie bash scripts/test.sh
#
# The root is kept in $KELVOTH_DEBIAN_ROOTS/RELEASE (default /var/cache/kelvoth-ci) and
# reused by later runs after an apt-get update; its build folders stay in it too, so a run
# with nothing changed rebuilds nothing. With --fresh the root is first put back as
# debootstrap made it, the minimal base and nothing else: no package an earlier run
# installed and no build folder, as on a new machine, so that a missing install step or one
# in the wrong order fails. Only the packages' downloads are kept between runs (apt's
# archive folder, bind-mounted), which changes nothing that is installed. The checkout's
# files (what git tracks or would track) are mirrored into it at /src/kelvoth, and the JSON
# suite beside the checkout, when there is one, at /src/shared. /proc and /dev are mounted
# for the command's life and unmounted on every way out.
set -euo pipefail

fresh=""
if [ "${1:-}" = --fresh ]; then
    fresh=1
    shift
fi
release="$1"
shift
checkout="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
roots="${KELVOTH_DEBIAN_ROOTS:-/var/cache/kelvoth-ci}"
root="$roots/$release"

if [ "$(id -u)" -ne 0 ]; then
    echo "in_debian_root.sh: needs root (debootstrap, mount and chroot)" >&2
    exit 1
fi

missing=()
for tool in debootstrap rsync; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
fi

# The Debian archive this machine's own apt sources use (deb822 or one-line form).
archive_url() {
    local url
    url="$(grep -h -o -E '(URIs:|^deb)[[:space:]]+(\[[^]]*\][[:space:]]+)?[a-z]+://[^[:space:]]+' \
        /etc/apt/sources.list /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list \
        2>/dev/null | grep -o -E '[a-z]+://[^[:space:]]+' | grep -E '/debian/?$' | head -n1 || true)"
    echo "${url:-http://deb.debian.org/debian}"
}

# The base as debootstrap made it, kept beside the root for --fresh.
base="$roots/$release.base"
if [ ! -x "$base/usr/bin/apt-get" ]; then
    echo "Making a minimal Debian $release root in $base" >&2
    rm -rf "$base.new"
    mkdir -p "$roots"
    debootstrap --variant=minbase "$release" "$base.new" "$(archive_url)" >"$roots/$release.log" 2>&1 ||
        { tail -n 20 "$roots/$release.log" >&2; exit 1; }
    # Its own downloads go; later runs keep theirs in the archive folder below.
    rm -f "$base.new"/var/cache/apt/archives/*.deb
    mv "$base.new" "$base"
fi
if [ -n "$fresh" ] || [ ! -x "$root/usr/bin/apt-get" ]; then
    echo "Putting the Debian $release root back to its minimal base" >&2
    # A run that was killed may have left /dev or /proc mounted in it: never removed through.
    { grep -F " $root/" /proc/mounts || true; } | cut -d' ' -f2 | sort -r |
        while read -r mount_point; do umount -R -l "$mount_point" 2>/dev/null || true; done
    rm -rf --one-file-system "$root"
    cp -a "$base" "$root"
fi

mounted=()
leave_root() {
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount -R "${mounted[$i]}" 2>/dev/null || umount -R -l "${mounted[$i]}" 2>/dev/null || true
    done
}
trap leave_root EXIT
trap 'exit 130' INT TERM

mount -t proc proc "$root/proc"
mounted+=("$root/proc")
mount --rbind /dev "$root/dev"
mount --make-rslave "$root/dev"
mounted+=("$root/dev")
# Downloads only: what is installed is decided afresh in the root each time.
mkdir -p "$roots/$release.apt-archives/partial"
mount --bind "$roots/$release.apt-archives" "$root/var/cache/apt/archives"
mounted+=("$root/var/cache/apt/archives")

# Name resolution as the machine has it, and no services started by package installs.
cp -L /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
chroot "$root" apt-get update -qq

# The checkout as git sees it (tracked files and new ones not ignored), with the files
# it no longer has taken out of the copy; the copy's build folders stay.
mkdir -p "$root/src/kelvoth"
(cd "$checkout" && git ls-files -co --exclude-standard) | LC_ALL=C sort -u >"$root/src/files"
(cd "$checkout" && while IFS= read -r file; do [ -e "$file" ] && echo "$file"; done) \
    <"$root/src/files" >"$root/src/files.present"
# Compared by content and copied without times: a file that did not change keeps the time of
# its copy, so the builds in the root redo only what changed.
rsync -rlpc --files-from="$root/src/files.present" "$checkout/" "$root/src/kelvoth/"
(cd "$root/src/kelvoth" && find . -path ./build -prune -o -type f -print | sed 's|^\./||' | LC_ALL=C sort) |
    comm -23 - "$root/src/files.present" | (cd "$root/src/kelvoth" && xargs -r -d '\n' rm -f)
if [ -d "$checkout/../shared/json-test-suite" ]; then
    mkdir -p "$root/src/shared"
    rsync -a --delete "$checkout/../shared/json-test-suite" "$root/src/shared/"
fi

chroot "$root" env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 TERM="${TERM:-dumb}" ${CI:+CI="$CI"} \
    bash -c 'cd /src/kelvoth && exec "$@"' bash "$@"
