"""Following links by keys: menu items (also with a line number), cross
references into another file and to an anchor, moving from link to link,
goto-node with completion, menu sequences from the dir node, the invocation
node, and going back through the history."""

import unittest

from navlib import NavTest, chapter_line, cursor_row_text


class Links(NavTest):
    def test_cross_reference_into_another_file(self):
        t = self.start(node_name="Chap1")
        # TAB goes to the first link, RET follows it.
        reference = "See *Note Far away: (other)Far. for more."
        t.send("Tab")
        t.wait(lambda s: cursor_row_text(s) == reference and s.cursor[0] == 4, "the cursor on the reference")
        t.send("Enter")
        # Point rests on the reference's label in the new node.
        self.wait_node(t, "(other.info)Far", on="The Far away node is here.", column=4)
        # Back through the history to where we were.
        t.send("l")
        self.wait_node(t, "(nav.info)Chap1", on=reference, column=4)
        t.send("l")
        self.wait_echo(t, "Cannot kill the last node")

    def test_reference_to_an_anchor(self):
        t = self.start(node_name="Chap1")
        t.send("f")
        t.wait_for("Follow xref (Far away):")
        t.send_literal("Spot")
        t.send("Enter")
        self.wait_node(t, "(nav.info)Sec12", on="Here is the spot.", column=0)

    def test_menu_items(self):
        t = self.start()
        t.send("m")
        t.wait_for("Menu item:")
        t.send_literal("deep")
        t.send("Enter")
        # Line 30 of Chap1: its node line 29.
        self.wait_node(t, "(nav.info)Chap1", on=chapter_line(27))
        t.send("t", "2")
        self.wait_node(t, "(nav.info)Chap2")
        t.send("t", "5")
        self.wait_echo(t, "There aren't 5 items in this menu.")
        t.send("0")
        self.wait_node(t, "(nav.info)Chap1")

    def test_goto_node_offers_the_loaded_files_nodes(self):
        t = self.start(node_name="Chap1")
        t.send("Tab", "Enter")  # into other.info
        self.wait_node(t, "(other.info)Far")
        t.send("g")
        t.wait_for("Goto node:")
        # This file's nodes bare, the other files' with their file names.
        t.send_literal("Fa")
        t.send("?")
        self.wait_completions(t, "1 completion:", ["Far"])
        t.send("C-a", "C-k")
        t.send_literal("(nav)Se")
        t.send("?")
        self.wait_completions(t, "2 completions:", ["(nav)Sec11", "(nav)Sec12"])
        t.send_literal("c12")
        t.send("Enter")
        self.wait_node(t, "(nav.info)Sec12")
        # A name that is not offered is still taken, and reported when missing.
        t.send("g")
        t.send_literal("(other)Top")
        t.send("Enter")
        self.wait_node(t, "(other.info)Top")
        t.send("g")
        t.send_literal("Nowhere")
        t.send("Enter")
        self.wait_echo(t, "Cannot find node `Nowhere'.")

    def wait_completions(self, t, heading, items):
        """Waits for the listing of the completions, drawn down to its
        window's mode line, with the items on the row below the heading."""
        t.wait_rows(lambda rows: heading in rows and rows[rows.index(heading) + 1].split() == items
                    and rows[rows.index(heading) + 3].startswith("-----Info: *Completions*, "),
                    "%s %r" % (heading, items))

    def test_menu_sequence_and_invocation_node(self):
        t = self.start(node_name="Chap2")
        t.send("G")
        t.wait_for("Follow menus:")
        t.send_literal("nav, chap1, sec12")
        t.send("Enter")
        self.wait_node(t, "(nav.info)Sec12")
        t.send("O")
        t.wait_for("Find Invocation node of [nav]:")
        t.send("Enter")
        self.wait_node(t, "(nav.info)nav options")


if __name__ == "__main__":
    unittest.main()
