"""entrysort's failures: messages, exit statuses, and what stays written."""

import os
import unittest

from harness import SandboxTest

GOOD = "\\entry{b}{2}{b}\n\\entry{a}{1}{a}\n"
GOOD_OUT = b"\\initial {A}\n\\entry {a}{1}\n\\initial {B}\n\\entry {b}{2}\n"


class ErrorsTest(SandboxTest):
    def exists(self, name):
        return os.path.exists(self.sb.path(name))

    def test_files_that_cannot_be_read_or_written_end_the_run(self):
        self.sb.write("good.cp", GOOD)
        os.mkdir(self.sb.path("dir.cp"))
        cases = [
            (("good.cp", "missing.cp"), "entrysort: missing.cp: No such file or directory\n"),
            (("good.cp", "dir.cp"), "entrysort: dir.cp: Is a directory\n"),
            (("good.cp", "good.cp", "-o", "no/such/dir"), "entrysort: no/such/dir: No such file or directory\n"),
            (("good.cp", "good.cp", "-o", "/dev/full"), "entrysort: /dev/full: No space left on device\n"),
        ]
        for args, err in cases:
            with self.subTest(args=args):
                if self.exists("good.cps"):
                    os.unlink(self.sb.path("good.cps"))
                r = self.sb.run("entrysort", *args)
                self.assertEqual(1, r.status, r)
                self.assertEqual(err, r.err_text)
                # The first file's index was written whole before the failure.
                self.assertEqual(GOOD_OUT, self.sb.read("good.cps"))

    def test_unreadable_file(self):
        self.sb.write("secret.cp", GOOD, mode=0)
        r = self.sb.run("entrysort", "secret.cp", prefix=self.unprivileged("entrysort"))
        self.assertEqual(1, r.status, r)
        self.assertEqual("entrysort: secret.cp: Permission denied\n", r.err_text)

    def test_a_file_of_2_gib_is_too_large(self):
        path = self.sb.path("huge.cp")
        with open(path, "wb") as f:
            f.truncate(1 << 31)  # sparse: nothing is written
        r = self.sb.run("entrysort", "huge.cp")
        self.assertEqual(1, r.status, r)
        self.assertEqual("entrysort: huge.cp: file too large\n", r.err_text)
        self.assertFalse(self.exists("huge.cps"))

    def test_files_that_are_not_index_files_are_skipped(self):
        self.sb.write("text.cp", "just text\n\\entry{a}{1}{a}\n")
        self.sb.write("late.cp", "\\entry{a}{1}{a}\nnot an entry\n")
        self.sb.write("nobrace.cp", "\\entry\n")
        self.sb.write("good.cp", GOOD)
        r = self.sb.run("entrysort", "text.cp", "late.cp", "nobrace.cp", "good.cp")
        self.assertEqual(0, r.status, r)
        self.assertEqual(
            "entrysort: text.cp: not a quillmark index file\n"
            "entrysort: late.cp: not a quillmark index file\n"
            "entrysort: nobrace.cp: not a quillmark index file\n",
            r.err_text,
        )
        for name in ("text.cps", "late.cps", "nobrace.cps"):
            self.assertFalse(self.exists(name), name)
        self.assertEqual(GOOD_OUT, self.sb.read("good.cps"))

    def test_an_entry_without_page_ends_the_run_and_keeps_what_was_written(self):
        self.sb.write("doc.cp", "\\entry{a}{1}{a}\n\\entry{b}{}{b}\n")
        # A line without a brace runs into the next one: one record, with an
        # empty sort key and no page.
        self.sb.write("swallow.cp", "\\entry{a}{1}{a}\n\\zz\n\\entry{b}{2}{b}\n")
        self.sb.write("after.cp", GOOD)
        cases = [
            ("doc.cp", "entrysort: No page number in \\entry{b}{}{b}\n", b"\\initial {A}\n\\entry {a}{1"),
            ("swallow.cp", "entrysort: No page number in \\zz\n", b""),
        ]
        for name, err, out in cases:
            with self.subTest(name=name):
                r = self.sb.run("entrysort", name, "after.cp")
                self.assertEqual(1, r.status, r)
                self.assertEqual(err, r.err_text)
                self.assertEqual(out, self.sb.read(name + "s"))
                self.assertFalse(self.exists("after.cps"))

    def test_an_existing_output_is_kept_until_the_input_is_known_good(self):
        self.sb.write("bad.cp", "garbage\n")
        self.sb.write("bad.cps", "old index\n")
        r = self.sb.run("entrysort", "bad.cp")
        self.assertEqual(0, r.status, r)
        self.assertEqual(b"old index\n", self.sb.read("bad.cps"))


if __name__ == "__main__":
    unittest.main()
