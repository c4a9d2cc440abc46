"""The test machinery itself: run_e2e.py never reports a failure as a skip
or a skip as a pass, and a wait refuses a condition that the screen before
the keys already met."""

import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))

from harness import Sandbox, SandboxTest, Tmux  # noqa: E402

RUNNER = os.path.join(os.path.dirname(HERE), "run_e2e.py")

PASS = "    def test_passes(self):\n        pass\n"
SKIP = "    def test_skips(self):\n        self.skipTest('no tool here')\n"
SKIP_SUBTEST = (
    "    def test_table(self):\n"
    "        for i in range(2):\n"
    "            with self.subTest(i):\n"
    "                if i:\n"
    "                    self.skipTest('no tool for %d' % i)\n"
)
FAIL = "    def test_fails(self):\n        self.assertEqual(1, 2)\n"
ERROR = "    def test_raises(self):\n        raise OSError('broken')\n"
UNEXPECTED = "    @unittest.expectedFailure\n    def test_was_to_fail(self):\n        pass\n"


class Runner(SandboxTest):
    def run_module(self, body):
        """Runs a module of one test class with the given methods; returns
        the status and what it wrote on standard error."""
        path = self.sb.write("probe_test.py", "import unittest\n\n\nclass Probe(unittest.TestCase):\n" + body)
        proc = subprocess.run([sys.executable, RUNNER, path], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              cwd=self.sb.dir)
        return proc.returncode, proc.stderr.decode()

    def test_status_for_each_outcome(self):
        # (the methods of the module, the status ctest sees)
        cases = (
            (PASS, 0),
            (PASS + SKIP, 77),
            (PASS + SKIP_SUBTEST, 77),
            # A failure or an error wins over a skip.
            (PASS + SKIP + FAIL, 1),
            (SKIP + ERROR, 1),
            (PASS + UNEXPECTED, 1),
            # No case at all checks nothing.
            ("    pass\n", 1),
        )
        for body, status in cases:
            with self.subTest(body=body):
                self.assertEqual(status, self.run_module(body)[0])

    def test_skipped_cases_are_named_with_their_reasons(self):
        status, err = self.run_module(PASS + SKIP_SUBTEST)
        self.assertEqual(77, status)
        self.assertIn("SKIPPED test_table (probe_test.Probe.test_table) [1]: no tool for 1\n", err)

    def test_a_module_that_cannot_be_loaded_fails(self):
        path = self.sb.write("broken_test.py", "raise ImportError('a helper is missing')\n")
        proc = subprocess.run([sys.executable, RUNNER, path], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.assertEqual(1, proc.returncode, proc.stderr)


class Waits(unittest.TestCase):
    def setUp(self):
        self.sb = Sandbox()
        self.addCleanup(self.sb.cleanup)
        # A program that shows a line, and another one for each line it reads.
        script = 'echo "first screen"; while read line; do echo "read $line"; done'
        self.t = Tmux(self.sb, ["sh", "-c", script])
        self.addCleanup(self.t.kill)
        self.t.wait_for("first screen")

    def test_a_condition_the_screen_before_the_keys_met_is_refused(self):
        self.t.send_literal("one")
        self.t.send("Enter")
        with self.assertRaisesRegex(AssertionError, "'first screen' held before the keys were typed"):
            self.t.wait_for("first screen")

    def test_what_only_the_new_screen_shows_is_awaited(self):
        self.t.send_literal("one")
        self.t.send("Enter")
        self.assertIn("read one", self.t.wait_for("read one"))
        # The keys since the last wait are compared with the screen before
        # the first of them.
        self.t.send_literal("two")
        self.t.send("Enter")
        self.t.send_literal("three")
        self.t.send("Enter")
        with self.assertRaisesRegex(AssertionError, "held before the keys"):
            self.t.wait_for("read one")
        # Without keys since the last wait there is nothing to compare with.
        rows = self.t.wait_rows(lambda rows: "read three" in rows, "the third line")
        self.assertIn("read two", rows)


if __name__ == "__main__":
    unittest.main()
