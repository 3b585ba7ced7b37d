#!/bin/sh
# The Debian package installs and runs: unpacked into a scratch folder with
# dpkg-deb -x, it holds its manual pages, copyright file, changelogs, menu
# entry and AppStream metadata, and its oglavlenie-cli gives the version and
# collects the sample archive the package carries. Where the tools are
# installed (scripts/install-deps.sh installs them), the menu entry passes
# desktop-file-validate, the metadata `appstreamcli validate`, the manual
# pages man's checks and the package lintian: no errors, no warnings.
#
#   install_test.sh PACKAGE.deb VERSION SCRATCH
set -eu
deb=$1
version=$2
root=$3
fail() { echo "install_test: $*" >&2; exit 1; }

[ -f "$deb" ] || fail "no package: $deb"
case "$(basename "$deb")" in
  oglavlenie_"$version"-[0-9]*_*.deb) ;;
  *) fail "package name $(basename "$deb") is not oglavlenie_${version}-<revision>_<arch>.deb" ;;
esac
[ "$(dpkg-deb -f "$deb" Package)" = oglavlenie ] || fail "package field"
case "$(dpkg-deb -f "$deb" Version)" in
  "$version"-[0-9]*) ;;
  *) fail "version field $(dpkg-deb -f "$deb" Version) is not $version-<revision>" ;;
esac
maintainer=$(dpkg-deb -f "$deb" Maintainer)
case "$maintainer" in
  *@localhost*|*@example.*|"") fail "Maintainer: $maintainer" ;;
esac
description=$(dpkg-deb -f "$deb" Description)
echo "$description" | grep -q DjVu || fail "the description does not mention DjVu"
echo "$description" | awk 'length > 80 { exit 1 }' || fail "a description line is longer than 80 characters"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libicu libzip libpugixml libqpdf; do
  echo "$depends" | grep -q "$lib" || fail "Depends lacks $lib: $depends"
done

rm -rf "$root"
mkdir -p "$root"
dpkg-deb -x "$deb" "$root"
cli="$root/usr/bin/oglavlenie-cli"
[ -x "$cli" ] || fail "no $cli"
[ -f "$root/usr/share/doc/oglavlenie/README.md" ] || fail "no README"
# The PDF part, loaded by the programs at its first use, relative to them.
ls "$root"/usr/lib/*/oglavlenie/oglavlenie-pdf.so "$root"/usr/lib/oglavlenie/oglavlenie-pdf.so 2>/dev/null | grep -q . ||
  fail "no oglavlenie-pdf.so under usr/lib"

if [ -x "$root/usr/bin/oglavlenie" ]; then
  desktop="$root/usr/share/applications/oglavlenie.desktop"
  [ -f "$desktop" ] || fail "no menu entry"
  grep -q '^Exec=oglavlenie' "$desktop" || fail "menu entry does not run oglavlenie"
  grep -q '^Name\[ru\]=' "$desktop" || fail "menu entry has no Russian name"
  [ -f "$root/usr/share/icons/hicolor/scalable/apps/oglavlenie.svg" ] || fail "no icon"
  metainfo="$root/usr/share/metainfo/io.github.oglavlenie.oglavlenie.metainfo.xml"
  [ -f "$metainfo" ] || fail "no AppStream metadata"
  grep -q "<release version=\"$version\"" "$metainfo" || fail "the metadata lack release $version"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate: $desktop"
  else
    echo "install_test: desktop-file-validate not installed, menu entry not validated"
  fi
  if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net --strict "$metainfo" || fail "appstreamcli validate: $metainfo"
  else
    echo "install_test: appstreamcli not installed, metadata not validated"
  fi
fi

# The documents Debian asks for: copyright, both changelogs (gzip -9n), and
# a manual page per program in Russian and in English.
doc="$root/usr/share/doc/oglavlenie"
grep -q '^License: GPL-3.0-or-later$' "$doc/copyright" || fail "copyright file does not name GPL-3.0-or-later"
zcat "$doc/changelog.gz" | grep -q "^## $version (" || fail "changelog.gz has no entry for $version"
zcat "$doc/changelog.Debian.gz" | head -1 | grep -q "^oglavlenie ($(dpkg-deb -f "$deb" Version)) " ||
  fail "changelog.Debian.gz does not begin with the package's version"
programs=oglavlenie-cli
[ -x "$root/usr/bin/oglavlenie" ] && programs="$programs oglavlenie"
for program in $programs; do
  for dir in man1 ru/man1; do
    page="$root/usr/share/man/$dir/$program.1.gz"
    [ -f "$page" ] || fail "no manual page $dir/$program.1.gz"
    # Every option text the program's help gives is in its page.
    text=$(zcat "$page" | sed -e 's/\\-/-/g' -e 's/\\f[BIR]//g' -e 's/\\e/\\/g')
    QT_QPA_PLATFORM=offscreen "$root/usr/bin/$program" --help 2>/dev/null |
      sed -n 's/^  *[^ ].*[^ ]   *\([^ ].*\)$/\1/p' | while IFS= read -r line; do
        printf '%s\n' "$text" | grep -qF -- "$line" || fail "$dir/$program.1 lacks the help's line: $line"
      done
    if command -v man >/dev/null; then
      warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
      [ -z "$warnings" ] || fail "$dir/$program.1: $warnings"
    fi
  done
done

out=$("$cli" --version)
[ "$out" = "oglavlenie-cli $version" ] || fail "--version printed '$out'"

# One stage from the installed program, on the sample archive it installed.
work="$root/work"
cp -r "$root/usr/share/doc/oglavlenie/examples/archive" "$work"
before=$(cksum < "$work/content.xls")
"$cli" --folder "$work" --quiet collect --interpolate "$work"/issues/*.xls 2>"$root/collect.log" ||
  { cat "$root/collect.log" >&2; fail "collect failed"; }
[ "$(cksum < "$work/content.xls")" != "$before" ] || fail "collect left content.xls unchanged"
"$cli" --folder "$work" --quiet index >"$root/issues.txt" 2>>"$root/collect.log" || fail "index failed"
grep -q '^1992_05$' "$root/issues.txt" || fail "index did not list 1992_05"

# Debian's own checker: no errors and no warnings (an override in
# data/debian/lintian-overrides only with its reason beside it).
if command -v lintian >/dev/null; then
  lintian --fail-on error,warning "$deb" || fail "lintian: $(basename "$deb")"
else
  echo "install_test: lintian not installed, package not checked"
fi
echo "install_test: $(basename "$deb") installs; oglavlenie-cli $version collects and indexes"
