#!/usr/bin/env bash
# A home installation as the README gives it (cmake --install BUILD
# --prefix ~/.local), into a home folder of its own whose name has a blank:
# the desktop entry names the program by its absolute path and validates,
# the launchers run, the manual, the icons and the example settings are in
# place, the programs keep their settings in ~/.config (not beside
# themselves), and the uninstall target removes every file again.
#   home-install.sh BUILD-DIR
set -uo pipefail
build=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/a home" XDG_CONFIG_HOME= XDG_CONFIG_DIRS= XDG_DATA_DIRS=
unset DESTDIR
prefix=$HOME/.local
mkdir -p "$HOME"
failed=0
fail() { echo "FAIL: $*"; failed=1; }
check() { if eval "$2"; then echo "ok: $1"; else fail "$1 ($2)"; fi; }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; exit 1; }
entry=$prefix/share/applications/scrivette.desktop
check "Exec is the absolute path, quoted for the blank" \
  "grep -qxF 'Exec=\"$prefix/bin/scrivette\" %f' '$entry'"
check "TryExec is the absolute path" "grep -qxF 'TryExec=$prefix/bin/scrivette' '$entry'"
if command -v desktop-file-validate >/dev/null; then
  check "the entry validates" "desktop-file-validate '$entry'"
fi
if command -v update-desktop-database >/dev/null; then
  check "the desktop database is refreshed" "[ -f '$prefix/share/applications/mimeinfo.cache' ]"
fi
check "the launcher runs" "[ \"\$('$prefix/bin/scrivette-cli' --version)\" = \"\$('$build/bin/scrivette-cli' --version)\" ]"
check "the window program answers --version without a display" \
  "env -u DISPLAY -u WAYLAND_DISPLAY '$prefix/bin/scrivette' --version >/dev/null"
check "the manual is in share/scrivette" "[ -f '$prefix/share/scrivette/scrivet.html' ]"
check "the documentation folder links to it" "[ -f '$prefix/share/doc/scrivette/scrivet.html' ]"
check "no manual beside the programs" "[ ! -e '$prefix/lib/scrivette/scrivet.html' ]"
for size in 16 22 24 32 48 64 128 256; do
  check "the ${size} px icon" \
    "file '$prefix/share/icons/hicolor/${size}x${size}/apps/scrivette.png' | grep -q '$size x $size'"
done
check "the example settings" "[ -f '$prefix/share/doc/scrivette/examples/scrivette.INI' ]"
settings=$("$prefix/bin/scrivette-cli" --settings-file | tail -n1)
check "the settings go to ~/.config, not beside the program" \
  "[ '$settings' = '$HOME/.config/scrivette/scrivette.INI' ]"

cmake --build "$build" --target uninstall >"$work/uninstall.log" 2>&1 ||
  { cat "$work/uninstall.log"; exit 1; }
left=$(find "$prefix" -type f -o -type l)
check "the uninstall leaves no file" "[ -z '$left' ]"
[ -z "$left" ] || echo "$left"
check "nor the installation's own folders" \
  "[ ! -e '$prefix/lib/scrivette' ] && [ ! -e '$prefix/share/scrivette' ] && [ ! -e '$prefix/share/doc/scrivette' ]"
exit $failed
