"""The dir node that info shows: every dir and localdir file along the
search path merged into the first dir file found."""

import gzip
import os
import unittest

from harness import SandboxTest, Tmux, program, shquote

SEP = b"\x1f\n"


def doc(name, text):
    """A one-node Info file without a tag table."""
    return b"Preamble.\n" + SEP + b"File: %s.info,  Node: Top\n\n%s\n" % (name, text)


FIRST_TOP = (
    b"File: dir,  Node: Top\n\nThe directory.\n\n* Menu:\n\n"
    b"Texts\n* Alpha: (alpha).     The first.\n"
)
EXTRA = b"File: dir,  Node: Extra\n\nextra\n"


class MergedDir(SandboxTest):
    def setUp(self):
        super().setUp()
        sb = self.sb
        sb.write("infodir/dir", b"Dir preamble.\n" + SEP + FIRST_TOP + SEP + EXTRA)
        sb.write(
            "more/dir",
            b"Preamble\n" + SEP + b"File: dir,  Node: Top\n\n* Menu:\n\n"
            b"Tools\n* Beta: (beta).      The second.\n",
        )
        sb.write("more/localdir", b"Local additions.\n* Menu:\n\n* Gamma: (gamma).    Local.\n")
        sb.write("local/localdir", b"\n* MENU:\n* Delta: (delta).\n\n\n")
        sb.write("more/beta.info", doc(b"beta", b"Beta's top."))
        sb.write("local/delta.info", doc(b"delta", b"Delta's top."))
        os.symlink(sb.path("more"), sb.path("more-again"))
        # Directories named twice, or twice under other names, count once;
        # the first dir file is never merged into itself.
        self.path = ":".join(
            sb.path(d) for d in ("infodir", "more", "nowhere", "local", "infodir", "more-again")
        )

    def test_menus_are_merged_in_path_order(self):
        r = self.sb.run("info", "-o", "-", "-n", "Top", env={"INFOPATH": self.path})
        self.assertEqual(0, r.status, r)
        self.assertEqual(
            FIRST_TOP + b"\nTools\n* Beta: (beta).      The second.\n\n"
            b"* Gamma: (gamma).    Local.\n\n* Delta: (delta).\n\n\n\n",
            r.out,
        )
        # The other nodes of the first dir file are still there.
        r = self.sb.run("info", "-o", "-", "-n", "Extra", env={"INFOPATH": self.path})
        self.assertEqual((0, EXTRA), (r.status, r.out), r)

    def test_merged_entries_lead_to_their_manuals(self):
        for item, text in (("beta", b"Beta's top."), ("Delta", b"Delta's top.")):
            r = self.sb.run("info", "-o", "-", item, env={"INFOPATH": self.path})
            self.assertEqual(0, r.status, r)
            self.assertIn(text, r.out)
        r = self.sb.run("info", "-o", "-", "epsilon", env={"INFOPATH": self.path})
        self.assertEqual("info: No menu item `epsilon' in node `(dir)Top'.\n", r.err_text)

    def test_compressed_first_dir_gets_a_menu_and_its_localdir(self):
        sb = self.sb
        os.remove(sb.path("infodir/dir"))
        # A dir file without a menu: one is made at the end of its first node.
        sb.write("infodir/dir.gz", gzip.compress(SEP + b"File: dir,  Node: Top\n\nNo menu yet.\n" + SEP + EXTRA))
        sb.write("infodir/localdir", b"Here.\n* Menu:\n* Here: (here).\n")
        r = sb.run("info", "-o", "-", "-n", "Top", env={"INFOPATH": sb.path("infodir")})
        self.assertEqual(
            (0, b"File: dir,  Node: Top\n\nNo menu yet.\n\n* Menu:\n\n* Here: (here).\n"), (r.status, r.out), r
        )


MAN = r"""#!/bin/sh
echo "$2" >> "%s/man-args"
printf 'A manual page for %%s.\n' "$2"
"""

EMPTY_DIR = b"File: dir,\tNode: Top,\tThis is the top of the INFO tree\n\n* Menu:\n"


