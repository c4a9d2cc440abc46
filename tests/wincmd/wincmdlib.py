"""Helpers for the end-to-end tests of the window commands, footnotes and
the visited-node menu: a small manual written by each test, and the reader
started on it inside a private tmux server."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "info"))

import harness  # noqa: E402
from harness import SandboxTest, Tmux, program  # noqa: E402
from infodoc import info_file, node  # noqa: E402

WELCOME_START = "Welcome to Info version 5.1. Type "
PLAIN_LINES = 60
FOOTNOTES_HEADING = "*** Footnotes appearing in the node `Marked' ***"


def plain_line(i):
    return "Plain line %d" % i


def manual():
    """Top with a menu; Marked, whose footnotes follow its marker line;
    Plain, long and without footnotes."""
    return [
        node("Top", "The top of the window manual.\n", next="Marked", menu=[("Marked", ""), ("Plain", "")]),
        node(
            "Marked",
            "A node with a note (1).\n\n---------- Footnotes ----------\n\n(1) The note itself.\n",
            next="Plain",
            prev="Top",
            up="Top",
        ),
        node("Plain", "\n".join(plain_line(i) for i in range(PLAIN_LINES)), prev="Marked", up="Top"),
    ]


class WindowTest(SandboxTest):
    """A test with the manual in its sandbox and the reader run in tmux."""

    def setUp(self):
        super().setUp()
        self.info_path = self.sb.write("infodir/test.info", info_file(manual()))

    def compile_keys(self, source):
        """Compiles a key-binding source into the key file the reader reads."""
        src = self.sb.write("home/.bindcomp", source)
        r = self.sb.run("bindcomp", src)
        self.assertEqual((0, b""), (r.status, r.err), r)

    def start(self, *args, width=80, height=24):
        """`info -f MANUAL ARGS` in tmux, once its first screen is drawn."""
        t = Tmux(self.sb, [program("info"), "-f", self.info_path] + list(args), width=width, height=height)
        self.addCleanup(t.kill)
        t.wait_first_screen(WELCOME_START)
        return t

    def rows(self, t):
        return t.screen().split("\n")

    def first_use(self, t, key, command, text, timeout=10):
        """Types key, bound to command, and waits for text."""
        t.send(key)
        return wait_until(t, lambda rows: text in "\n".join(rows), "%s to show %r" % (command, text), timeout)


MODE_LINE = harness.MODE_LINE


def mode_line_rows(rows):
    """The rows that hold a mode line (its second byte is "$" in a window
    whose long lines are cut)."""
    return [i for i, r in enumerate(rows) if MODE_LINE.match(r)]


def wait_until(t, predicate, what, timeout=10):
    """Polls the screen rows until predicate holds; returns the rows."""
    return t.wait_rows(predicate, what, timeout)


def wait_mode_lines(t, expected, timeout=10, last=None):
    """Polls until the mode lines stand on exactly the expected rows and,
    when last is given, the last one starts with it. A new window's rows
    are drawn before its mode line, but the mode line of the window it
    replaced may still stand on the same row: last tells them apart."""
    return wait_until(t, lambda rows: mode_line_rows(rows) == expected and (last is None or
                                                                            rows[expected[-1]].startswith(last)),
                      "mode lines on rows %r%s" % (expected, "" if last is None else ", the last %r" % last), timeout)


def cursor_row(t):
    return t.cursor()[1]


def wait_cursor_row(t, row, timeout=10):
    t.wait(lambda s: s.cursor[1] == row, "the cursor on row %d" % row, timeout)
