#!/usr/bin/env bash
# Python's own email test messages (Debian's libpython3.11-testsuite)
# through scrivette-cli, against the body Python's email package finds
# (policy default, get_body with plain before html), which the text
# shown must start with (a mail client shows the further inline parts of a
# multipart/mixed and forwarded messages below it). Both texts get the
# analysis's clean-up (trailing blanks, blank edge lines); a character of
# Python's text that CP932 lacks matches whatever stands in for it. Prints
# the agreement and each difference.
#
#   bash bench/python_email_bench.sh [BIN]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bin=${1:-build/release/bin}
data=/usr/lib/python3.11/test/test_email/data
[[ -x $bin/scrivette-cli ]] || { echo "no scrivette-cli in $bin: build it first" >&2; exit 2; }
[[ -d $data ]] || { echo "no $data (apt-get install libpython3.11-testsuite)" >&2; exit 2; }
dir=$(mktemp -d /tmp/scrivette-pyemail-XXXXXX)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/in" "$dir/mail" "$dir/mag"
printf '[File]\nDefaultPath=%s/mail/\nMailMagPath=%s/mag/\n' "$dir" "$dir" >"$dir/bench.INI"
for msg in "$data"/msg_*.txt; do cp "$msg" "$dir/in/$(basename "$msg" .txt).eml"; done
"$bin/scrivette-cli" -i "$dir/bench.INI" --json "$dir"/in/*.eml >"$dir/out.jsonl" 2>/dev/null || true
python3 - "$dir/in" "$dir/out.jsonl" <<'EOF'
import email, email.policy, json, os, re, sys
folder, results = sys.argv[1], sys.argv[2]
ours = {}
for line in open(results, encoding="utf-8"):
    report = json.loads(line)
    ours[os.path.basename(report["file"])] = report.get("text") or ""

def clean(text):
    lines = [l.rstrip() for l in text.replace("\r\n", "\n").replace("\r", "\n").split("\n")]
    while lines and not lines[0]:
        lines.pop(0)
    while lines and not lines[-1]:
        lines.pop()
    return "\n".join(lines)

def pattern(text):
    out = []
    for c in text:
        try:
            c.encode("cp932")
            out.append(re.escape(c))
        except UnicodeEncodeError:
            out.append(".{0,6}")
    return "".join(out)

agree, differences = 0, []
names = sorted(ours)
for name in names:
    message = email.message_from_bytes(open(os.path.join(folder, name), "rb").read(),
                                       policy=email.policy.default)
    try:
        part = message.get_body(preferencelist=("plain", "html"))
        expected = part.get_content() if part is not None else ""
        kind = part.get_content_type() if part is not None else "none"
    except Exception as error:  # Python's own reading fails
        expected, kind = "", "python error: %s" % error
    text = ours[name]
    fields = ("From: ", "To: ", "Cc: ", "Date: ", "Subject: ")
    if text.startswith(fields):  # the displayed fields, then an empty line
        body = text.split("\r\n\r\n", 1)[1] if "\r\n\r\n" in text else ""
    else:
        body = text
    if kind == "text/html":
        differences.append("%s: HTML body (rendered here, Python gives the source)" % name)
        continue
    # The body Python finds comes first; what follows it are the further
    # inline parts and forwarded messages a mail client shows below it.
    if re.match(pattern(clean(expected)) + r"(\n|\Z)", clean(body), re.S):
        agree += 1
    else:
        differences.append("%s (%s): python %r / ours %r" % (name, kind, clean(expected)[:80],
                                                                clean(body)[:80]))
print("Python's email test messages agreeing with get_body: %d of %d" % (agree, len(names)))
for line in differences:
    print("  " + line)
EOF
