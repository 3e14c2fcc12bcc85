#!/usr/bin/env bash
# The real zelvano_editor.exe under Wine shows the project's icon in its title bar. Wine hands
# the window manager the icon Windows gives the window (_NET_WM_ICON), which the title bar
# draws; it must be the program's own cartridge, not Wine's generic icon.
# Usage: title_bar_icon_check.sh WINE PROGRAM
set -euo pipefail
wine=$1
program=$2
[ -n "${DISPLAY:-}" ] || { echo "skipped: needs a display (Wine draws on an X server)"; exit 0; }

"$wine" "$program" </dev/null >/dev/null 2>&1 &
editor=$!
trap 'kill "$editor" 2>/dev/null || true' EXIT
icon=
for _ in $(seq 150); do
  icon=$(xprop -name "Zelvano Editor" -notype -f _NET_WM_ICON 32c '=$0+\n' _NET_WM_ICON 2>/dev/null || true)
  [[ $icon == _NET_WM_ICON=* ]] && break
  sleep 0.2
done
[[ $icon == _NET_WM_ICON=* ]] || { echo "the window came up without an icon for its title bar: $icon"; exit 1; }

# One icon after another: its width, its height, then its pixels as ARGB numbers. The colours
# drawn opaque in each size are gathered.
read -r -a values <<<"$(echo "${icon#*=}" | tr -d ',')"
declare -A opaque
sizes=()
at=0
while [ $at -lt ${#values[@]} ]; do
  width=${values[at]}
  height=${values[at + 1]}
  sizes+=("${width}x$height")
  for ((i = at + 2; i < at + 2 + width * height; i++)); do
    pixel=${values[i]}
    ((pixel >> 24 == 255)) && opaque["$width:$(printf '%06x' $((pixel & 0xFFFFFF)))"]=1
  done
  at=$((at + 2 + width * height))
done
echo "the title bar's icons: ${sizes[*]}"
[[ " ${sizes[*]} " == *" 16x16 "* && " ${sizes[*]} " == *" 32x32 "* ]] \
  || { echo "no 16 and 32 pixel icons for the title bar and the task bar"; exit 1; }
# tools/make_icon.cpp's cartridge and the four bars of its label, whole at 32 pixels.
for colour in 5a5f6b f4efe1 d8433a e9b224 3c9d4a 3a6fd8; do
  [ -n "${opaque[32:$colour]:-}" ] || { echo "the 32-pixel icon has no #$colour: not the project's icon"; exit 1; }
done
[ -n "${opaque[16:5a5f6b]:-}" ] || { echo "the 16-pixel icon is not the project's cartridge"; exit 1; }
echo "the title bar shows the project's icon"
