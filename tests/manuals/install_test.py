"""cmake --install of the build tree that is under test: the three manuals
go into share/info of the prefix (below DESTDIR when it is set), their
entries into the dir file there, made when there is none and kept with
its other entries when there is one; installing again changes nothing."""

import os
import shutil
import subprocess
import unittest

from harness import SOURCE, SandboxTest, program

BUILD = os.path.dirname(os.path.abspath(os.environ.get("QM_BIN", "bin")))
CMAKE = os.environ.get("QM_CMAKE") or shutil.which("cmake") or "cmake"
MANUALS = ("info.info", "quillmark.info", "readerguide.info")
ENTRIES = (b"* Info: (info).", b"* Quillmark: (quillmark).", b"* Readerguide: (readerguide).")


def state(directory):
    """Every file below directory with its bytes and modification time."""
    out = {}
    for root, _, files in os.walk(directory):
        for name in files:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                out[os.path.relpath(path, directory)] = (f.read(), os.stat(path).st_mtime_ns)
    return out


class Install(SandboxTest):
    def install(self, prefix, destdir=None):
        env = dict(os.environ)
        env.pop("DESTDIR", None)
        if destdir:
            env["DESTDIR"] = destdir
        proc = subprocess.run([CMAKE, "--install", BUILD, "--prefix", prefix], env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        self.assertEqual(0, proc.returncode, proc.stdout.decode("utf-8", "replace"))

    def check_manuals(self, infodir):
        for manual in MANUALS:
            with open(os.path.join(infodir, manual), "rb") as f, \
                    open(os.path.join(SOURCE, "doc", manual), "rb") as g:
                self.assertEqual(g.read(), f.read(), manual)
        with open(os.path.join(infodir, "dir"), "rb") as f:
            dir_text = f.read()
        for entry in ENTRIES:
            self.assertEqual(1, dir_text.count(b"\n" + entry), (entry, dir_text))
        return dir_text

    def test_below_destdir_with_a_new_dir_file_then_again(self):
        destdir = self.sb.path("stage")
        prefix = self.sb.path("usr")
        self.install(prefix, destdir)
        # Nothing lands in the prefix itself, everything below DESTDIR.
        self.assertFalse(os.path.exists(prefix))
        infodir = destdir + prefix + "/share/info"
        self.assertEqual(sorted(MANUALS + ("dir",)), sorted(os.listdir(infodir)))
        dir_text = self.check_manuals(infodir)
        self.assertTrue(dir_text.startswith(b"This is the file .../info/dir"), dir_text[:80])
        # The reader finds all three through that dir file.
        r = self.sb.run("info", "-o", "-", "readerguide", "Invoking info", env={"INFOPATH": infodir})
        self.assertTrue(r.out.startswith(b"File: readerguide.info,  Node: Invoking info,"), r)

        before = state(destdir)
        directory_time = os.stat(infodir).st_mtime_ns
        self.install(prefix, destdir)
        self.assertEqual(before, state(destdir))
        self.assertEqual(directory_time, os.stat(infodir).st_mtime_ns)

    def test_into_a_prefix_whose_dir_file_lists_other_manuals(self):
        prefix = self.sb.path("local")
        infodir = os.path.join(prefix, "share", "info")
        other = self.sb.write("local/share/info/other.info", (
            "INFO-DIR-SECTION Other things\nSTART-INFO-DIR-ENTRY\n"
            "* Other: (other).              Something else.\nEND-INFO-DIR-ENTRY\n"
            "\x1f\nFile: other.info,  Node: Top\n\nOther.\n"))
        r = self.sb.run("dirmaint", other, os.path.join(infodir, "dir"))
        self.assertEqual(0, r.status, r)
        self.install(prefix)
        dir_text = self.check_manuals(infodir)
        self.assertIn(b"\nOther things\n* Other: (other).", dir_text)
        self.assertTrue(os.path.exists(os.path.join(prefix, "bin", "info")))

        before = state(infodir)
        self.install(prefix)
        self.assertEqual(before, state(infodir))


if __name__ == "__main__":
    unittest.main()
