"""The navigation tests' manual and helpers: a document of chapters and
sections with menus, Next/Prev/Up pointers, cross references into another
file, an anchor and a menu item with a line number, read in tmux."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "info"))

from harness import SandboxTest, Tmux, program  # noqa: E402
from infodoc import assemble, name_of, node, tag_table  # noqa: E402

WELCOME_START = "Welcome to Info version 5.1. Type "


def chapter_line(i):
    return "Chapter one line %d" % i


def section_line(i):
    return "Section two line %d" % i


def nav_nodes():
    chap1 = (
        "\n".join(chapter_line(i) for i in range(40))
        + "\nSee *Note Far away: (other)Far. for more.\n"
        + "Also *Note Spot:: in a section.\n"
    )
    sec12 = "\n".join(section_line(i) for i in range(40)) + "\nHere is the spot.\n"
    return [
        node(
            "Top",
            "The navigation fixture.\n",
            next="Chap1",
            up="(dir)",
            file="nav.info",
            menu=[("Chap1", ""), ("Chap2", ""), ("Invoking nav", ""), ("Deep", "Chap1. (line 30)")],
        ),
        node("Chap1", chap1, next="Chap2", prev="Top", up="Top", file="nav.info", menu=[("Sec11", ""), ("Sec12", "")]),
        node("Sec11", "Section one.\nIts second line.\n", next="Sec12", prev="Chap1", up="Chap1", file="nav.info"),
        node("Sec12", sec12, prev="Sec11", up="Chap1", file="nav.info"),
        node("Chap2", "Chapter two.\n", next="Invoking nav", prev="Chap1", up="Top", file="nav.info"),
        node("Invoking nav", "How to run it.\n", prev="Chap2", up="Top", file="nav.info", menu=[("nav options", "")]),
        node("nav options", "The options of nav.\n", up="Invoking nav", file="nav.info"),
    ]


def nav_file():
    """nav.info with its tag table and the anchor Spot on "Here is the spot."."""
    nodes = nav_nodes()
    preamble = b"Navigation test document.\n"
    text, positions = assemble(nodes, preamble)
    entries = [(name_of(n), p, False) for n, p in zip(nodes, positions)]
    entries.append(("Spot", text.index(b"Here is the spot."), True))
    # An anchor belongs to the node listed before it: the table is in file order.
    return text + tag_table(sorted(entries, key=lambda e: e[1]))


def other_file():
    nodes = [
        node("Top", "The other manual.\n", up="(dir)", file="other.info"),
        node("Far", "first line\n\nThe Far away node is here.\n", up="Top", file="other.info"),
    ]
    text, _ = assemble(nodes)
    return text


class NavTest(SandboxTest):
    """A test with the navigation manual, the other manual and a dir file
    in its sandbox's INFOPATH directory."""

    def setUp(self):
        super().setUp()
        self.sb.write("infodir/nav.info", nav_file())
        self.sb.write("infodir/other.info", other_file())
        self.sb.write("infodir/dir", b"\x1f\nFile: dir,  Node: Top\n\n* Menu:\n\n* Nav: (nav).   Navigation.\n")

    def start(self, *args, node_name="Top"):
        """The reader on node_name of nav.info, once its first screen is drawn."""
        t = Tmux(self.sb, [program("info"), "-f", "nav", "-n", node_name] + list(args))
        self.addCleanup(t.kill)
        t.wait_first_screen(WELCOME_START)
        return t

    def rows(self, t):
        return t.screen().split("\n")

    def wait_echo(self, t, text, timeout=10):
        """Polls until the echo area (the last row) reads text."""
        self.wait_until(t, lambda rows: rows[23].rstrip() == text, "echo area %r" % text, timeout)

    def wait_node(self, t, label, on=None, column=None, row=None, timeout=10):
        """Polls until the mode line names the node, as "(file)node", and,
        when they are given, the cursor stands on a row that reads on, in
        that column, on that row: the cursor is placed once the windows are
        drawn. Returns the Screen."""
        what = "mode line of %s" % label
        for name, value in (("the cursor's row", on), ("column", column), ("row", row)):
            if value is not None:
                what += ", %s %r" % (name, value)
        return t.wait(lambda s: ("-----Info: %s," % label) in s.rows[22]
                      and (on is None or cursor_row_text(s) == on)
                      and (column is None or s.cursor[0] == column)
                      and (row is None or s.cursor[1] == row), what, timeout)

    def wait_until(self, t, predicate, what, timeout=10):
        return t.wait_rows(predicate, what, timeout)


def cursor_row_text(screen):
    """The text of the screen row that holds the cursor."""
    return screen.rows[screen.cursor[1]].rstrip()
