#!/usr/bin/env python3
"""Reads a rich text file with unrtf and compares its text with a UTF-8 text file.

    rtf_text_check.py SAVED.rtf EXPECTED.txt

The text is unrtf's HTML body with the tags dropped (<br> as a line break) and the
entities decoded; both sides have LF line ends and runs of blanks as one blank, as
unrtf's HTML keeps them. The file must also show bold and centred text.
"""
import html
import re
import subprocess
import sys


def comparable(text):
    text = text.replace("\r\n", "\n")
    text = re.sub(" +", " ", text)
    return text.rstrip("\n")


def main():
    saved, expected_file = sys.argv[1], sys.argv[2]
    out = subprocess.run(["unrtf", "--html", saved], capture_output=True, check=True).stdout.decode("utf-8")
    body = out[out.find("<body>"):]
    body = body.replace("\r", "").replace("\n", "")
    body = re.sub(r"<br[^>]*>", "\n", body)
    text = html.unescape(re.sub(r"<[^>]*>", "", body))
    with open(expected_file, encoding="utf-8") as f:
        expected = f.read()
    problems = []
    if comparable(text) != comparable(expected):
        problems.append("unrtf reads:\n%s\n--- the pane shows:\n%s" % (comparable(text), comparable(expected)))
    if "<b>" not in out:
        problems.append("unrtf shows no bold text")
    if "<center>" not in out:
        problems.append("unrtf shows no centred paragraph")
    for p in problems:
        print("rtf_text_check: " + p, file=sys.stderr)
    print("rtf_text_check: %s, %d lines" % ("differs" if problems else "same text", expected.count("\n") + 1))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
