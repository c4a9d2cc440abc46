"""A reader in tmux on a one-node document, with helpers that look at the
echo area (the last screen line)."""

import subprocess
import time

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
        deadline = time.time() + timeout
        got = None
        while time.time() < deadline:
            got = self.line(row)
            if got == want:
                return got
            time.sleep(0.05)
        self.fail("line %d is %r, not %r; screen:\n%s" % (row, got, want, self.t.screen()))

    def wait(self, predicate, what, timeout=5):
        """Polls until predicate() is true or fails."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            if predicate():
                return
            time.sleep(0.05)
        self.fail("timed out waiting for %s; screen:\n%s" % (what, self.t.screen()))

    def cursor(self):
        """The cursor's (column, row)."""
        out = subprocess.run(
            self.t._tmux("display-message", "-p", "-t", "0", "#{cursor_x} #{cursor_y}"),
            stdout=subprocess.PIPE,
            check=True,
        )
        x, y = out.stdout.split()
        return int(x), int(y)

    def keys(self, *keys):
        self.t.send(*keys)

    def text(self, text):
        self.t.send_literal(text)
