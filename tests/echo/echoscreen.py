"""A reader in tmux on a one-node document, with helpers that look at the
echo area (the last screen line)."""

from harness import SandboxTest, Tmux, program, wait_until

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
        t.wait_for("The echo test document.")
        self.t = t
        self.rows = height
        return t

    def line(self, row=-1):
        """The screen line (the echo area by default), trailing blanks removed."""
        lines = self.t.screen().split("\n")[: self.rows]
        return lines[row].rstrip() if -len(lines) <= row < len(lines) else ""

    def wait_line(self, want, row=-1, timeout=10):
        """Polls until the screen line equals want; returns it or fails."""
        wait_until(lambda: self.line(row) == want, "line %d to be %r" % (row, want),
                   timeout, screen=self.t.screen)
        return want

    def wait(self, predicate, what, timeout=5):
        """Polls until predicate() is true or fails."""
        wait_until(predicate, what, timeout, screen=self.t.screen)

    def cursor(self):
        """The cursor's (column, row)."""
        return self.t.cursor()

    def keys(self, *keys):
        self.t.send(*keys)

    def text(self, text):
        self.t.send_literal(text)
