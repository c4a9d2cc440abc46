"""Index search with i and , through several index nodes, --index-search
and --apropos at start-up, index-apropos, the virtual index and the
highlighting of substring matches."""

import os
import shutil
import subprocess
import unittest

from harness import SOURCE
from helpidxlib import IndexTest, dir_file, index_node, numbered, program
from infodoc import info_file, node, split_document

FOUND = "Found `%s' in %s. (`,' tries to find next.)"


class IndexSearch(IndexTest):
    def wait_found(self, t, label, index_node, node, row):
        """Waits for the message of a match, its node and point (the cursor
        is placed once the window is drawn)."""
        t.wait(lambda s: s.rows[23] == FOUND % (label, index_node)
               and s.rows[0].startswith("File: alpha.info,  Node: " + node + ",") and s.cursor == (0, row),
               "%r found in %s: node %s, the cursor on row %d" % (label, index_node, node, row))

    def test_exact_matches_first_then_substrings_across_index_nodes(self):
        t = self.start("-f", "alpha")
        t.wait_for("The alpha manual.")
        t.send("i")
        t.wait_for("\nIndex entry:")
        t.send_literal("foo")
        t.send("Enter")
        # foo (line 5 of Intro) in Concept Index, then foo <1> (line 20 of
        # Usage) in Function index; then the substring matches, highlighted.
        self.wait_found(t, "foo", "Concept Index", "Intro", 4)
        t.send(",")
        self.wait_found(t, "foo <1>", "Function index", "Usage", 19)
        t.send(",")
        # Line 50 of Usage: the window scrolls to show it.
        t.wait(lambda s: s.rows[23] == FOUND % ("FOObar", "Concept Index") and s.rows[s.cursor[1]] == "Usage L50"
               and s.cursor[0] == 0, "the cursor on line 50 of Usage")
        t.send(",")
        self.wait_found(t, "foo", "Concept Index", "Usage", 2)  # the entry Foo
        t.send(",")
        t.wait_for("\nNo more index entries containing `foo'.")
        t.send(",")
        self.wait_found(t, "foo", "Concept Index", "Intro", 4)
        t.send("q")
        self.assertEqual(0, t.wait_exit())

    def test_highlighting_can_be_turned_off(self):
        src = self.sb.write("home/.bindcomp", "#var\nshow-index-match=Off\n")
        r = self.sb.run("bindcomp", src)
        self.assertEqual(0, r.status, r)
        t = self.start("-f", "alpha", "--index-search", "oba")
        t.wait_for("\n" + FOUND % ("foobar", "Concept Index"))
        t.send("q")
        self.assertEqual(0, t.wait_exit())

    def test_index_search_option(self):
        t = self.start("-f", "alpha", "--index-search", "bar-fn")
        self.wait_found(t, "bar-fn", "Function index", "Intro", 6)
        t.send("q")
        self.assertEqual(0, t.wait_exit())

        # No entry: a message on standard error and status 1.
        err = self.sb.path("stderr")
        t = self.start_command(["sh", "-c", 'exec "$@" 2>"$0"', err, program("info"),
                                "-f", "alpha", "--index-search", "zzz"])
        self.assertEqual(1, t.wait_exit())
        self.assertEqual(b"no index entries found for `zzz'\n", self.sb.read("stderr"))

        # With an output and no --show-options, the node is written unsearched.
        r = self.sb.run("info", "-f", "alpha", "--index-search", "foo", "-o", "-", "Usage")
        self.assertEqual(0, r.status, r)
        self.assertTrue(r.out.startswith(b"File: alpha.info,  Node: Usage,"), r)

    def test_index_in_a_subfile_of_a_split_manual(self):
        f = "split"
        files = split_document(f, [
            [node("Top", "Split top.\n", file=f, menu=[("Chapter", "")]),
             node("Chapter", numbered("Chapter", 30), file=f)],
            [index_node("Index", [("deep entry", "Chapter", 12)], f)],
        ])
        for name, data in files.items():
            self.sb.write("infodir/" + name, data)
        t = self.start("-f", f, "--index-search", "deep")
        t.wait(lambda s: s.rows[23] == FOUND % ("DEEP entry", "Index") and s.rows[0] == "File: split,  Node: Chapter"
               and s.cursor == (0, 11), "Chapter shown, the cursor on its line 12")
        t.send("q")
        self.assertEqual(0, t.wait_exit())

    def test_virtual_index(self):
        t = self.start("-f", "alpha")
        t.wait_for("The alpha manual.")
        t.send("I")
        t.wait_for("\nIndex topic:")
        t.send_literal("FOO")
        t.send("Enter")
        # The mode line comes after the window's rows.
        rows = t.wait_rows(lambda rows: "Index entries that match `FOO':" in rows
                           and rows[22].startswith("-----Info: (alpha)Index for "), "the virtual index node")
        self.assertEqual("File: alpha,  Node: Index for `FOO',  Up: Top", rows[0])
        self.assertEqual(
            ["* foobar:                                Usage.               (line   50)",
             "* foo:                                   Intro.               (line    5)",
             "* Foo:                                   Usage.               (line    3)",
             "* foo <1>:                               Usage.               (line   20)"],
            rows[9:13])
        self.assertTrue(rows[22].startswith("-----Info: (alpha)Index for `FOO', 13 lines --All---"), rows[22])

        t.send("I")
        t.wait_for("\nIndex topic:")
        t.send_literal("nothing")
        t.send("Enter")
        t.wait_for("\nNo index entries containing `nothing'.")
        self.assertEqual("File: alpha,  Node: Index for `FOO',  Up: Top", self.rows(t)[0])
        t.send("q")
        self.assertEqual(0, t.wait_exit())

    def index_apropos(self, t, string):
        """Runs index-apropos for string; returns the screen's rows and the
        row of the menu's heading."""
        t.send("M-x")
        t.send_literal("index-apropos")
        t.send("Enter")
        t.wait_for("\nIndex apropos:")
        t.send_literal(string)
        t.send("Enter")
        # Its window's mode line comes after its rows.
        rows = t.wait_for("Info: *Apropos*").split("\n")
        return rows, rows.index("* Menu: Nodes whose indices contain `%s':" % string)

    def test_index_apropos_command(self):
        t = self.start("-f", "alpha", "--index-search", "foo")
        self.wait_found(t, "foo", "Concept Index", "Intro", 4)
        rows, start = self.index_apropos(t, "foo")
        self.assertEqual(
            ["* foobar [alpha]:                       (alpha)Usage.",
             "* foo [alpha]:                          (alpha)Intro.",
             "* Foo [alpha]:                          (alpha)Usage.",
             "* foo <1> [alpha]:                      (alpha)Usage.",
             "* foo in beta [beta]:                   (beta)Top.",
             "* Food [gamma]:                         (gamma)Top."],
            rows[start + 1:start + 7])
        # Below the window it was asked from, which still shows its node.
        self.assertTrue(rows[0].startswith("File: alpha.info,  Node: Intro,"), rows[0])
        self.assertGreater(start, 1)

        # The index search goes on where it was, in the window now active.
        t.send(",")
        t.wait(lambda s: s.rows[23] == FOUND % ("foo <1>", "Function index") and "Info: (alpha.info)Usage" in s.text
               and "*Apropos*" not in s.text, "Usage below, in place of the apropos node")
        t.send("q")
        self.assertEqual(0, t.wait_exit())

    def test_index_apropos_lists_each_manual_once(self):
        # The dir names alpha twice; the manual shown may have been loaded
        # under the name the dir uses or under another one.
        for start_name in ("alpha", "alpha.info"):
            with self.subTest(start_name=start_name):
                t = self.start("-f", start_name)
                t.wait_for("The alpha manual.")
                rows, start = self.index_apropos(t, "foo")
                menu = [row.split(":")[0] for row in rows[start + 1:] if row.startswith("* ")]
                self.assertEqual(
                    ["* foobar [%s]" % start_name, "* foo [%s]" % start_name, "* Foo [%s]" % start_name,
                     "* foo <1> [%s]" % start_name, "* foo in beta [beta]", "* Food [gamma]"],
                    menu)
                t.kill()


