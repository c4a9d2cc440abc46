"""The help window: its text with the default and the vi-like bindings and
with a key of the user's own, in place of the node or in a window of its
own, and closing it again."""

import unittest

from helpidxlib import IndexTest

DEFAULT_TOP = [
    "Basic Info command keys",
    "",
    "l           Close this help window.",
    "q           Quit Info altogether.",
    "H           Invoke the Info tutorial.",
    "",
    "Up          Move up one line.",
    "Down        Move down one line.",
]


class HelpWindow(IndexTest):
    def open_help(self, *args, height=24):
        t = self.start("-f", "alpha", *args, height=height)
        t.wait_for("The alpha manual.")
        t.send("h")
        # Its mode line comes after its rows.
        self.help_rows = t.wait_rows(lambda rows: "Basic Info command keys" in rows
                                     and any(r.startswith("-----Info: *Info Help*, ") for r in rows), "the help window")
        return t

    def test_default_keys_in_place_of_the_node(self):
        t = self.open_help()
        rows = self.help_rows
        self.assertEqual(DEFAULT_TOP, rows[:8])
        self.assertTrue(rows[22].startswith("-----Info: *Info Help*, "), rows[22])
        self.assertNotIn("The alpha manual.", rows)
        t.send("q")
        self.assertEqual(0, t.wait_exit())

    def test_vi_like_keys(self):
        self.open_help("--vi-keys")
        rows = self.help_rows
        self.assertEqual(
            ["Basic Info command keys", "",
             "l           Close this help window.",
             "q           Quit Info altogether.",
             "ESC h       Invoke the Info tutorial.", "",
             "k           Move up one line.",
             "j           Move down one line."],
            rows[:8])

    def test_a_key_of_the_users_own(self):
        src = self.sb.write("home/.bindcomp", "Q quit\n")
        r = self.sb.run("bindcomp", src)
        self.assertEqual(0, r.status, r)
        self.open_help()
        self.assertEqual("Q           Quit Info altogether.", self.help_rows[3])

    def test_tall_screen_gets_a_help_window_of_its_own(self):
        self.open_help(height=40)
        rows = self.help_rows
        # The node stays in the upper window; the help below says x closes it.
        self.assertEqual("File: alpha.info,  Node: Top,  Next: Intro", rows[0])
        top = rows.index("Basic Info command keys")
        self.assertGreater(top, 10)
        self.assertEqual("x           Close this help window.", rows[top + 2])
        modelines = [r for r in rows if r.startswith("-----Info: ")]
        self.assertEqual(2, len(modelines), rows)
        self.assertTrue(modelines[1].startswith("-----Info: *Info Help*, "), modelines)

    def test_closing_a_help_window_of_its_own(self):
        t = self.open_help(height=40)
        t.send("x")
        # The node's window takes the rows, down to the help window's mode
        # line, drawn last.
        rows = t.wait_rows(lambda rows: "Basic Info command keys" not in rows
                           and [r[:28] for r in rows if r.startswith("-----Info: ")] == ["-----Info: (alpha.info)Top, "],
                           "the one window left")
        self.assertEqual("File: alpha.info,  Node: Top,  Next: Intro", rows[0])

    def test_closing_the_help_shown_in_place(self):
        # The close key goes back to the node that the help replaced.
        t = self.open_help()
        t.send("l")
        t.wait_rows(lambda rows: "The alpha manual." in rows and rows[22].startswith("-----Info: (alpha.info)Top, ")
                    and "Basic Info command keys" not in rows, "the node back")


if __name__ == "__main__":
    unittest.main()
