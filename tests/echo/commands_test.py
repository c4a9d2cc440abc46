"""Commands by name and the user-variable commands, in a real terminal."""

import unittest

from echoscreen import ReaderTest


class ByNameTest(ReaderTest):
    def test_where_is(self):
        self.start()
        self.keys("M-x")
        self.text("where-is")
        self.keys("Enter")
        self.wait_line("Where is command:")
        self.text("describe-variable")
        self.keys("Enter")
        self.wait_line("describe-variable can only be invoked via M-x describe-variable.")
        self.keys("M-x")
        self.text("where-is")
        self.keys("Enter")
        self.text("quit")
        self.keys("Enter")
        self.t.wait_for("quit can be invoked via ")

    def test_describe_command(self):
        self.start()
        self.keys("M-x")
        self.text("describe-command")
        self.keys("Enter")
        self.wait_line("Describe command:")
        self.text("tile-w")
        self.keys("Enter")
        self.wait_line("tile-windows: Divide the available screen space among the visible windows.")

    def test_count_reaches_the_prompt(self):
        self.start()
        self.keys("C-u", "M-x")
        self.wait_line("4 M-x")
        # On an empty line C-g ends the read at once.
        self.keys("C-g")
        self.wait_line("Quit")

    def test_echo_area_commands_only_run_in_the_echo_area(self):
        self.start()
        self.keys("M-x")
        self.text("echo-area-yank")
        self.keys("Enter")
        self.wait_line("Cannot execute an `echo-area' command here.")

    def test_set_screen_height(self):
        self.start()
        self.keys("M-2", "M-0", "M-x")
        self.text("set-screen-height")
        self.keys("Enter")
        # 20 lines: the window's mode line on row 18, the echo area on row 19.
        self.t.wait_rows(lambda rows: rows[18].startswith("-----Info: (echo.info)Top,"), "the mode line on row 18")
        self.keys("M-x")
        self.wait_line("M-x", row=19)
        self.text("set-screen-height")
        self.keys("Enter")
        self.wait_line("Set screen height to (20):", row=19)
        self.text("24")
        self.keys("Enter")
        self.keys("M-x")
        self.t.wait_rows(lambda rows: rows[23] == "M-x" and "(echo.info)Top" in rows[22],
                         "the mode line on row 22 and M-x below it")


class VariablesTest(ReaderTest):
    def describe(self, name):
        self.keys("M-x")
        self.text("describe-variable")
        self.keys("Enter")
        self.wait_line("Describe variable:")
        self.text(name)
        self.keys("Enter")

    def test_set_a_numeric_variable(self):
        self.start()
        self.keys("M-x")
        self.text("set-variable")
        self.keys("Enter")
        self.wait_line("Set variable:")
        self.text("scroll-st")
        self.keys("Tab")
        self.wait_line("Set variable: scroll-step")
        self.keys("Enter")
        self.wait_line("Set scroll-step to value (1):")
        self.text("12abc")
        self.keys("Enter")
        self.describe("scroll-step")
        self.t.wait_for("scroll-step (12): The number lines to scroll when the cursor moves")

    def test_numeric_argument_is_the_default(self):
        self.start()
        self.keys("M-5", "M-x")
        self.text("set-variable")
        self.keys("Enter")
        self.text("min-search-length")
        self.keys("Enter")
        self.wait_line("Set min-search-length to value (5):")
        self.keys("Enter")
        self.describe("min-search-length")
        self.wait_line("min-search-length (5): Minimal length of a search string.")

    def test_set_a_choice_variable(self):
        self.start()
        self.keys("M-x")
        self.text("set-variable")
        self.keys("Enter")
        self.text("scroll-behavior")
        self.keys("Enter")
        self.wait_line("Set scroll-behavior to value (Continuous):")
        self.text("page")
        self.keys("Tab")
        self.wait_line("Set scroll-behavior to value (Continuous): Page Only")
        self.keys("Enter")
        self.describe("scroll-behaviour")
        self.t.wait_for("scroll-behaviour (Page Only): Controls what happens when scrolling")


if __name__ == "__main__":
    unittest.main()
