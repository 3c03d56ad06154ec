#!/usr/bin/env python3
"""Writes mails as real mail programs write them, for the mail corpus test.

Usage: write_corpus.py FOLDER

Python's email generator writes every message; mutt, s-nail,
mime-construct and mpack write theirs where they are installed. The folder
gets the files and manifest.tsv, one check a line:

    FILE <TAB> shown <TAB> TEXT    the message's text holds TEXT
    FILE <TAB> hidden <TAB> TEXT   it does not
    FILE <TAB> mails <TAB> N       the mailbox holds N mails
    FILE <TAB> mail.K <TAB> TEXT   its mail K (from 1) holds TEXT

TEXT is UTF-8 with "\\n" for a line break and "\\t" for a tab. A program
that is missing gets the line "PROGRAM <TAB> missing <TAB> -".
"""
import email.policy
import mailbox
import os
import shutil
import subprocess
import sys
from email.message import EmailMessage
from email.header import Header

folder = sys.argv[1]
os.makedirs(folder, exist_ok=True)
rows = []


def check(name, kind, text):
    rows.append((name, kind, str(text).replace("\\", "\\\\").replace("\n", "\\n").replace("\t", "\\t")))


def write(name, data):
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def python_message(name, message, shown=(), hidden=()):
    write(name, message.as_bytes(policy=email.policy.SMTP))
    for text in shown:
        check(name, "shown", text)
    for text in hidden:
        check(name, "hidden", text)


def base(subject="テスト"):
    m = EmailMessage()
    m["From"] = "田中 太郎 <tanaka@example.com>"
    m["To"] = "suzuki@example.com"
    m["Date"] = "Mon, 5 Jan 1998 12:34:56 +0900"
    m["Subject"] = subject
    return m


# Python's generator: Japanese and Western charsets, alternatives,
# attachments, HTML only, forwarded messages, digests.
m = base()
m.set_content("日本語の本文です。\n", charset="shift_jis", cte="8bit")
python_message("py-shift-jis.eml", m, ["From: 田中 太郎 <tanaka@example.com>\n", "Subject: テスト\n",
                                       "\n\n日本語の本文です。\n"])

m = base()
m.set_content("本文はISO-2022-JPです。\n", charset="iso-2022-jp")
python_message("py-iso-2022-jp.eml", m, ["本文はISO-2022-JPです。\n"])

m = base("A long subject with Japanese 日本語の件名が長く続いて折り返されるとき")
m.set_content("x\n")
python_message("py-folded-subject.eml", m,
               ["Subject: A long subject with Japanese 日本語の件名が長く続いて折り返されるとき\n"])

for charset, text in [("windows-1252", "café – “quoted” €"), ("iso-8859-15", "œuvre €"),
                      ("koi8-r", "Привет, мир"), ("gb2312", "你好，世界"), ("big5", "你好，世界"),
                      ("euc-kr", "안녕하세요"), ("euc-jp", "日本語のテキスト")]:
    m = base()
    m.set_content(text + "\n", charset=charset)
    python_message("py-" + charset + ".eml", m, [text + "\n"])

m = base()
m.set_content("the plain part\n")
m.add_alternative("<html><body><p>the <b>html</b> part</p></body></html>\n", subtype="html")
python_message("py-alternative.eml", m, ["the plain part\n"], ["html"])

m = base()
m.set_content("<html><head><style>p { color: red }</style></head><body><p>Hello&nbsp;there</p>"
              "<ul><li>one</li><li>two</li></ul><p><a href=\"https://example.com/\">our site</a></p>"
              "</body></html>\n", subtype="html")
python_message("py-html-only.eml", m, ["Hello\u00a0there\n\none\ntwo\n\nour site [https://example.com/]\n"],
               ["color", "<p>", "&nbsp;"])

m = base()
m.set_content("the body text\n")
m.add_attachment("attached notes\n", filename="notes.txt")
python_message("py-attachment.eml", m, ["the body text\n"], ["attached notes"])

m = base()
m.set_content("<p>html body</p>\n", subtype="html")
m.add_attachment("attached notes\n", filename="notes.txt")
python_message("py-html-and-attachment.eml", m, ["html body\n"], ["attached notes", "<p>"])

inner = base("転送する件名")
inner.set_content("転送されたメールの本文\n")
m = base("Fwd: 転送する件名")
m.set_content("下に転送します。\n")
m.add_attachment(inner)
python_message("py-forwarded.eml", m, ["下に転送します。\n\n---------- Forwarded message ----------\n",
                                       "Subject: 転送する件名\n\n転送されたメールの本文\n"])

digest = base("digest")
digest.make_mixed()
digest.set_type("multipart/digest")
for number in (1, 2, 3):
    part = EmailMessage()
    part["Subject"] = "item %d" % number
    part.set_content("digest item %d\n" % number)
    wrapper = EmailMessage()
    wrapper.set_content(part)
    digest.attach(wrapper)
