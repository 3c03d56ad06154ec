#!/usr/bin/env bash
# The Debian package as a new user meets it:
#  1. built twice from the commit (SOURCE_DATE_EPOCH: the commit's time),
#     the second time from scratch: both builds give the same bytes;
#  2. its Installed-Size is that of its files; lintian finds no error
#     (warnings are listed);
#  3. installed with apt into a fresh Debian 12 root (a debootstrap chroot
#     in build/pkgroot, unpacked from build/cache/bookworm-minbase.tar.gz,
#     made once), as a minimal container has it (no /usr/share/doc) and
#     without the recommended packages: the programs, the settings file of
#     root and of a user, the system-wide seed, the manual, the manual
#     pages, the window without Qt's translations, a reinstall that keeps
#     the settings, a purge that leaves no program folder.
# The chroot needs root, chroot and debootstrap (or the cached tarball); where
# they are missing it is skipped with the reason.
#   bash scripts/package-test.sh [--run-script]
# --run-script also runs `bash scripts/run.sh` from a copy of the commit in
# a second fresh root and prints what it installed (minutes: it downloads
# the build tools).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source_dir=$PWD
run_script=0
[ "${1:-}" = "--run-script" ] && run_script=1

SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH
version=$(sed -nE 's/^project\(Scrivette VERSION ([0-9.]+) .*/\1/p' CMakeLists.txt)
deb=scrivette_${version}-1_amd64.deb
ddeb=scrivette-dbgsym_${version}-1_amd64.ddeb
out=build/package-test
rm -rf "$out"
mkdir -p "$out/first" "$out/second"
failed=0
fail() { echo "FAIL: $*"; failed=1; }
ok() { echo "ok: $*"; }

build_package() {
  cmake --preset package >/dev/null
  cmake --build --preset package >"$out/build.log" 2>&1 || { tail -n 40 "$out/build.log"; exit 1; }
  cpack --preset deb >"$out/cpack.log" 2>&1 || { tail -n 40 "$out/cpack.log"; exit 1; }
  cp "build/package/$deb" "build/package/$ddeb" "$1/"
}

echo "== the package, built twice (SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH)"
build_package "$out/first"
rm -rf build/package
build_package "$out/second"
for file in "$deb" "$ddeb"; do
  if cmp -s "$out/first/$file" "$out/second/$file"; then
    ok "$file is the same in both builds ($(sha256sum <"$out/first/$file" | cut -c1-16)…)"
  else
    fail "$file differs between the builds"
    command -v diffoscope >/dev/null && diffoscope "$out/first/$file" "$out/second/$file" | head -n 60
  fi
done
package=$source_dir/$out/first/$deb

echo "== Installed-Size"
tree=$out/tree
dpkg-deb -x "$package" "$tree"
# As dpkg-gencontrol counts: each file rounded up to a KiB, 1 for a folder or a link.
counted=$(find "$tree" -mindepth 1 \( -type f -printf '%s\n' \) -o \( -printf 'x\n' \) |
  awk '$1 == "x" { n += 1; next } { n += int(($1 + 1023) / 1024) } END { print n }')
stated=$(dpkg-deb -f "$package" Installed-Size)
[ "$stated" = "$counted" ] && ok "Installed-Size $stated KiB, the files $counted KiB" ||
  fail "Installed-Size $stated KiB, the files $counted KiB"
echo "   (du: $(du -sk "$tree" | cut -f1) KiB on this file system; packed $(($(stat -c %s "$package") / 1024)) KiB)"

echo "== lintian"
if command -v lintian >/dev/null; then
  lintian --pedantic --tag-display-limit 0 "$package" "$source_dir/$out/first/$ddeb" \
    >"$out/lintian.txt" 2>&1 || true
  grep -v '^running with root privileges' "$out/lintian.txt" || true
  if grep -q '^E: ' "$out/lintian.txt"; then fail "lintian reports errors"; else ok "no lintian error"; fi
else
  echo "skipped: lintian is not installed (scripts/packages-test.txt)"
