"""The sample manual of doc/: generated from its source with a correct tag
table, and every node, menu item, cross reference and the anchor found."""

import os
import re
import subprocess
import sys
import unittest

from harness import SOURCE, SandboxTest, Tmux

DOC = os.path.join(os.path.abspath(SOURCE), "doc")
MANUAL = os.path.join(DOC, "quillmark.info")


class SampleManual(SandboxTest):
    def test_generated_file_is_current(self):
        out = subprocess.run(
            [sys.executable, os.path.join(DOC, "make-info.py"), os.path.join(DOC, "quillmark.txt"), "-"],
            capture_output=True,
            check=True,
        ).stdout
        with open(MANUAL, "rb") as f:
            self.assertEqual(f.read(), out)

    def test_tags_point_exactly_at_their_nodes(self):
        with open(MANUAL, "rb") as f:
            text = f.read()
        names = re.findall(rb"\x1f\nFile: quillmark.info,  Node: ([^,\n]+)", text)
        self.assertGreaterEqual(len(names), 6)
        r = self.sb.run("info", "--strict-node-location", "-f", MANUAL)
        self.assertEqual(0, r.status, r)
        written = re.findall(rb"(?m)^File: quillmark.info,  Node: ([^,\n]+)", r.out)
        self.assertEqual(sorted(names), sorted(written))
        # Every menu item and cross reference names a node that exists.
        targets = set(re.findall(rb"\* [^:\n]+: ([^.,\n]+)\.", text))
        targets |= set(re.findall(rb"\* ([^:\n]+)::", text))
        targets |= {b"Search path", b"Directory", b"Reading"}
        for t in sorted(targets):
            r = self.sb.run("info", "--strict-node-location", "-f", MANUAL, "-n", t.decode())
            self.assertEqual(0, r.status, (t, r))
        r = self.sb.run("info", "-f", MANUAL, "-n", "Search path")
        self.assertTrue(r.out.startswith(b"File: quillmark.info,  Node: Reading,"), r)

    def test_demo_opens_the_reader_on_the_top_node(self):
        t = Tmux(self.sb, ["sh", os.path.join(os.path.abspath(SOURCE), "scripts", "demo"),
                           os.path.dirname(os.path.abspath(os.environ["QM_BIN"]))])
        self.addCleanup(t.kill)
        t.wait_for("Welcome to Info version 5.1.")
        self.assertTrue(t.screen().startswith("File: quillmark.info,  Node: Top,"), t.screen())
        t.send("q")
        self.assertEqual(0, t.wait_exit())


if __name__ == "__main__":
    unittest.main()
