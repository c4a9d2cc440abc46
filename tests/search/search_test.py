"""The search commands in the reader: searching forward and backward through
the nodes, wrapping at either end, case folding, regular expressions,
repeated searches, split and compressed documents, and C-g stopping a long
search."""

import gzip
import shutil
import unittest

from searchlib import SearchTest, node, split_document


class Searching(SearchTest):
    def search(self, t, keys, text):
        t.send(*keys)
        t.wait_for("]:")
        t.send_literal(text)
        t.send("Enter")

    def test_forward_through_the_nodes_and_round(self):
        t = self.start_manual()
        self.search(t, ["s"], "needle")
        self.wait_cursor(t, "needle", 0, node_name="Top")
        t.send("}")
        self.wait_cursor(t, "needle", 1, node_name="Top")
        # On into the next node that has one, Second passed over.
        t.send("}")
        self.wait_cursor(t, "needle", 0, node_name="Third")
        # Case is ignored for a lower-case string.
        t.send("}")
        self.wait_cursor(t, "Needle", 0, node_name="Third")
        t.send("}")
        t.wait_for("Search continued from the beginning of the document.")
        self.wait_cursor(t, "needle", 0, node_name="Top")
        # search-previous goes back, round the other end.
        t.send("{")
        t.wait_for("Search continued from the end of the document.")
        self.wait_cursor(t, "Needle", 0, node_name="Third")

    def test_backward_case_and_failure(self):
        t = self.start_manual()
        self.search(t, ["s"], "Needle")  # an upper-case letter: case matters
        self.wait_cursor(t, "Needle", 0, node_name="Third")
        t.send("Escape", "x")
        t.wait_for("M-x")
        t.send_literal("search-backward")
        t.send("Enter")
        t.wait_for("Regexp search backward [Needle]:")
        t.send_literal("needle")
        t.send("Enter")
        self.wait_cursor(t, "needle", 0, node_name="Third")
        t.send("C-x", "n")  # search-next keeps the direction: backward
        self.wait_cursor(t, "needle", 1, node_name="Top")
        t.send("C-x", "N")
        self.wait_cursor(t, "needle", 0, node_name="Third")

        self.search(t, ["s"], "haystack")
        t.wait_for("Search failed.")
        self.wait_cursor(t, "needle", 0, node_name="Third")
        self.search(t, ["S"], "NEEDLE")
        t.wait_for("Search failed.")

    def test_regular_expressions(self):
        t = self.start_manual()
        self.search(t, ["s"], "n[aeiou]+dle (lives|with)")
        self.wait_cursor(t, "needle lives", 0, node_name="Third")
        # One that does not compile is reported as such, not as a failure.
        self.search(t, ["s"], "needle (")
        t.wait_for("regexp error: ")
        self.assertNotIn("Search failed.", t.screen())


def split_manual(nodes_per_file):
    return split_document("big.info", nodes_per_file)


class SplitAndCompressed(SearchTest):
    def write_split(self, nodes_per_file):
        for name, data in split_manual(nodes_per_file).items():
            self.sb.write("infodir/" + name + ".gz", gzip.compress(data))

    def test_search_goes_through_the_subfiles(self):
        self.write_split(
            [
                [node("Top", "Start of a split manual.\n", file="big.info"), node("One", "one\n", file="big.info")],
                [node("Two", "Middle part, with the needle.\n", file="big.info")],
                [node("Three", "The end: needle again.\n", file="big.info")],
            ]
        )
        t = self.start("-f", "big")
        t.wait_for("Start of a split manual.")
        t.send("s")
        t.send_literal("needle")
        t.send("Enter")
        t.wait_for("Info: (big.info.gz)Two,")
        t.send("}")
        t.wait_for("Info: (big.info.gz)Three,")
        t.wait_for("The end: needle again.")
        t.send("{")
        t.wait_for("Middle part, with the needle.")
        t.send("}", "}")
        t.wait_for("Search continued from the beginning of the document.")
        t.wait_for("Info: (big.info.gz)Two,")

    def test_ctrl_g_stops_a_long_search(self):
        # Every subfile takes a while to decompress; the match is in the last.
        gzip_program = shutil.which("gzip")
        self.sb.write("bin/gzip", '#!/bin/sh\nsleep 0.2\nexec %s "$@"\n' % gzip_program, mode=0o755)
        files = [[node("Top", "The first node.\n", file="big.info")]]
        files += [[node("Part %d" % i, "hay\n", file="big.info")] for i in range(1, 40)]
        files += [[node("Last", "the needle\n", file="big.info")]]
        self.write_split(files)
        t = self.start("-f", "big", env={"PATH": self.sb.path("bin") + ":/usr/bin:/bin"})
        t.wait_for("The first node.")
        t.send("s")
        t.send_literal("needle")
        t.send("Enter")
        # Each subfile is announced as its decompressor runs.
        t.wait_for("big.info-3.gz'...")
        t.send("C-g")
        # The search ends as failed before the next node, then C-g runs.
        t.wait_for("Quit", timeout=5)
        screen = t.screen()
        self.assertIn("Info: (big.info.gz)Top,", screen)
        self.assertIn("The first node.", screen)
        self.assertNotIn("the needle", screen)


if __name__ == "__main__":
    unittest.main()
