"""Node lookups on ordinary set-ups: split compressed manuals in a relative
directory, manuals with embedded image tags, and goto-node from a window
whose node has no file."""

import gzip
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "info"))

from harness import SandboxTest, Tmux, program, shquote  # noqa: E402
from infodoc import assemble, info_file, name_of, node, split_document, tag_table  # noqa: E402

WELCOME_START = "Welcome to Info version 5.1. Type "

TOP = node("Top", "The top.", menu=[("Some Node", ""), ("Last", "")], file="big.info")
SOME = node("Some Node", "Some text of the second subfile.", up="Top", file="big.info")
LAST = node("Last", "The last node.", up="Top", file="big.info")


def image(alt, src="picture.png"):
    """An embedded image tag, which the reader replaces by its alt text."""
    return '\0\b[image src="%s" alt="%s"\0\b]' % (src, alt)


class InTmux(SandboxTest):
    def start(self, cwd, *args, width=80):
        """The reader on args, run in the directory cwd, once its first screen is drawn."""
        command = "cd %s && exec %s" % (shquote(cwd), " ".join(shquote(a) for a in [program("info")] + list(args)))
        t = Tmux(self.sb, ["sh", "-c", command], width=width)
        self.addCleanup(t.kill)
        t.wait_first_screen(WELCOME_START)
        return t

    def wait_rows(self, t, predicate, what, timeout=10):
        return t.wait_rows(predicate, what, timeout)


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
        # The mode line comes after the window's rows.
        rows = self.wait_rows(t, lambda rows: rows[22].startswith("--zz-Info: (big.info.gz)Some Node, "), "Some Node")
        self.assertEqual("Some text of the second subfile.", rows[2])
        self.assertTrue(rows[22].startswith("--zz-Info: (big.info.gz)Some Node, 3 lines --All-- Subfile: big.info-2.gz-"), rows)
        self.assertEqual("", rows[23].strip())


def picture_nodes(src):
    """Pictures, whose image tag (with a source name src) comes before the
    node Later and its anchor Mark, the spot after the picture."""
    return [
        node("Pictures", "Before the picture.\n%s\nAfter the picture." % image("a sunset", src), file="pics.info"),
        node("Later", "Text of a later node.\nThe marked spot is here.\n", up="Pictures", file="pics.info"),
        node("End", "The end.", up="Pictures", file="pics.info"),
    ]


def split_pictures(nodes):
    """{file name: bytes} of pics.info split in two, the nodes in the second
    subfile, with the anchor Mark in the main file's tag table."""
    files = split_document("pics.info", [[node("Top", "t", file="pics.info")], nodes])
    main = files["pics.info"]
    preamble = main[: main.index(b"\x1f")]
    offset = int(main.split(b"\npics.info-2: ", 1)[1].split(b"\n", 1)[0])
    mark = files["pics.info-2"].index(b"The marked spot") - len(preamble) + offset
    head, rest = main.split(b"\nNode: End\x7f", 1)
    files["pics.info"] = head + b"\nRef: Mark\x7f%d\nNode: End\x7f" % mark + rest
    return files


def expanded(text):
    """The node's text as the reader shows it: image tags replaced by their alt text."""
    return re.sub(rb"\0\x08\[image [^\0]*\0\x08\]", b"a sunset", text)


def single_file(nodes, shift=None):
    """nodes in one file with a tag table and the anchor Mark."""
    text, positions = assemble(nodes)
    entries = [(name_of(n), p + (shift or {}).get(name_of(n), 0), False) for n, p in zip(nodes, positions)]
    entries.append(("Mark", text.index(b"The marked spot"), True))
    return text + tag_table(sorted(entries, key=lambda e: e[1]))


class ImageTags(InTmux):
    """Tag tables count the bytes of the file as written, image tags
    included; the reader's text has them replaced."""

    def test_nodes_after_an_image_are_found(self):
        # A long source name: the expansion removes more bytes than a node
        # is ever looked for around its recorded position.
        nodes = picture_nodes("x" * 1500)
        files = split_pictures(nodes)
        for name, data in files.items():
            self.sb.write("infodir/" + name + ".gz", gzip.compress(data))
        self.sb.write("infodir/one.info", single_file(nodes))
        for f in ("pics", "one"):
            for wanted in ("Later", "End"):
                want = [n for n in nodes if name_of(n) == wanted][0]
                r = self.sb.run("info", "-f", f, "-n", wanted, "-o", "-")
                self.assertEqual((0, expanded(want)), (r.status, r.out), (f, wanted, r))
            # The anchor's spot follows the text too.
            r = self.sb.run("info", "-f", f, "-n", "Mark", "-o", "-")
            self.assertEqual((0, expanded(nodes[1])), (r.status, r.out), (f, r))

    def test_mode_line_says_tags_out_of_date_only_when_they_are(self):
        nodes = picture_nodes("picture.png")
        files = split_pictures(nodes)
        for name, data in files.items():
            self.sb.write("infodir/" + name + ".gz", gzip.compress(data))
        self.sb.write("infodir/one.info", single_file(nodes))
        self.sb.write("infodir/stale.info", single_file(nodes, shift={"Later": 40}))
        for f, out_of_date in (("pics", False), ("one", False), ("stale", True)):
            # Wide enough for the whole mode line.
            t = self.start(self.sb.dir, "-f", f, "-n", "Mark", width=120)
            # The anchor puts the cursor on its spot, once the window is drawn.
            s = t.wait(lambda s: "(%s" % f in s.rows[22] and s.rows[s.cursor[1]].startswith("The marked spot"),
                       "the mode line of %s, the cursor on the anchor's spot" % f)
            rows = s.rows
            self.assertEqual(out_of_date, "*** Tags out of Date ***" in rows[22], rows[22])
            self.assertIn("Info: (%s.info" % f, rows[22])
            self.assertIn(",  Node: Later,", rows[0])
            t.kill()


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
        self.wait_rows(t, lambda rows: "The top of the tree." in rows and rows[22].startswith("-----Info: (dir)Top,")
                       and rows[23].strip() == "", "the dir node, the echo area cleared")

    def test_the_invocation_node_from_a_node_without_a_file_is_looked_for_from_dir(self):
        self.sb.write("infodir/dir", b"\x1f\nFile: dir,  Node: Top\n\nThe top of the tree.\n\n* Menu:\n\n* Big: (big).\n")
        self.sb.write("infodir/big.info", info_file([TOP, SOME, LAST]))
        t = self.start(self.sb.dir, "-f", "big", "-n", "Last")
        t.send("h")
        self.wait_rows(t, lambda rows: any("*Info Help*" in r for r in rows), "the help window")
        t.send("O")
        t.wait_for("Find Invocation node of")
        t.send("Enter")
        self.wait_rows(t, lambda rows: "The top of the tree." in rows and rows[22].startswith("-----Info: (dir)Top,")
                       and rows[23].strip() == "", "the dir node, the echo area cleared")


if __name__ == "__main__":
    unittest.main()
