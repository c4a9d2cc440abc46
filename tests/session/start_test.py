"""Session start and end: the first screen, quitting, the terminal left as
it was, terminals that cannot run a session, several --node windows and the
vi-like bindings."""

import unittest

from sessionlib import WELCOME, SessionTest, long_line, program, shell


class FirstScreen(SessionTest):
    def test_node_mode_line_and_welcome_line(self):
        t = self.start_manual()
        rows = self.rows(t)
        self.assertEqual("File: test.info,  Node: Top,  Next: Long", rows[0])
        self.assertEqual("This is the top node of the fixture.", rows[2])
        self.assertEqual("* Long::", rows[6])
        self.assertTrue(rows[22].startswith("-----Info: (test.info)Top, 7 lines --All---"), rows[22])
        self.assertEqual(80, len(rows[22]))
        self.assertEqual(WELCOME, rows[23])
        # The message stays until the next key, then goes. Every row is
        # overwritten from outside first, so only C-l's redraw brings the
        # node back, and the echo area drawn with it is empty.
        t.write_terminal(b"".join(b"\033[%d;1H\033[2KDisturbed row %d" % (i + 1, i) for i in range(24)))
        t.wait_for("Disturbed row 23")
        self.assertNotIn("This is the top node", t.screen())
        t.send("C-l")
        # The cursor is placed once the whole screen is drawn.
        s = t.wait(lambda s: s.rows[22] == rows[22] and s.cursor == (0, 0), "the screen redrawn")
        self.assertEqual(rows[:23] + [""], s.rows[:24])

    def test_quit_keys_exit_zero_and_restore_the_terminal(self):
        # The terminal's settings before and after the run are compared, and
        # the screen the reader used is gone. C-c reaches the reader as a key
        # only when it is not the terminal's interrupt character.
        script = 'stty intr undef; stty -g > "$0"; "$@"; s=$?; stty -g > "$0.after"; exit $s'
        for keys in (["q"], ["C-x", "C-c"]):
            with self.subTest(keys=keys):
                before = self.sb.path("before")
                t = self.start(command=["sh", "-c", script, before, program("info"), "-f", self.info_path])
                t.wait_for(WELCOME)
                t.send(*keys)
                self.assertEqual(0, t.wait_exit())
                self.assertEqual(self.sb.read("before"), self.sb.read("before.after"))
                self.assertNotIn("top node of the fixture", t.screen())
                t.kill()

    def test_a_menu_item_not_found_is_reported_in_the_session(self):
        # The node reached so far is shown, the error in the echo area, and
        # no welcome line.
        t = self.start("-f", self.info_path, "Long", "Deeper")
        rows = t.wait_rows(lambda rows: rows[23] == "No menu in node `(test.info)Long'."
                           and rows[22].startswith("-----Info: (test.info)Long,"), "the error below the window")
        self.assertEqual("File: test.info,  Node: Long,  Prev: Top,  Up: Top", rows[0])
        self.assertNotIn("Welcome", "\n".join(rows))
        t.send("q")
        self.assertEqual(0, t.wait_exit())

    def test_terminals_that_cannot_run_a_session(self):
        for term, shown in (("dumb", "dumb"), ("qm-no-such-terminal", "qm-no-such-terminal"), (None, "dumb")):
            with self.subTest(term=term):
                prefix = "unset TERM; " if term is None else ""
                t = self.start(
                    command=shell(prefix + 'exec "$@"', program("info"), "-f", self.info_path),
                    env={"TERM": term or "xterm"},
                )
                self.assertEqual(1, t.wait_exit())
                t.wait_for("info: Terminal type `%s' is not smart enough to run Info." % shown)
                t.kill()


class Windows(SessionTest):
    def test_one_window_per_node(self):
        t = self.start_manual("-n", "Top", "-n", "Long")
        rows = self.rows(t)
        # Two windows of equal height: Top above, Long below, each with its
        # mode line, the welcome line below them.
        self.assertEqual("File: test.info,  Node: Top,  Next: Long", rows[0])
        self.assertTrue(rows[10].startswith("-----Info: (test.info)Top, 7 lines --All"), rows[10])
        self.assertEqual("File: test.info,  Node: Long,  Prev: Top,  Up: Top", rows[11])
        self.assertEqual(long_line(0), rows[13])
        self.assertTrue(rows[22].startswith("-----Info: (test.info)Long, 62 lines --Top"), rows[22])
        self.assertEqual(WELCOME, rows[23])

    def test_a_missing_later_node_keeps_the_windows_made(self):
        t = self.start_manual("-n", "Long", "-n", "Nowhere", "-n", "Top")
        rows = self.rows(t)
        self.assertTrue(rows[22].startswith("-----Info: (test.info)Long"), rows[22])
        self.assertNotIn("Node: Top", t.screen())
        t.send("q")
        self.assertEqual(0, t.wait_exit())


class Styles(SessionTest):
    def test_vi_keys(self):
        # j is next-line in the vi-like style and bound to nothing by default;
        # ": q" quits there.
        t = self.start_manual()
        t.send("j")
        t.wait_for("Unknown command (j).")
        t.send("q")
        self.assertEqual(0, t.wait_exit())

        t = self.start_manual("--vi-keys")
        self.assertIn("Type H for help, ESC m for menu item.", t.screen())
        # Top has 7 lines: the seventh j goes on into the node of its menu.
        t.send(*["j"] * 7)
        t.wait_for("-----Info: (test.info)Long")
        t.send(":", "q")
        self.assertEqual(0, t.wait_exit())


if __name__ == "__main__":
    unittest.main()
