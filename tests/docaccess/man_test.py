"""Manual pages shown as nodes: info runs the man program named by
INFO_MAN_COMMAND (a stub written here) when no Info file has the name, and
the man command of the session shows them and follows their references."""

import os
import unittest

from harness import SandboxTest, Tmux, program

STUB = r"""#!/bin/sh
echo "$@" >> "%(dir)s/args"
case "$2" in
  ls) printf 'LS(1)\n\nN\bNA\bAM\bME\bE\n       ls - list _\bf_\bi_\bl_\be_\bs\n\nSEE ALSO\n       cat(1)\n' ;;
  printf) printf 'printf in section %%s\n' "$1" ;;
  broken) echo 'half a page'; exit 2 ;;
  sep) printf 'SEP(1)\n\nbefore\n\037\nFile: *manpages*,  Node: inner,  Up: (dir)\n\nafter\n' ;;
  inner) printf 'the inner page\n' ;;
  cat) printf 'CAT(1)\n\nNAME\n       cat - concatenate\n\nSEE ALSO\n       ls(1)\n' ;;
esac
"""

HEADER = b"File: *manpages*,  Node: %s,  Up: (dir)\n\n"


class StubTest(SandboxTest):
    """A sandbox whose man program is the stub, with a dir file of one entry."""

    def setUp(self):
        super().setUp()
        self.sb.write("stub-man", STUB % {"dir": self.sb.dir}, mode=0o755)
        self.sb.env["INFO_MAN_COMMAND"] = self.sb.path("stub-man")
        self.sb.write("infodir/dir", b"Dir.\n\x1f\nFile: dir,  Node: Top\n\n* Menu:\n\n* Foo: (foo).\n")

    def args(self):
        """The arguments the stub was run with, one line per run."""
        p = self.sb.path("args")
        if not os.path.exists(p):
            return ""
        with open(p) as f:
            return f.read()


class ManualPages(StubTest):

    def test_page_is_a_node_without_overstrikes(self):
        r = self.sb.run("info", "-o", "-", "ls")
        self.assertEqual(0, r.status, r)
        self.assertEqual(
            HEADER % b"ls" + b"LS(1)\n\nNAME\n       ls - list files\n\nSEE ALSO\n       cat(1)\n", r.out
        )
        self.assertEqual("-a ls\n", self.args())
        # Asked for as a node of the pseudo-file.
        r = self.sb.run("info", "-o", "-", "-f", "*manpages*", "-n", "ls")
        self.assertEqual((0, b"LS(1)"), (r.status, r.out[len(HEADER % b"ls") :][:5]), r)

    def test_separator_byte_in_a_page(self):
        # The page is one node, whole; what looks like a node header in it
        # makes no node: the page named there comes from the program.
        r = self.sb.run("info", "-o", "-", "sep")
        self.assertEqual(
            (0, HEADER % b"sep" + b"SEP(1)\n\nbefore\n\nFile: *manpages*,  Node: inner,  Up: (dir)\n\nafter\n"),
            (r.status, r.out),
            r,
        )
        r = self.sb.run("info", "-o", "-", "-f", "*manpages*", "-n", "sep", "-n", "inner")
        self.assertEqual(0, r.status, r)
        self.assertTrue(r.out.endswith(HEADER % b"inner" + b"the inner page\n"), r)
        self.assertIn("-a inner\n", self.args())

    def test_section_and_names_reach_the_program_as_they_are(self):
        r = self.sb.run("info", "-o", "-", "printf(3)")
        self.assertEqual((0, HEADER % b"printf(3)" + b"printf in section 3\n"), (r.status, r.out), r)
        self.assertIn("3 printf\n", self.args())
        # No shell sees the name.
        name = "x; touch pwned `touch pwned2` $HOME"
        r = self.sb.run("info", "-o", "-", name)
        self.assertFalse(os.path.exists(self.sb.path("pwned")) or os.path.exists(self.sb.path("pwned2")))
        self.assertIn("-a %s\n" % name, self.args())

    def test_no_page(self):
        # No output, a failing program, and a name taken for an option
        # (never passed on) give no node.
        for name, called in (("nosuch", True), ("broken", True), ("-rf", False)):
            os.path.exists(self.sb.path("args")) and os.remove(self.sb.path("args"))
            r = self.sb.run("info", "-o", "-", "--", name)
            self.assertEqual((0, b""), (r.status, r.out), r)
            self.assertIn("No menu item `%s' in node `(dir)Top'." % name, r.err_text)
            self.assertEqual(called, ("-a %s\n" % name) in self.args(), name)


class ManCommand(StubTest):
    """The man command (M-x man) in a session on the dir node, at 80x24."""

    def setUp(self):
        super().setUp()
        self.t = Tmux(self.sb, [program("info")])
        self.addCleanup(self.t.kill)
        self.t.wait_first_screen("Welcome to Info version 5.1.")

    def wait_rows(self, check, what):
        return self.t.wait_rows(check, what)

    def wait_mode_line(self, label, cursor=None):
        """Waits for the mode line of label and, when given, the cursor at
        its place (placed once the window is drawn); returns the rows."""
        return self.t.wait(lambda s: s.rows[22].startswith("-----Info: %s, " % label)
                           and (cursor is None or s.cursor == cursor), label).rows

    def man(self, answer):
        self.t.send("M-x")
        self.t.send_literal("man")
        self.t.send("Enter")
        self.t.wait_for("Get Manpage:")
        self.t.send_literal(answer)
        self.t.send("Enter")

    def test_pages_and_their_references(self):
        self.man("ls")
        rows = self.wait_mode_line("(*manpages*)ls")
        self.assertEqual(
            ["File: *manpages*,  Node: ls,  Up: (dir)", "", "LS(1)", "", "NAME", "       ls - list files"], rows[:6]
        )
        # TAB goes to the reference cat(1) of the SEE ALSO section; RET runs
        # the program again for it, and the new page is appended.
        self.t.send("Tab")
        self.t.wait_cursor((7, 8), "point on cat(1)")
        self.t.send("Enter")
        rows = self.wait_mode_line("(*manpages*)cat(1)")
        self.assertEqual("       cat - concatenate", rows[5])
        self.assertEqual("-a ls\n1 cat\n", self.args())
        # Back to the first page, whose text moved when the second was
        # appended: it is shown whole, with point where it was.
        self.t.send("l")
        # The cursor is placed once the window is drawn.
        rows = self.wait_mode_line("(*manpages*)ls", cursor=(7, 8))
        self.assertEqual(["LS(1)", "", "NAME", "       ls - list files"], rows[2:6])
        self.assertEqual("       cat(1)", rows[8])
        # A page asked for again is not formatted again.
        self.man("LS")
        self.wait_rows(lambda rows: rows[23].strip() == "", "the echo area cleared")
        self.wait_mode_line("(*manpages*)ls")
        self.assertEqual("-a ls\n1 cat\n", self.args())

    def test_pages_that_cannot_be_had(self):
        # The program writes nothing, fails, or is never run for a name
        # taken for an option: the node is not found, the window stays.
        for name, called in (("nosuch", True), ("broken", True), ("-rf", False)):
            with self.subTest(name=name):
                before = self.args()
                self.man(name)
                # The message can come before the window is drawn again.
                rows = self.wait_rows(lambda rows: rows[23].startswith("Cannot find node")
                                      and rows[22].startswith("-----Info: (dir)Top, "), "the message below the dir node")
                self.assertEqual("Cannot find node `%s'." % name, rows[23].rstrip())
                self.assertEqual(before + ("-a %s\n" % name if called else ""), self.args())


if __name__ == "__main__":
    unittest.main()
