#!/usr/bin/env python3
"""Builds the manuals of doc/ (NAME.info from NAME.txt) with a correct tag
table and index.

In the source, a line "@node" stands for a node separator, "@anchor NAME"
marks the spot where the next line begins as an anchor, and "@preamble"
opens the text before the first node. "@index TEXT" makes an index entry
TEXT for the next line of the node, and "@printindex" writes, in its place,
the menu of every index entry made before it, sorted, each with its node
and its line in that node (the header line is line 1).

Usage: make-info.py [SOURCE [OUTPUT]]  (OUTPUT "-" is standard output);
without arguments every manual of doc/ is built from its source.
"""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
MANUALS = ("info", "quillmark", "readerguide")


def index_lines(entries):
    """The menu lines of an index: entries are (text, node, line) triples."""
    out = b""
    for text, node, line in sorted(entries, key=lambda e: (e[0].lower(), e[0], e[2])):
        label = b"* %s:" % text
        target = b"%s." % node
        out += label.ljust(40) + b" " + target.ljust(22) + b" (line %d)\n" % line
    return out


def build(source):
    out = bytearray()
    tags = []  # (position, kind, name)
    entries = []  # (text, node, line)
    seen = set()
    lines = source.split(b"\n")
    if lines and lines[-1] == b"":
        lines.pop()
    expect_header = False
    node_name = None
    line_in_node = 0  # lines of the current node written so far
    indexed = False  # @printindex done: no entry may follow
    for line in lines:
        if line == b"@preamble":
            continue
        if line == b"@node":
            tags.append([len(out), b"Node", None])
            out += b"\x1f\n"
            expect_header = True
            line_in_node = 0
            continue
        if line.startswith(b"@anchor "):
            tags.append([len(out), b"Ref", line[len(b"@anchor ") :]])
            continue
        if line.startswith(b"@index "):
            text = line[len(b"@index ") :]
            if indexed:
                sys.exit("make-info: index entry after @printindex: %r" % text)
            if node_name is None or text in seen:
                sys.exit("make-info: index entry outside a node or made twice: %r" % text)
            seen.add(text)
            entries.append((text, node_name, line_in_node + 1))
            continue
        if line == b"@printindex":
            block = index_lines(entries)
            out += block
            line_in_node += block.count(b"\n")
            indexed = True
            continue
        if expect_header:
            m = re.search(rb"Node: ([^,\t]+)", line)
            if not m:
                sys.exit("make-info: node header without a name: %r" % line)
            node_name = tags[-1][2] = m.group(1).strip()
            expect_header = False
        out += line + b"\n"
        line_in_node += 1
    table = b"\x1f\nTag Table:\n"
    for pos, kind, name in tags:
        table += b"%s: %s\x7f%d\n" % (kind, name, pos)
    return bytes(out) + table + b"\x1f\nEnd Tag Table\n"


def convert(src, dst):
    with open(src, "rb") as f:
        data = build(f.read())
    if dst == "-":
        sys.stdout.buffer.write(data)
    else:
        with open(dst, "wb") as f:
            f.write(data)


def main(argv):
    if len(argv) > 1:
        src = argv[1]
        dst = argv[2] if len(argv) > 2 else os.path.splitext(src)[0] + ".info"
        convert(src, dst)
        return
    for manual in MANUALS:
        convert(os.path.join(HERE, manual + ".txt"), os.path.join(HERE, manual + ".info"))


if __name__ == "__main__":
    main(sys.argv)
