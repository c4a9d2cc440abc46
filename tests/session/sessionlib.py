"""Helpers for the end-to-end tests of the interactive reader: a small
manual written by each test, and the reader started inside a private tmux
server at 80x24."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "info"))

import harness  # noqa: E402
from harness import SandboxTest, Tmux, program  # noqa: E402
from infodoc import info_file, node  # noqa: E402

WELCOME = "Welcome to Info version 5.1. Type h for help, m for menu item."
WELCOME_START = "Welcome to Info version 5.1. Type "
LONG_LINES = 60


def long_line(i):
    return "Long line %d" % i


def manual():
    """The fixture's nodes: Top with a menu, and Long with numbered lines
    (node line k + 2 is "Long line k")."""
    return [
        node("Top", "This is the top node of the fixture.\n", next="Long", menu=[("Long", "")]),
        node("Long", "\n".join(long_line(i) for i in range(LONG_LINES)), prev="Top", up="Top"),
    ]


class SessionTest(SandboxTest):
    """A test with the fixture manual in its sandbox and the reader run in tmux."""

    def setUp(self):
        super().setUp()
        self.info_path = self.sb.write("infodir/test.info", info_file(manual()))

    def start(self, *args, env=None, command=None, width=80, height=24):
        """Starts `info ARGS` (or command) in tmux; the server goes at the end."""
        t = Tmux(self.sb, command or [program("info")] + list(args), width=width, height=height, env=env)
        self.addCleanup(t.kill)
        return t

    def start_manual(self, *args, **kw):
        """The reader on the fixture manual, once its first screen is drawn."""
        t = self.start("-f", self.info_path, *args, **kw)
        t.wait_first_screen(WELCOME_START)
        return t

    def rows(self, t):
        return t.screen().split("\n")


def shell(script, *args):
    """A command that runs script with sh, with args as $1..."""
    return ["sh", "-c", script, "sh"] + [str(a) for a in args]


def resize(t, width, height):
    """Changes the size of the tmux window, as a user resizing the terminal."""
    t.resize(width, height)


def wait_until(predicate, timeout=10, what="condition"):
    """Polls predicate, about something other than the screen, until it is
    true; fails after timeout seconds."""
    harness.wait_until(predicate, what, timeout)


def wait_row(t, index, text, timeout=10):
    """Polls until screen row index reads text; returns the rows."""
    return t.wait_rows(lambda rows: rows[index] == text, "row %d to read %r" % (index, text), timeout)


def echo_area_text(message, width=80):
    """What the echo area shows of a one-line message: the line is cut
    before the last column, and the echo area gets no continuation mark."""
    return message if len(message) < width else message[: width - 1]


def cursor(t):
    """The cursor's (column, row) in the pane."""
    return t.cursor()