class NoDirFile(SandboxTest):
    """No dir file along the path (a relative one, run from the sandbox):
    the reader makes an empty dir node, and menu arguments go on to their
    files and manual pages; a dir name is never taken for a manual page."""

    def setUp(self):
        super().setUp()
        sb = self.sb
        sb.write("docs/big.info", doc(b"big", b"Big's top."))
        sb.write("stub-man", MAN % sb.dir, mode=0o755)
        sb.env["INFO_MAN_COMMAND"] = sb.path("stub-man")
        sb.env["INFOPATH"] = "docs"

    def pages_asked(self):
        p = self.sb.path("man-args")
        if not os.path.exists(p):
            return []
        with open(p) as f:
            return f.read().split()

    def test_the_dir_node_is_empty(self):
        for args in ([], ["-n", "Top"], ["-f", "dir"]):
            r = self.sb.run("info", "-o", "-", *args)
            self.assertEqual((0, EMPTY_DIR), (r.status, r.out), (args, r))
        self.assertEqual([], self.pages_asked())
        # It names no file that --where could print.
        r = self.sb.run("info", "-w")
        self.assertEqual((1, b""), (r.status, r.out), r)

    def test_menu_arguments_reach_their_files_and_manual_pages(self):
        r = self.sb.run("info", "-o", "-", "big")
        self.assertEqual((0, b"File: big.info,  Node: Top\n\nBig's top.\n"), (r.status, r.out), r)
        r = self.sb.run("info", "-o", "-", "ls")
        self.assertEqual(0, r.status, r)
        self.assertIn(b"Node: ls,  Up: (dir)\n\nA manual page for ls.\n", r.out)
        self.assertEqual(["ls"], self.pages_asked())

    def test_only_the_dir_node_lets_a_file_stand_for_its_missing_menu(self):
        # From a manual's node without a menu the first argument names a
        # manual page, never another manual of the same name.
        self.sb.write("docs/foo.info", doc(b"foo", b"No menu here."))
        r = self.sb.run("info", "-o", "-", "-f", "foo", "big")
        self.assertEqual(0, r.status, r)
        self.assertIn(b"Node: big,  Up: (dir)\n\nA manual page for big.\n", r.out)
        self.assertEqual(["big"], self.pages_asked())

    def test_localdir_entries_go_into_it(self):
        self.sb.write("docs/localdir", b"Local.\n* Menu:\n* Big: (big).   The big manual.\n")
        r = self.sb.run("info", "-o", "-")
        self.assertEqual((0, EMPTY_DIR + b"\n* Big: (big).   The big manual.\n\n"), (r.status, r.out), r)
        r = self.sb.run("info", "-o", "-", "Big")
        self.assertEqual((0, b"File: big.info,  Node: Top\n\nBig's top.\n"), (r.status, r.out), r)

    def test_a_damaged_dir_file_is_reported(self):
        self.sb.write("docs/dir.gz", b"this is no gzip data")
        r = self.sb.run("info", "-o", "-")
        self.assertEqual((1, b""), (r.status, r.out), r)
        self.assertRegex(r.err_text, r"\ninfo: dir: decompressor `gzip -d' failed with status \d+\n$")
        self.assertEqual([], self.pages_asked())

    def test_interactive_reader_shows_it(self):
        t = Tmux(self.sb, ["sh", "-c", "cd %s && exec %s" % (shquote(self.sb.dir), shquote(program("info")))])
        self.addCleanup(t.kill)
        # The welcome line may be drawn before the window's rows: wait for both.
        t.wait_for("Welcome to Info version 5.1.")
        screen = t.wait_for("-----Info: (dir)Top,")
        self.assertTrue(screen.startswith("File: dir,\tNode: Top,\tThis is the top of the INFO tree".expandtabs()), screen)
        t.send("q")
        self.assertEqual(0, t.wait_exit())
        self.assertEqual([], self.pages_asked())


if __name__ == "__main__":
    unittest.main()
