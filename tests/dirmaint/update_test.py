"""dirmaint end to end: placing entries in sections, new sections, deletion
and round trips, on dir files and documents that the tests write."""

import os
import unittest

from dirfixtures import TEMPLATE, DirmaintTest, dir_text, doc_text, lay

ALPHA = lay("* Alpha: (alpha).", "First.")
GAMMA = lay("* Gamma: (gamma).", "Third.")
ZED = lay("* Zed: (zed).", "Last.")


class Insertion(DirmaintTest):
    def test_entries_land_in_menu_order(self):
        self.write("dir", dir_text(("Utilities", [ALPHA, GAMMA]), ("Zed", [ZED])))
        self.write(
            "doc.info",
            doc_text((["Utilities"], ["* Beta: (beta).   Second.", "* Zulu: (doc).   After all."])),
        )
        self.ok("doc.info", "dir")
        beta = lay("* Beta: (beta).", "Second.")
        zulu = lay("* Zulu: (doc).", "After all.")
        self.assertEqual(dir_text(("Utilities", [ALPHA, beta, GAMMA, zulu]), ("Zed", [ZED])), self.read("dir"))

    def test_old_entry_is_replaced_or_kept(self):
        old = [lay("* Doc: (doc).", "Old text that is"), "                                  continued here."]
        other = lay("* Other: (other).", "Stays.")
        start = dir_text(("Utilities", old + [other]))
        doc = doc_text((["Utilities"], ["* Extra: (doc)Extra.  Also new.", "* Doc: (doc).  New text."]))
        self.write("doc.info", doc)
        extra = lay("* Extra: (doc)Extra.", "Also new.")

        self.write("dir", start)
        self.ok("doc.info", "dir")
        self.assertEqual(dir_text(("Utilities", [lay("* Doc: (doc).", "New text."), extra, other])), self.read("dir"))

        # Keeping the old one does not keep the document's other entry out.
        self.write("dir", start)
        self.ok("--keep-old", "doc.info", "dir")
        self.assertEqual(dir_text(("Utilities", old + [extra, other])), self.read("dir"))

    def test_reinstalling_changes_nothing(self):
        # Sorted without regard to case, with an empty line between entries:
        # the entries stay where they are.
        texts = [
            lay("* apple: (doc).", "Fruit."),
            "",
            lay("* Banana: (banana).", "Yellow."),
            lay("* cherry: (doc)Cherry.", "Red."),
        ]
        start = dir_text(("Texts", texts), ("More", [ZED]))
        self.write("dir", start)
        self.write(
            "doc.info",
            doc_text(
                (
                    ["Texts"],
                    ["* apple: (doc).  Fruit.", "* cherry: (doc)Cherry.  Red."],
                )
            ),
        )
        self.ok("doc.info", "dir")
        self.assertEqual(start, self.read("dir"))

    def test_reinstalling_into_a_built_dir_changes_nothing(self):
        docs = {
            "one.info": doc_text((["Zebra"], ["* One: (one).  The first."])),
            "two.info": doc_text(
                (["Apes", "Zebra"], ["* Two: (two).  The second, in both sections, with a description", "  that takes two lines."])
            ),
            "three.info": doc_text((["Middle"], ["* Three: (three).  Third."]), (["Apes"], ["* T3: (three)T.  x"])),
        }
        for name, text in docs.items():
            self.write(name, text)
            self.ok(name, "dir")
        built = self.read("dir")
        self.assertIn("\nApes\n", built)
        self.assertIn("\n" + " " * 34 + "description that takes two lines.\n", built)
        for name in docs:
            self.ok(name, "dir")
            self.assertEqual(built, self.read("dir"), name)

    def test_new_sections_alphabetically_or_appended(self):
        start = dir_text(("Alpha", [ALPHA]), ("Mike", [GAMMA]))
        self.write("doc.info", doc_text((["kilo", "Zulu"], ["* zeta: (doc)z.  Z.", "* Eta: (doc)e.  E."])))
        new = [lay("* Eta: (doc)e.", "E."), lay("* zeta: (doc)z.", "Z.")]

        self.write("dir", start)
        self.ok("doc.info", "dir")
        self.assertEqual(
            dir_text(("Alpha", [ALPHA]), ("kilo", new), ("Mike", [GAMMA]), ("Zulu", new)), self.read("dir")
        )

        self.write("dir", start)
        self.ok("--append-new-sections", "doc.info", "dir")
        self.assertEqual(
            dir_text(("Alpha", [ALPHA]), ("Mike", [GAMMA]), ("Zulu", new), ("kilo", new)), self.read("dir")
        )

    def test_new_first_section_goes_inside_the_menu(self):
        self.write("doc.info", doc_text((["Aardvarks"], ["* X: (x).  Ex."])))
        x = lay("* X: (x).", "Ex.")
        self.write("dir", dir_text(("Beta", [GAMMA])))
        self.ok("doc.info", "dir")
        self.assertEqual(dir_text(("Aardvarks", [x]), ("Beta", [GAMMA])), self.read("dir"))

        # Also when no empty line follows "* Menu:".
        self.write("dir", dir_text(("Beta", [GAMMA]), blank_after_menu=False))
        self.ok("doc.info", "dir")
        self.assertTrue(self.read("dir").endswith("* Menu:\n\nAardvarks\n" + x + "\nBeta\n" + GAMMA + "\n"))

    def test_a_section_is_never_made_twice(self):
        entry = lay("* X: (x).", "Ex.")
        cases = [
            ("named twice, present", dir_text(("Texts", [ALPHA])), ["--section", "Texts", "--section", "Texts"], [], "Texts"),
            ("named twice, missing", dir_text(("Other", [ALPHA])), ["--section", "New", "--section", "New"], [], "New"),
            ("twice in the document", dir_text(("Other", [ALPHA])), [], ["New", "New"], "New"),
            ("also found by regex", dir_text(("Texts", [ALPHA])), ["--regex", "^tex", "--section", "Texts"], [], "Texts"),
        ]
        for label, start, args, doc_sections, section in cases:
            with self.subTest(label):
                self.write("dir", start)
                self.write("doc.info", doc_text((doc_sections, ["* X: (x).  Ex."])))
                self.ok(*args, "doc.info", "dir")
                out = self.read("dir")
                self.assertEqual(1, out.count("\n%s\n" % section), out)
                self.assertEqual(1, out.count(entry), out)

    def test_regex_sections_and_the_old_three_argument_form(self):
        start = dir_text(("Text tools", [ALPHA]), ("Textbooks", [GAMMA]), ("Other", [ZED]))
        self.write("doc.info", doc_text((["Docsec"], ["* X: (x).  Ex."])))
        x = lay("* X: (x).", "Ex.")

        self.write("dir", start)
        self.ok("--regex", "^TEX", "doc.info", "dir")
        self.assertEqual(
            dir_text(("Text tools", [ALPHA, x]), ("Textbooks", [GAMMA, x]), ("Other", [ZED])), self.read("dir")
        )

        # A pattern that matches nothing leaves the document's own sections.
        self.write("dir", start)
        self.ok("--regex", "^nothing", "doc.info", "dir")
        self.assertEqual(
            dir_text(("Docsec", [x]), ("Text tools", [ALPHA]), ("Textbooks", [GAMMA]), ("Other", [ZED])),
            self.read("dir"),
        )

        # "--section R SEC" is "--regex=R --section=SEC --add-once": only the
        # first insertion is written.
        self.write("dir", start)
        self.ok("--section", "^tex", "Other", "doc.info", "dir")
        self.assertEqual(
            dir_text(("Text tools", [ALPHA, x]), ("Textbooks", [GAMMA]), ("Other", [ZED])), self.read("dir")
        )

        # With a file of that name, the arguments are the ordinary option.
        self.write("Other", "not a section\n")
        self.write("dir", start)
        r = self.dm("--test", "--debug", "--section", "^tex", "Other", "doc.info", "dir")
        self.assertEqual(0, r.status, r)
        self.assertIn("excess command line argument `dir'", r.err_text)
        self.assertIn("debug: reading dir file doc.info\n", r.out_text)
        self.assertEqual(start, self.read("dir"))

        # Also when it is a FIFO that nobody writes to: testing whether it
        # opens does not wait for a writer.
        os.mkfifo(self.sb.path("Fifo"))
        r = self.dm("-i", "doc.info", "-d", "dir", "--section", "^tex", "Fifo", timeout=10)
        self.assertEqual((0, "dirmaint: excess command line argument `Fifo'\n"), (r.status, r.err_text), r)
        self.assertEqual(
            dir_text(("^tex", [x]), ("Text tools", [ALPHA]), ("Textbooks", [GAMMA]), ("Other", [ZED])),
            self.read("dir"),
        )

    def test_entries_from_the_command_line(self):
        bare = "This is doc.info, with no directory entry.\n"
        with_entry = doc_text((["Docsec"], ["* Doc: (doc).  From the document."]))
        cases = [
            (bare, ["--name", "Foo"], None, "Miscellaneous", "* Foo: (doc).\n"),
            (bare, ["--name", "Foo", "--no-indent"], None, "Miscellaneous", "* Foo: (doc). \n"),
            (bare, ["--menuentry", "Foo", "--description", "Does foo."], None, "Miscellaneous",
             lay("* Foo: (doc).", "Does foo.") + "\n"),
            (bare, ["--description", "Helps."], None, "Miscellaneous", lay("* doc: (doc).", "Helps.") + "\n"),
            (bare, ["--entry", "* X: (x).  Desc"], None, "Miscellaneous", lay("* X: (x).", "Desc") + "\n"),
            (bare, ["--item", "* X: (x).  Desc"], {"DIRMAINT_NO_INDENT": ""}, "Miscellaneous", "* X: (x).  Desc\n"),
            (bare, ["--section", "Mine", "--entry", "* B: (b).  Two", "--entry", "* a: (a).  One"], None, "Mine",
             lay("* a: (a).", "One") + "\n" + lay("* B: (b).", "Two") + "\n"),
            # The document's description and sections complete a bare name.
            (with_entry, ["--name", "Foo"], None, "Docsec", lay("* Foo: (doc).", "From the document.") + "\n"),
        ]
        for doc, args, env, section, want in cases:
            with self.subTest(args=args, env=env):
                self.write("doc.info", doc)
                self.write("dir", dir_text())
                self.ok(*args, "doc.info", "dir", env=env)
                self.assertEqual(dir_text() + "\n%s\n" % section + want, self.read("dir"))

    def test_layout_options(self):
        desc = "aaaa bbbb cccc dddd eeee"
        self.write("doc.info", doc_text((["Individual utilities"], ["* u: (u).  " + desc])))
        cases = [
            ([], "* u: (u).".ljust(48) + desc + "\n"),
            (["--calign", "20"], "* u: (u).".ljust(19) + desc + "\n"),
            (["--calign", "20", "--max-width", "0x28"],
             "* u: (u).".ljust(19) + "aaaa bbbb cccc dddd \n" + " " * 50 + "eeee\n"),
            (["--calign", "20", "--align", "3", "--maxwidth", "30"],
             "* u: (u).".ljust(19) + "aaaa bbbb \n  cccc dddd eeee\n"),
        ]
        for args, want in cases:
            with self.subTest(args=args):
                self.write("dir", dir_text())
                self.ok(*args, "doc.info", "dir")
                self.assertEqual(dir_text() + "\nIndividual utilities\n" + want, self.read("dir"))


