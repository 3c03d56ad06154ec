#!/usr/bin/env bash
# The batch: 10,000 small mails in one call of scrivette-cli, as a dry run
# and with --save, against `nkf -s -m` converting the same files in one
# call; the same dry run through --files-from; --save against a plain C
# loop that writes the same texts as durably; the progress display's cost. The two commands alternate (A B A B ...); the script prints the
# median of the per-pair ratios with their range, and mails per second.
#
#   bash bench/batch_bench.sh [BIN] [MAILS] [PAIRS]
#       BIN: the build's bin folder (default build/release/bin)
#       MAILS: number of mails (default 10000), PAIRS: pairs (default 9)
#
# nkf is only the yardstick; the setup step installs Debian's package
# when it is missing.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bin=${1:-build/release/bin}
mails=${2:-10000}
pairs=${3:-9}
[[ -x $bin/scrivette-cli ]] || {
    echo "no scrivette-cli in $bin: build it first" >&2
    exit 2
}

# ---- Setup ----
if ! command -v nkf >/dev/null; then
    apt-get install -y nkf >/dev/null || {
        echo "nkf is missing and could not be installed (apt-get install nkf)" >&2
        exit 2
    }
fi
dir=$(mktemp -d /tmp/scrivette-batch-XXXXXX)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/in" "$dir/mail" "$dir/mag"

# Small realistic mails: LF line ends, lines of varied length, indentation
# and trailing blanks, some empty lines; the four codings in turn; dates
# spread over a year, a mail magazine now and then, so names collide as
# they do in a real archive.
python3 - "$dir/in" "$mails" <<'EOF'
import random, sys
folder, count = sys.argv[1], int(sys.argv[2])
random.seed(10)
words = ["会議", "予定", "ご連絡", "確認", "よろしく", "お願いします", "資料", "来週",
         "meeting", "schedule", "please", "report", "ﾃｽﾄ", "東京", "大阪", "①"]
