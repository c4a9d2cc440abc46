"""Moving through the node structure by keys, in both key styles: header
pointers, the reading order of global-next-node and paging, the messages at
the ends of nodes and of the document, and the scroll behaviours."""

import unittest

from navlib import NavTest, chapter_line


class Pointers(NavTest):
    def test_default_keys(self):
        t = self.start()
        for key, label in (("n", "Chap1"), ("n", "Chap2"), ("p", "Chap1"), ("u", "Top")):
            t.send(key)
            self.wait_node(t, "(nav.info)" + label)
        t.send("n", "n", "n")
        self.wait_node(t, "(nav.info)Invoking nav")
        t.send("n")
        self.wait_echo(t, "No `Next' pointer for this node.")
        # No Next and Up to Top: the last node of the document. Then the first.
        t.send("]")
        self.wait_echo(t, "No more nodes within this document.")
        self.wait_node(t, "(nav.info)Invoking nav")
        t.send("t", "[")
        self.wait_echo(t, "No `Prev' or `Up' for this node within this document.")
        self.wait_node(t, "(nav.info)Top")

    def test_vi_keys(self):
        t = self.start("--vi-keys")
        for keys, label in ((["C-x", "n"], "Chap1"), (["C-x", "n"], "Chap2"), (["C-x", "p"], "Chap1"),
                            (["C-x", "u"], "Top")):
            t.send(*keys)
            self.wait_node(t, "(nav.info)" + label)
        # G is the file's last node there, g its first.
        t.send("G")
        self.wait_node(t, "(nav.info)nav options")
        t.send("g")
        self.wait_node(t, "(nav.info)Top")

    def test_global_next_reads_in_order(self):
        t = self.start()
        for label in ("Chap1", "Sec11", "Sec12", "Chap2", "Invoking nav"):
            t.send("]")
            self.wait_node(t, "(nav.info)" + label)
        t.send("]")
        self.wait_echo(t, "No more nodes within this document.")
        for label in ("Chap2", "Sec12", "Sec11", "Chap1", "Top"):
            t.send("[")
            self.wait_node(t, "(nav.info)" + label)


class Paging(NavTest):
    def set_variable(self, t, name, value_keys):
        t.send("Escape", "x")
        t.send_literal("set-variable")
        t.send("Enter")
        t.wait_for("Set variable:")
        t.send_literal(name)
        t.send("Enter")
        t.wait_for("Set %s to value" % name)
        t.send(*value_keys)
        t.send("Enter")
        self.wait_echo(t, "")

    def test_continuous_paging_reads_the_document(self):
        t = self.start(node_name="Chap1")
        t.send("Space")
        self.wait_until(t, lambda rows: rows[0] == chapter_line(18), "the second page")
        t.send("Space", "Space")
        # The end of Chap1 was in view: the first item of its menu.
        self.wait_node(t, "(nav.info)Sec11")
        t.send("Space")
        self.wait_node(t, "(nav.info)Sec12")
        # Backward from the top of Sec12: Sec11, short, shown from its top.
        t.send("b", "BSpace")
        self.wait_node(t, "(nav.info)Sec11")
        # Backward from Chap2's top: the last leaf below Chap1, its last page.
        t.send("t", "2", "BSpace")
        # Point on the first line shown.
        s = self.wait_node(t, "(nav.info)Sec12", row=0)
        self.assertIn("Here is the spot.", s.rows)
        self.assertNotIn("Section two line 0", s.rows)

    def test_page_only(self):
        t = self.start(node_name="Sec11")
        self.set_variable(t, "scroll-behaviour", ["P", "a", "g", "Tab"])
        t.send("Space")
        self.wait_echo(t, "You are already at the last page of this node.")
        self.wait_node(t, "(nav.info)Sec11")
        t.send("BSpace")
        self.wait_echo(t, "You are already at the first page of this node.")
        # global-next-node still walks on.
        t.send("]")
        self.wait_node(t, "(nav.info)Sec12")

    def test_next_only_and_last_node_top(self):
        t = self.start(node_name="Chap1")
        self.set_variable(t, "scroll-behaviour", ["N", "e", "x", "Tab"])
        t.send("Escape", ">", "Space")
        # Next Only: to Chap2, not into the menu.
        self.wait_node(t, "(nav.info)Chap2")
        t.send("Space")
        self.wait_node(t, "(nav.info)Invoking nav")
        t.send("Space")
        self.wait_echo(t, "No `Next' pointer for this node.")
        self.set_variable(t, "scroll-behaviour", ["C", "o", "Tab"])
        self.set_variable(t, "scroll-last-node", ["T", "o", "Tab"])
        t.send("t")
        self.wait_node(t, "(nav.info)Top")
        t.send("3")
        self.wait_node(t, "(nav.info)Invoking nav")
        t.send("Space")
        self.wait_node(t, "(nav.info)Top")

    def test_vi_scrolling_keys_keep_their_step_sizes(self):
        t = self.start("--vi-keys", node_name="Chap1")
        # (keys, the first line shown, the cursor's row). Half a screen of
        # 24 rows is 12 lines; an explicit count becomes the page size of z
        # and w, and the step of d and u, for the commands after it.
        header = "File: nav.info,  Node: Chap1,  Next: Chap2,  Prev: Top,  Up: Top"
        steps = [
            (["d"], chapter_line(10), 0),
            (["u"], header, 12),
            (["3", "C-e"], chapter_line(1), 9),
            (["C-y"], chapter_line(0), 10),
            (["3", "z"], chapter_line(3), 7),
            (["z"], chapter_line(6), 4),
            (["w"], chapter_line(3), 0),
            (["5", "d"], chapter_line(8), 0),
            (["d"], chapter_line(13), 0),
            (["u"], chapter_line(8), 5),
        ]
        for keys, top, row in steps:
            t.send(*keys)
            t.wait(lambda s: s.rows[0] == top and s.cursor[1] == row,
                   "%r: %r on top, the cursor on row %d" % (keys, top, row))


class CursorMotion(NavTest):
    def test_lines_run_on_into_the_next_and_previous_nodes(self):
        t = self.start(node_name="Sec11")
        # Sec11 has four lines; the fourth C-n is the first line of Sec12.
        t.send(*["C-n"] * 4)
        self.wait_node(t, "(nav.info)Sec12", column=0, row=0)
        t.send("C-p")
        self.wait_node(t, "(nav.info)Sec11", on="Its second line.")
        # At the end of the document the motion stops with a message.
        t.send("t", "3", "Escape", ">", "C-n")
        self.wait_echo(t, "No more nodes within this document.")
        self.wait_node(t, "(nav.info)Invoking nav")


if __name__ == "__main__":
    unittest.main()
