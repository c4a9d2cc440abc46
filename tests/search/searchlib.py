"""Helpers for the end-to-end tests of searching: a small manual with a few
matches spread over its nodes, and screen positions of texts."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "session"))

from sessionlib import SessionTest, cursor, program  # noqa: E402,F401
from infodoc import info_file, node, split_document  # noqa: E402,F401


def manual():
    """Top, Second and Third, in this order in the tag table: "needle" twice
    in Top, never in Second, once and as "Needle" in Third."""
    return [
        node("Top", "The top node.\nThe word needle is here, and a needle there.\n", next="Second"),
        node("Second", "Nothing here but hay.\n", prev="Top", next="Third"),
        node("Third", "Another needle lives here.\nAnd a Needle with a capital.\n", prev="Second"),
    ]


def position(screen, text, nth=0, after=False):
    """(column, row) of the nth occurrence of text on the screen, or of the
    column just past it; None when there are fewer."""
    found = []
    for row, line in enumerate(screen.rows):
        at = line.find(text)
        while at != -1:
            found.append((at + (len(text) if after else 0), row))
            at = line.find(text, at + 1)
    return found[nth] if len(found) > nth else None


class SearchTest(SessionTest):
    def setUp(self):
        super().setUp()
        self.info_path = self.sb.write("infodir/test.info", info_file(manual()))

    def wait_cursor(self, t, text, nth=0, after=False, node_name=None, echo=None):
        """Waits until the window shows node_name (when given), the cursor
        stands on (or just after) the nth occurrence of text and the echo
        area reads echo (when given); returns the Screen."""
        what = "the cursor at %r (%d)" % (text, nth) + (" in %s" % node_name if node_name else "")
        return t.wait(lambda s: (not node_name or "Info: (test.info)%s," % node_name in s.text)
                      and s.cursor == position(s, text, nth, after)
                      and (echo is None or s.rows[23] == echo), what)
