"""A reader in tmux on a one-node document, with helpers that look at the
echo area (the last screen line)."""

from harness import SandboxTest, Tmux, program

DOCUMENT = (
    b"This is a test document.\n"
    b"\x1f\nFile: echo.info,  Node: Top,  Up: (dir)\n\n"
    b"The echo test document.\n\n"
    + b"".join(b"Body line %d.\n" % i for i in range(1, 60))
)


class ReaderTest(SandboxTest):
    def start(self, *args, width=80, height=24):
        """Starts info on the document and waits for its first screen."""
        path = self.sb.write("infodir/echo.info", DOCUMENT)
        t = Tmux(self.sb, [program("info"), "-f", path] + list(args), width=width, height=height)
        self.addCleanup(t.kill)
        t.wait_first_screen("Welcome to Info version 5.1.")
        self.t = t
        self.rows = height
        return t

    def line(self, row=-1, rows=None):
        """The screen line (the echo area by default) of rows (the screen
        now when not given), trailing blanks removed."""
        lines = (rows if rows is not None else self.t.screen().split("\n"))[: self.rows]
        return lines[row].rstrip() if -len(lines) <= row < len(lines) else ""

    def wait_line(self, want, row=-1, timeout=10, column=None):
        """Polls until the screen line equals want (and, when column is
        given, the cursor stands there on that line); returns it or fails.
        The screen drops trailing blanks: the cursor tells them."""
        self.t.wait(lambda s: self.line(row, s.rows) == want
                    and (column is None or s.cursor == (column, row % self.rows)),
                    "line %d to be %r%s" % (row, want, "" if column is None else ", the cursor at %d" % column), timeout)
        return want

    def cursor(self):
        """The cursor's (column, row)."""
        return self.t.cursor()

    def keys(self, *keys):
        self.t.send(*keys)

    def text(self, text):
        self.t.send_literal(text)
