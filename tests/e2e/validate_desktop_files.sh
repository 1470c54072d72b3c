#!/usr/bin/env bash
# The launcher and the AppStream metadata pass the freedesktop.org validators, the
# metadata with its web checks on and without a single pedantic note but the two below.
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

# appstreamcli exits 0 on info and pedantic notes; each is a line "X: id:line: tag". Every
# finding fails but two, each on the one release that reports it:
# - url-homepage-missing (AppStream 1.0, Debian 13): the project has no published home page,
#   and a made-up address would send users nowhere;
# - unknown-tag developer (AppStream 0.16, Debian 12): <developer> is AppStream 1.0's form
#   of the developer's name, which 1.0 asks for instead of the older <developer_name>.
report="$(appstreamcli validate --pedantic --no-color "$data/io.github.kelvoth.kelvoth.metainfo.xml")" ||
    true
findings="$(grep '^[EWIP]: ' <<<"$report" |
    grep -v -E '^W: [^ ]+:~: url-homepage-missing$|^I: [^ ]+:[0-9]+: unknown-tag developer$' || true)"
if [ -n "$findings" ] || ! grep -q 'Validation was successful\|Validation failed: warnings: 1$' <<<"$report"; then
    echo "$report"
    exit 1
fi
