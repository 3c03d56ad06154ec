#!/usr/bin/env bash
# Times scrivette-cli (the whole analysis of a dry run) against iconv alone
# converting the same mail to CP932, for each input coding, on realistic
# 25 MB mails (LF line ends, varied lines). The two commands run alternately
# (A B A B ...); a row gives the median of the per-pair ratios with their
# minimum and maximum, and each command's peak memory from /usr/bin/time -v
# as a multiple of the input's size, at 25 MB and at 100 MB. The former
# benchmark mail (one CR LF paragraph repeated) is one more row, labelled.
#
#   bash bench/compare_iconv.sh [BIN [PAIRS]]   BIN: the build's bin folder
#                                               (default build/release/bin)
#                                               PAIRS: at least 9 (default 11)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bin=${1:-build/release/bin}
pairs=${2:-11}
((pairs >= 9)) || { echo "PAIRS must be at least 9" >&2; exit 2; }
[[ -x $bin/scrivette-cli && -x $bin/bench_analysis ]] || {
    echo "no scrivette-cli and bench_analysis in $bin: build them first" >&2
    exit 2
}
[[ -x /usr/bin/time ]] || { echo "needs /usr/bin/time (package time)" >&2; exit 2; }
dir=$(mktemp -d /tmp/scrivette-compare-XXXXXX)
trap 'rm -rf "$dir"' EXIT

# Wall time of one run of the command in microseconds.
run_us() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1  # the CLI's closing summary goes to stderr
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
}

# Peak resident memory of one run of the command, in kilobytes.
peak_kb() {
    /usr/bin/time -v "$@" 2>&1 >/dev/null | awk '/Maximum resident set size/ { print $NF }'
}

# The median, minimum and maximum of the numbers on standard input.
stats() {
    sort -g | awk '{ v[NR] = $1 } END {
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%.3f %.3f %.3f\n", m, v[1], v[NR] }'
}

# The dry run, as a command line.
cli() { echo "$bin/scrivette-cli" --ini "$dir/bench.INI" "$1"; }

# One row: label, mail file, iconv's name of its coding, goal.
row() {
    local label=$1 file=$2 from=$3 goal=$4 ratios= clis= convs=
    for ((i = 0; i < pairs; i++)); do
        local a b
        a=$(run_us $(cli "$file"))
        b=$(run_us iconv -f "$from" -t CP932 "$file")
        ratios+="$(awk -v a="$a" -v b="$b" 'BEGIN { print a / b }')"$'\n'
        clis+="$a"$'\n' convs+="$b"$'\n'
    done
    read -r ratio lo hi < <(printf '%s' "$ratios" | stats)
    read -r cli_us _ < <(printf '%s' "$clis" | stats)
    read -r conv_us _ < <(printf '%s' "$convs" | stats)
    local size cli_kb conv_kb
    size=$(stat -c %s "$file")
    cli_kb=$(peak_kb $(cli "$file"))
    conv_kb=$(peak_kb iconv -f "$from" -t CP932 "$file")
    printf '%-30s %8.1f %8.1f %6.2f %11s %6s %8.2f %8.2f\n' "$label" \
        "$(awk -v u="$cli_us" 'BEGIN { print u / 1000 }')" \
        "$(awk -v u="$conv_us" 'BEGIN { print u / 1000 }')" "$ratio" "$lo-$hi" "<=$goal" \
        "$(awk -v k="$cli_kb" -v s="$size" 'BEGIN { print k * 1024 / s }')" \
        "$(awk -v k="$conv_kb" -v s="$size" 'BEGIN { print k * 1024 / s }')"
}

codings="euc-jp:EUC-JP iso-2022-jp:ISO-2022-JP utf-8:UTF-8 cp932:CP932"
"$bin/bench_analysis" --generate "$dir" 25
echo "scrivette-cli dry run against iconv -f X -t CP932, 25 MB, $pairs alternated pairs"
printf '%-30s %8s %8s %6s %11s %6s %8s %8s\n' mail cli_ms iconv_ms ratio min-max goal \
    cli_peak iconv_pk
for pair in $codings; do
    name=${pair%%:*} from=${pair#*:}
    goal=0.6
    [[ $name == cp932 ]] && goal=0.3
    row "$name" "$dir/mail-25MB-$name.txt" "$from" "$goal"
done
row "euc-jp, old CR LF block" "$dir/mail-25MB-euc-jp-crlf-block.txt" EUC-JP 0.6
echo "(ms: medians; peak: peak RSS / input size, goal <= 2.2)"
rm -f "$dir"/mail-*

"$bin/bench_analysis" --generate "$dir" 100
echo
echo "peak memory at 100 MB (peak RSS / input size, goal <= 2.2)"
printf '%-30s %8s %8s\n' mail cli_peak iconv_pk
for pair in $codings; do
    name=${pair%%:*} from=${pair#*:}
    file=$dir/mail-100MB-$name.txt
    size=$(stat -c %s "$file")
    printf '%-30s %8.2f %8.2f\n' "$name" \
        "$(awk -v k="$(peak_kb $(cli "$file"))" -v s="$size" 'BEGIN { print k * 1024 / s }')" \
        "$(awk -v k="$(peak_kb iconv -f "$from" -t CP932 "$file")" -v s="$size" \
            'BEGIN { print k * 1024 / s }')"
done
