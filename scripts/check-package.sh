#!/usr/bin/env bash
# Tries the installed package as a user would, in a Debian 12 root folder
# (a debootstrap chroot) where it was installed with apt: a user who cannot
# write /usr (or root, with CHECK_USER=root) sets both save folders, keeps
# the window position and the font, saves two mails, opens a file named on
# the command line and asks for the manual. The settings must land in the
# user's ~/.config, never beside the program. The window runs on Xvfb and
# is driven with xdotool from outside.
#   [CHECK_USER=root] bash scripts/check-package.sh CHROOT [OUTPUT-FOLDER]
# Run as root (for chroot); needs xvfb, xdotool, xclip and imagemagick here.
# The screenshots go to OUTPUT-FOLDER (default build/package-check).
set -euo pipefail
root=$(realpath "$1")
out=$(realpath -m "${2:-build/package-check}")
display=${SCREENSHOT_DISPLAY:-:21}
user=${CHECK_USER:-mailer}
home=/home/$user
[ "$user" = root ] && home=/root
mkdir -p "$out"

pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap cleanup EXIT

# The window reaches the display through the loopback address.
Xvfb "$display" -screen 0 1024x768x24 -listen tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

in_root() { chroot "$root" "$@"; }
as_user() {
  chroot --userspec="$user:$user" "$root" env -i HOME="$home" USER="$user" \
    PATH=/usr/bin:/bin DISPLAY="127.0.0.1$display" "$@"
}
in_root id "$user" >/dev/null 2>&1 || in_root useradd -m "$user"
in_root rm -rf "$home/.config" "$home/mail" "$home/mag"
as_user mkdir -p "$home/mail" "$home/mag"
if [ "$user" != root ] && as_user touch /usr/lib/probe 2>/dev/null; then
  echo "the user can write /usr" >&2
  exit 1
fi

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
keys() { sleep 0.4; xdotool key --delay 80 "$@"; }
typed() { sleep 0.4; xdotool type --delay 30 "$1"; }
shoot() { sleep 0.8; import -window root "$out/$1.png"; echo "screenshot: $out/$1.png"; }
start() {
  as_user scrivette "$@" >/dev/null 2>&1 &
  pids+=($!)
}
stop() { kill "${pids[-1]}" 2>/dev/null || true; wait "${pids[-1]}" 2>/dev/null || true; unset 'pids[-1]'; }
ini() { in_root cat "$home/.config/scrivette/scrivette.INI" | iconv -f CP932 -t UTF-8 | tr -d '\r'; }

start
main=$(window '^Scrivette$')

# ﾌｧｲﾙ設定: the focus starts at ｷｬﾝｾﾙ; three steps on is the first 設定
# button, six more the second; OK is three on from there.
keys alt+s f
window 'ﾌｧｲﾙ設定' >/dev/null
keys Tab Tab Tab space
window 'ﾒｰﾙ保存ﾌｫﾙﾀﾞ指定' >/dev/null
typed "$home/mail"
keys Return
window 'ﾌｧｲﾙ設定' >/dev/null
keys Tab Tab Tab Tab Tab Tab space
window 'ﾒｰﾙﾏｶﾞｼﾞﾝ保存ﾌｫﾙﾀﾞ指定' >/dev/null
typed "$home/mag"
keys Return
window 'ﾌｧｲﾙ設定' >/dev/null
shoot file-settings
keys Tab Tab Tab space

# 位置保存, then ﾌｫﾝﾄ設定 confirmed as it opens.
main=$(window '^Scrivette$')
keys alt+s p
keys alt+s t
shoot font-dialog
keys Return
sleep 1  # the window takes the keyboard back

# Two pastes of the same mail, each saved: the second gets the suffix A.
mail=$'    From: someone@example.com\n    Date: Mon, 5 Jan 1998 12:34:56 +0900\n\n    本文です\n'
printf '%s' "$mail" | xclip -quiet -selection clipboard 2>/dev/null &
pids+=($!)
for i in 1 2; do
  main=$(window '^Scrivette$')
  keys ctrl+v
  shoot "paste-$i"
  keys alt+f s
done
shoot saved

# The manual: no browser in a fresh system, so a message with its path.
keys alt+h m
shoot manual
stop

echo "== settings file ($home/.config/scrivette/scrivette.INI)"
ini
beside=$(find "$root/usr/lib" -path '*/scrivette/scrivette.INI' 2>/dev/null)
[ -z "$beside" ] || { echo "a settings file was written beside the program: $beside" >&2; exit 1; }
echo "== nothing written beside the program"
echo "== saved mails"
in_root ls -l "$home/mail"
in_root cat "$home/mail/980105.TXT" | iconv -f CP932 -t UTF-8

# A file named on the command line opens as a drop of it.
printf 'Date: 24 Dec 2026\r\n\r\nMerry\r\n' | as_user tee "$home/card.txt" >/dev/null
start "$home/card.txt"
window '^Scrivette \[card.txt\]$' >/dev/null && echo "== opened $home/card.txt from the command line"
shoot command-line-file
stop
echo "== the command-line front end reads the same settings"
as_user scrivette-cli "$home/card.txt"
