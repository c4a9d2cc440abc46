"""info's command line: help, version, bad options, and the errors before
any node is written."""

import os
import subprocess
import unittest

from harness import SandboxTest, program
from infodoc import info_file, node

USAGE = """\
Usage: %s [OPTION]... [MENU-ITEM...]

Read documentation in Info format.

Options:
  -k, --apropos=STRING         look up STRING in all indices of all manuals.
  -d, --directory=DIR          add DIR to INFOPATH.
      --dribble=FILENAME       remember user keystrokes in FILENAME.
  -f, --file=FILENAME          specify Info file to visit.
  -h, --help                   display this help and exit.
      --index-search=STRING    go to node pointed by index entry STRING.
  -n, --node=NODENAME          specify nodes in first visited Info file.
  -o, --output=FILENAME        output selected nodes to FILENAME.
  -R, --raw-escapes            output "raw" ANSI escapes (default).
      --no-raw-escapes         output escapes as literal text.
      --restore=FILENAME       read initial keystrokes from FILENAME.
  -O, --show-options, --usage  go to command-line options node.
      --strict-node-location   (for debugging) use Info file pointers as-is.
      --subnodes               recursively output menu items.
      --vi-keys                use vi-like and less-like key bindings.
      --version                display version information and exit.
  -w, --where, --location      print physical location of Info file.

The first non-option argument, if present, is the menu entry to start from;
it is searched for in all `dir' files along INFOPATH.
If it is not present, info merges all `dir' files and shows the result.
Any remaining arguments are treated as the names of menu
items relative to the initial node visited.

For a summary of key bindings, type h within Info.

Examples:
  info                       show top-level dir menu
  info info                  show the general manual for Info readers
  info readerguide             show the manual specific to this Info program
  info wordmill                 start at wordmill node from top-level dir
  info wordmill buffers         start at buffers node within wordmill manual
  info --show-options wordmill  start at node with wordmill' command line options
  info --subnodes -o out.txt wordmill  dump entire manual to out.txt
  info -f ./foo.info         show file ./foo.info, not searching dir
"""


class HelpAndVersion(SandboxTest):
    def test_help_text(self):
        for flag in ("--help", "-h", "--he"):
            r = self.sb.run("info", flag)
            self.assertEqual(0, r.status, r)
            self.assertTrue(r.out_text.startswith(USAGE % "info"), r.out_text)
            tail = r.out_text[len(USAGE % "info") :]
            self.assertEqual(4, tail.count("\n"), tail)  # the empty line and three lines
            self.assertEqual("\n", tail[0])
            self.assertEqual(b"", r.err)

    def test_version_wins_over_help(self):
        r = self.sb.run("info", "--help", "--version")
        self.assertEqual(0, r.status, r)
        lines = r.out_text.split("\n")
        self.assertEqual("info (Moth quillmark) 5.1", lines[0])
        self.assertEqual("", lines[1])
        self.assertNotIn("Usage", r.out_text)

    def test_output_that_cannot_be_written_is_a_failure(self):
        # What these print is all they do: when standard output cannot take
        # it, the status says so and a message names the stream.
        f = self.sb.write("w.info", info_file([node("Top", "t"), node("Sub", "s")]))
        for args in (["--help"], ["--version"], ["-w", "-f", f], ["-w", "-f", f, "-n", "Top", "-n", "Sub"]):
            with open("/dev/full", "wb") as full:
                proc = subprocess.run(
                    [program("info")] + args, stdout=full, stderr=subprocess.PIPE, env=self.sb.env, cwd=self.sb.dir
                )
            self.assertEqual(1, proc.returncode, args)
            self.assertEqual(b"info: standard output: No space left on device\n", proc.stderr, args)

    def test_bad_options(self):
        for args, diag in (
            (["--bogus"], "unrecognized option '--bogus'"),
            (["-x"], "invalid option -- 'x'"),
            (["-n"], "option requires an argument -- 'n'"),
            (["--file"], "option '--file' requires an argument"),
            (["--no"], "option '--no' is ambiguous"),
        ):
            r = self.sb.run("info", *args)
            self.assertEqual(1, r.status, r)
            self.assertTrue(r.err_text.startswith(program("info") + ": "), r)
            self.assertIn(diag, r.err_text)
            self.assertTrue(r.err_text.endswith("\nTry --help for more information.\n"), r)
            self.assertEqual(b"", r.out)

    def test_options_that_later_parts_use_are_accepted(self):
        f = self.sb.write("d.info", info_file([node("Top", "t")]))
        r = self.sb.run(
            "info", "--dribble", "k", "--restore", "k", "--vi-keys", "-R", "--no-raw-escapes",
            "--show-malformed-multibytes", "--no-show-malformed-multibytes", "--index-search", "x",
            "-f", f,
        )
        self.assertEqual((0, node("Top", "t")), (r.status, r.out), r)
        self.assertEqual(b"", self.sb.read("k"))  # the record opens with its option; no key was read

    def test_posixly_correct_stops_at_the_first_argument(self):
        f = self.sb.write("p.info", info_file([node("Top", "t", menu=[("Item", "")]), node("Item", "i")]))
        r = self.sb.run("info", "-f", f, "Item", "-w")
        self.assertEqual((0, f + "\n"), (r.status, r.out_text), r)
        r = self.sb.run("info", "-f", f, "Item", "-w", env={"POSIXLY_CORRECT": "1"})
        self.assertEqual((0, b""), (r.status, r.out), r)
        self.assertEqual("info: No menu in node `(p.info)Item'.\n", r.err_text)


