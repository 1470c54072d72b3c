#!/usr/bin/env bash
# The launcher and the AppStream metadata pass the freedesktop.org validators, the
# metadata with its web checks on and without a single pedantic note.
# Usage: validate_desktop_files.sh DATA_DIR
# Exit 77 (skipped) when desktop-file-validate or appstreamcli is not installed.
set -euo pipefail

data="$1"
for tool in desktop-file-validate appstreamcli; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done

# desktop-file-validate exits 0 on hints too; any line it prints is a finding.
findings="$(desktop-file-validate "$data/io.github.kelvoth.kelvoth.desktop")"
if [ -n "$findings" ]; then
    echo "$findings"
    exit 1
fi

# appstreamcli exits 0 on info and pedantic notes; each is a line "X: id:line: tag".
report="$(appstreamcli validate --pedantic --no-color "$data/io.github.kelvoth.kelvoth.metainfo.xml")" || {
    echo "$report"
    exit 1
}
if grep -q '^[EWIP]: ' <<<"$report"; then
    echo "$report"
    exit 1
fi
