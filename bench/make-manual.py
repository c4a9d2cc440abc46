#!/usr/bin/env python3
"""Writes a large synthetic split Info manual, gzip-compressed, for the
benchmarks: a Top node, chapters, sections with Next/Prev/Up pointers, menus,
cross references, anchors and an index node.

Usage: make-manual.py DIR [CHAPTERS SECTIONS WORDS_PER_SECTION SUBFILES]
Prints the main file's path, the name of the last node of the last subfile,
the total uncompressed size, the number of subfiles and of nodes, one per
line.
"""

import gzip
import os
import random
import sys

WORDS = (
    "node menu reference index file buffer search window manual reader text line point "
    "page chapter section anchor pointer cross tag table split compressed directory"
).split()


def main(argv):
    out = argv[1]
    chapters = int(argv[2]) if len(argv) > 2 else 50
    sections = int(argv[3]) if len(argv) > 3 else 100
    words = int(argv[4]) if len(argv) > 4 else 650
    subfiles = int(argv[5]) if len(argv) > 5 else 8
    rng = random.Random(1)
    base = "bench.info"
    os.makedirs(out, exist_ok=True)

    names = ["Top"]
    for c in range(1, chapters + 1):
        names.append("Chapter %d" % c)
        names.extend("Section %d.%d" % (c, s) for s in range(1, sections + 1))
    names.append("Index")
    order = {n: i for i, n in enumerate(names)}

    def header(name):
        i = order[name]
        links = []
        if i + 1 < len(names):
            links.append("Next: " + names[i + 1])
        if i > 0:
            links.append("Prev: " + names[i - 1])
        if name == "Top":
            links.append("Up: (dir)")
        elif name.startswith("Section"):
            links.append("Up: Chapter " + name.split()[1].split(".")[0])
        else:
            links.append("Up: Top")
        return "File: %s,  Node: %s,  %s\n\n" % (base, name, ",  ".join(links))

    def paragraph(n):
        line, lines = [], []
        for _ in range(n):
            line.append(rng.choice(WORDS))
            if len(line) == 11:
                lines.append(" ".join(line))
                line = []
        if line:
            lines.append(" ".join(line))
        return "\n".join(lines) + "\n"

    def body(name):
        if name == "Top":
            return "The benchmark manual.\n\n* Menu:\n\n" + "".join(
                "* Chapter %d::\n" % c for c in range(1, chapters + 1)
            ) + "* Index::\n"
        if name == "Index":
            entries = []
            for c in range(1, chapters + 1):
                for s in range(1, sections + 1, 10):
                    entries.append("* topic %d.%d:    Section %d.%d.    (line 3)\n" % (c, s, c, s))
            return "Index\n*****\n\n* Menu:\n\n" + "".join(entries)
        if name.startswith("Chapter"):
            c = int(name.split()[1])
            return paragraph(60) + "\n* Menu:\n\n" + "".join(
                "* Section %d.%d::\n" % (c, s) for s in range(1, sections + 1)
            )
        c, s = (int(x) for x in name.split()[1].split("."))
        target = "Section %d.%d" % (rng.randint(1, chapters), rng.randint(1, sections))
        return (
            paragraph(words // 2)
            + "See *Note the related part: %s, and *note Chapter %d::.\n" % (target, c)
            + paragraph(words // 2)
        )

    preamble = b"This is bench.info, a synthetic manual for the benchmarks.\n\n"
    p = len(preamble)
    texts = [("\x1f\n" + header(name) + body(name)).encode() for name in names]
    share = sum(len(t) for t in texts) // subfiles + 1
    tags, indirect = [], []
    virtual = 0
    part, total = 0, 0
    current = bytearray(preamble)
    last_name = None

    def flush():
        nonlocal current, part, virtual, total
        part += 1
        name = "%s-%d" % (base, part)
        indirect.append((name, virtual))
        with open(os.path.join(out, name + ".gz"), "wb") as f:
            f.write(gzip.compress(bytes(current), 6))
        total += len(current)
        virtual += len(current) - p
        current = bytearray(preamble)

    # Subfiles of about equal size, so that the last one is a full one.
    for name, text in zip(names, texts):
        if len(current) - p >= share:
            flush()
        tags.append(("Node", name, len(current) - p + virtual))
        if name.startswith("Chapter"):
            tags.append(("Ref", "Anchor " + name.split()[1], len(current) - p + virtual + 40))
        current += text
        last_name = name
    flush()

    main_text = bytearray(preamble)
    main_text += b"\x1f\nIndirect:\n"
    for name, off in indirect:
        main_text += b"%s: %d\n" % (name.encode(), off)
    main_text += b"\x1f\nTag Table:\n(Indirect)\n"
    for kind, name, pos in tags:
        main_text += b"%s: %s\x7f%d\n" % (kind.encode(), name.encode(), pos)
    main_text += b"\x1f\nEnd Tag Table\n"
    with open(os.path.join(out, base + ".gz"), "wb") as f:
        f.write(gzip.compress(bytes(main_text), 6))
    total += len(main_text)
    print(os.path.join(out, base + ".gz"))
    print(last_name)
    print(total)
    print(part)
    print(len(names))


if __name__ == "__main__":
    main(sys.argv)
