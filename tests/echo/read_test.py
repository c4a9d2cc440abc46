"""Reading lines in the echo area of the reader in a real terminal: typing
and editing, completion with its window, aborting, notices after the
input, and commands run by name."""

import unittest

from echoscreen import ReaderTest


class EditingTest(ReaderTest):
    def test_typing_and_editing_a_line(self):
        self.start()
        self.keys("M-x")
        self.wait_line("M-x")
        self.text("xdescribe-variablx")
        self.keys("C-a", "C-d", "C-e", "BSpace")
        self.text("e")
        self.wait_line("M-x describe-variable")
        self.keys("Left", "C-t")
        self.wait_line("M-x describe-variabel")
        self.keys("C-t", "C-e", "Enter")
        self.wait_line("Describe variable:")
        self.text("errors-ring-bell")
        self.keys("Enter")
        self.wait_line('errors-ring-bell (On): When "On", errors cause the bell to ring.')

    def test_kill_and_yank(self):
        self.start()
        self.keys("M-x")
        self.text("set-variable")
        self.keys("Enter")
        self.text("scroll-step")
        self.keys("Enter")
        prompt = "Set scroll-step to value (1): "
        self.wait_line(prompt.rstrip())
        self.text("12 junk")
        self.keys("M-b", "C-k", "BSpace")
        self.wait_line(prompt + "12", column=len(prompt) + 2)
        self.keys("C-a", "C-k")
        self.wait_line(prompt.rstrip())
        self.keys("C-y")
        self.wait_line(prompt + "12")
        self.keys("Enter")
        self.keys("M-x")
        self.text("describe-variable")
        self.keys("Enter")
        self.text("scroll-step")
        self.keys("Enter")
        self.t.wait_for("scroll-step (12): The number lines to scroll")

    def test_abort_clears_then_quits(self):
        self.start()
        self.keys("M-x")
        self.text("abc")
        self.wait_line("M-x abc")
        self.keys("C-g")
        self.wait_line("M-x")
        self.keys("C-g")
        self.wait_line("Quit")
        # The reader goes on in the node window.
        self.keys("q")
        self.assertEqual(0, self.t.wait_exit())

    def test_the_line_holds_255_bytes(self):
        self.start()
        self.keys("g")
        self.wait_line("Goto node:")
        # "Goto node: " and 244 letters fill the line; it wraps every 79
        # columns, and the echo area shows the row of the cursor. The last
        # row looks the same after 86 letters: C-a, once it shows the first
        # row, tells that every letter was taken.
        self.text("a" * 244)
        self.keys("C-a")
        # Each letter redraws the line: a slow terminal takes a while.
        self.wait_line("Goto node: " + "a" * 68, column=11, timeout=60)
        self.assertFalse(self.t.bell_rung())
        self.keys("C-e")
        self.wait_line("a" * 18, column=18)
        self.text("XYZ")
        self.t.wait_bell()  # for a byte that does not fit
        # The bytes were refused: C-b moves onto the last letter.
        self.keys("C-b")
        s = self.t.wait_cursor((17, 23), "the cursor on the last letter")
        self.assertEqual("a" * 18, self.line(rows=s.rows))


def listed(rows, name):
    """The row that lists the completion name (its first word), or 0."""
    for i, row in enumerate(rows):
        if name in row.split():
            return i
    return 0


class CompletionTest(ReaderTest):
    def quit(self):
        """C-g empties the line, a second one ends the read. Each is typed
        once the one before has shown its effect: C-g typed ahead drops
        the keys typed before it, another C-g among them."""
        self.keys("C-g")
        self.wait_line("M-x", column=4)
        self.keys("C-g")
        self.wait_line("Quit")

    def test_tab_completes_and_lists(self):
        self.start()
        self.keys("M-x")
        self.text("desc")
        self.keys("Tab")
        self.wait_line("M-x describe-")
        self.keys("Tab")
        # The listing is drawn row by row below the node window, which
        # keeps its text.
        names = ("describe-command", "describe-key", "describe-variable")
        self.t.wait_rows(lambda rows: "3 completions:" in rows and all(listed(rows, n) for n in names)
                         and "The echo test document." in rows, "the listing of three completions")
        self.text("v")
        self.keys("Tab")
        self.wait_line("M-x describe-variable")
        self.keys("Enter")
        # The listing goes away with the read that made it.
        self.t.wait_rows(lambda rows: rows[23] == "Describe variable:" and "3 completions:" not in rows,
                         "the next prompt without the listing")
        # On an empty line C-g ends the read at once.
        self.keys("C-g")
        self.wait_line("Quit")

    def test_question_mark_lists_in_the_window(self):
        self.start()
        self.keys("M-x")
        self.text("scroll-forward-page")
        self.keys("?")
        self.t.wait_rows(lambda rows: "2 completions:" in rows and listed(rows, "scroll-forward-page-only-set-window"),
                         "the listing of two completions")
        self.quit()
        self.assertNotIn("2 completions:", self.t.screen())

    def test_must_complete_refuses_an_incomplete_answer(self):
        self.start()
        self.keys("M-x")
        self.text("forw")
        self.keys("Enter")
        self.wait_line("M-x forw [Not complete]")
        # A key typed during the notice ends it at once and is handled.
        self.text("ard-w")
        self.wait_line("M-x forward-w")
        self.text("xyz")
        self.keys("Enter")
        self.wait_line("M-x forward-wxyz [No completions]")
        self.wait_line("M-x forward-wxyz", timeout=5)

    def test_notice_after_the_input(self):
        self.start()
        self.keys("M-x")
        self.text("ab")
        self.keys("C-y")
        self.wait_line("M-x ab [Kill ring is empty]")
        # After two seconds the line shows again as it was, point after ab.
        self.wait_line("M-x ab", timeout=5)
        self.text("c")
        self.wait_line("M-x abc")


if __name__ == "__main__":
    unittest.main()
