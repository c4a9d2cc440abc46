"""Footnotes in a real terminal: show-footnotes opens a window at the
bottom that just fits them, and with automatic-footnotes on the window
follows the node shown, going away at a node without footnotes."""

import unittest

from wincmdlib import FOOTNOTES_HEADING, WindowTest, plain_line, wait_mode_lines, wait_until

FOOTNOTES_MODE_LINE = "-----Info: *Footnotes*, "


class Footnotes(WindowTest):
    def test_show_footnotes_on_request(self):
        t = self.start("-n", "Marked")
        t.send("M-C-f")
        # The heading, a blank line and the note: three lines, then the
        # mode line above the echo area.
        rows = wait_mode_lines(t, [18, 22], last=FOOTNOTES_MODE_LINE)
        self.assertEqual(FOOTNOTES_HEADING, rows[19])
        self.assertEqual("(1) The note itself.", rows[21])
        self.assertTrue(rows[22].startswith("-----Info: *Footnotes*, 3 lines --All"), rows[22])
        # The node's window stays active.
        self.assertEqual("File: test.info,  Node: Marked,  Next: Plain,  Prev: Top,  Up: Top", rows[0])
        # In a node without footnotes the window goes and the command says so.
        self.first_use(t, "n", "next-node", plain_line(0))
        t.send("M-C-f")
        t.wait_for("\nNo footnotes in this node.")
        wait_mode_lines(t, [22])

    def test_automatic_footnotes(self):
        self.compile_keys("#var\nautomatic-footnotes=On\n")
        t = self.start("-n", "Top")
        wait_mode_lines(t, [22])
        self.first_use(t, "n", "next-node", "Node: Marked")
        rows = wait_mode_lines(t, [18, 22], last=FOOTNOTES_MODE_LINE)
        self.assertEqual(FOOTNOTES_HEADING, rows[19])
        t.send("n")
        rows = wait_mode_lines(t, [22], last="-----Info: (test.info)Plain,")
        self.assertEqual(plain_line(0), rows[2])
        t.send("p")
        wait_mode_lines(t, [18, 22], last=FOOTNOTES_MODE_LINE)

    def test_no_room_for_the_footnotes_window(self):
        self.compile_keys("#var\nautomatic-footnotes=On\n")
        # One window of five lines cannot be split.
        t = self.start("-n", "Top", height=7)
        self.first_use(t, "n", "next-node", "[Footnotes could not be displayed]")
        wait_until(t, lambda rows: rows[0].startswith("File: test.info,  Node: Marked"), "the Marked node")
        t.send("M-C-f")
        t.wait_for("Resulting window would be too small.")


if __name__ == "__main__":
    unittest.main()
