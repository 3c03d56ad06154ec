#!/usr/bin/env bash
# Builds Scrivette and starts the window program.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh
cmake --preset release -DSCRIVETTE_TESTS=OFF -DSCRIVETTE_BENCH=OFF >/dev/null
cmake --build --preset release
bin=build/release/bin
if [ ! -x "$bin/scrivette" ]; then
  echo "The window program is not built yet; the command-line front end is $bin/scrivette-cli"
  exit 0
fi
if [ -z "${QT_QPA_PLATFORM:-}" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display here (neither DISPLAY nor WAYLAND_DISPLAY is set): the window cannot open; use the command-line front end $bin/scrivette-cli (see $bin/scrivette-cli --help)" >&2
  exit 1
fi
exec "$bin/scrivette" "$@"
