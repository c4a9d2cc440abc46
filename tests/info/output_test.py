"""info writing nodes out: what is written, in which order, and the reports."""

import gzip
import os
import subprocess
import unittest

from harness import SandboxTest, program
from infodoc import expected_output, info_file, node, split_document

TOP = node("Top", "The top.", next="Alpha", up="(dir)", menu=[("Alpha", ""), ("Beta", "Beta node")])
ALPHA = node("Alpha", "Alpha text.", next="Beta node", up="Top", menu=[("Deep", "")])
DEEP = node("Deep", "Deep text.\n*Note Alpha::.", up="Alpha")
BETA = node("Beta node", "Beta text.", prev="Alpha", up="Top")
DOC = [TOP, ALPHA, DEEP, BETA]


class WriteOut(SandboxTest):
    def setUp(self):
        super().setUp()
        self.file = self.sb.write("doc.info", info_file(DOC))

    def test_non_terminal_output_writes_every_node_below(self):
        r = self.sb.run("info", "-f", self.file)
        self.assertEqual(0, r.status, r)
        self.assertEqual(expected_output([TOP, ALPHA, DEEP, BETA]), r.out)
        self.assertEqual(
            "info: Writing node (doc.info)Top...\n"
            "info: Writing node (doc.info)Alpha...\n"
            "info: Writing node (doc.info)Deep...\n"
            "info: Writing node (doc.info)Beta node...\n"
            "info: Done.\n",
            r.err_text,
        )

    def test_output_file_and_subnodes(self):
        out = self.sb.path("out.txt")
        r = self.sb.run("info", "-f", self.file, "-o", out)
        self.assertEqual(0, r.status, r)
        self.assertEqual(TOP, self.sb.read("out.txt"))
        self.assertEqual(b"", r.out)
        r = self.sb.run("info", "-f", self.file, "--subnodes", "-o", out, "-n", "Alpha")
        self.assertEqual(expected_output([ALPHA, DEEP]), self.sb.read("out.txt"))
        r = self.sb.run("info", "-f", self.file, "-o", "-", "-n", "Beta node")
        self.assertEqual(BETA, r.out)

    def test_menu_arguments_choose_the_start(self):
        r = self.sb.run("info", "-f", self.file, "alpha", "Deep")
        self.assertEqual(0, r.status, r)
        self.assertEqual(DEEP, r.out)
        r = self.sb.run("info", "-f", self.file, "Alpha", "Nothing")
        self.assertEqual(0, r.status, r)
        self.assertEqual(b"", r.out)
        self.assertEqual("info: No menu item `Nothing' in node `(doc.info)Alpha'.\n", r.err_text)

    def test_several_nodes_in_order_and_missing_ones(self):
        r = self.sb.run("info", "-f", self.file, "-n", "Deep", "-n", "Gone", "-n", "Beta node")
        self.assertEqual(0, r.status, r)
        self.assertEqual(DEEP + BETA, r.out)
        self.assertIn("info: Cannot find node `(doc.info)Gone'.\n", r.err_text)
        self.sb.write("infodir/dir", info_file([node("Top", "dir", file="dir"), node("Deep", "d")]))
        r = self.sb.run("info", "-n", "Deep", "-n", "Top", "--where")
        self.assertEqual((0, b"unknown?!\n"), (r.status, r.out), r)
        r = self.sb.run("info", "-f", self.file, "-n", "Deep", "-n", "Top", "--where")
        self.assertEqual(self.file.encode() + b"\n", r.out)

    def test_cycles_indices_and_other_files(self):
        a = node("Top", "t", menu=[("Loop", ""), ("General Index", ""), ("Far", "(other)Top")])
        b = node("Loop", "l", menu=[("Top", ""), ("Loop", "")])
        idx = node("General Index", "i", menu=[("Hidden", "")])
        hidden = node("Hidden", "never written")
        f = self.sb.write("cycle.info", info_file([a, b, idx, hidden]))
        self.sb.write("other.info", info_file([node("Top", "other")]))
        r = self.sb.run("info", "-f", f)
        self.assertEqual(0, r.status, r)
        self.assertEqual(a + b + idx, r.out)

    def test_deep_menu_chain(self):
        # Each node's menu leads one level deeper: the walk must not grow
        # the program's stack with the depth of the document.
        depth = 60000
        nodes = [b"\x1f\nFile: chain,  Node: %s\n\n* Menu:\n* N%d::\n" % (b"Top" if i == 0 else b"N%d" % i, i + 1)
                 for i in range(depth)]
        f = self.sb.write("chain.info", b"chain\n" + b"".join(nodes))
        r = self.sb.run("info", "-f", f, timeout=120)
        self.assertEqual(0, r.status, r.err_text[-300:])
        self.assertEqual(b"".join(n[2:] for n in nodes), r.out)
        self.assertIn("info: Cannot find node `(chain.info)N%d'." % depth, r.err_text)

    def test_output_that_cannot_be_created(self):
        r = self.sb.run("info", "-f", self.file, "-o", self.sb.path("no", "such", "dir"))
        self.assertEqual(1, r.status, r)
        self.assertEqual(
            "info: Could not create output file `%s'.\n" % self.sb.path("no", "such", "dir"), r.err_text
        )

    def test_write_error_is_reported(self):
        r = self.sb.run("info", "-f", self.file, "-o", "/dev/full")
        self.assertEqual(1, r.status, r)
        self.assertIn("info: /dev/full: No space left on device\n", r.err_text)
        self.assertNotIn("Done.", r.err_text)

    def test_closed_pipe_is_reported(self):
        big = node("Top", "x" * 400000)
        f = self.sb.write("big.info", info_file([big]))
        proc = subprocess.Popen(
            [program("info"), "-f", f],
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
            env=self.sb.env,
            cwd=self.sb.dir,
        )
        proc.stdout.close()
        err = proc.stderr.read().decode()
        proc.stderr.close()
        proc.wait(timeout=60)
        self.assertEqual(1, proc.returncode, err)
        self.assertIn("info: standard output: Broken pipe\n", err)


