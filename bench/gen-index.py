#!/usr/bin/env python3
"""Writes a synthetic raw index of N entries (default 1,000,000) to FILE.

The entries look like those that TeX writes for a large manual: sort keys
from a vocabulary of made-up names in mixed case, some with punctuation or
digits in front, page numbers up to a few thousand, some entries with a
secondary text, and a share of repeated entries. A fixed seed makes the file
the same on every run.
"""

import random
import sys


def main():
    if len(sys.argv) < 2:
        sys.stderr.write("usage: gen-index.py FILE [N]\n")
        return 1
    path = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 1000000
    rnd = random.Random(20240601)
    syllables = ["ka", "lo", "mi", "ne", "qu", "ra", "si", "to", "ve", "xa", "bu", "de",
                 "fi", "go", "hu", "ja", "pe", "wi", "yo", "zu", "str", "ing", "buf", "node"]
    vocab = []
    seen = set()
    while len(vocab) < count // 8:
        word = "".join(rnd.choice(syllables) for _ in range(rnd.randint(2, 5)))
        r = rnd.random()
        if r < 0.2:
            word = word.capitalize()
        elif r < 0.25:
            word = word.upper()
        elif r < 0.3:
            word = "_" + word
        elif r < 0.35:
            word = word + "-" + str(rnd.randint(1, 99))
        if word.lower() not in seen:
            seen.add(word.lower())
            vocab.append(word)
    subtexts = ["definition", "example", "options", "errors", "see also", "return value"]
    # A name is indexed either always with a secondary text or never, as a
    # manual's entries are.
    with_secondary = set(rnd.sample(range(len(vocab)), len(vocab) // 7))
    out = []
    previous = None
    for _ in range(count):
        if previous and rnd.random() < 0.05:
            out.append(previous)
            continue
        n = rnd.randrange(len(vocab))
        word = vocab[n]
        page = rnd.randint(1, 3000)
        if n in with_secondary:
            line = "\\entry{%s}{%d}{\\code{%s}}{%s}\n" % (word, page, word, rnd.choice(subtexts))
        else:
            line = "\\entry{%s}{%d}{\\code{%s}}\n" % (word, page, word)
        out.append(line)
        previous = line
    with open(path, "w") as f:
        f.writelines(out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
