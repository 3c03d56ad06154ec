#!/usr/bin/env bash
# Mail messages and mailboxes:
#   1. mails split from mutt's record, an mboxcl2 and a Python mboxo file
#      (tests/mail/write_corpus.py writes them), against what mutt reads;
#   2. --mbox of MAILS mails against the same mails as separate .eml files,
#      and against `nkf -s -m` over those files (dry runs; the commands
#      alternate; medians of the per-pair ratios of the times, lower is
#      faster);
#   3. peak memory of --mbox on a mailbox of MB megabytes, against its
#      largest mail: of the run's own process, and of the run with its
#      decoding processes.
#
#   bash bench/mail_bench.sh [BIN] [MAILS] [PAIRS] [MB]
#       BIN: the build's bin folder (default build/release/bin)
#       MAILS: default 10000, PAIRS: default 5, MB: default 1024
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bin=${1:-build/release/bin}
mails=${2:-10000}
pairs=${3:-5}
megabytes=${4:-1024}
cli=$bin/scrivette-cli
[[ -x $cli ]] || { echo "no scrivette-cli in $bin: build it first" >&2; exit 2; }
command -v nkf >/dev/null || { echo "nkf is missing (apt-get install nkf)" >&2; exit 2; }
dir=$(mktemp -d /tmp/scrivette-mail-bench-XXXXXX)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/eml" "$dir/mail" "$dir/mag"
cat >"$dir/bench.INI" <<EOF
[File]
DefaultPath=$dir/mail/
MailMagPath=$dir/mag/
EOF
run() { "$cli" -i "$dir/bench.INI" "$@"; }

# ---- 1. Splitting real programs' mailboxes ----
python3 tests/mail/write_corpus.py "$dir/corpus" >/dev/null
echo "mails split (got / as mutt reads them):"
for box in mutt-record:4 mboxcl2:3 python:3; do
    file=$dir/corpus/${box%%:*}.mbox
    if [[ -f $file ]]; then
        got=$(run --json --mbox "$file" 2>/dev/null | grep -c '"file"' || true)
        echo "  ${box%%:*}: $got / ${box##*:}"
    fi
done

# ---- 2. Mailbox against files ----
python3 - "$dir" "$mails" <<'EOF'
import mailbox, random, sys
from email.message import EmailMessage
folder, count = sys.argv[1], int(sys.argv[2])
random.seed(19)
words = ["会議", "予定", "ご連絡", "確認", "よろしく", "お願いします", "資料", "来週",
         "meeting", "schedule", "please", "report", "東京", "大阪"]
months = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
box = mailbox.mbox(folder + "/all.mbox")
for i in range(count):
    m = EmailMessage()
    m["From"] = "user%d@example.com" % (i % 50)
    m["To"] = "me@example.com"
    m["Date"] = "Mon, %d %s 1998 10:%02d:00 +0900" % (1 + i % 28, months[i // 28 % 12], i % 60)
    m["Subject"] = " ".join(random.choice(words) for _ in range(3))
    m["Received"] = "from relay.example.com by mx.example.com; Mon, 1 Jan 1998 00:00:00 +0900"
    body = "\n".join("".join(random.choice(words) for _ in range(random.randint(0, 12)))
                     for _ in range(random.randint(5, 30))) + "\n"
    charset = ["iso-2022-jp", "utf-8", "shift_jis", "euc-jp"][i % 4]
    m.set_content(body, charset=charset)
    if i % 5 == 0:
        m.add_alternative("<p>" + body.replace("\n", "<br>") + "</p>", subtype="html")
    data = m.as_bytes()
    open("%s/eml/%05d.eml" % (folder, i), "wb").write(data)
    box.add(m)
box.close()
EOF
source bench/timing.sh
emls=("$dir"/eml/*.eml)
mbox_times=() file_times=() nkf_times=()
for ((i = 0; i < pairs; i++)); do
    mbox_times+=("$(time_ns run --mbox "$dir/all.mbox")")
    file_times+=("$(time_ns run "${emls[@]}")")
    nkf_times+=("$(time_ns nkf -s -m "${emls[@]}")")
done
python3 - "${mbox_times[*]}" "${file_times[*]}" "${nkf_times[*]}" "$mails" <<'EOF'
import statistics, sys
mbox, files, nkf = ([int(x) for x in s.split()] for s in sys.argv[1:4])
mails = int(sys.argv[4])
def line(what, a, b):
    r = sorted(x / y for x, y in zip(a, b))
    print("  %s: %.2f (%.2f-%.2f)" % (what, statistics.median(r), r[0], r[-1]))
print("%d mails, --mbox %.0f ms (%.0f mails/s), .eml files %.0f ms, nkf -s -m %.0f ms" % (
    mails, statistics.median(mbox) / 1e6, mails / (statistics.median(mbox) / 1e9),
    statistics.median(files) / 1e6, statistics.median(nkf) / 1e6))
line("--mbox / .eml files", mbox, files)
line("--mbox / nkf -s -m over the files", mbox, nkf)
EOF

# ---- 3. Peak memory on a big mailbox ----
python3 - "$dir/all.mbox" "$dir/big.mbox" "$megabytes" <<'EOF'
import sys
source, target, megabytes = sys.argv[1], sys.argv[2], int(sys.argv[3])
data = open(source, "rb").read()
big = b"From big@example.com Mon Jan  5 00:00:00 1998\nSubject: big\nDate: Mon, 5 Jan 1998 00:00:00 +0900\n\n" + b"large mail line\n" * (8 << 20 >> 4) + b"\n"
with open(target, "wb") as out:
    written = 0
    out.write(big)
    while written < megabytes << 20:
        out.write(data)
        written += len(data)
EOF
size=$(stat -c %s "$dir/big.mbox")
peak=$(/usr/bin/time -f %M "$cli" -i "$dir/bench.INI" --mbox "$dir/big.mbox" 2>&1 >/dev/null | tail -1)
echo "peak memory of --mbox on $((size >> 20)) MB: $((peak >> 10)) MB (largest mail 8 MB)"
# The run and its decoding processes together: their proportional set
# sizes (shared pages counted once), summed, sampled every 20 ms.
python3 - "$cli" "$dir/bench.INI" "$dir/big.mbox" <<'EOF'
import subprocess, sys, time
def pss(pid):
    try:
        for line in open("/proc/%d/smaps_rollup" % pid):
            if line.startswith("Pss:"):
                return int(line.split()[1])
    except OSError:
        pass
    return 0
def children(pid):
    try:
        return [int(c) for c in open("/proc/%d/task/%d/children" % (pid, pid)).read().split()]
    except OSError:
        return []
run = subprocess.Popen([sys.argv[1], "-i", sys.argv[2], "--mbox", sys.argv[3]],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
peak = processes = 0
while run.poll() is None:
    tree = [run.pid] + children(run.pid)
    total = sum(pss(p) for p in tree)
    if total > peak:
        peak, processes = total, len(tree)
    time.sleep(0.02)
print("  the run and its decoding processes together: %d MB (%d processes)" % (peak >> 10, processes))
EOF
