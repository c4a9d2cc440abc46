"""dirmaint end to end: compressed dir files, the file that a symbolic link
names, and failures of reading, decompressing, compressing and writing,
after which the old dir file is still whole."""

import os
import resource
import shutil
import signal
import subprocess
import unittest

from dirfixtures import TEMPLATE, DirmaintTest, dir_text, doc_text, lay
from harness import program

START = dir_text(("Texts", [lay("* A: (a).", "First.")]))
ENTRY = lay("* X: (doc).", "Ex.")

COMPRESSORS = [("gzip", ".gz"), ("xz", ".xz"), ("bzip2", ".bz2"), ("lzip", ".lz"), ("lzma", ".lzma")]


def compress(prog, data):
    return subprocess.run([prog, "-c"], input=data, stdout=subprocess.PIPE, check=True).stdout


def decompress(prog, data):
    return subprocess.run([prog, "-cd"], input=data, stdout=subprocess.PIPE, check=True).stdout


class Compressed(DirmaintTest):
    def setUp(self):
        super().setUp()
        self.write("doc.info", doc_text((["Texts"], ["* X: (doc).  Ex."])))

    def test_round_trip_through_each_compressor(self):
        for prog, suffix in COMPRESSORS:
            with self.subTest(prog):
                if not shutil.which(prog):
                    self.skipTest("%s is not installed" % prog)
                name = "dir-" + prog
                self.write(name + suffix, compress(prog, START.encode()))
                self.ok("doc.info", name)
                self.assertFalse(os.path.exists(self.sb.path(name)))
                installed = decompress(prog, self.sb.read(name + suffix)).decode()
                self.assertIn(ENTRY + "\n", installed)
                self.ok("--delete", "doc.info", name)
                self.assertEqual(START, decompress(prog, self.sb.read(name + suffix)).decode())

    def test_plain_file_wins_and_test_mode_names_the_file_found(self):
        packed = compress("gzip", START.encode())
        self.write("dir.gz", packed)
        r = self.ok("--test", "doc.info", "dir")
        self.assertEqual("test mode, not updating dir file dir.gz\n", r.out_text)
        self.assertEqual(packed, self.sb.read("dir.gz"))

        self.write("dir", START)
        self.ok("doc.info", "dir")
        self.assertIn(ENTRY, self.read("dir"))
        self.assertEqual(packed, self.sb.read("dir.gz"))

    def test_file_names_reach_no_shell(self):
        odd = "it's a $(touch pwned) `touch pwned2` \"dir\"; x"
        os.mkdir(self.sb.path(odd))
        self.write(os.path.join(odd, "dir.gz"), compress("gzip", START.encode()))
        self.write(os.path.join(odd, "doc.info.gz"), compress("gzip", self.sb.read("doc.info")))
        self.ok(os.path.join(odd, "doc.info"), os.path.join(odd, "dir"))
        self.assertIn(ENTRY, decompress("gzip", self.sb.read(os.path.join(odd, "dir.gz"))).decode())
        for root, dirs, files in os.walk(self.sb.dir):
            self.assertNotIn("pwned", files)
            self.assertNotIn("pwned2", files)


class Replacement(DirmaintTest):
    def test_symbolic_link_and_mode_are_kept(self):
        os.mkdir(self.sb.path("real"))
        self.write("real/dir-file", START, mode=0o640)
        owner = (65534, 65534) if os.getuid() == 0 else (os.getuid(), os.getgid())
        os.chown(self.sb.path("real/dir-file"), *owner)
        os.symlink("real/dir-file", self.sb.path("dir"))
        self.write("doc.info", doc_text((["Texts"], ["* X: (doc).  Ex."])))
        self.ok("doc.info", "dir")
        self.assertTrue(os.path.islink(self.sb.path("dir")))
        self.assertIn(ENTRY, self.read("real/dir-file"))
        st = os.stat(self.sb.path("real/dir-file"))
        self.assertEqual(0o640, st.st_mode & 0o7777)
        self.assertEqual(owner, (st.st_uid, st.st_gid))
        self.assertEqual(["dir", "doc.info", "real"], self.files())
        self.assertEqual(["dir-file"], os.listdir(self.sb.path("real")))

    def test_missing_dir_file(self):
        self.write("doc.info", doc_text((["Texts"], ["* X: (doc).  Ex."])))
        self.fails("--test", "doc.info", "dir", message="dirmaint: No such file or directory for dir\n")
        self.assertFalse(os.path.exists(self.sb.path("dir")))
        for name in ("no/such/dir", ""):
            self.fails(
                "doc.info", name,
                message="dirmaint: %s: could not read (No such file or directory) "
                "and could not create (No such file or directory)\n" % name,
            )
        self.ok("doc.info", "dir")
        self.assertEqual(TEMPLATE + "\nTexts\n" + ENTRY + "\n", self.read("dir"))


