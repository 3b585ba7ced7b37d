#!/bin/sh
# Debian's checks on the package: lintian with no errors and no warnings (an
# override only with its reason beside it, data/debian/lintian-overrides; the
# informational tags are listed too), the AppStream metadata with
# `appstreamcli validate` and the menu entry with desktop-file-validate.
#
#   scripts/package-check.sh PACKAGE.deb
set -eu
deb=$1
for tool in lintian appstreamcli desktop-file-validate; do
  command -v $tool >/dev/null || { echo "package-check: $tool is missing (make deps installs it)" >&2; exit 1; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch"
desktop-file-validate "$scratch"/usr/share/applications/*.desktop
echo "package-check: desktop-file-validate: no complaints"
appstreamcli validate --no-net --strict --pedantic "$scratch"/usr/share/metainfo/*.metainfo.xml
# One run shows every tag, the overridden ones with their reasons; an error
# or a warning fails the check.
report=$(lintian --fail-on none --display-info --show-overrides "$deb" 2>&1) || { echo "$report"; exit 1; }
echo "$report"
if echo "$report" | grep -q '^[EW]: '; then
  echo "package-check: lintian reports errors or warnings" >&2
  exit 1
fi
echo "package-check: lintian: no errors, no warnings"
