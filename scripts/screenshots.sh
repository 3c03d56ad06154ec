#!/usr/bin/env bash
# Screenshots of the window program under Xvfb, to look at what a user sees:
# the open dialog, the font dialog and the message box of a file that cannot
# be opened, all in Japanese.
#   bash scripts/screenshots.sh [PROGRAM] [OUTPUT-FOLDER]
# PROGRAM defaults to build/dev/bin/scrivette, the pictures go to
# build/screenshots/. Needs xvfb, xdotool and imagemagick; the display is
# $SCREENSHOT_DISPLAY (default :21).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
program=$(realpath "${1:-build/dev/bin/scrivette}")
out=$(realpath -m "${2:-build/screenshots}")
display=${SCREENSHOT_DISPLAY:-:21}
mkdir -p "$out"

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# A home of its own, so that no settings of the user are read or written.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$HOME"
unset QT_QPA_PLATFORM

# Waits for a window whose title matches, gives it the keyboard, and
# prints its id.
window() {
  local id="" w
  # xdotool's own --name match misses non-ASCII titles: compare here.
  for _ in $(seq 100); do
    for w in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
      [[ $(xdotool getwindowname "$w" 2>/dev/null) =~ $1 ]] && id=$w
    done
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || { echo "no window \"$1\"" >&2; return 1; }
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  echo "$id"
}
shoot() {
  sleep 0.7
  import -window root "$out/$1.png"
  echo "$out/$1.png"
}
start() {
  "$program" "$@" >/dev/null 2>&1 &
  pids+=($!)
}
stop() {
  kill "${pids[-1]}" 2>/dev/null || true
  wait "${pids[-1]}" 2>/dev/null || true
  unset 'pids[-1]'
}

# The open dialog: ファイル(F) > 開く(O).
start
main=$(window '^Scrivette$')
xdotool key --window "$main" alt+f o
window 'ﾒｰﾙﾌｧｲﾙを開く' >/dev/null
shoot open-dialog
stop

# The font dialog: 設定(S) > ﾌｫﾝﾄ設定(T).
start
main=$(window '^Scrivette$')
xdotool key --window "$main" alt+s t
shoot font-dialog
stop

# A file that cannot be opened, named on the command line.
start "$work/そのようなメール.txt"
window '^Scrivette$' >/dev/null
shoot file-error
stop
