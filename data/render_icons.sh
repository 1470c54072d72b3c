#!/usr/bin/env bash
# Renders the application icon's PNG sizes from its SVG. The PNGs are kept in the tree so
# that building and installing need no SVG renderer; run this after changing the SVG.
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/setup.sh"

kelvoth_install librsvg2-bin

icons="$KELVOTH_ROOT/data/icons"
svg="$icons/io.github.kelvoth.kelvoth.svg"
for size in 16 22 24 32 48 64 128 256; do
    mkdir -p "$icons/hicolor/${size}x${size}/apps"
    rsvg-convert --width "$size" --height "$size" "$svg" \
        --output "$icons/hicolor/${size}x${size}/apps/io.github.kelvoth.kelvoth.png"
done
