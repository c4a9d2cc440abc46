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


def nodes_and_anchors(text):
    """The text of each node of an Info file by name, and the node that
    holds each anchor: the last node before it in the tag table."""
    texts = {}
    for part in text.split(b"\x1f\n"):
        m = re.match(rb"File: [^,\n]+,  Node: ([^,\n]+)", part)
        if m:
            texts[m.group(1)] = part
    anchors = {}
    node = None
    for kind, name in re.findall(rb"(?m)^(Node|Ref): ([^\x7f\n]+)\x7f", text):
        if kind == b"Node":
            node = name
        else:
            anchors[name] = node
    return texts, anchors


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

    def test_every_menu_item_and_reference_lands_on_its_node(self):
        # Each leads to the node it names, or to the node that holds the
        # anchor it names.
        with open(MANUAL, "rb") as f:
            text = f.read()
        texts, anchors = nodes_and_anchors(text)
        targets = set(re.findall(rb"(?m)^\* [^:\n]+:[ \t]+([^.,\t\n]+)[.,]", text))
        targets |= set(re.findall(rb"(?m)^\* ([^:\n]+)::", text))
        notes = set(re.findall(rb"\*[Nn]ote\s+([^:]+?)::", text))
        notes |= set(re.findall(rb"\*[Nn]ote\s+[^:]+:\s+([^.,]+)[.,]", text))
        self.assertTrue(notes)
        targets |= {re.sub(rb"\s+", b" ", t) for t in notes}
        for t in sorted(targets):
            # "(FILE)" alone names that file's Top.
            name = re.sub(rb"^\([^)]*\)", b"", t) or b"Top"
            expected = anchors.get(name, name)
            for options in (["--strict-node-location"], []):
                with self.subTest(target=t, options=options):
                    self.assertIn(expected, texts)
                    r = self.sb.run("info", *options, "-f", MANUAL, "-n", t.decode())
                    self.assertEqual(0, r.status, r)
                    written = re.match(rb"File: quillmark.info,  Node: ([^,\n]+)", r.out)
                    self.assertEqual(expected, written and written.group(1), r)
                    self.assertTrue(r.out.startswith(texts[expected]), r)

    def test_demo_opens_the_reader_on_the_top_node(self):
        t = Tmux(self.sb, ["sh", os.path.join(os.path.abspath(SOURCE), "scripts", "demo"),
                           os.path.dirname(os.path.abspath(os.environ["QM_BIN"]))])
        self.addCleanup(t.kill)
        t.wait_for("Welcome to Info version 5.1.")
        screen = t.wait_for("-----Info: (quillmark.info)Top,")
        self.assertTrue(screen.startswith("File: quillmark.info,  Node: Top,"), screen)
        t.send("q")
        self.assertEqual(0, t.wait_exit())


if __name__ == "__main__":
    unittest.main()
