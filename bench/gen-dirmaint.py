#!/usr/bin/env python3
"""Writes the benchmark fixtures of dirmaint into a directory: dir files with
ENTRIES entries spread over 100 sections (laid out as dirmaint writes them,
with continuation lines here and there), and a document whose one entry
goes into a section in the middle of the menu.

usage: gen-dirmaint.py OUTDIR ENTRIES..."""

import os
import random
import sys

SECTIONS = 100
HEAD = ("This is the dir file of a benchmark.\n\x1f\n"
        "File: dir,\tNode: Top\tThis is the top of the INFO tree\n\n* Menu:\n")


def section_name(i):
    return "Section %03d of generated manuals" % i


def entry(rng, s, k):
    name = "* Manual-%03d-%05d: (man%03d%05d)." % (s, k, s, k)
    words = ["word%d" % rng.randrange(1000) for _ in range(rng.randrange(3, 22))]
    desc = " ".join(words)
    lines = [name.ljust(32) + desc[:46]]
    rest = desc[46:]
    while rest:
        lines.append(" " * 34 + rest[:44])
        rest = rest[44:]
    return "".join(line + "\n" for line in lines)


def write_dir(path, entries, rng):
    per = entries // SECTIONS
    with open(path, "w") as f:
        f.write(HEAD)
        for s in range(SECTIONS):
            f.write("\n" + section_name(s) + "\n")
            for k in range(per):
                f.write(entry(rng, s, 2 * k))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for n in sys.argv[2:]:
        write_dir(os.path.join(out, "dir-%s" % n), int(n), random.Random(int(n)))
    with open(os.path.join(out, "bench.info"), "w") as f:
        f.write("This is bench.info.\n\nINFO-DIR-SECTION %s\n" % section_name(SECTIONS // 2))
        f.write("START-INFO-DIR-ENTRY\n* Manual-050-00051: (bench).  The one that the benchmark adds\n"
                "  and removes again.\nEND-INFO-DIR-ENTRY\n\n\x1f\nFile: bench.info,  Node: Top\n\nText.\n")


if __name__ == "__main__":
    main()
