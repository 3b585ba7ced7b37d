#!/bin/sh
# Runs inside the clean Debian 12 root that scripts/install-test-root.sh
# installed the package into with apt: both programs from /usr/bin, the
# manual pages through man, the sample archive the package carries collected
# and indexed by oglavlenie-cli, then the window started offscreen on it
# (it indexes and builds the archive and saves a picture of itself,
# /tmp/window.png); at last the package is purged and leaves no program.
set -eu
fail() { echo "root_test: $*" >&2; exit 1; }
export HOME=/root LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen

echo "root_test: $(. /etc/os-release && echo "$PRETTY_NAME"), $(dpkg-query -W -f '${Package} ${Version}' oglavlenie)"
oglavlenie-cli --version
oglavlenie --version 2>/dev/null
# The pages as a user sees them: English in the C locale, Russian in a
# Russian one (made here with localedef, as locale-gen would).
localedef -i ru_RU -f UTF-8 ru_RU.UTF-8
for locale in C.UTF-8 ru_RU.UTF-8; do
  page=$(LC_ALL=$locale man -w oglavlenie-cli) || fail "man finds no page oglavlenie-cli ($locale)"
  echo "root_test: LC_ALL=$locale man oglavlenie-cli: $page"
  LC_ALL=$locale MANWIDTH=80 man -P cat oglavlenie-cli | sed -n 3,4p
done
LC_ALL=ru_RU.UTF-8 man -w oglavlenie-cli | grep -q '/ru/' || fail "no Russian page in a Russian locale"
man -w oglavlenie >/dev/null || fail "man finds no page oglavlenie"

work=/tmp/archive
rm -rf "$work"
cp -r /usr/share/doc/oglavlenie/examples/archive "$work"
oglavlenie-cli --folder "$work" --quiet --errors /tmp/errors.txt collect --interpolate "$work"/issues/*.xls ||
  fail "collect failed"
echo "root_test: collect: $(wc -l < /tmp/errors.txt) lines in the error log"
oglavlenie-cli --folder "$work" --quiet index > /tmp/issues.txt || fail "index failed"
grep -q '^1992_05$' /tmp/issues.txt || fail "index did not list 1992_05"
echo "root_test: index: $(wc -l < /tmp/issues.txt) issues"

timeout 300 oglavlenie "$work" --screenshot /tmp/window.png || fail "the window failed (status $?)"
[ -s /tmp/window.png ] || fail "the window saved no picture"
[ -s "$work/all_content.htm" ] || fail "the window did not build all_content.htm"
echo "root_test: the window indexed and built the archive offscreen: /tmp/window.png, $(wc -c < /tmp/window.png) bytes"

apt-get purge -y -qq oglavlenie >/dev/null
[ ! -e /usr/bin/oglavlenie-cli ] && [ ! -e /usr/bin/oglavlenie ] || fail "purge left the programs"
echo "root_test: apt-get purge oglavlenie removed the programs"
