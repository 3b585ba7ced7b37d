#!/bin/sh
# The Debian package installs and runs: unpacked into a scratch folder with
# dpkg-deb -x, its oglavlenie-cli gives the version and collects the sample
# archive the package carries.
#
#   install_test.sh PACKAGE.deb VERSION SCRATCH
set -eu
deb=$1
version=$2
root=$3
fail() { echo "install_test: $*" >&2; exit 1; }

[ -f "$deb" ] || fail "no package: $deb"
case "$(basename "$deb")" in
  oglavlenie_"$version"_*.deb) ;;
  *) fail "package name $(basename "$deb") is not oglavlenie_${version}_<arch>.deb" ;;
esac
[ "$(dpkg-deb -f "$deb" Package)" = oglavlenie ] || fail "package field"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version field"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libicu libzip libpugixml; do
  echo "$depends" | grep -q "$lib" || fail "Depends lacks $lib: $depends"
done

rm -rf "$root"
mkdir -p "$root"
dpkg-deb -x "$deb" "$root"
cli="$root/usr/bin/oglavlenie-cli"
[ -x "$cli" ] || fail "no $cli"
[ -f "$root/usr/share/doc/oglavlenie/README.md" ] || fail "no README"
if [ -x "$root/usr/bin/oglavlenie" ]; then
  desktop="$root/usr/share/applications/oglavlenie.desktop"
  [ -f "$desktop" ] || fail "no menu entry"
  grep -q '^Exec=oglavlenie' "$desktop" || fail "menu entry does not run oglavlenie"
  grep -q '^Name\[ru\]=' "$desktop" || fail "menu entry has no Russian name"
  [ -f "$root/usr/share/icons/hicolor/scalable/apps/oglavlenie.svg" ] || fail "no icon"
  if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$desktop"; fi
fi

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
echo "install_test: $(basename "$deb") installs; oglavlenie-cli $version collects and indexes"