fi

echo "== a fresh Debian 12 root"
skip() { echo "skipped: $*"; echo "== package test: $([ $failed = 0 ] && echo passed || echo FAILED)"; exit $failed; }
[ "$(id -u)" -eq 0 ] || skip "not root: chroot and apt in it need root"
command -v chroot >/dev/null || skip "no chroot"
cache=$source_dir/build/cache
tarball=$cache/bookworm-minbase.tar.gz
if [ ! -f "$tarball" ]; then
  command -v debootstrap >/dev/null || skip "debootstrap is not installed and $tarball is missing"
  echo "   making $tarball (once)"
  mkdir -p "$cache"
  rm -rf "$cache/debootstrap"
  debootstrap --variant=minbase bookworm "$cache/debootstrap" http://deb.debian.org/debian \
    >"$cache/debootstrap.log" 2>&1 || { tail "$cache/debootstrap.log"; skip "debootstrap failed"; }
  tar -C "$cache/debootstrap" -czf "$tarball" .
  rm -rf "$cache/debootstrap"
fi

mounted=()
unmount_all() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
  mounted=()
}
trap unmount_all EXIT
# A root from the tarball, with /proc, /dev and apt's downloads (kept in
# build/cache for the next run).
new_root() {
  local root=$1
  unmount_all
  # Mounts a killed run left behind go first, so that the removal can
  # never reach /dev or the caches through them.
  local point
  for point in $(awk -v r="$root" 'index($2, r) == 1 { print $2 }' /proc/self/mounts | sort -r); do
    umount -l "$point"
  done
  rm -rf --one-file-system "$root"
  mkdir -p "$root" "$cache/apt-archives/partial" "$cache/apt-lists/partial"
  tar -C "$root" -xzf "$tarball"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  mount -t proc proc "$root/proc" && mounted+=("$root/proc")
  mount --bind /dev "$root/dev" && mounted+=("$root/dev")
  mount --bind "$cache/apt-archives" "$root/var/cache/apt/archives" &&
    mounted+=("$root/var/cache/apt/archives")
  mount --bind "$cache/apt-lists" "$root/var/lib/apt/lists" && mounted+=("$root/var/lib/apt/lists")
  rm -f "$root/etc/apt/apt.conf.d/docker-clean"
  chroot "$root" apt-get update -qq >/dev/null
}
# What is installed in the root, without apt's downloads and lists.
used_kib() {
  du -skx --exclude="$1/var/cache/apt/archives" --exclude="$1/var/lib/apt/lists" "$1" | cut -f1
}

root=$source_dir/build/pkgroot
new_root "$root" || skip "the chroot could not be set up here (mounts or network)"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }
as_user() {
  chroot --userspec=mailer:mailer "$root" env -i PATH=/usr/bin:/bin HOME=/home/mailer \
    LANG=C.UTF-8 "$@"
}
expect() {  # expect NAME EXPECTED COMMAND...
  local name=$1 expected=$2 got
  shift 2
  got=$("$@" 2>&1) || true
  [ "$got" = "$expected" ] && ok "$name" || fail "$name: \"$got\", expected \"$expected\""
}

# As in a minimal container: no documentation folder.
printf 'path-exclude=/usr/share/doc/*\npath-include=/usr/share/doc/*/copyright\n' \
  >"$root/etc/dpkg/dpkg.cfg.d/excludes"
before=$(used_kib "$root")
cp "$package" "$root/tmp/"
if ! in_root apt-get install -y -qq --no-install-recommends "/tmp/$deb" >"$out/apt.log" 2>&1; then
  tail -n 30 "$out/apt.log"
  # The archive out of reach is the machine's matter; anything else the package's.
  grep -q -E 'Failed to fetch|Unable to fetch|Temporary failure resolving' "$out/apt.log" &&
    skip "the Debian archive cannot be reached from here"
  fail "apt could not install the package"
  skip "nothing installed"
