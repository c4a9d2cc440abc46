"""End-to-end tests of bindcomp: its command line, messages, exit statuses
and the compiled key file it writes."""

import os
import resource
import signal
import stat
import subprocess
import unittest

from harness import SandboxTest, program

HEAD = b"\x01Inf5.1\x00"
TAIL = b"Alfn"
EMPTY = HEAD + TAIL

SOURCE = (
    "\\kd next-line\n"
    "^x^b list-visited-nodes   # a comment\n"
    "q invalid\n"
    "#echo-area\n"
    "#stop\n"
    "#var\n"
    "scroll-step=\n"
    "scroll-behaviour=Page Only\n"
)
COMPILED = (
    HEAD
    + b"i\x0c\x00" + b"\x00" + b"\x0b\x04\x00\x00" + b"\x18\x02\x00\x6c" + b"q\x00\x79"
    + b"e\x01\x00\x01"
    + b"v\x28\x00" + b"scroll-step\x00\x00" + b"scroll-behaviour\x00Page Only\x00"
    + TAIL
)


class CompiledFile(SandboxTest):
    def test_default_files_in_home(self):
        self.sb.write("home/.bindcomp", SOURCE)
        r = self.sb.run("bindcomp")
        self.assertEqual((r.status, r.out, r.err), (0, b"", b""))
        self.assertEqual(self.sb.read("home/.info"), COMPILED)

    def test_empty_source_gives_the_12_byte_file(self):
        src = self.sb.write("empty", "")
        for args in (["-o", "out1", src], ["--output=out2", src], ["--out", "out3", src], [src, "-o", "out4"]):
            with self.subTest(args=args):
                r = self.sb.run("bindcomp", *args)
                self.assertEqual((r.status, r.err), (0, b""))
        for name in ("out1", "out2", "out3", "out4"):
            self.assertEqual(self.sb.read(name), EMPTY)

    def test_later_output_option_wins(self):
        src = self.sb.write("src", "q quit\n")
        r = self.sb.run("bindcomp", "-o", "first", "--output", "second", src)
        self.assertEqual(r.status, 0, r)
        self.assertFalse(os.path.exists(self.sb.path("first")))
        self.assertEqual(self.sb.read("second"), HEAD + b"i\x04\x00\x00q\x00\x45" + TAIL)

    def test_old_file_replaced_through_its_link_with_its_mode(self):
        src = self.sb.write("src", "q quit\n")
        real = self.sb.write("keys/real.info", b"old contents")
        os.chmod(real, 0o640)
        os.symlink("keys/real.info", self.sb.path("link.info"))
        r = self.sb.run("bindcomp", "-o", "link.info", src)
        self.assertEqual(r.status, 0, r)
        self.assertTrue(os.path.islink(self.sb.path("link.info")))
        self.assertEqual(self.sb.read("keys/real.info"), HEAD + b"i\x04\x00\x00q\x00\x45" + TAIL)
        self.assertEqual(stat.S_IMODE(os.stat(real).st_mode), 0o640)
        self.assertEqual(os.listdir(self.sb.path("keys")), ["real.info"])

    def test_output_that_is_no_regular_file_is_written_in_place(self):
        src = self.sb.write("src", "")
        r = self.sb.run("bindcomp", "-o", "/dev/stdout", src)
        self.assertEqual((r.status, r.out, r.err), (0, EMPTY, b""))
        r = self.sb.run("bindcomp", "-o", "/dev/null", src)
        self.assertEqual(r.status, 0, r)
        self.assertTrue(stat.S_ISCHR(os.stat("/dev/null").st_mode))


class CommandLine(SandboxTest):
    def test_help(self):
        r = self.sb.run("bindcomp", "--help")
        self.assertEqual((r.status, r.err), (0, b""))
        self.assertTrue(r.out_text.startswith(
            "Usage: bindcomp [OPTION]... [INPUT-FILE]\n\n"
            "Compile bindcomp source file to bindcomp file.  Reads INPUT-FILE (default\n"
            "$HOME/.bindcomp) and writes compiled key file to (by default) $HOME/.info.\n\n"
            "Options:\n"
            "  --output FILE        output to FILE instead of $HOME/.info\n"
            "  --help               display this help and exit.\n"
            "  --version            display version information and exit.\n"), r)

    def test_version_wins_over_help(self):
        for args in (["--version"], ["--help", "--version"], ["--vers"]):
            with self.subTest(args=args):
                r = self.sb.run("bindcomp", *args)
                self.assertEqual((r.status, r.err), (0, b""))
                self.assertTrue(r.out_text.startswith("bindcomp (Moth quillmark) 5.1\n\n"), r)

    def test_bad_command_lines(self):
        for args, first_line in (
            (["a", "b"], "bindcomp: incorrect number of arguments"),
            (["--bogus"], "unrecognized option '--bogus'"),
            (["-o"], "option requires an argument -- 'o'"),
        ):
            with self.subTest(args=args):
                r = self.sb.run("bindcomp", *args)
                self.assertEqual(r.status, 1)
                lines = r.err_text.splitlines()
                self.assertIn(first_line, lines[0])
                self.assertEqual(lines[1:], ["Try --help for more information."])
                self.assertEqual(os.listdir(self.sb.home), [])

    @unittest.skipUnless(os.path.exists("/dev/full"), "no /dev/full")
    def test_help_or_version_that_cannot_be_written_fails(self):
        for args in (["--help"], ["--version"]):
            with self.subTest(args=args), open("/dev/full", "wb") as full:
                r = self.sb.run("bindcomp", *args, stdout=full)
                self.assertEqual(r.status, 1, r)
                self.assertEqual(r.err_text, "bindcomp: write error: No space left on device\n")
        # Compiling prints nothing, so a full standard output is no failure.
        src = self.sb.write("src", "q quit\n")
        with open("/dev/full", "wb") as full:
            r = self.sb.run("bindcomp", "-o", "out", src, stdout=full)
        self.assertEqual((r.status, r.err), (0, b""))
        self.assertEqual(self.sb.read("out"), HEAD + b"i\x04\x00\x00q\x00\x45" + TAIL)

    def test_home_unset(self):
        src = self.sb.write("src", "q quit\n")
        for args in ([], [src], ["-o", "out"]):
            with self.subTest(args=args):
                r = self.sb.run("bindcomp", *args, env={"HOME": None})
                self.assertEqual(r.status, 1)
                self.assertEqual(r.err_text,
                                 "bindcomp: HOME is not set: give the input file and the output file (--output)\n")
        r = self.sb.run("bindcomp", "-o", "out", src, env={"HOME": None})
        self.assertEqual(r.status, 0, r)
        self.assertTrue(os.path.exists(self.sb.path("out")))


