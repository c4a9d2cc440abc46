"""Incremental search in the reader: the match follows the keys typed, DEL
takes a step back, C-s and C-r search again, C-g goes back, and any other
key ends the search and then runs."""

import unittest

from searchlib import SearchTest, cursor


class IncrementalSearch(SearchTest):
    def test_typing_deleting_and_searching_again(self):
        t = self.start_manual()
        t.send("C-s")
        t.wait_for("Regexp I-search:")
        t.send_literal("nee")
        t.wait_for("Regexp I-search: nee")
        self.wait_cursor(t, "nee", 0, after=True, node_name="Top")
        t.send_literal("x")
        t.wait_for("Failing Regexp I-search: neex")
        self.wait_cursor(t, "nee", 0, after=True)
        t.send("BSpace")
        t.wait_for("\nRegexp I-search: nee")
        t.send_literal("dle")
        # Again: the next match, in this node and then in the next ones.
        t.send("C-s")
        self.wait_cursor(t, "needle", 1, after=True, node_name="Top")
        t.send("C-s")
        self.wait_cursor(t, "needle", 0, after=True, node_name="Third")
        t.send("C-s")
        self.wait_cursor(t, "Needle", 0, after=True, node_name="Third")
        # Round to the start of the document.
        t.send("C-s")
        self.wait_cursor(t, "needle", 0, after=True, node_name="Top")
        # Backward: to the start of the match, then the one before it.
        t.send("C-r")
        t.wait_for("Regexp I-search backward: needle")
        self.wait_cursor(t, "needle", 0, node_name="Top")
        t.send("C-r")
        self.wait_cursor(t, "Needle", 0, node_name="Third")
        # RET ends the search where it is.
        t.send("Enter")
        self.wait_cursor(t, "Needle", 0, node_name="Third", echo="")

    def test_ctrl_g_goes_back_and_other_keys_end_the_search(self):
        t = self.start_manual()
        start = cursor(t)
        t.send("C-s")
        t.send_literal("lives")
        self.wait_cursor(t, "lives", 0, after=True, node_name="Third")
        # C-g while failing returns to the last match; a second one ends the
        # search where it began.
        t.send_literal("zz")
        t.wait_for("Failing Regexp I-search: liveszz")
        t.send("C-g")
        t.wait_for("\nRegexp I-search: lives")
        self.wait_cursor(t, "lives", 0, after=True, node_name="Third")
        t.send("C-g")
        t.wait(lambda s: s.rows[23] == "Quit" and s.rows[22].startswith("-----Info: (test.info)Top")
               and s.cursor == start, "Quit, the cursor back at the start")

        # A key bound to a command ends the search and runs: ESC x is M-x.
        t.send("C-s")
        t.send_literal("capital")
        self.wait_cursor(t, "capital", 0, after=True, node_name="Third")
        t.send("Escape", "x")
        t.wait_for("\nM-x")
        t.send("C-g")
        t.wait_for("\nQuit")
        self.wait_cursor(t, "capital", 0, after=True, node_name="Third")

        # The string of the last search that ended well comes back with
        # C-s typed at once; ESC alone only ends the search.
        t.send("C-s", "C-s")
        t.wait_for("Regexp I-search: capital")
        self.wait_cursor(t, "capital", 0, after=True, node_name="Third")
        t.send("Escape")
        t.wait_rows(lambda rows: rows[23] == "", "the echo area cleared")
        t.send("C-s")
        t.wait_for("Regexp I-search:")

    def test_delete_with_nothing_to_take_back_rings_at_once(self):
        t = self.start_manual()
        t.send("C-s")
        t.wait_for("Regexp I-search:")
        self.assertFalse(t.bell_rung())
        # No further key follows: the bell must not wait for one.
        t.send("BSpace")
        t.wait_bell()
        t.wait_for("\nRegexp I-search:")

    def test_taken_back_to_the_start_the_history_follows(self):
        # The search goes on to Third; DEL (or C-g) brings it back to Top.
        # history-node from there goes to Third, where the search had been,
        # instead of failing on a history that still ends with Third.
        for back in (["BSpace"] * 5 + ["Enter"], ["C-g"]):
            with self.subTest(back=back):
                t = self.start_manual()
                t.send("C-s")
                t.send_literal("lives")
                self.wait_cursor(t, "lives", 0, after=True, node_name="Third")
                t.send(*back)
                t.wait_for("-----Info: (test.info)Top")
                t.send("l")
                t.wait_for("-----Info: (test.info)Third")
                self.assertNotIn("Cannot kill node", t.screen())
                t.kill()


if __name__ == "__main__":
    unittest.main()