fi
after=$(used_kib "$root")
ok "installed with its dependencies: $(((after - before) / 1024)) MiB more in the root" \
  "(the package itself $(dpkg-deb -f "$package" Installed-Size) KiB)"

expect "scrivette --version" "scrivette $version" in_root scrivette --version
expect "scrivette-cli --version" "scrivette-cli $version" in_root scrivette-cli --version
# Qt's message, in English here: the translations are only recommended.
expect "an unknown option is refused" "scrivette: Unknown option 'bogus'." in_root scrivette --bogus
if in_root scrivette --bogus >/dev/null 2>&1; then fail "scrivette --bogus exits with 0"; fi
expect "without a display the window points to scrivette-cli" \
  "scrivette: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); use scrivette-cli, the command-line front end beside it" \
  in_root scrivette
[ -f "$root/usr/share/scrivette/scrivet.html" ] && ok "the manual without /usr/share/doc" ||
  fail "the manual is missing"
zcat "$root/usr/share/man/man1/scrivette.1.gz" | grep -q "Scrivette $version" &&
  ok "scrivette(1) names $version" || fail "scrivette(1) does not name $version"

# The system-wide settings from the example (taken from the package, since
# the documentation folder is excluded here).
mkdir -p "$root/etc/xdg/scrivette"
dpkg-deb --fsys-tarfile "$package" |
  tar -xO ./usr/share/doc/scrivette/examples/scrivette.INI >"$root/etc/xdg/scrivette/scrivette.INI"
expect "root's settings: the seed is read, ~/.config written" \
  $'/etc/xdg/scrivette/scrivette.INI\n/root/.config/scrivette/scrivette.INI' \
  in_root scrivette-cli --settings-file
in_root useradd -m mailer
expect "a user's settings: the same seed, the user's ~/.config" \
  $'/etc/xdg/scrivette/scrivette.INI\n/home/mailer/.config/scrivette/scrivette.INI' \
  as_user scrivette-cli --settings-file

