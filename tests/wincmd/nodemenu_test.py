"""The visited-node menu in a real terminal: every node the windows have
shown, once each, in a window of its own, and a node chosen from it by
name."""

import unittest

from wincmdlib import WindowTest, wait_mode_lines, wait_until


class VisitedNodes(WindowTest):
    def visit_three(self):
        t = self.start()
        self.first_use(t, "n", "next-node", "Node: Marked")
        t.send("n")
        t.wait_for("Node: Plain")
        t.send("p")
        t.wait_for("Node: Marked,")
        return t

    def test_list_visited_nodes(self):
        t = self.visit_three()
        t.send("C-x", "C-b")
        rows = wait_mode_lines(t, [11, 22], last="-$---Info: *Node Menu*")
        screen = "\n".join(rows)
        self.assertIn("Here is the menu of nodes you have recently visited.", screen)
        self.assertIn("Select one from this menu, or use `l' in another window.", screen)
        items = [r for r in rows[12:22] if r.startswith("* (")]
        # Marked was shown twice and is listed once; the lines are cut at
        # the window's edge.
        self.assertEqual(["Marked", "Plain", "Top"], [r[len("* (test.info)") :].split("::")[0] for r in items])
        for r in items:
            self.assertEqual(80, len(r), r)
            self.assertTrue(r.endswith("$"), r)

    def test_select_visited_node(self):
        t = self.visit_three()
        t.send("C-x", "b")
        t.wait_for("Select visited node:")
        t.send_literal("(test.info)Pl")
        t.send("Tab")
        t.wait_for("Select visited node: (test.info)Plain")
        t.send("Enter")
        wait_until(t, lambda rows: rows[0].startswith("File: test.info,  Node: Plain") and rows[23] == "",
                   "the Plain node, the echo area cleared")
        # An empty answer selects nothing; C-g says Quit.
        t.send("C-x", "b")
        t.wait_for("Select visited node:")
        t.send("Enter")
        wait_until(t, lambda rows: rows[23] == "", "an empty echo area")
        t.send("C-x", "b")
        t.wait_for("Select visited node:")
        t.send("C-g")
        t.wait_for("\nQuit")
        self.assertTrue(self.rows(t)[0].startswith("File: test.info,  Node: Plain"))


if __name__ == "__main__":
    unittest.main()