class Deletion(DirmaintTest):
    def test_insert_then_delete_gives_the_file_back(self):
        keep = [ALPHA, GAMMA]
        cases = [
            ("existing section", dir_text(("Texts", keep), ("Zed", [ZED])), "Texts"),
            ("new last section", dir_text(("Alpha", keep)), "Zoo"),
            ("new middle section", dir_text(("Alpha", keep), ("Zed", [ZED])), "Middle"),
            ("new first section", dir_text(("Beta", keep)), "Aardvark"),
            ("new first, no empty line", dir_text(("Beta", keep), blank_after_menu=False), "Aardvark"),
            ("Top before another node", dir_text(("Alpha", keep), tail="\x1f\nFile: dir,\tNode: Next\n\nText.\n"), "Zoo"),
            ("new dir file", None, "Zoo"),
        ]
        doc = ["* Doc: (doc).  A description that is long enough to be wrapped onto a", "  second line.",
               "* Doc tool: (doc)Invoking.  Running it."]
        for i, (label, start, section) in enumerate(cases):
            with self.subTest(label):
                dirfile = "dir-%d" % i
                if start is not None:
                    self.write(dirfile, start)
                self.write("doc.info", doc_text(([section], doc)))
                self.ok("doc.info", dirfile)
                installed = self.read(dirfile)
                self.assertIn("\n" + " " * 34 + "wrapped onto a second line.\n", installed)
                self.assertIn("\n* Doc tool: (doc)Invoking.", installed)
                self.ok("--delete", "doc.info", dirfile)
                self.assertEqual(start if start is not None else TEMPLATE, self.read(dirfile))

    def test_empty_sections_go_unless_keep_old(self):
        doc_entry = [lay("* doc: (doc).", "Gone soon."), "                                  with more."]
        start = dir_text(("Keep", [ALPHA]), ("Gone", doc_entry), ("Also", [ZED]))
        self.write("doc.info", "No entries here, nothing to read.\n")
        self.write("dir", start)
        self.ok("--remove", "doc.info", "dir")
        self.assertEqual(dir_text(("Keep", [ALPHA]), ("Also", [ZED])), self.read("dir"))

        self.write("dir", start)
        self.ok("--delete", "--keep-old", "doc.info", "dir")
        self.assertEqual(dir_text(("Keep", [ALPHA]), ("Gone", []), ("Also", [ZED])), self.read("dir"))

        # A section that held only empty lines goes too once anything went.
        self.write("dir", dir_text(("Keep", [ALPHA] + doc_entry), ("Empty", [""])))
        self.ok("-r", "doc.info", "dir")
        self.assertEqual(dir_text(("Keep", [ALPHA])) + "\n", self.read("dir"))

    def test_nothing_to_delete(self):
        start = dir_text(("Keep", [ALPHA]))
        self.write("dir", start)
        self.write("doc.info", "No entries.\n" * 3)
        r = self.dm("--delete", "doc.info", "dir")
        self.assertEqual(0, r.status, r)
        self.assertEqual("dirmaint: warning: no entries found for `doc.info'; nothing deleted\n", r.err_text)
        self.assertEqual(start, self.read("dir"))
        self.ok("--delete", "--quiet", "doc.info", "dir")
        self.assertEqual(start, self.read("dir"))

    def test_deletion_reads_the_document_unless_exact(self):
        start = dir_text(("Keep", [ALPHA, lay("* T: (tools/doc.info).", "Exact."), lay("* D: (doc).", "Loose.")]))
        self.write("dir", start)
        self.fails("--delete", "tools/doc.info", "dir", message="dirmaint: No such file or directory for tools/doc.info\n")
        self.assertEqual(start, self.read("dir"))
        self.ok("--remove-exactly", "tools/doc.info", "dir")
        self.assertEqual(dir_text(("Keep", [ALPHA, lay("* D: (doc).", "Loose.")])), self.read("dir"))


