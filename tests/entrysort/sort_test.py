"""entrysort end to end: raw index files in, formatted indices out."""

import os
import unittest

from harness import SandboxTest


class SortTest(SandboxTest):
    def sort(self, data, *extra):
        self.sb.write("doc.cp", data)
        r = self.sb.run("entrysort", "doc.cp", *extra)
        return r, (self.sb.read("doc.cps") if os.path.exists(self.sb.path("doc.cps")) else None)

    def test_sorts_merges_and_formats(self):
        raw = (
            "\\entry{banana}{5}{banana}{ripe}\n"
            "\\entry{apple}{3}{apple}\n"
            "\\entry{Apple}{8}{Apple}\n"
            "\\entry{banana}{2}{banana}{ripe}\n"
            "\\entry{apple}{1}{apple}\n"
            "\\entry{_under}{4}{\\code{_under}}\n"
            "\\entry{1st}{6}{1st}\n"
            "\\entry{apple}{1}{apple}\n"
            "\\entry{cherry}{10}{cherry}\n"
            "\\entry{cherry}{9}{cherry}\n"
        )
        r, out = self.sort(raw)
        self.assertEqual(0, r.status, r)
        self.assertEqual(b"", r.err)
        self.assertEqual(
            "\\initial {_}\n"
            "\\entry {\\code{_under}}{4}\n"
            "\\initial {1}\n"
            "\\entry {1st}{6}\n"
            "\\initial {A}\n"
            "\\entry {apple}{1, 3}\n"
            "\\entry {Apple}{8}\n"
            "\\initial {B}\n"
            "\\primary {banana}\n"
            "\\secondary {ripe}{2, 5}\n"
            "\\initial {C}\n"
            "\\entry {cherry}{9, 10}\n",
            out.decode(),
        )

    def test_empty_file_gives_empty_output(self):
        r, out = self.sort("")
        self.assertEqual(0, r.status, r)
        self.assertEqual(b"", out)

    def test_bytes_of_any_value_pass_through(self):
        # Invalid UTF-8, NUL bytes and a line of a megabyte are only bytes.
        long_key = "k" * (1 << 20)
        raw = (
            b"\\entry{\xff\xfe}{2}{\xff\xfe}\n"
            b"\\entry{\xc3\xa9t\xc3\xa9}{3}{\xc3\xa9t\xc3\xa9}\n"
            b"\\entry{" + long_key.encode() + b"}{1}{long}\n"
            b"\\entry{z}{4}{z\x00hidden}\n"
        )
        r, out = self.sort(raw)
        self.assertEqual(0, r.status, r)
        self.assertEqual(
            b"\\initial {\xc3}\n\\entry {\xc3\xa9t\xc3\xa9}{3}\n"
            b"\\initial {\xff}\n\\entry {\xff\xfe}{2}\n"
            b"\\initial {K}\n\\entry {long}{1}\n"
            b"\\initial {Z}\n\\entry {z}{4}\n",
            out,
        )

    def test_unbalanced_braces(self):
        raw = "\\entry{b}{2}{b\n\\entry{a{x}{1}{a}\n\\entry{c}}{3}{c}\n"
        r, out = self.sort(raw)
        # The second line's key runs to its end and takes no page.
        self.assertEqual(1, r.status, r)
        self.assertIn("entrysort: No page number in \\entry{a{x}{1}{a}\n", r.err_text)
        self.assertEqual(b"", out)

        raw = "\\entry{b}{2}{b\n\\entry{c}}{3}{c}\n"
        r, out = self.sort(raw)
        self.assertEqual(0, r.status, r)
        self.assertEqual(b"\\initial {B}\n\\entry {b}{2}\n\\initial {C}\n\\entry {c}{3}\n", out)


if __name__ == "__main__":
    unittest.main()
