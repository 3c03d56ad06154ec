#!/usr/bin/env bash
# Times scrivette-cli (the whole analysis of a dry run) against iconv alone
# converting the same 25 MB mail to CP932, in one run, and prints the ratio
# for each input coding (best of five runs each).
#
#   bash bench/compare_iconv.sh [BIN]     BIN: the build's bin folder
#                                          (default build/release/bin)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bin=${1:-build/release/bin}
[[ -x $bin/scrivette-cli && -x $bin/bench_analysis ]] || {
    echo "no scrivette-cli and bench_analysis in $bin: build them first" >&2
    exit 2
}
dir=$(mktemp -d /tmp/scrivette-compare-XXXXXX)
trap 'rm -rf "$dir"' EXIT
"$bin/bench_analysis" --generate "$dir" 25

# The best wall time of five runs of the command, in milliseconds.
best_ms() {
    local best=
    for _ in 1 2 3 4 5; do
        local start end
        start=$(date +%s%N)
        "$@" >/dev/null
        end=$(date +%s%N)
        local ms=$(( (end - start) / 1000000 ))
        [[ -z $best || $ms -lt $best ]] && best=$ms
    done
    echo "$best"
}

printf '%-12s %10s %10s %8s %8s\n' coding cli_ms iconv_ms ratio goal
for pair in euc-jp:EUC-JP iso-2022-jp:ISO-2022-JP utf-8:UTF-8 cp932:CP932; do
    name=${pair%%:*} from=${pair#*:}
    file=$dir/mail-25MB-$name.txt
    cli=$(best_ms "$bin/scrivette-cli" --ini "$dir/bench.INI" "$file")
    conv=$(best_ms iconv -f "$from" -t CP932 "$file")
    goal=1.00
    [[ $name == cp932 ]] && goal=0.50
    printf '%-12s %10d %10d %8.2f %8s\n' "$name" "$cli" "$conv" \
        "$(awk -v a="$cli" -v b="$conv" 'BEGIN { print a / b }')" "<= $goal"
done
