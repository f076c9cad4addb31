#!/usr/bin/env bash
# Montages the committed sprites, one sheet per folder, so they can be looked at together:
#   tools/art/contact_sheet.sh [OUT_DIR]      (default build/art-sheets)
# Each tile shows the sprite on a mid blue-grey (white and shadows both show) with its name.
# Needs ImageMagick's `montage`; a tool for people only, the game and the tests never call it.
set -euo pipefail
cd "$(dirname "$0")/../.."
out="${1:-build/art-sheets}"
mkdir -p "$out"
if ! command -v montage >/dev/null; then
  echo "contact_sheet.sh: ImageMagick's montage is not installed (apt-get install imagemagick)" >&2
  exit 1
fi
for folder in assets/Sprites/*/; do
  group="$(basename "$folder")"
  files=("$folder"*.png)
  [ -e "${files[0]}" ] || continue
  case "$group" in
    Fabrics|Garments) tile=256 ;;
    *) tile=192 ;;
  esac
  montage "${files[@]}" -label '%t' -font DejaVu-Sans -pointsize 14 -background '#8C9BB0' \
    -geometry "${tile}x${tile}+10+10" -tile 6x "$out/$group.png"
  echo "$out/$group.png"
done