class Failures(SandboxTest):
    def setUp(self):
        super().setUp()
        self.old = self.sb.write("home/.info", b"the old compiled file")

    def assert_old_file_kept(self):
        self.assertEqual(self.sb.read("home/.info"), b"the old compiled file")
        self.assertEqual(os.listdir(self.sb.home), [".info"])

    def test_syntax_error_writes_nothing(self):
        src = self.sb.write("src", "q quit\n\n^x^f view-file extra\n")
        r = self.sb.run("bindcomp", src)
        self.assertEqual((r.status, r.out), (0, b""))
        self.assertEqual(r.err_text, 'bindcomp: "%s", line 3: extra characters following action `view-file\'\n' % src)
        self.assert_old_file_kept()
        r = self.sb.run("bindcomp", "-o", "new", src)
        self.assertEqual(r.status, 0)
        self.assertFalse(os.path.exists(self.sb.path("new")))

    def test_missing_input(self):
        r = self.sb.run("bindcomp")
        self.assertEqual(r.status, 1)
        self.assertEqual(r.err_text, "bindcomp: cannot open input file `%s/.bindcomp' - No such file or directory\n"
                         % self.sb.home)
        self.assert_old_file_kept()

    def test_unreadable_input(self):
        os.mkdir(self.sb.path("dir"))
        r = self.sb.run("bindcomp", "dir")
        self.assertEqual(r.status, 1)
        self.assertEqual(r.err_text, "bindcomp: error reading input file `dir' - Is a directory\n")
        self.assert_old_file_kept()

    def test_output_cannot_be_created(self):
        src = self.sb.write("src", "q quit\n")
        for name in ("no/such/dir/keys", ""):
            with self.subTest(name=name):
                r = self.sb.run("bindcomp", "-o", name, src)
                self.assertEqual(r.status, 1)
                self.assertEqual(r.err_text,
                                 "bindcomp: cannot create output file `%s' - No such file or directory\n" % name)
        self.assertEqual(sorted(os.listdir(self.sb.dir)), ["home", "infodir", "src", "stub-command"])

    def test_read_only_output_is_refused(self):
        """A compiled file the user may not write stays, even in a directory
        where a new file could replace it."""
        src = self.sb.write("src", "q quit\n")
        keys = self.sb.path("keys")
        os.mkdir(keys)
        ro = self.sb.write("keys/ro.info", b"kept", mode=0o444)
        os.chmod(keys, 0o777)
        unprivileged = self.unprivileged("bindcomp")
        os.chmod(src, 0o644)
        proc = subprocess.run(unprivileged + [program("bindcomp"), "-o", "keys/ro.info", "src"], cwd=self.sb.dir,
                              env=self.sb.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        self.assertEqual(proc.returncode, 1, proc)
        self.assertEqual(proc.stderr.decode(),
                         "bindcomp: cannot create output file `keys/ro.info' - Permission denied\n")
        self.assertEqual(self.sb.read("keys/ro.info"), b"kept")
        self.assertEqual(os.listdir(keys), ["ro.info"])

    def test_write_error_keeps_the_old_file(self):
        self.sb.write("home/.bindcomp", SOURCE)

        def small_files():
            # Writes past 10 bytes fail with EFBIG instead of raising SIGXFSZ.
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (10, 10))

        proc = subprocess.run([program("bindcomp")], env=self.sb.env, cwd=self.sb.dir,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, preexec_fn=small_files)
        self.assertEqual(proc.returncode, 1)
        self.assertEqual(proc.stderr.decode(),
                         "bindcomp: error writing to `%s/.info' - File too large\n" % self.sb.home)
        self.assertEqual(self.sb.read("home/.info"), b"the old compiled file")
        self.assertEqual(sorted(os.listdir(self.sb.home)), [".bindcomp", ".info"])


if __name__ == "__main__":
    unittest.main()
