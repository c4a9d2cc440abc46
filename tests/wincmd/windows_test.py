"""The window commands in a real terminal: splitting, moving between
windows, deleting, keeping one window, growing, tiling and scrolling the
other window."""

import unittest

from wincmdlib import WindowTest, mode_line_rows, plain_line, wait_cursor_row, wait_mode_lines, wait_until


class Windows(WindowTest):
    def test_split_move_and_delete(self):
        t = self.start("-n", "Plain")
        t.send("C-x", "2")
        # The same node above and below; the upper window keeps the cursor.
        # The lower window may be drawn after the mode lines stand, so the
        # whole layout is awaited.
        wait_until(
            t,
            lambda rows: mode_line_rows(rows) == [11, 22]
            and rows[0] == rows[12]
            and rows[2] == plain_line(0)
            and rows[14] == plain_line(0),
            "the same node in both windows",
        )
        wait_cursor_row(t, 0)
        t.send("C-x", "o")
        wait_cursor_row(t, 12)
        t.send("C-x", "o")
        wait_cursor_row(t, 0)
        # Deleting the active upper window gives its rows to the one below.
        t.send("C-x", "0")
        wait_mode_lines(t, [22])
        t.send("C-x", "0")
        t.wait_for("\nCannot delete the last window.")
        t.send("C-x", "o")
        t.wait_for("\nOnly one window.")

    def test_split_refused_when_too_small(self):
        t = self.start(height=9)
        t.send("C-x", "2")
        wait_mode_lines(t, [4, 7])
        t.send("C-x", "o", "C-x", "2")
        t.wait_for("\nResulting window would be too small.")
        self.assertEqual([4, 7], mode_line_rows(self.rows(t)))

    def test_keep_one_window(self):
        t = self.start()
        t.send("C-x", "2", "C-x", "2")
        wait_mode_lines(t, [6, 11, 22])
        t.send("C-x", "o", "C-x", "1")
        rows = wait_mode_lines(t, [22])
        self.assertEqual("File: test.info,  Node: Top,  Next: Marked", rows[0])
        wait_cursor_row(t, 0)

    def test_grow_and_tile(self):
        t = self.start()
        t.send("C-x", "2")
        wait_mode_lines(t, [11, 22])
        t.send("C-u", "3", "C-x", "^")
        wait_mode_lines(t, [14, 22])
        t.send("C-u", "-", "6", "C-x", "^")
        wait_mode_lines(t, [8, 22])
        t.send("C-x", "t")
        wait_mode_lines(t, [10, 22])

    def test_scroll_other_window(self):
        t = self.start("-n", "Plain")
        t.send("C-x", "2")
        wait_mode_lines(t, [11, 22])
        # From the upper window the lower one scrolls, by its height less two.
        self.first_use(t, "M-C-v", "scroll-forward", "\n%s\n" % plain_line(15))
        rows = wait_until(t, lambda rows: rows[12] == plain_line(6), "the lower window scrolled")
        self.assertEqual(plain_line(0), rows[2])
        wait_cursor_row(t, 0)
        # From the last window, the one above it.
        t.send("C-x", "o", "M-C-v")
        wait_until(t, lambda rows: rows[0] == plain_line(7), "the upper window scrolled")


if __name__ == "__main__":
    unittest.main()