class Failures(DirmaintTest):
    """Every failure leaves the old dir file byte for byte, and no temporary
    file behind."""

    def setUp(self):
        super().setUp()
        self.write("doc.info", doc_text((["Texts"], ["* X: (doc).  Ex."])))

    def assert_untouched(self, name, data):
        self.assertEqual(data, self.sb.read(name))
        self.assertEqual(sorted(["doc.info", name]), [n for n in self.files() if n != "bin"])

    def test_unreadable_or_undecodable_dir_files(self):
        full = compress("gzip", START.encode() * 50)
        cases = [
            ("a directory", None, "dirmaint: Is a directory for dir\n"),
            ("empty", b"", "dirmaint: dir: empty file\n"),
            ("not really gzip", b"\x1f\x8bnot a gzip stream at all\n", "dirmaint: dir: gzip -cd < 'dir' failed with status 1\n"),
            # A truncated stream gives part of the text before the error: never
            # written back as if it were the whole file.
            ("truncated gzip", full[: len(full) // 2], "dirmaint: dir: gzip -cd < 'dir' failed with status 1\n"),
            # Zeros at bytes 9-12 are taken for an lzma stream.
            ("zeros taken for lzma", b"Preamble.\x00\x00\x00\x00 text\n" + START.encode(),
             "dirmaint: dir: lzma -cd < 'dir' failed with status 1\n"),
        ]
        if not shutil.which("bzip"):
            cases.append(("no bzip program", b"BZ0" + b"x" * 20, "dirmaint: No such file or directory for bzip -cd < 'dir'\n"))
        for label, data, message in cases:
            with self.subTest(label):
                if data is None:
                    os.mkdir(self.sb.path("dir"))
                else:
                    self.write("dir", data)
                r = self.dm("doc.info", "dir")
                self.assertEqual(1, r.status, r)
                self.assertTrue(r.err_text.endswith(message), r)
                if data is None:
                    os.rmdir(self.sb.path("dir"))
                else:
                    self.assert_untouched("dir", data)

    def test_failing_compressor(self):
        stub = self.sb.path("bin")
        os.mkdir(stub)
        with open(os.path.join(stub, "gzip"), "w") as f:
            f.write('#!/bin/sh\nif [ "$1" = -cd ]; then exec /bin/gzip -cd; fi\ncat >/dev/null\nexit 3\n')
        os.chmod(os.path.join(stub, "gzip"), 0o755)
        packed = compress("gzip", START.encode())
        self.write("dir.gz", packed)
        self.fails("doc.info", "dir", env={"PATH": stub + ":/usr/bin:/bin"},
                   message="dir.gz: gzip failed with status 3\n")
        self.assert_untouched("dir.gz", packed)

    def test_write_error(self):
        big = START + "".join(lay("* E%d: (e%d)." % (i, i), "Filler.") + "\n" for i in range(200))
        self.write("dir", big)

        def limit():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096))

        proc = subprocess.run([program("dirmaint"), "doc.info", "dir"], cwd=self.sb.dir, env=self.sb.env,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, preexec_fn=limit, timeout=60)
        self.assertEqual(1, proc.returncode, proc)
        self.assertEqual(b"dir: File too large\n", proc.stderr)
        self.assert_untouched("dir", big.encode())

    def test_read_only_places(self):
        """A dir file or directory that the user may not write."""
        unprivileged = self.unprivileged("dirmaint")
        cases = [
            ("read-only file", 0o444, True, "ro/dir: Permission denied\n"),
            ("read-only directory", 0o666, True, "ro/dir: Permission denied\n"),
            ("no dir file in a read-only directory", None, False,
             "dirmaint: ro/dir: could not read (No such file or directory) and could not create (Permission denied)\n"),
        ]
        os.chmod(self.sb.path("doc.info"), 0o644)
        for label, mode, exists, message in cases:
            with self.subTest(label):
                ro = self.sb.path("ro")
                os.mkdir(ro)
                if exists:
                    self.write("ro/dir", START, mode=mode)
                if unprivileged:
                    os.chmod(ro, 0o755)  # owned by root
                else:
                    os.chmod(ro, 0o555 if mode != 0o444 else 0o755)
                proc = subprocess.run(unprivileged + [program("dirmaint"), "doc.info", "ro/dir"], cwd=self.sb.dir,
                                      env=self.sb.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
                self.assertEqual(1, proc.returncode, proc)
                self.assertEqual(message, proc.stderr.decode())
                self.assertEqual(["dir"] if exists else [], os.listdir(ro))
                if exists:
                    self.assertEqual(START, self.read("ro/dir"))
                os.chmod(ro, 0o755)
                shutil.rmtree(ro)


if __name__ == "__main__":
    unittest.main()
