#!/usr/bin/env bash
# Runs the detection and round-trip bench on generated text and on snippets
# of Debian's Japanese manual pages, beside nkf --guess as a black-box peer.
# Installs both packages first (bench only: they are not build dependencies).
#
#   bash bench/bench_detect.sh [BIN]     BIN: the build's bin folder
#                                         (default build/release/bin)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bin=${1:-build/release/bin}
[[ -x $bin/bench_detect ]] || { echo "no bench_detect in $bin: build it first" >&2; exit 2; }
bash scripts/setup.sh --test manpages-ja nkf
"$bin/bench_detect" --text /usr/share/man/ja/man1 --peer "nkf --guess"
