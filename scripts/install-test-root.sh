#!/bin/sh
# The package installed into a clean Debian 12: mmdebstrap makes a minimal
# root from Debian's archive and apt installs the package into it with what
# it depends on (and man-db, locales); then, in the root, tests/package/root_test.sh
# runs both programs. The window's picture is copied out as ROOT.png; the root
# stays in ROOT for a look (removed at the next run).
#
#   scripts/install-test-root.sh PACKAGE.deb ROOT
#
# Needs root (or user namespaces for mmdebstrap's unshare mode) and the
# network to deb.debian.org; installs mmdebstrap when it is missing. The
# package file is made visible inside the root, at the same path, by
# mmdebstrap's own hook file-mirror-automount, since apt hands its path to the
# dpkg inside.
set -eu
deb=$(realpath "$1")
root=$2
here=$(cd "$(dirname "$0")/.." && pwd)
if ! command -v mmdebstrap >/dev/null; then
  SUDO=""
  if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends mmdebstrap
fi
# A root left by an interrupted run is removed, never across a mount still in it.
if grep -q " $(realpath -m "$root")/" /proc/mounts; then
  echo "install-test-root: something is still mounted under $root; unmount it first" >&2
  exit 1
fi
rm -rf --one-file-system "$root" "$root.png"
mkdir -p "$(dirname "$root")"
mmdebstrap --variant=apt --include=man-db,locales --include="$deb" \
  --hook-dir=/usr/share/mmdebstrap/hooks/file-mirror-automount \
  --customize-hook="copy-in $here/tests/package/root_test.sh /tmp" \
  --customize-hook='chroot "$1" sh /tmp/root_test.sh' \
  --customize-hook="copy-out /tmp/window.png $(dirname "$(realpath -m "$root")")" \
  bookworm "$root"
mv "$(dirname "$root")/window.png" "$root.png"
echo "install-test-root: $(basename "$deb") installed with apt into a clean Debian 12 ($root); the window: $root.png"
