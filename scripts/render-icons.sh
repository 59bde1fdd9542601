#!/usr/bin/env bash
# Renders the application icon (assets/ordwell.svg) into the PNG sizes of the hicolor theme,
# assets/hicolor/SIZExSIZE/ordwell.png; the results are committed, so a build needs no SVG
# renderer. Run it again after changing the SVG.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
for size in 16 22 24 32 48 64 128 256 512; do
  dir="$root/assets/hicolor/${size}x${size}"
  mkdir -p "$dir"
  rsvg-convert -w "$size" -h "$size" "$root/assets/ordwell.svg" -o "$dir/ordwell.png"
done
