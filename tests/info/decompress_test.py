"""info reading compressed files: a decompressor that fails makes the read
fail with a message that names the file, never a partial or empty node."""

import bz2
import gzip
import lzma
import shutil
import subprocess
import unittest

from harness import SandboxTest
from infodoc import expected_output, info_file, node, split_document

TOP = node("Top", "The top.", menu=[("Second", "")])
SECOND = node("Second", "s" * 20000, up="Top")
GOOD = info_file([TOP, SECOND])


def corrupt(data):
    """data with bytes in the middle of the compressed stream inverted."""
    b = bytearray(data)
    for i in range(len(b) // 2, len(b) // 2 + 8):
        b[i] ^= 0xFF
    return bytes(b)


class DamagedCompressedFiles(SandboxTest):
    def test_damaged_file_is_reported_not_shown(self):
        cases = [
            ("truncated.info.gz", gzip.compress(GOOD)[:-40], "gzip -d", "gzip"),
            ("corrupt.info.gz", corrupt(gzip.compress(GOOD)), "gzip -d", "gzip"),
            ("garbage.info.bz2", b"BZh9" + bytes(100), "bunzip2", "bunzip2"),
            ("damaged.info.xz", lzma.compress(GOOD)[:-12] + b"\0" * 12, "unxz", "unxz"),
            ("garbage.info.lz", b"LZIP\x01" + bytes(100), "lzip -d", "lzip"),
        ]
        for name, data, command, program in cases:
            with self.subTest(name):
                skip_unless_installed(self, program)
                f = self.sb.write(name, data)
                for node_args in ([], ["-n", "Second"]):
                    r = self.sb.run("info", "-f", f, "-o", "-", *node_args)
                    # The decompressor's own complaint may come first.
                    self.assertEqual((1, b""), (r.status, r.out), (name, r))
                    self.assertRegex(
                        r.err_text, r"\ninfo: %s: decompressor `%s' failed with status \d+\n$" % (f, command)
                    )

    def test_decompressor_killed_or_missing(self):
        path = self.sb.path("bin")
        self.sb.write("bin/gzip", "#!/bin/sh\nkill -9 $$\n", mode=0o755)
        f = self.sb.write("doc.info.gz", gzip.compress(GOOD))
        r = self.sb.run("info", "-f", f, "-o", "-", env={"PATH": path + ":/usr/bin:/bin"})
        message = "info: %s: decompressor `gzip -d' was killed by signal 9\n" % f
        self.assertEqual((1, b"", message), (r.status, r.out, r.err_text))
        # No program of this suffix's command is installed.
        f = self.sb.write("doc.info.Y", b"anything")
        r = self.sb.run("info", "-f", f, "-o", "-", env={"PATH": path})
        self.assertEqual((1, b""), (r.status, r.out), r)
        self.assertTrue(r.err_text.endswith("info: %s: decompressor `unyabba' could not be started\n" % f), r)

    def test_damaged_subfile_is_named(self):
        files = split_document("man.info", [[TOP], [SECOND]])
        for name, data in files.items():
            self.sb.write("infodir/" + name + ".gz", gzip.compress(data))
        self.sb.write("infodir/man.info-2.gz", gzip.compress(files["man.info-2"])[:-30])
        # The subfile is named as the main file's table names it.
        message = "info: %s: decompressor `gzip -d' failed with status 1\n" % self.sb.path("infodir", "man.info-2")
        # The walk writes what it can and names the damaged file.
        r = self.sb.run("info", "-f", "man")
        self.assertEqual((0, expected_output([TOP])), (r.status, r.out), r)
        self.assertIn("\n" + message, r.err_text)
        # A damaged file that holds the initial node ends the run.
        r = self.sb.run("info", "-f", "man", "-n", "Second")
        self.assertEqual((1, b""), (r.status, r.out), r)
        self.assertTrue(r.err_text.endswith("\n" + message), r)

    def test_whole_files_still_read(self):
        # Each suffix with the programs that read it and make the file.
        cases = [
            ("a.info.gz", ["gzip"], lambda: gzip.compress(GOOD)),
            ("b.info.bz2", ["bunzip2"], lambda: bz2.compress(GOOD)),
            ("c.info.xz", ["unxz"], lambda: lzma.compress(GOOD)),
            ("d.info.lzma", ["unlzma"], lambda: lzma.compress(GOOD, format=lzma.FORMAT_ALONE)),
            ("e.info.z", ["gunzip"], lambda: gzip.compress(GOOD)),
            ("f.info.lz", ["lzip"], lambda: compress_with("lzip", GOOD)),
            ("g.info.Z", ["uncompress", "compress"], lambda: compress_with("compress", GOOD)),
        ]
        for name, programs, packed in cases:
            with self.subTest(name):
                skip_unless_installed(self, *programs)
                f = self.sb.write(name, packed())
                r = self.sb.run("info", "-f", f)
                self.assertEqual((0, expected_output([TOP, SECOND])), (r.status, r.out), (name, r))


def skip_unless_installed(test, *programs):
    """Skips the current case, saying why, when a program is not on the path
    that the reader is given (scripts/install-deps installs them all)."""
    for program in programs:
        if not shutil.which(program, path=test.sb.env["PATH"]):
            test.skipTest("%s is not installed" % program)


def compress_with(program, data):
    """data compressed by program."""
    return subprocess.run([program, "-c"], input=data, stdout=subprocess.PIPE, check=True).stdout


if __name__ == "__main__":
    unittest.main()
