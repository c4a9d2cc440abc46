"""Helpers for the end-to-end tests of searching: a small manual with a few
matches spread over its nodes, and screen positions of texts."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "session"))

from sessionlib import SessionTest, cursor, program, wait_until  # noqa: E402,F401
from infodoc import info_file, node, split_document  # noqa: E402,F401


def manual():
    """Top, Second and Third, in this order in the tag table: "needle" twice
    in Top, never in Second, once and as "Needle" in Third."""
    return [
        node("Top", "The top node.\nThe word needle is here, and a needle there.\n", next="Second"),
        node("Second", "Nothing here but hay.\n", prev="Top", next="Third"),
        node("Third", "Another needle lives here.\nAnd a Needle with a capital.\n", prev="Second"),
    ]


class SearchTest(SessionTest):
    def setUp(self):
        super().setUp()
        self.info_path = self.sb.write("infodir/test.info", info_file(manual()))

    def position(self, t, text, nth=0, after=False):
        """(column, row) of the nth occurrence of text on the screen, or of
        the column just past it."""
        found = []
        for row, line in enumerate(t.screen().split("\n")):
            at = line.find(text)
            while at != -1:
                found.append((at + (len(text) if after else 0), row))
                at = line.find(text, at + 1)
        self.assertGreater(len(found), nth, "%r not on the screen:\n%s" % (text, t.screen()))
        return found[nth]

    def wait_cursor(self, t, text, nth=0, after=False, node_name=None):
        """Waits until the window shows node_name (when given) and the
        cursor stands on (or just after) the nth occurrence of text."""
        if node_name:
            t.wait_for("Info: (test.info)%s," % node_name)
        wait_until(
            lambda: cursor(t) == self.position(t, text, nth, after),
            what="cursor at %r (%d) in:\n%s" % (text, nth, t.screen()),
        )

    def echo(self, t):
        return t.screen().split("\n")[23]
