"""The dir node that info shows: every dir and localdir file along the
search path merged into the first dir file found."""

import gzip
import os
import unittest

from harness import SandboxTest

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


if __name__ == "__main__":
    unittest.main()
