"""dirmaint's command line: help and version, option errors and their
statuses, the arguments, and option parsing conventions."""

import os
import subprocess
import unittest

from dirfixtures import DirmaintTest, dir_text, doc_text, lay
from harness import program

HINT = "\tTry `dirmaint --help' for a complete list of options.\n"


class CommandLine(DirmaintTest):
    def setUp(self):
        super().setUp()
        self.start = dir_text(("Texts", [lay("* A: (a).", "First.")]))
        self.write("dir", self.start)
        self.write("doc.info", doc_text((["Texts"], ["* X: (x).  Ex."])))

    def test_help_and_version(self):
        for flag in ("--help", "-h", "-H", "--he"):
            with self.subTest(flag):
                r = self.ok(flag)
                out = r.out_text
                self.assertTrue(out.startswith(
                    "Usage: dirmaint [OPTION]... [INFO-FILE [DIR-FILE]]\n\n"
                    "Add or remove entries in INFO-FILE from the Info directory DIR-FILE.\n"
                    "INFO-FILE and DIR-FILE are required unless the --info-file\n"
                    "or --dir-file (or --info-dir) options are given, respectively.\n\n"
                    "Options:\n --add-once          add only to first matching section, not all.\n"), out)
                self.assertIn(
                    " --section R SEC     equivalent to --regex=R --section=SEC --add-once.\n"
                    " --silent            suppress warnings.\n"
                    " --test              suppress updating of DIR-FILE.\n"
                    " --version           display version information and exit.\n\n", out)
        r = self.ok("--version")
        self.assertTrue(r.out_text.startswith("dirmaint (Moth quillmark) 5.1\n\n"), r)

    def test_bad_options_ask_for_help(self):
        cases = [
            (["--bogus"], "unrecognized option"),
            (["-x"], "invalid option"),
            (["--calign"], "requires an argument"),
            (["--de", "doc.info", "dir"], "is ambiguous"),  # debug, delete, description
            (["-E", "anything"], None),
            (["-W", "0"], None),
            (["--maxwidth=abc"], None),
            (["--max-width", "12x"], None),
            (["--align", "-5"], None),
            (["--calign", ""], None),
            (["--align", "4294967296"], None),  # zero as a 32-bit number
        ]
        for args, parser_message in cases:
            with self.subTest(args=args):
                r = self.dm(*args)
                self.assertEqual(1, r.status, r)
                self.assertTrue(r.err_text.endswith(HINT), r)
                if parser_message:
                    self.assertIn(parser_message, r.err_text)
                else:
                    self.assertEqual(HINT, r.err_text)
        self.assertEqual(self.start, self.read("dir"))

    def test_files_given_twice_or_not_at_all(self):
        cases = [
            ([], "dirmaint: No input file specified; try --help for more information.\n"),
            (["doc.info"], "dirmaint: No dir file specified; try --help for more information.\n"),
            (["--info-file", "a", "-i", "b"], "dirmaint: Specify the Info file only once.\n" + HINT),
            (["--dir-file", "d1", "--info-dir", "x"], "dirmaint: already have dir file: d1\n" + HINT),
            (["--infodir", "x", "-d", "d2"], "dirmaint: already have dir file: x/dir\n" + HINT),
            (["--regex", "a\\{", "doc.info", "dir"], "dirmaint: Error in regular expression `a\\{': "),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                r = self.dm(*args)
                self.assertEqual(1, r.status, r)
                self.assertTrue(r.err_text.startswith(message), r)
        self.assertEqual(self.start, self.read("dir"))

    def test_files_by_option_and_extra_arguments(self):
        self.sb.write("info/dir", self.start)
        r = self.dm("--info-dir", "info", "--info-file", "doc.info", "extra-one")
        self.assertEqual(0, r.status, r)
        # The argument fills the place of the dir file only when it is free.
        self.assertEqual("dirmaint: excess command line argument `extra-one'\n", r.err_text)
        self.assertIn(lay("* X: (x).", "Ex."), self.read("info/dir"))

        r = self.dm("doc.info", "dir", "third", "--regex", "^t", "--regex", "^u")
        self.assertEqual(0, r.status, r)
        self.assertEqual(
            "dirmaint: warning: Extra regular expression specified, ignoring `^u'\n"
            "dirmaint: excess command line argument `third'\n",
            r.err_text,
        )

    def test_options_after_arguments_unless_posixly_correct(self):
        r = self.dm("doc.info", "dir", "--test")
        self.assertEqual(0, r.status, r)
        self.assertEqual("test mode, not updating dir file dir\n", r.out_text)
        self.assertEqual(self.start, self.read("dir"))

        r = self.dm("doc.info", "dir", "--test", env={"POSIXLY_CORRECT": "1"})
        self.assertEqual(0, r.status, r)
        self.assertEqual("dirmaint: excess command line argument `--test'\n", r.err_text)
        self.assertNotEqual(self.start, self.read("dir"))

    def test_debug_lines(self):
        r = self.ok("--debug", "--dry-run", "doc.info", "dir")
        self.assertEqual(
            "debug: reading dir file dir\n"
            "debug: reading input file doc.info\n"
            "debug: writing dir file dir\n"
            "test mode, not updating dir file dir\n",
            r.out_text,
        )

    @unittest.skipUnless(os.path.exists("/dev/full"), "no /dev/full")
    def test_lost_standard_output_is_a_failure(self):
        # What dirmaint prints is its answer; when it cannot be written the
        # run has failed, whatever it would have exited with.
        cases = [
            (["--help"], "No space left on device"),
            (["--version"], "No space left on device"),
            (["--test", "doc.info", "dir"], "No space left on device"),
            (["--debug", "--test", "doc.info", "dir"], "No space left on device"),
        ]
        for args, reason in cases:
            with self.subTest(args=args), open("/dev/full", "wb") as full:
                r = self.dm(*args, stdout=full)
                self.assertEqual(1, r.status, r)
                self.assertEqual("dirmaint: write error: %s\n" % reason, r.err_text)
        self.assertEqual(self.start, self.read("dir"))

        # Closed from the start, standard output is missed only when there
        # was something to write to it.
        def closed_stdout(*args):
            return subprocess.run(
                ["sh", "-c", 'exec "$0" "$@" >&-', program("dirmaint")] + list(args),
                stderr=subprocess.PIPE,
                env=self.sb.env,
                cwd=self.sb.dir,
            )

        proc = closed_stdout("--version")
        self.assertEqual((1, b"dirmaint: write error: Bad file descriptor\n"), (proc.returncode, proc.stderr))
        proc = closed_stdout("doc.info", "dir")
        self.assertEqual((0, b""), (proc.returncode, proc.stderr))
        self.assertIn("* X: (x).", self.read("dir"))

if __name__ == "__main__":
    unittest.main()
