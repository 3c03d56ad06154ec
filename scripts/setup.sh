#!/usr/bin/env bash
# Installs the Debian packages that are missing, as root or through sudo:
# those of scripts/packages.txt (building and running), with --test also
# those of scripts/packages-test.txt. Extra package names may be given as
# arguments.
#   bash scripts/setup.sh [--test] [PACKAGE...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

lists=("$here/packages.txt")
if [ "${1:-}" = "--test" ]; then
  lists+=("$here/packages-test.txt")
  shift
fi
wanted=$(cat "${lists[@]}" | grep -v '^\s*#' | sed '/^\s*$/d')
wanted="$wanted $*"
missing=()
for pkg in $wanted; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null; then
  as_root=(sudo)
else
  echo "error: packages missing (${missing[*]}) and neither root nor sudo is available" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
