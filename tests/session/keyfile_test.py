"""The compiled key file in the session: a source compiled by bindcomp
changes what keys do and sets variables; a damaged file is reported and the
default bindings apply."""

import unittest

from sessionlib import WELCOME_START, SessionTest, echo_area_text, program
from infodoc import info_file

# A node with a byte that is no character of the locale's encoding: hidden
# by default, shown in octal with ISO-Latin off.
LATIN = info_file([b"File: latin.info,  Node: Top\n\ncaf\xe9 au lait\n"])


class CompiledKeys(SessionTest):
    def compile(self, source):
        src = self.sb.write("home/.bindcomp", source)
        r = self.sb.run("bindcomp", src)
        self.assertEqual((0, b""), (r.status, r.err), r)

    def test_rebound_keys_and_a_variable(self):
        self.compile("z quit\nq invalid\n\\mz quit\n#var\nISO-Latin=Off\n")
        path = self.sb.write("infodir/latin.info", LATIN)
        t = self.start("-f", path)
        t.wait_for("caf\\351 au lait")
        t.send("q")
        t.wait_for("\nUnknown command (q).")
        # Any key takes the message away: the same message again is then
        # seen to come from Q, which falls back to q, now unbound too.
        t.send("C-l")
        t.wait_rows(lambda rows: rows[23] == "", "the echo area cleared")
        t.send("Q")
        t.wait_for("\nUnknown command (q).")
        t.send("z")
        self.assertEqual(0, t.wait_exit())

    def test_stop_keeps_only_the_files_bindings(self):
        self.compile("#stop\nZ quit\n")
        t = self.start_manual()
        for key in ("x", "q", "C-x"):
            t.send(key)
        t.wait_for("\nUnknown command (C-x).")
        t.send("Z")
        self.assertEqual(0, t.wait_exit())

    def test_damaged_file_is_reported_and_the_defaults_apply(self):
        key_file = self.sb.path("home", ".info")
        cases = (
            (b"\x01Inf5.1\x00XXXX", "Invalid bindcomp file `%s' (bad magic numbers) -- run bindcomp to update it"),
            (b"\x01Inf", "Ignoring invalid bindcomp file `%s' - too small"),
            (b"\x01Inf4.9\x00Alfn", "Your bindcomp file `%s' is out of date -- run bindcomp to update it"),
            (b"\x01Inf5.1\x00iZZAlfn", "Invalid bindcomp file `%s' (bad section length) -- run bindcomp to update it"),
        )
        for data, message in cases:
            with self.subTest(message=message):
                self.sb.write("home/.info", data)
                err = self.sb.path("stderr")
                t = self.start(command=["sh", "-c", 'exec "$@" 2>"$0"', err, program("info"), "-f", self.info_path])
                t.wait_for("This is the top node")
                # Standard error lies beneath the reader's screen: the echo
                # area says it too, in place of the welcome line, as much of
                # it as the row holds.
                shown = echo_area_text(message % key_file)
                rows = t.wait_rows(lambda rows: rows[23] == shown, "the report %r in the echo area" % shown)
                self.assertNotIn(WELCOME_START, "\n".join(rows))
                t.send("q")
                self.assertEqual(0, t.wait_exit())
                self.assertEqual("info: " + message % key_file + "\n", self.sb.read("stderr").decode())
                t.kill()


if __name__ == "__main__":
    unittest.main()
