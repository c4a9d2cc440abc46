"""The window commands in a real terminal: splitting, moving between
windows, deleting, keeping one window, growing, tiling and scrolling the
other window; and what the screen shows after them, drawn piece by piece,
against the same screen drawn afresh."""

import unittest

from wincmdlib import (WindowTest, info_file, mode_line_rows, node, plain_line, wait_cursor_row,
                       wait_mode_lines, wait_until)


class Windows(WindowTest):
    def split_plain(self, t):
        """Splits the window on Plain and waits for both halves: the lower
        window is drawn after the upper one's mode line, while the old
        mode line still stands on the last row."""
        t.send("C-x", "2")
        wait_until(
            t,
            lambda rows: mode_line_rows(rows) == [11, 22]
            and rows[0] == rows[12]
            and rows[2] == plain_line(0)
            and rows[14] == plain_line(0)
            and rows[21] == plain_line(7),
            "the same node in both windows",
        )

    def test_split_move_and_delete(self):
        t = self.start("-n", "Plain")
        # The same node above and below; the upper window keeps the cursor.
        self.split_plain(t)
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
        self.split_plain(t)
        # From the upper window the lower one scrolls, by its height less two.
        self.first_use(t, "M-C-v", "scroll-forward", "\n%s\n" % plain_line(15))
        rows = wait_until(t, lambda rows: rows[12] == plain_line(6), "the lower window scrolled")
        self.assertEqual(plain_line(0), rows[2])
        wait_cursor_row(t, 0)
        # From the last window, the one above it.
        t.send("C-x", "o", "M-C-v")
        wait_until(t, lambda rows: rows[0] == plain_line(7), "the upper window scrolled")

    def test_a_read_or_search_whose_window_is_deleted_goes_on_in_the_active_one(self):
        # The upper window is active after the split; a resize to 8 rows
        # leaves room for one window only and deletes the upper one, as does
        # delete-window run in it while its read waits for the answer.
        cases = [
            ("goto-node, resized", ["g"], (80, 8), "Plain", ["Enter"], 6, "(test.info)Plain"),
            ("goto-node, its window deleted", ["g", "C-x", "o", "C-x", "0", "C-x", "o"], None, "Plain", ["Enter"],
             22, "(test.info)Plain"),
            # The search ends with its window; the key runs as a command.
            ("incremental search, resized", ["C-s"], (80, 8), "", ["n"], 6, "(test.info)Marked"),
        ]
        for what, before, size, text, after, row, label in cases:
            with self.subTest(what):
                t = self.start()
                t.send("C-x", "2")
                wait_mode_lines(t, [11, 22])
                t.send(*before)
                t.wait_for("Goto node:" if before[0] == "g" else "I-search:")
                if size:
                    t.resize(*size)
                    wait_mode_lines(t, [row])
                if text:
                    t.send_literal(text)
                t.send(*after)
                wait_until(t, lambda rows: mode_line_rows(rows) == [row] and ("-----Info: %s," % label) in rows[row],
                           "%s shown in the one window left" % label)
                t.send("q")
                self.assertEqual(0, t.wait_exit())
                t.kill()


def drawn_after(t, *keys):
    """Types keys, then M-x and C-g, and returns the window rows (0-22) and
    the cursor's row once the reader has drawn what the keys did. The
    prompt shows that the reader has read every key, and Quit that it has
    left the prompt again; the prompt is drawn before the windows, and the
    windows that Quit finds half drawn are finished after it, so the rows
    are read once the screen has settled."""
    t.send(*keys, "M-x")
    wait_until(t, lambda rows: rows[23].startswith("M-x"), "the M-x prompt after %r" % (keys,))
    t.send("C-g")
    t.wait(lambda s: s.rows[23] == "Quit" and s.cursor[1] != 23, "Quit after %r" % (keys,))
    s = t.settled()
    return s.rows[:23], s.cursor[1]


def wrapped_line(i):
    """Every third line is long enough to wrap onto a second row."""
    text = "Row %d " % i
    return text + "w" * 120 if i % 3 == 0 else text + "short"


class Redisplay(WindowTest):
    def test_screen_drawn_by_changes_equals_a_fresh_drawing(self):
        # Scrolling moves rows with the terminal's line insertion and
        # deletion, keep-one-window and toggle-wrap move the rows that stay;
        # whatever they leave on the screen must be what redraw-display
        # draws from nothing.
        self.info_path = self.sb.write(
            "infodir/wrapped.info",
            info_file([node("Top", "\n".join(wrapped_line(i) for i in range(80)), file="wrapped.info")]),
        )
        t = self.start("-n", "Top")
        steps = [
            ("split", ["C-x", "2"]),
            ("nine lines forward in the upper window", ["C-u", "9", "C-v"]),
            ("four lines back", ["C-u", "4", "M-v"]),
            ("a page in the lower window", ["C-x", "o", "Space"]),
            ("half a window in the lower window", ["C-u", "5", "C-v"]),
            ("lines cut instead of wrapped", ["C-x", "w"]),
            ("and wrapped again", ["C-x", "w"]),
            ("the lower window grown", ["C-u", "4", "C-x", "^"]),
            ("the upper window scrolled from below", ["C-u", "6", "M-C-v"]),
            ("a third window", ["C-x", "2"]),
            ("the windows tiled", ["C-x", "t"]),
            ("one window kept", ["C-x", "1"]),
            ("a page back", ["M-v"]),
            ("to the end", ["M->"]),
        ]
        for what, keys in steps:
            drawn, row = drawn_after(t, *keys)
            fresh, fresh_row = drawn_after(t, "C-l")
            self.assertEqual(fresh, drawn, what)
            self.assertEqual(fresh_row, row, what)


if __name__ == "__main__":
    unittest.main()