class StartupErrors(SandboxTest):
    def check(self, args, message, status=1, env=None):
        r = self.sb.run("info", *args, env=env)
        self.assertEqual(status, r.status, r)
        self.assertEqual(message, r.err_text)
        return r

    def test_missing_file_node_and_directory(self):
        self.check(["-f", "nowhere"], "info: nowhere: No such file or directory\n")
        f = self.sb.write("d.info", info_file([node("Top", "t")]))
        self.check(["-f", f, "-n", "Nope"], "info: Cannot find node `Nope'.\n")
        self.check(["-f", self.sb.path("infodir")], "info: %s: Is a directory\n" % self.sb.path("infodir"))
        os.mkfifo(self.sb.path("fifo.info"))
        self.check(["-f", self.sb.path("fifo.info")], "info: %s: Invalid argument\n" % self.sb.path("fifo.info"))

    def test_messages_name_info_whatever_it_is_called(self):
        link = self.sb.path("reader")
        os.symlink(program("info"), link)
        proc = subprocess.run([link, "-f", "nowhere"], capture_output=True, env=self.sb.env, cwd=self.sb.dir)
        self.assertEqual(1, proc.returncode)
        self.assertEqual(b"info: nowhere: No such file or directory\n", proc.stderr)

    def test_bad_input_files(self):
        good = info_file([node("Top", "t"), node("Second", "s")])
        cases = [
            ("empty.info", b"", "info: Cannot find node `Top'.\n"),
            ("garbage.info", bytes(range(256)) * 40, "info: Cannot find node `Top'.\n"),
            (
                "absurd.info",
                good.split(b"\x1f\nTag Table")[0]
                + b"\x1f\nTag Table:\nNode: Top\x7f99999999999999999999\nNode: Second\x7f-7\n\x1f\nEnd Tag Table\n",
                "info: Cannot find node `Top'.\n",
            ),
            (
                "missing.info",
                b"p\n\x1f\nIndirect:\nmissing.info-1: 0\nmissing.info-2: 500\n"
                b"\x1f\nTag Table:\n(Indirect)\nNode: Top\x7f0\n\x1f\nEnd Tag Table\n",
                "info: Cannot find node `Top'.\n",
            ),
        ]
        for name, data, message in cases:
            f = self.sb.write(name, data)
            r = self.sb.run("info", "-f", f)
            self.assertEqual((1, message), (r.status, r.err_text), name)


if __name__ == "__main__":
    unittest.main()