class ShowOptions(IndexTest):
    def test_info_means_the_readers_own_manual(self):
        f = "readerguide.info"
        self.sb.write("infodir/" + f, info_file([
            node("Top", "The reader's guide.\n", file=f, menu=[("Invoking readerguide", "")]),
            node("Invoking readerguide", "Options of the reader.\n", up="Top", file=f),
        ]))
        self.sb.write("more/dir", dir_file(["* Beta: (beta).         The beta manual.",
                                            "* readerguide: (readerguide).  The reader."]))
        out = self.sb.path("out.txt")
        # With an output the session starts, finds the node and writes it.
        t = self.start("--show-options", "-o", out, "info")
        self.assertEqual(0, t.wait_exit())
        # The Top node written instead is a fault of the search, never a skip.
        self.assertEqual(b"File: readerguide.info,  Node: Invoking readerguide,  Up: Top\n\n"
                         b"Options of the reader.\n", self.sb.read("out.txt"))

    def test_the_shipped_manual_of_the_reader(self):
        # The reader's own manual as it is installed, with its dir entry.
        guide = os.path.join(os.path.abspath(SOURCE), "doc", "readerguide.info")
        shutil.copy(guide, self.sb.path("more"))
        r = self.sb.run("dirmaint", self.sb.path("more", "readerguide.info"), self.sb.path("more", "dir"))
        self.assertEqual(0, r.status, r)
        out = self.sb.path("out.txt")
        t = self.start("--show-options", "-o", out, "info")
        self.assertEqual(0, t.wait_exit())
        written = self.sb.read("out.txt")
        self.assertTrue(written.startswith(b"File: readerguide.info,  Node: Invoking info,  Next: Screen,"),
                        written[:200])
        self.assertIn(b"\n'-O', '--show-options', '--usage'\n", written)


