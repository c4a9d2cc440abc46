"""Fixtures and helpers of the dirmaint end-to-end tests: small dir files
and documents written by the tests themselves."""

import os

from harness import SandboxTest

TEMPLATE = (
    "This is the file .../info/dir, which contains the\n"
    "topmost node of the Info hierarchy, called (dir)Top.\n"
    "The first time you invoke Info you start off looking at this node.\n"
    "\x1f\n"
    "File: dir,\tNode: Top\tThis is the top of the INFO tree\n"
    "\n"
    "  This (the Directory node) gives a menu of major topics.\n"
    '  Typing "q" exits, "?" lists all Info commands, "d" returns here,\n'
    '  "h" gives a primer for first-timers,\n'
    '  "mWordmill<Return>" visits the Wordmill manual, etc.\n'
    "\n"
    "  In Wordmill, you can click mouse button 2 on a menu item or cross reference\n"
    "  to select it.\n"
    "\n"
    "* Menu:\n"
)

HEAD = "Preamble of a test dir file.\n\x1f\nFile: dir,\tNode: Top,\tThis is the top\n\n"


def lay(name, desc):
    """An entry as the layout writes it: the description at column 33."""
    if len(name) > 31:
        return name + "\n" + " " * 32 + desc
    return name.ljust(32) + desc


def dir_text(*sections, blank_after_menu=True, tail=""):
    """A dir file whose Top menu holds the given (header, [lines]) sections,
    each after an empty line."""
    out = HEAD + "* Menu:\n"
    for i, (name, lines) in enumerate(sections):
        if i > 0 or blank_after_menu:
            out += "\n"
        out += name + "\n" + "".join(line + "\n" for line in lines)
    return out + tail


def doc_text(*blocks):
    """A document carrying, for each (sections, entry lines) block, its
    section lines and one entry block."""
    out = "This is doc.info, written by a test.\n\n"
    for sections, lines in blocks:
        for s in sections:
            out += "INFO-DIR-SECTION %s\n" % s
        out += "START-INFO-DIR-ENTRY\n" + "".join(line + "\n" for line in lines)
        out += "END-INFO-DIR-ENTRY\n"
    return out + "\n\x1f\nFile: doc.info,  Node: Top,  Up: (dir)\n\nSome text.\n"


class DirmaintTest(SandboxTest):
    """A sandbox with helpers to write files and run dirmaint on them."""

    def setUp(self):
        super().setUp()
        # The sanitizer build's settings reach the program under test.
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS"):
            if name in os.environ:
                self.sb.env[name] = os.environ[name]

    def dm(self, *args, **kw):
        return self.sb.run("dirmaint", *args, **kw)

    def write(self, name, data, mode=None):
        return self.sb.write(name, data, mode)

    def read(self, name):
        return self.sb.read(name).decode("utf-8", "surrogateescape")

    def ok(self, *args, **kw):
        """Runs dirmaint and expects success without messages."""
        r = self.dm(*args, **kw)
        self.assertEqual(0, r.status, r)
        self.assertEqual(b"", r.err, r)
        return r

    def fails(self, *args, message, **kw):
        """Runs dirmaint and expects status 1 with the message on stderr."""
        r = self.dm(*args, **kw)
        self.assertEqual(1, r.status, r)
        self.assertIn(message, r.err_text)
        return r

    def files(self):
        """The names in the sandbox directory, for spotting temporary files."""
        return sorted(n for n in os.listdir(self.sb.dir) if n not in ("home", "infodir", "stub-command"))
