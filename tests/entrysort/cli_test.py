"""entrysort's command line: options, the pairing of -o with its input,
the default output names, usage and version texts."""

import os
import unittest

from harness import SandboxTest

USAGE = (
    "Usage: entrysort [OPTION]... FILE...\n"
    "Generate a sorted index for each TeX output FILE.\n"
    "Usually FILE... is specified as `foo.??' for a document `foo.quill'.\n"
    "\n"
    "Options:\n"
    " -h, --help \tdisplay this help and exit\n"
    " -o, --output FILE\tsend output to FILE\n"
    " --version \tdisplay version information and exit\n"
)

ENTRY_A = "\\entry{a}{1}{a}\n"
ENTRY_B = "\\entry{b}{2}{b}\n"


class CommandLineTest(SandboxTest):
    def test_help_goes_to_standard_output(self):
        for opt in ("--help", "-h"):
            r = self.sb.run("entrysort", opt, "ignored.cp")
            self.assertEqual(0, r.status, r)
            self.assertTrue(r.out_text.startswith(USAGE), r)
            self.assertEqual(b"", r.err)
            self.assertFalse(os.path.exists(self.sb.path("ignored.cps")))

    def test_version(self):
        r = self.sb.run("entrysort", "--version")
        self.assertEqual(0, r.status, r)
        lines = r.out_text.split("\n")
        self.assertEqual("entrysort (Moth quillmark) 5.1", lines[0])
        self.assertEqual("", lines[1])
        self.assertTrue(lines[2], r)

    @unittest.skipUnless(os.path.exists("/dev/full"), "no /dev/full")
    def test_help_or_version_that_cannot_be_written_fails(self):
        for args in (["--help"], ["--version"]):
            with self.subTest(args=args), open("/dev/full", "wb") as full:
                r = self.sb.run("entrysort", *args, stdout=full)
                self.assertEqual(1, r.status, r)
                self.assertEqual("entrysort: write error: No space left on device\n", r.err_text)
        # Sorting prints nothing, so a full standard output is no failure.
        self.sb.write("a.cp", ENTRY_A)
        with open("/dev/full", "wb") as full:
            r = self.sb.run("entrysort", "a.cp", stdout=full)
        self.assertEqual((0, b""), (r.status, r.err))
        self.assertEqual(b"\\entry {a}{1}\n", self.sb.read("a.cps"))

    def test_bad_command_lines_print_usage_on_standard_error(self):
        self.sb.write("a.cp", ENTRY_A)
        cases = [
            (),
            ("-x", "a.cp"),
            ("--", "a.cp"),
            ("-", "a.cp"),
            # Options are spelled out whole, with no "=" form.
            ("--out", "x", "a.cp"),
            ("--output=x", "a.cp"),
            ("--hel",),
            ("--versio",),
            ("-k",),
            ("a.cp", "-o"),
            ("a.cp", "--output"),
            ("--output", "x"),
        ]
        for args in cases:
            with self.subTest(args=args):
                r = self.sb.run("entrysort", *args)
                self.assertEqual(1, r.status, r)
                self.assertTrue(r.err_text.startswith(USAGE), r)
                self.assertEqual(b"", r.out)
                self.assertFalse(os.path.exists(self.sb.path("a.cps")))

    def test_output_option_names_the_output_of_the_input_before_it(self):
        self.sb.write("foo.cp", ENTRY_A)
        self.sb.write("foo.fn", ENTRY_B)
        r = self.sb.run("entrysort", "-o", "ignored", "foo.cp", "-o", "out.cp", "--keep", "foo.fn", "-k")
        self.assertEqual(0, r.status, r)
        self.assertEqual(b"\\entry {a}{1}\n", self.sb.read("out.cp"))
        self.assertEqual(b"\\entry {b}{2}\n", self.sb.read("foo.fns"))
        for name in ("ignored", "foo.cps"):
            self.assertFalse(os.path.exists(self.sb.path(name)), name)

    def test_long_output_option_and_the_last_one_wins(self):
        self.sb.write("foo.cp", ENTRY_A)
        r = self.sb.run("entrysort", "foo.cp", "--output", "first", "--output", "second")
        self.assertEqual(0, r.status, r)
        self.assertEqual(b"\\entry {a}{1}\n", self.sb.read("second"))
        self.assertFalse(os.path.exists(self.sb.path("first")))
        self.assertFalse(os.path.exists(self.sb.path("foo.cps")))


if __name__ == "__main__":
    unittest.main()