class Apropos(IndexTest):
    def test_every_manual_of_the_merged_dir(self):
        r = self.sb.run("info", "--apropos", "foo")
        self.assertEqual(0, r.status, r)
        self.assertEqual(b"", r.err)
        # alpha once although the dir names it twice; gamma by its label.
        self.assertEqual(
            '"(alpha)Usage" -- foobar\n'
            '"(alpha)Intro" -- foo\n'
            '"(alpha)Usage" -- Foo\n'
            '"(alpha)Usage" -- foo <1>\n'
            '"(beta)Top" -- foo in beta\n'
            '"(gamma)Top" -- Food\n',
            r.out_text)

    def test_results_that_cannot_be_written(self):
        with open("/dev/full", "wb") as full:
            proc = subprocess.run([program("info"), "--apropos", "foo"], stdout=full, stderr=subprocess.PIPE,
                                  env=self.sb.env, cwd=self.sb.dir)
        self.assertEqual((1, b"info: standard output: No space left on device\n"), (proc.returncode, proc.stderr))

    def test_nothing_found(self):
        empty = self.sb.path("empty")
        self.sb.write("empty/nomenu/dir", b"\x1f\nFile: dir,\tNode: Top\n\nNo menu here.\n")
        for infopath in (self.sb.env["INFOPATH"], empty, self.sb.path("empty", "nomenu")):
            with self.subTest(infopath=infopath):
                r = self.sb.run("info", "--apropos", "zzz", env={"INFOPATH": infopath})
                self.assertEqual(0, r.status, r)
                self.assertEqual(b"", r.out)
                self.assertEqual(b"info: No available info files have `zzz' in their indices.\n", r.err)


if __name__ == "__main__":
    unittest.main()
