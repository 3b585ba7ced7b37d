#!/bin/sh
# Installs the Debian packages the build and the tests need, when missing.
# clang-14 and its runtime build the fuzz targets (the Makefile's CLANG_VERSION);
# clang-format-14 checks the layout of the code (make lint).
# Safe to run twice. Set OGL_NO_LIBREOFFICE=1 to skip the office suite (the
# round-trip tests through it are skipped then).
set -e
PKGS="build-essential cmake pkg-config libgtest-dev libicu-dev libzip-dev libdeflate-dev zipcmp libpugixml-dev \
libcli11-dev libmimalloc-dev libqpdf-dev qt6-base-dev qt6-webengine-dev libgl-dev xvfb xauth \
clang-14 libclang-rt-14-dev clang-format-14 python3 python3-openpyxl python3-xlwt python3-xlrd \
ccache djvulibre-bin pdf2djvu chromium chromium-headless-shell fonts-dejavu-core qt6-translations-l10n python3-pil \
lintian appstream desktop-file-utils man-db poppler-utils"
if [ -z "$OGL_NO_LIBREOFFICE" ]; then
  PKGS="$PKGS libreoffice-calc-nogui"
fi
missing=""
for p in $PKGS; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
if [ -n "$missing" ]; then
  echo "install-deps: installing$missing"
  SUDO=""
  if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
fi
