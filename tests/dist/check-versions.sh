#!/usr/bin/env bash
# One version everywhere: the project's (CMakeLists.txt) in both programs'
# --version, the manual pages, the metainfo's newest release, the Debian
# changelog and NEWS.md, with NEWS.md's dates; and no other place in the
# tree that writes a version of its own.
#   check-versions.sh SOURCE-DIR BUILD-DIR VERSION [EMULATOR...]
# The emulator, in a cross build, runs the command-line program.
set -uo pipefail
source=$1 build=$2 version=$3
shift 3
failed=0
fail() { echo "FAIL: $*"; failed=1; }
same() { [ "$2" = "$3" ] && echo "ok: $1: $2" || fail "$1: \"$2\", expected \"$3\""; }

heading=$(grep -m1 -E '^## [0-9]' "$source/NEWS.md")
date=$(sed -E 's/^## [^ ]+ \(([0-9-]+)\)$/\1/' <<<"$heading")
same "NEWS.md's newest release" "$heading" "## $version ($date)"

same "scrivette-cli --version" "$("$@" "$build/bin/scrivette-cli" --version)" "scrivette-cli $version"
if [ -x "$build/bin/scrivette" ]; then
  same "scrivette --version" "$(env -u DISPLAY -u WAYLAND_DISPLAY "$build/bin/scrivette" --version)" \
    "scrivette $version"
  metainfo=$build/dist/org.scrivette.scrivette.metainfo.xml
  same "metainfo's newest release" "$(grep -m1 -o '<release [^>]*>' "$metainfo")" \
    "<release version=\"$version\" date=\"$date\">"
  same "metainfo's releases" "$(grep -c '<release ' "$metainfo")" \
    "$(grep -c -E '^## [0-9]' "$source/NEWS.md")"
fi
for page in "$build"/dist/*.1; do
  th=$(grep -m1 '^\.TH' "$page")
  [[ $th == *"$date"*"\"Scrivette $version\""* ]] && echo "ok: $(basename "$page"): $th" ||
    fail "$(basename "$page"): \"$th\", expected $date and \"Scrivette $version\""
done
changelog=$build/dist/changelog.Debian
same "Debian changelog's first entry" "$(head -n1 "$changelog")" \
  "scrivette ($version-1) unstable; urgency=medium"
same "Debian changelog's date" "$(grep -m1 '^ -- ' "$changelog" | sed -E 's/.*  //')" \
  "$(LC_ALL=C TZ=UTC date -d "$date" '+%a, %d %b %Y %H:%M:%S %z')"
same "Debian changelog's entries" "$(grep -c '^scrivette (' "$changelog")" \
  "$(grep -c -E '^## [0-9]' "$source/NEWS.md")"
if command -v dpkg-parsechangelog >/dev/null; then
  same "dpkg-parsechangelog" "$(dpkg-parsechangelog -l "$changelog" -S Version 2>&1)" "$version-1"
fi

# A version written anywhere else would go stale at the next release.
stray=$(cd "$source" && git grep -n -w -F "$version" -- ':!NEWS.md' ':!CMakeLists.txt' 2>/dev/null | grep -v -E 'bench/|fuzz/corpus' || true)
[ -z "$stray" ] && echo "ok: no other place writes $version" || fail "a version written by hand: $stray"
exit $failed