python_message("py-digest.eml", digest, ["digest item 1\n", "digest item 2\n", "digest item 3\n"])

# mboxo as Python's mailbox module writes it: "From " in a body quoted, a
# genuine ">From " left as it is.
path = os.path.join(folder, "python.mbox")
if os.path.exists(path):
    os.remove(path)
box = mailbox.mbox(path)
for number in (1, 2, 3):
    m = base("mail %d" % number)
    m.set_content("body %d\nFrom the start of a line\n>From a genuine quote\n" % number)
    box.add(m)
box.close()
check("python.mbox", "mails", 3)
check("python.mbox", "mail.2", "body 2\n")
check("python.mbox", "mail.3", "\n>From a genuine quote\n")

# mboxcl2: each body's length given, and its "From " lines left as they are.
cl2 = b""
for number in (1, 2, 3):
    body = ("body %d\nFrom someone@example.com Mon Jan  5 00:00:00 1998\n" % number).encode()
    cl2 += (b"From sender@example.com Mon Jan  5 00:00:00 1998\nSubject: cl2 %d\n"
            b"Content-Length: %d\n\n" % (number, len(body))) + body + b"\n"
write("mboxcl2.mbox", cl2)
check("mboxcl2.mbox", "mails", 3)
check("mboxcl2.mbox", "mail.3", "\nFrom someone@example.com Mon Jan  5 00:00:00 1998\n")


def run(program, args, **kwargs):
    if not shutil.which(program):
        rows.append((program, "missing", "-"))
        return None
    env = dict(os.environ, HOME=folder, LC_ALL="C.UTF-8")
    return subprocess.run([program] + args, check=True, capture_output=True, env=env, timeout=60,
                          **kwargs)


# mutt's record: mutt writes body lines that begin "From " as they are.
record = os.path.join(folder, "mutt-record.mbox")
for number in (1, 2, 3, 4):
    body = os.path.join(folder, "mutt-body.txt")
    with open(body, "w") as out:
        out.write("mutt body %d\nFrom the start of a line\n" % number)
    if run("mutt", ["-n", "-F", "/dev/null", "-e",
                    "set record=%s; set copy=yes; set sendmail=/bin/true; set from=me@example.com; "
                    "set use_from=yes; set charset=utf-8" % record,
                    "-s", "mutt %d" % number, "-i", body, "x@example.com"],
           stdin=subprocess.DEVNULL) is None:
        break
else:
    check("mutt-record.mbox", "mails", 4)
    check("mutt-record.mbox", "mail.4", "mutt body 4\nFrom the start of a line\n")

# s-nail: a long Shift_JIS subject split into words inside characters, its
# body quoted-printable, its mailbox mboxo.
snail = os.path.join(folder, "s-nail.mbox")
subject = "日本語の件名です長い件名をつけるとエンコードされたワードが分割される"
if run("s-nail", ["-:", "/", "-Smta=test://" + snail, "-Sfrom=me@example.com", "-Sttycharset=utf-8",
                  "-Ssendcharsets=shift_jis", "-s", subject, "x@example.com"],
       input="本文です。\nFrom the start\n".encode()) is not None:
    check("s-nail.mbox", "mails", 1)
    check("s-nail.mbox", "mail.1", "Subject: " + subject + "\n")
    check("s-nail.mbox", "mail.1", "\n\n本文です。\nFrom the start\n")

# mime-construct: a text body and a text/plain attachment.
notes = os.path.join(folder, "notes.txt")
with open(notes, "w") as out:
    out.write("attached notes\n")
made = run("mime-construct", ["--output", "--to", "x@example.com", "--subject", "construct",
                              "--type", "text/plain", "--string", "constructed body",
                              "--type", "text/plain", "--attachment", "notes.txt", "--file", notes])
if made is not None:
    write("mime-construct.eml", made.stdout)
    check("mime-construct.eml", "shown", "\n\nconstructed body\n")
    check("mime-construct.eml", "hidden", "attached notes")

# mpack: the description as the text, the file as an inline binary part.
description = os.path.join(folder, "description.txt")
with open(description, "w") as out:
    out.write("the description\n")
if run("mpack", ["-s", "mpack", "-d", description, "-o", os.path.join(folder, "mpack.eml"),
                 notes]) is not None:
    check("mpack.eml", "shown", "Subject: mpack\n\nthe description\n")
    check("mpack.eml", "hidden", "attached notes")
    check("mpack.eml", "hidden", "MIME encoded message")

with open(os.path.join(folder, "manifest.tsv"), "w", encoding="utf-8") as out:
    for row in rows:
        out.write("\t".join(row) + "\n")