class DocumentForms(SandboxTest):
    def test_split_compressed_document(self):
        nodes = [[TOP, ALPHA], [DEEP], [BETA]]
        for name, data in split_document("man.info", nodes).items():
            self.sb.write("infodir/" + name + ".gz", gzip.compress(data))
        r = self.sb.run("info", "-f", "man")
        self.assertEqual(0, r.status, r)
        self.assertEqual(expected_output(DOC), r.out)
        # The location of a node in a subfile is the main file's.
        r = self.sb.run("info", "-f", "man", "-n", "Deep", "--where")
        self.assertEqual((0, self.sb.path("infodir", "man.info.gz") + "\n"), (r.status, r.out_text), r)

    def test_crlf_image_tags_and_relocated_tags(self):
        top = node("Top", "line one\r\nimage: \0\b[image src=\"a.png\" alt=\"[pic]\"\0\b] end\r\n")
        second = node("Second", "second")
        # The recorded position of Second is off by what the conversions removed, and more.
        raw = info_file([top, second], shift={"Second": -20})
        f = self.sb.write("forms.info", raw)
        r = self.sb.run("info", "-f", f, "-n", "Top", "-o", "-")
        self.assertEqual(0, r.status, r)
        expanded = top.replace(b"\r\n", b"\n")
        expanded = expanded.replace(b'\0\b[image src="a.png" alt="[pic]"\0\b]', b"[pic]")
        self.assertEqual(expanded, r.out)
        r = self.sb.run("info", "-f", f, "-n", "Second")
        self.assertEqual(second, r.out)

    def test_strict_node_location(self):
        f = self.sb.write("off.info", info_file([node("Top", "t"), node("Off", "o")], shift={"Off": 1}))
        r = self.sb.run("info", "-f", f, "-n", "Off")
        self.assertEqual(0, r.status, r)
        r = self.sb.run("info", "--strict-node-location", "-f", f, "-n", "Off")
        self.assertEqual((1, "info: Cannot find node `Off'.\n"), (r.status, r.err_text))

    def test_where(self):
        f = self.sb.write("doc.info", info_file(DOC))
        r = self.sb.run("info", "--location", "-f", f, "Alpha")
        self.assertEqual((0, f.encode() + b"\n"), (r.status, r.out), r)
        self.sb.write("infodir/dir", info_file([node("Top", "dir", file="dir", menu=[("Doc", "(doc)")])]))
        r = self.sb.run("info", "-w")
        self.assertEqual((1, b""), (r.status, r.out), r)


if __name__ == "__main__":
    unittest.main()