class BadInput(DirmaintTest):
    def test_document_without_entries_or_with_broken_blocks(self):
        start = dir_text(("Keep", [ALPHA]))
        cases = [
            ("binary garbage \x00\x01\x02\xff\xfe with no entry\n" * 4, [], 0,
             "dirmaint: warning: no info dir entry in `doc.info'\n"),
            ("plain text\n" * 3, ["--quiet"], 0, ""),
            ("x\nSTART-INFO-DIR-ENTRY\n* a: (a).\n", [], 1,
             "dirmaint: START-INFO-DIR-ENTRY without matching END-INFO-DIR-ENTRY\n"),
            ("x\n* a: (a).\nEND-INFO-DIR-ENTRY\nmore\n", ["--delete"], 1,
             "dirmaint: END-INFO-DIR-ENTRY without matching START-INFO-DIR-ENTRY\n"),
            ("tiny\n", [], 1, "dirmaint: doc.info: empty file\n"),
        ]
        for doc, args, status, message in cases:
            with self.subTest(doc=doc[:20], args=args):
                self.write("dir", start)
                self.write("doc.info", doc.encode("latin-1"))
                r = self.dm(*args, "doc.info", "dir")
                self.assertEqual(status, r.status, r)
                self.assertEqual(message, r.err_text)
                self.assertEqual(start, self.read("dir"))

    def test_empty_entry_block_replaces_nothing(self):
        self.write("dir", dir_text(("Texts", [ALPHA, GAMMA])))
        self.write("doc.info", doc_text((["Texts"], [])))
        self.ok("doc.info", "dir")
        out = self.read("dir")
        self.assertIn(ALPHA + "\n" + GAMMA + "\n", out)

    def test_dir_without_top_or_menu(self):
        self.write("doc.info", doc_text((["New"], ["* X: (x).  Ex."])))
        garbage = "garbage\x01\x02\xff line\n\x1f\nFile: dir,\tNode: Other\n\n* Menu:\n\nSec\n* a: (a).\n"
        cases = [
            ("no Top node", garbage, garbage),
            ("no separator at all", "just some text\nand more\n", "just some text\nand more\n"),
            ("no final newline", "just some text\nno newline", "just some text\nno newline\n"),
            # Top without a menu: the new section follows Top's text.
            ("no menu", HEAD_ONLY, HEAD_ONLY + "\nNew\n" + lay("* X: (x).", "Ex.") + "\n"),
        ]
        for label, start, want in cases:
            with self.subTest(label):
                self.write("dir", start.encode("latin-1"))
                self.ok("doc.info", "dir")
                self.assertEqual(want.encode("latin-1"), self.sb.read("dir"))


HEAD_ONLY = "Preamble.\n\x1f\nFile: dir,\tNode: Top,\tThe top\n\nText of the node.\n"


if __name__ == "__main__":
    unittest.main()
