"""Fixtures of the end-to-end tests of help and indices: small manuals
with index nodes, dir files that list them, and the reader in tmux."""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "session"))
sys.path.insert(0, os.path.join(HERE, "..", "info"))

from harness import SandboxTest, Tmux, program  # noqa: E402,F401
from infodoc import info_file, node  # noqa: E402
from sessionlib import cursor, wait_until  # noqa: E402,F401


def numbered(name, count):
    """Body lines that name the node and their own line number in it: the
    header is line 1 and the empty line after it line 2."""
    return "\n".join("%s L%d" % (name, k) for k in range(3, count + 3))


def index_node(name, entries, file, up="Top"):
    """An index node: entries are (label, target, line) triples (line 0:
    no line suffix)."""
    body = "\n* Menu:\n\n"
    for label, target, line in entries:
        body += "* %s: %s." % (label, target)
        if line:
            body += " (line %d)" % line
        body += "\n"
    return node(name, body, up=up, file=file)


# alpha's index: the two index nodes in tag order give the entries
# 0 foobar, 1 foo, 2 Foo, 3 bar-fn, 4 foo <1>.
ALPHA_CONCEPTS = [("foobar", "Usage", 50), ("foo", "Intro", 5), ("Foo", "Usage", 3)]
ALPHA_FUNCTIONS = [("bar-fn", "Intro", 7), ("foo <1>", "Usage", 20)]


def alpha_manual():
    f = "alpha.info"
    return info_file(
        [
            node(
                "Top",
                "The alpha manual.\n",
                next="Intro",
                file=f,
                menu=[("Intro", ""), ("Usage", ""), ("Concept Index", ""), ("Function index", "")],
            ),
            node("Intro", numbered("Intro", 60), next="Usage", prev="Top", up="Top", file=f),
            node("Usage", numbered("Usage", 60), prev="Intro", up="Top", file=f),
            index_node("Concept Index", ALPHA_CONCEPTS, f),
            index_node("Function index", ALPHA_FUNCTIONS, f),
        ]
    )


def beta_manual():
    f = "beta.info"
    return info_file(
        [
            node("Top", numbered("Beta", 10), file=f, menu=[("Index", "")]),
            index_node("Index", [("foo in beta", "Top", 4), ("unrelated", "Top", 0)], f),
        ]
    )


def gamma_manual():
    f = "gamma.info"
    return info_file(
        [
            node("Top", "The gamma manual.\n", file=f, menu=[("Gamma Index", "")]),
            index_node("Gamma Index", [("Food", "Top", 0)], f),
        ]
    )


def dir_file(entries):
    """A dir file whose menu holds the given lines."""
    return ("\x1f\nFile: dir,\tNode: Top,\tThis is the top of the INFO tree\n\n"
            "The directory.\n\n* Menu:\n\n" + "".join(e + "\n" for e in entries)).encode()


class IndexTest(SandboxTest):
    """The three manuals in two directories, each with a dir file; INFOPATH
    names both, so the dir node is merged from the two."""

    def setUp(self):
        super().setUp()
        self.sb.write("infodir/alpha.info", alpha_manual())
        self.sb.write("infodir/beta.info", beta_manual())
        self.sb.write("more/gamma.info", gamma_manual())
        self.sb.write(
            "infodir/dir",
            dir_file(["* Alpha: (alpha).            The alpha manual.",
                      "* Alpha usage: (alpha)Usage.  Using alpha."]),
        )
        self.sb.write(
            "more/dir",
            dir_file(["* Beta: (beta).              The beta manual.",
                      "* gamma::                    Found through its label."]),
        )
        self.sb.env["INFOPATH"] = self.sb.path("infodir") + ":" + self.sb.path("more")

    def start(self, *args, width=80, height=24, env=None):
        """Starts `info ARGS` in tmux; the server goes at the end."""
        return self.start_command([program("info")] + list(args), width=width, height=height, env=env)

    def start_command(self, command, width=80, height=24, env=None):
        t = Tmux(self.sb, command, width=width, height=height, env=env)
        self.addCleanup(t.kill)
        return t

    def rows(self, t):
        return t.screen().split("\n")
