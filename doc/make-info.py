#!/usr/bin/env python3
"""Builds doc/quillmark.info from doc/quillmark.txt with a correct tag table.

In the source, a line "@node" stands for a node separator, "@anchor NAME"
marks the spot where the next line begins as an anchor, and "@preamble"
opens the text before the first node.

Usage: make-info.py [SOURCE [OUTPUT]]  (OUTPUT "-" is standard output)
"""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def build(source):
    out = bytearray()
    tags = []  # (position, kind, name)
    lines = source.split(b"\n")
    if lines and lines[-1] == b"":
        lines.pop()
    expect_header = False
    for line in lines:
        if line == b"@preamble":
            continue
        if line == b"@node":
            tags.append([len(out), b"Node", None])
            out += b"\x1f\n"
            expect_header = True
            continue
        if line.startswith(b"@anchor "):
            tags.append([len(out), b"Ref", line[len(b"@anchor ") :]])
            continue
        if expect_header:
            m = re.search(rb"Node: ([^,\t]+)", line)
            if not m:
                sys.exit("make-info: node header without a name: %r" % line)
            tags[-1][2] = m.group(1).strip()
            expect_header = False
        out += line + b"\n"
    table = b"\x1f\nTag Table:\n"
    for pos, kind, name in tags:
        table += b"%s: %s\x7f%d\n" % (kind, name, pos)
    return bytes(out) + table + b"\x1f\nEnd Tag Table\n"


def main(argv):
    src = argv[1] if len(argv) > 1 else os.path.join(HERE, "quillmark.txt")
    dst = argv[2] if len(argv) > 2 else os.path.join(HERE, "quillmark.info")
    with open(src, "rb") as f:
        data = build(f.read())
    if dst == "-":
        sys.stdout.buffer.write(data)
    else:
        with open(dst, "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv)