# A file left beside the program (as an older version let root write it)
# is neither read nor copied.
appdir=$(dirname "$(readlink -f "$root/usr/bin/scrivette")")
appdir=${appdir#"$root"}
printf '[Format]\r\nDate=DD\r\n' >"$root$appdir/scrivette.INI"
expect "a file beside the installed program is ignored" \
  $'/etc/xdg/scrivette/scrivette.INI\n/root/.config/scrivette/scrivette.INI' \
  in_root scrivette-cli --settings-file
rm "$root$appdir/scrivette.INI"

# A mail saved by the user with the seeded settings.
printf 'From: a@example.com\r\nDate: Mon, 5 Jan 1998 12:34:56 +0900\r\n\r\nbody\r\n' \
  >"$root/home/mailer/mail.txt"
in_root chown mailer: /home/mailer/mail.txt
if as_user sh -c 'cd /home/mailer && scrivette-cli --save mail.txt' >"$out/save.txt" 2>&1; then
  ok "the user saves a mail: $(cut -f2,3 "$out/save.txt" | head -n1)"
else
  fail "the user's save: $(cat "$out/save.txt")"
fi

# Without qt6-translations-l10n (only recommended) the window starts and
# runs, with Qt's own texts in English.
set +e
as_user env QT_QPA_PLATFORM=offscreen timeout 3 scrivette >"$out/window.txt" 2>&1
status=$?
set -e
if [ $status -eq 124 ]; then
  ok "the window runs without Qt's translations ($(grep -c qtbase_ja "$out/window.txt") notice)"
else
  fail "the window stopped with status $status: $(cat "$out/window.txt")"
fi

# The window driven on Xvfb as a user and as root (scripts/check-package.sh),
# with the recommended translations: the settings land in ~/.config,
# started from the system-wide file, never beside the program.
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v xclip >/dev/null &&
  command -v import >/dev/null; then
  in_root apt-get install -y -qq --no-install-recommends qt6-translations-l10n >/dev/null 2>&1 ||
    fail "apt could not install the recommended translations"
  for user in mailer root; do
    if CHECK_USER=$user timeout 180 bash scripts/check-package.sh "$root" "$out/window-$user" \
      >"$out/window-$user.log" 2>&1 &&
      grep -q '^HeaderDelete=1' "$out/window-$user.log"; then
      ok "the window as $user: $(grep -c '^screenshot:' "$out/window-$user.log") screenshots," \
        "settings in $(sed -n 's/^== settings file (\(.*\))$/\1/p' "$out/window-$user.log")," \
        "seeded from /etc/xdg"
    else
      fail "the window as $user (see $out/window-$user.log)"
    fi
  done
else
  echo "skipped: the window on Xvfb needs Xvfb, xdotool, xclip and import (imagemagick)"
fi

# A reinstall keeps the user's settings; a purge leaves no program folder.
mkdir -p "$root/home/mailer/.config/scrivette"
printf '[Format]\r\nDate=YYYYMMDD\r\n' >"$root/home/mailer/.config/scrivette/scrivette.INI"
in_root dpkg -i "/tmp/$deb" >/dev/null 2>&1 || fail "the reinstall failed"
grep -q 'YYYYMMDD' "$root/home/mailer/.config/scrivette/scrivette.INI" &&
  ok "a reinstall keeps the user's settings" || fail "the reinstall changed the user's settings"
in_root apt-get purge -y -qq scrivette >/dev/null 2>&1 || fail "the purge failed"
left=$(cd "$root" && ls -d ."$appdir" ./usr/share/scrivette ./usr/bin/scrivette 2>/dev/null || true)
[ -z "$left" ] && ok "a purge leaves no program folder" || fail "the purge left $left"

if [ $run_script = 1 ]; then
  echo "== bash scripts/run.sh in a fresh root"
  new_root "$root"
  mkdir -p "$root/src/scrivette"
  git archive HEAD | tar -x -C "$root/src/scrivette"
  before=$(used_kib "$root")
  set +e
  chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    bash /src/scrivette/scripts/run.sh >"$out/run-script.log" 2>&1
  status=$?
  set -e
  tail -n 2 "$out/run-script.log"
  built=0
  [ -x "$root/src/scrivette/build/release/bin/scrivette" ] && built=1
  after=$(($(used_kib "$root") - $(du -skx "$root/src/scrivette/build" | cut -f1)))
  if [ $built = 1 ]; then
    # The README's home installation: GLib's launcher takes the menu entry
    # with the PATH of a login that knows nothing of ~/.local/bin.
    in_root apt-get install -y -qq --no-install-recommends libglib2.0-bin desktop-file-utils \
      >/dev/null 2>&1 || fail "apt could not install GLib's launcher"
    in_root cmake --install /src/scrivette/build/release --prefix /root/.local >/dev/null ||
      fail "the home installation failed"
    entry=/root/.local/share/applications/scrivette.desktop
    if in_root gio launch "$entry" >"$out/gio.txt" 2>&1; then
      ok "gio launch starts the home installation's menu entry: $(grep ^Exec= "$root$entry")"
    else
      fail "gio launch refuses the menu entry: $(cat "$out/gio.txt")"
    fi
    in_root cmake --build /src/scrivette/build/release --target uninstall >/dev/null ||
      fail "the uninstall failed"
    left=$(cd "$root/root/.local" && find . -type f -o -type l)
    [ -z "$left" ] && ok "the uninstall leaves no file in ~/.local" || fail "the uninstall left $left"
  fi
  rm -rf "$root/src/scrivette/build"
  installed=$(grep -c '^Setting up ' "$out/run-script.log" || true)
  if [ $built = 1 ] && [ $status -le 1 ]; then
    ok "run.sh built the programs (status $status: no display in the root);" \
      "$installed packages, $(((after - before) / 1024)) MiB installed"
  else
    fail "run.sh failed with status $status (see $out/run-script.log)"
  fi
fi
echo "== package test: $([ $failed = 0 ] && echo passed || echo FAILED)"
exit $failed
