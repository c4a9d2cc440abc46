"""Manual pages shown as nodes: info runs the man program named by
INFO_MAN_COMMAND (a stub written here) when no Info file has the name."""

import os
import unittest

from harness import SandboxTest

STUB = r"""#!/bin/sh
echo "$@" >> "%(dir)s/args"
case "$2" in
  ls) printf 'LS(1)\n\nN\bNA\bAM\bME\bE\n       ls - list _\bf_\bi_\bl_\be_\bs\n\nSEE ALSO\n       cat(1)\n' ;;
  printf) printf 'printf in section %%s\n' "$1" ;;
  broken) echo 'half a page'; exit 2 ;;
esac
"""

HEADER = b"File: *manpages*,  Node: %s,  Up: (dir)\n\n"


class ManualPages(SandboxTest):
    def setUp(self):
        super().setUp()
        self.sb.write("stub-man", STUB % {"dir": self.sb.dir}, mode=0o755)
        self.sb.env["INFO_MAN_COMMAND"] = self.sb.path("stub-man")
        self.sb.write("infodir/dir", b"Dir.\n\x1f\nFile: dir,  Node: Top\n\n* Menu:\n\n* Foo: (foo).\n")

    def args(self):
        p = self.sb.path("args")
        if not os.path.exists(p):
            return ""
        with open(p) as f:
            return f.read()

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


if __name__ == "__main__":
    unittest.main()
