"""Keys in the session: unbound keys, the echo of a prefix key after a
pause, the numeric argument, a keystroke record replayed, and the
terminal's function keys in both binding styles."""

import unittest

from sessionlib import SessionTest, long_line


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
        # The cursor is placed once the window is drawn.
        t.send("Escape", "1", "2", "Escape", "r", "C-u", "0", "C-l")
        t.wait(lambda s: s.rows[0] == long_line(10) and s.cursor == (0, 0), "line 12 on top, the cursor on it")
        # ESC r without an argument: the middle line (node line 23); C-u -
        # C-l puts it on the last line of the window.
        t.send("Escape", "r", "C-u", "-", "C-l")
        t.wait(lambda s: s.rows[0] == long_line(0) and s.rows[21] == long_line(21) and s.cursor == (0, 21),
               "line 23 on the window's last row, the cursor on it")


class KeystrokeRecord(SessionTest):
    def test_dribble_then_restore_repeats_the_session(self):
        record = self.sb.path("keys")
        t = self.start_manual("-n", "Long", "--dribble=" + record)
        # A C-g among the keys (abort-key: "Quit") drops nothing on replay.
        # Each step is taken before the next is typed: a C-g typed ahead
        # drops the keys typed before it.
        t.send("Escape", "1", "2", "Escape", "r")
        t.wait_cursor((0, 12))
        t.send("C-g")
        t.wait_for("\nQuit")
        t.send("C-u", "0", "C-l")
        first = self.redrawn(t)
        t.send("q")
        self.assertEqual(0, t.wait_exit())
        self.assertEqual(b"\x1b12\x1br\x07\x150\x0cq", self.sb.read("keys"))

        # All but the q again: the same screen, drawn once the record ends;
        # then the terminal's keys.
        self.sb.write("replay", self.sb.read("keys")[:-1])
        t = self.start("-f", self.info_path, "-n", "Long", "--restore=" + self.sb.path("replay"))
        self.assertEqual(first, self.redrawn(t))
        t.send("q")
        self.assertEqual(0, t.wait_exit())

    def redrawn(self, t):
        """The window rows once node line 12 is on top: the last row of the
        window drawn and the cursor placed after it on the first."""
        return t.wait(lambda s: s.rows[0] == long_line(10) and s.rows[21] == long_line(31) and s.cursor == (0, 0),
                      "line 12 on top of a window drawn whole").rows[:23]


# tmux sends the key strings of its own terminal type, "screen": with that
# description the reader knows which bytes the function keys send.
SCREEN = {"TERM": "screen"}
HEADER = "File: test.info,  Node: Long,  Prev: Top,  Up: Top"


def top(line):
    """Expects the window's first row to read line."""
    return lambda rows, pos: rows[0] == line


def below_header(rows, pos):
    """The window starts at the blank line after the node's header."""
    return rows[:2] == ["", long_line(0)]


def at(x, y):
    """Expects the cursor at column x of row y."""
    return lambda rows, pos: pos == (x, y)


def shows(row, text):
    """Expects row to hold text."""
    return lambda rows, pos: text in rows[row]


class TerminalKeys(SessionTest):
    """The terminal's function keys, typed in tmux, reach the commands that
    each binding style gives them: every step is typed in the same session
    after the previous one has shown its effect."""

    def walk(self, t, steps):
        """Types each step's keys once the previous step has shown its effect."""
        for keys, expect in steps:
            t.send(*keys)
            t.wait(lambda s: expect(s.rows, s.cursor), "the effect of " + " ".join(keys))

    def start_long(self, *args):
        return self.start_manual("-n", "Long", *args, env=SCREEN)

    def test_info_window_default_style(self):
        self.walk(
            self.start_long(),
            [
                (["Down", "Down", "Down"], at(0, 3)),  # next-line
                (["Up"], at(0, 2)),  # prev-line
                (["Right", "Right"], at(2, 2)),  # forward-char
                (["Left"], at(1, 2)),  # backward-char
                (["Escape", "Down"], at(1, 3)),  # next-line
                (["Escape", "Right"], at(5, 3)),  # forward-word: the next word's start
                (["Escape", "Left"], at(0, 3)),  # backward-word
                (["Escape", "Up"], at(0, 2)),  # prev-line
                (["NPage"], top(long_line(18))),  # scroll-forward
                (["PPage"], top(HEADER)),  # scroll-backward
                (["End"], shows(22, "--Bot")),  # end-of-node
                (["Home"], shows(22, "--Top")),  # beginning-of-node
                # The Delete key: scroll-backward, from a page that NPage
                # showed first, so that its effect is seen.
                (["NPage"], top(long_line(18))),
                (["DC"], top(HEADER)),
                # Two windows: rows 0-10 and 12-21; ESC and a paging key
                # scroll the lower one.
                (["C-x", "2"], lambda rows, pos: rows[12] == HEADER and "--Top" in rows[11]),
                (["Escape", "NPage"], lambda rows, pos: rows[12] == long_line(6) and rows[0] == HEADER),
                (["Escape", "PPage"], lambda rows, pos: rows[12] == HEADER and pos == (0, 0)),
            ],
        )

    def test_info_window_vi_style(self):
        self.walk(
            self.start_long("--vi-keys"),
            [
                (["Down", "Down"], top(long_line(0))),  # down-line
                (["Up"], below_header),  # up-line
                (["Right"], top(long_line(19))),  # scroll-forward-page-only
                (["Left"], below_header),  # scroll-backward-page-only
                (["NPage"], top(long_line(19))),  # scroll-forward
                (["PPage"], below_header),  # scroll-backward
                (["End"], shows(22, "--Bot")),  # end-of-node
                (["Home"], shows(22, "--Top")),  # beginning-of-node
                (["C-x", "2"], lambda rows, pos: rows[12] == HEADER and "--Top" in rows[11]),
                (["Escape", "NPage"], lambda rows, pos: rows[12] == long_line(6)),  # scroll-other-window
                (["Escape", "DC"], lambda rows, pos: rows[12] == HEADER),  # scroll-other-window-backward
                (["Escape", "Down"], shows(23, "No `Next' pointer for this node.")),  # next-node
                (["Escape", "Right"], shows(23, "No cross references in this node.")),  # xref-item
                (["Escape", "Up"], shows(11, "(test.info)Top")),  # prev-node, in the upper window
            ],
        )

    def test_echo_area_keys_in_both_styles(self):
        # Each style's Goto-node key, then what ESC Delete kills there.
        for args, goto, after_kill in (
            ([], ["g"], "Goto node: alpha gama"),
            (["--vi-keys"], ["C-x", "g"], "Goto node: alpha beta"),
        ):
            with self.subTest(style=args):
                t = self.start_long(*args)
                self.walk(t, [(goto, shows(23, "Goto node:"))])
                t.send_literal("alpha beta gamma")
                self.walk(t, [
                    (["Left", "Left", "DC"], shows(23, "Goto node: alpha beta gama")),  # rubout
                    (["Home"], at(11, 23)),
                    (["Right"], at(12, 23)),
                    (["End"], at(26, 23)),
                    (["Escape", "Left"], at(22, 23)),  # backward-word
                    (["Escape", "Right"], at(26, 23)),  # forward-word
                    (["Escape", "Left", "Escape", "DC"], lambda rows, pos: rows[23].rstrip() == after_kill),
                    (["End", "C-x", "DC"], lambda rows, pos: rows[23].rstrip() == "Goto node:"),  # backward-kill-line
                    (["C-g"], shows(23, "Quit")),
                ])
                t.send("q")
                self.assertEqual(0, t.wait_exit())


if __name__ == "__main__":
    unittest.main()
