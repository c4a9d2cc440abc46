"""Node lookups on ordinary set-ups: split compressed manuals in a relative
directory, and goto-node from a window
whose node has no file."""

import gzip
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "info"))

from harness import SandboxTest, Tmux, program, shquote  # noqa: E402
from infodoc import info_file, node, split_document  # noqa: E402

WELCOME_START = "Welcome to Info version 5.1. Type "

TOP = node("Top", "The top.", menu=[("Some Node", ""), ("Last", "")], file="big.info")
SOME = node("Some Node", "Some text of the second subfile.", up="Top", file="big.info")
LAST = node("Last", "The last node.", up="Top", file="big.info")


class InTmux(SandboxTest):
    def start(self, cwd, *args, width=80):
        """The reader on args, run in the directory cwd, once its welcome line is shown."""
        command = "cd %s && exec %s" % (shquote(cwd), " ".join(shquote(a) for a in [program("info")] + list(args)))
        t = Tmux(self.sb, ["sh", "-c", command], width=width)
        self.addCleanup(t.kill)
        t.wait_for(WELCOME_START)
        return t

    def wait_rows(self, t, predicate, what, timeout=10):
        deadline = time.time() + timeout
        rows = []
        while time.time() < deadline:
            rows = t.screen().split("\n")
            if len(rows) >= 24 and predicate(rows):
                return rows
            time.sleep(0.05)
        self.fail("timed out waiting for %s; screen was:\n%s" % (what, "\n".join(rows)))


class RelativeSplitManuals(InTmux):
    """A manual split in three, in the directory docs of the sandbox, which
    the tests run in, so that every path to it is relative."""

    def write_manual(self, main_suffix, sub_suffix):
        for name, data in split_document("big.info", [[TOP], [SOME], [LAST]]).items():
            suffix = main_suffix if name == "big.info" else sub_suffix
            self.sb.write("docs/" + name + suffix, gzip.compress(data) if suffix == ".gz" else data)

    def test_subfiles_are_found_beside_the_main_file(self):
        nowhere = self.sb.path("nowhere")
        docs = self.sb.path("docs")
        ways = [
            (["-d", "docs", "-f", "big"], {"INFOPATH": nowhere}, self.sb.dir),
            (["-f", "big"], {"INFOPATH": "docs"}, self.sb.dir),
            (["-f", "big"], {"INFOPATH": "./docs"}, self.sb.dir),
            (["--file", "docs/big"], {"INFOPATH": None}, self.sb.dir),
            # The main file found by its own name: its path has no directory.
            (["-f", "big.info"], {"INFOPATH": nowhere}, docs),
        ]
        for main_suffix, sub_suffix in ((".gz", ".gz"), ("", ".gz"), ("", "")):
            for old in os.listdir(docs) if os.path.isdir(docs) else ():
                os.remove(os.path.join(docs, old))
            self.write_manual(main_suffix, sub_suffix)
            for args, env, cwd in ways:
                if args[-1] == "big.info":
                    args = args[:-1] + ["big.info" + main_suffix]
                what = (main_suffix, sub_suffix, args, env)
                for wanted, output in (("Some Node", SOME), ("Last", LAST)):
                    r = self.sb.run("info", *args, "-n", wanted, "-o", "-", env=env, cwd=cwd)
                    self.assertEqual((0, output), (r.status, r.out), what)
                # A menu argument reaches its node in a subfile too.
                r = self.sb.run("info", *args, "Some", "-o", "-", env=env, cwd=cwd)
                self.assertEqual((0, SOME), (r.status, r.out), what)

    def test_interactive_reader_moves_between_subfiles(self):
        self.write_manual(".gz", ".gz")
        self.sb.env["INFOPATH"] = "docs"
        t = self.start(self.sb.dir, "-f", "big")
        t.send("m")
        t.wait_for("Menu item:")
        t.send_literal("Last")
        t.send("Enter")
        t.wait_for("The last node.")
        t.send("u", "m")
        t.send_literal("Some")
        t.send("Enter")
        rows = t.wait_for("Some text of the second subfile.").split("\n")
        self.assertTrue(rows[22].startswith("--zz-Info: (big.info.gz)Some Node, 3 lines --All-- Subfile: big.info-2.gz-"), rows)
        self.assertEqual("", rows[23].strip())


class GotoNodeFromAGeneratedNode(InTmux):
    def test_a_node_without_a_file_looks_in_dir(self):
        self.sb.write("infodir/dir", b"\x1f\nFile: dir,  Node: Top\n\nThe top of the tree.\n\n* Menu:\n\n* Big: (big).\n")
        self.sb.write("infodir/big.info", info_file([TOP, SOME, LAST]))
        t = self.start(self.sb.dir, "-f", "big", "-n", "Last")
        t.send("h")  # the help window, a node the reader made
        self.wait_rows(t, lambda rows: any("*Info Help*" in r for r in rows), "the help window")
        t.send("g")
        t.wait_for("Goto node:")
        t.send_literal("Top")
        t.send("Enter")
        rows = self.wait_rows(t, lambda rows: any("The top of the tree." in r for r in rows), "the dir node")
        self.assertEqual("", rows[23].strip(), rows)


if __name__ == "__main__":
    unittest.main()