codings = ["iso-2022-jp", "euc-jp", "utf-8", "cp932"]
months = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
for i in range(count):
    lines = []
    if i % 7 == 0:
        lines.append("[ML] 週刊ニュース 第%d号" % i)
    lines.append("From: user%d@example.com" % (i % 50))
    lines.append("Date: %d %s 1998 10:%02d:00 +0900" % (1 + i % 28, months[i // 28 % 12], i % 60))
    lines.append("Subject: " + " ".join(random.choice(words) for _ in range(3)))
    lines.append("")
    for _ in range(random.randint(5, 30)):
        indent = " " * random.choice([0, 0, 2, 4])
        body = "".join(random.choice(words) for _ in range(random.randint(0, 12)))
        lines.append(indent + body + " " * random.choice([0, 0, 1, 3]))
    coding = codings[i % 4]
    text = ("\n".join(lines) + "\n").encode(coding, errors="replace")
    open("%s/%05d.txt" % (folder, i), "wb").write(text)
EOF
cat >"$dir/bench.INI" <<EOF
[File]
DefaultPath=$dir/mail/
MailMagPath=$dir/mag/
[Format]
FindString="[ML]"
FileHeader=ML_
MailMagazine=true
EOF
files=("$dir"/in/*.txt)

source bench/timing.sh
clear_saved() { rm -rf "$dir/mail" "$dir/mag"; mkdir -p "$dir/mail" "$dir/mag"; }

# Alternates the CLI (with the given options) and nkf, clearing the saved
# mails before each CLI run; prints the row.
row() {
    local label=$1
    shift
    local ratios=() cli_times=() nkf_times=()
    for ((p = 0; p < pairs; p++)); do
        clear_saved
        local a b
        a=$(time_ns "$bin/scrivette-cli" --ini "$dir/bench.INI" "$@" "${files[@]}")
        b=$(time_ns nkf -s -m "${files[@]}")
        cli_times+=("$a")
        nkf_times+=("$b")
        ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.4f", a / b }')")
    done
    local sorted median_ratio min max cli_med nkf_med
    sorted=$(printf '%s\n' "${ratios[@]}" | sort -g)
    median_ratio=$(sed -n "$((pairs / 2 + 1))p" <<<"$sorted")
    min=$(head -1 <<<"$sorted")
    max=$(tail -1 <<<"$sorted")
    cli_med=$(printf '%s\n' "${cli_times[@]}" | sort -n | sed -n "$((pairs / 2 + 1))p")
    nkf_med=$(printf '%s\n' "${nkf_times[@]}" | sort -n | sed -n "$((pairs / 2 + 1))p")
    awk -v l="$label" -v n="${#files[@]}" -v c="$cli_med" -v k="$nkf_med" -v r="$median_ratio" \
        -v lo="$min" -v hi="$max" 'BEGIN {
            printf "%-8s %8d %9.1f %9.1f %10.0f %7.3f  %.3f-%.3f  %5s\n",
                   l, n, c / 1e6, k / 1e6, n / (c / 1e9), r, lo, hi, "0.3" }'
}

# Alternates two shell commands (A B A B ...), clearing the saved mails and
# the loop's folder before each; prints the median of the per-pair ratios
# A/B with their range against the goal.
pair_row() {
    local label=$1 goal=$2 a_cmd=$3 b_cmd=$4
    local ratios=() a_times=() b_times=()
    for ((p = 0; p < pairs; p++)); do
        local a b
        clear_saved
        rm -rf "$dir/loop" && mkdir -p "$dir/loop"
        a=$(time_ns bash -c "$a_cmd")
        clear_saved
        rm -rf "$dir/loop" && mkdir -p "$dir/loop"
        b=$(time_ns bash -c "$b_cmd")
        a_times+=("$a")
        b_times+=("$b")
        ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.4f", a / b }')")
    done
    local sorted
    sorted=$(printf '%s\n' "${ratios[@]}" | sort -g)
    awk -v l="$label" -v n="${#files[@]}" -v g="$goal" \
        -v a="$(printf '%s\n' "${a_times[@]}" | sort -n | sed -n "$((pairs / 2 + 1))p")" \
        -v b="$(printf '%s\n' "${b_times[@]}" | sort -n | sed -n "$((pairs / 2 + 1))p")" \
        -v r="$(sed -n "$((pairs / 2 + 1))p" <<<"$sorted")" \
        -v lo="$(head -1 <<<"$sorted")" -v hi="$(tail -1 <<<"$sorted")" 'BEGIN {
            printf "%-8s %8d %9.1f %9.1f %10.0f %7.3f  %.3f-%.3f  %5s\n",
                   l, n, a / 1e6, b / 1e6, n / (a / 1e9), r, lo, hi, g }'
}

printf '%-8s %8s %9s %9s %10s %7s  %-11s  %5s\n' run mails cli_ms nkf_ms mails/s ratio min-max goal
row dry
row save --save

# The same files through a list of names, against nkf given them by xargs
# (a list of 100,000 names is too long for one command line).
printf '%s\0' "${files[@]}" >"$dir/list"
cli="'$bin/scrivette-cli' --ini '$dir/bench.INI' -0 --files-from '$dir/list'"
pair_row list 0.15 "$cli" "xargs -0 nkf -s -m <'$dir/list' >/dev/null"

# --save against a plain C loop that writes the converted texts (those a
# save wrote) into new files the same durable way: unnamed files, one
# syncfs a group of 256, linkat, the folder synced (columns: cli, loop).
cc -O2 -o "$dir/durable_loop" bench/durable_loop.c
clear_saved
"$bin/scrivette-cli" --ini "$dir/bench.INI" --save "${files[@]}" >/dev/null 2>&1 || true
mkdir -p "$dir/texts"
cp -a "$dir/mail/." "$dir/mag/." "$dir/texts/"
pair_row save/C 1.3 "$cli --save >/dev/null 2>&1" "'$dir/durable_loop' '$dir/texts' '$dir/loop'"

# The progress display's cost: a dry run with standard error on a terminal
# (script(1)), shown against --quiet (columns: shown, quiet).
pair_row progress 1.02 "script -qec \"$cli >/dev/null\" /dev/null >/dev/null" \
    "script -qec \"$cli --quiet >/dev/null\" /dev/null >/dev/null"
# A dry run proposes the names the save writes: the path column of both.
clear_saved
"$bin/scrivette-cli" --ini "$dir/bench.INI" "${files[@]}" 2>/dev/null | cut -f2 >"$dir/dry.txt"
"$bin/scrivette-cli" --ini "$dir/bench.INI" --save "${files[@]}" 2>"$dir/summary.txt" |
    cut -f2 >"$dir/saved.txt"
echo "save: $(tail -1 "$dir/summary.txt")"
echo "dry-run names that --save wrote: $(paste "$dir/dry.txt" "$dir/saved.txt" |
    awk -F'\t' '$1 == $2 { n++ } END { print n + 0 }') of ${#files[@]}"
