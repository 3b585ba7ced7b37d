#!/bin/sh
# Draws data/oglavlenie.png (256 x 256, transparent) from oglavlenie.svg with
# headless Chromium. The PNG is committed; run this after changing the SVG.
set -e
cd "$(dirname "$0")"
chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=256,256 \
  --default-background-color=00000000 --screenshot="$PWD/oglavlenie.png" "file://$PWD/oglavlenie.svg" 2>/dev/null
