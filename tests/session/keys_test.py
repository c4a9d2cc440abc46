"""Keys in the session: unbound keys, the echo of a prefix key after a
pause, the numeric argument, and a keystroke record replayed."""

import unittest

from sessionlib import SessionTest, cursor, long_line, wait_row, wait_until


class Keys(SessionTest):
    def test_prefix_key_echoes_after_a_pause_then_unbound_sequence(self):
        t = self.start_manual()
        t.send("C-x")
        t.wait_for("\nC-x-")
        t.send("z")
        t.wait_for("\nUnknown command (C-x z).")
        t.send("%")
        t.wait_for("\nUnknown command (%).")
        t.send("q")
        self.assertEqual(0, t.wait_exit())

    def test_numeric_argument(self):
        t = self.start_manual("-n", "Long")
        # ESC 1 2 ESC r: point to window line 12 (node line 12); C-u 0 C-l
        # puts that line at the top.
        t.send("Escape", "1", "2", "Escape", "r", "C-u", "0", "C-l")
        wait_row(t, 0, long_line(10))
        self.assertEqual((0, 0), cursor(t))
        # ESC r without an argument: the middle line (node line 23); C-u -
        # C-l puts it on the last line of the window.
        t.send("Escape", "r", "C-u", "-", "C-l")
        rows = wait_row(t, 0, long_line(0))
        self.assertEqual(long_line(21), rows[23 - 2])
        self.assertEqual((0, 21), cursor(t))


class KeystrokeRecord(SessionTest):
    def test_dribble_then_restore_repeats_the_session(self):
        record = self.sb.path("keys")
        t = self.start_manual("-n", "Long", "--dribble=" + record)
        # A C-g among the keys (abort-key: "Quit") drops nothing on replay.
        # Each step is taken before the next is typed: a C-g typed ahead
        # drops the keys typed before it.
        t.send("Escape", "1", "2", "Escape", "r")
        wait_until(lambda: cursor(t) == (0, 12), what="the cursor on row 12")
        t.send("C-g")
        t.wait_for("\nQuit")
        t.send("C-u", "0", "C-l")
        wait_row(t, 0, long_line(10))
        first = self.rows(t)[:23]
        t.send("q")
        self.assertEqual(0, t.wait_exit())
        self.assertEqual(b"\x1b12\x1br\x07\x150\x0cq", self.sb.read("keys"))

        # All but the q again: the same screen, drawn once the record ends;
        # then the terminal's keys.
        self.sb.write("replay", self.sb.read("keys")[:-1])
        t = self.start("-f", self.info_path, "-n", "Long", "--restore=" + self.sb.path("replay"))
        wait_row(t, 0, long_line(10))
        self.assertEqual(first, self.rows(t)[:23])
        t.send("q")
        self.assertEqual(0, t.wait_exit())


if __name__ == "__main__":
    unittest.main()
