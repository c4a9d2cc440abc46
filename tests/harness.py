"""Shared helpers for the end-to-end tests.

Every test runs the programs from the build tree (QM_BIN), in a private
temporary directory that serves as HOME, with nothing of the machine's own
Info files, key files or print and man commands leaking in.
"""

import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

BIN = os.environ.get("QM_BIN", os.path.join(os.getcwd(), "bin"))
SOURCE = os.environ.get("QM_SOURCE", os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def program(name):
    """The path of a built program."""
    return os.path.join(BIN, name)


class Result:
    def __init__(self, proc):
        self.status = proc.returncode
        self.out = proc.stdout if proc.stdout is not None else b""
        self.err = proc.stderr

    @property
    def out_text(self):
        return self.out.decode("utf-8", "replace")

    @property
    def err_text(self):
        return self.err.decode("utf-8", "replace")

    def __repr__(self):
        return "status=%r out=%r err=%r" % (self.status, self.out[:2000], self.err[:2000])


class Sandbox:
    """A private directory with its own HOME and a clean environment."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="qm-test-")
        self.home = os.path.join(self.dir, "home")
        os.mkdir(self.home)
        stub = os.path.join(self.dir, "stub-command")
        with open(stub, "w") as f:
            f.write("#!/bin/sh\ncat >/dev/null\nexit 0\n")
        os.chmod(stub, 0o755)
        self.env = {
            "HOME": self.home,
            "PATH": "/usr/bin:/bin",
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            "INFOPATH": self.path("infodir"),
            "BINDCOMP": os.path.join(self.home, ".info"),
            "INFO_MAN_COMMAND": stub,
            "INFO_PRINT_COMMAND": stub,
            "TERM": "xterm",
        }
        # The sanitizer build's settings reach the programs under test.
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                self.env[name] = os.environ[name]
        # QM_SLOW_FLUSH_US slows the reader's drawing down (tests/slowflush.c).
        if os.environ.get("QM_SLOW_FLUSH_US") and os.environ.get("QM_SLOWFLUSH"):
            self.env["LD_PRELOAD"] = os.environ["QM_SLOWFLUSH"]
            self.env["QM_SLOW_FLUSH_US"] = os.environ["QM_SLOW_FLUSH_US"]
        os.mkdir(self.path("infodir"))

    def path(self, *parts):
        return os.path.join(self.dir, *parts)

    def write(self, name, data, mode=None):
        """Writes bytes or text to a file of the sandbox; returns its path."""
        p = self.path(name)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        if isinstance(data, str):
            data = data.encode("utf-8")
        with open(p, "wb") as f:
            f.write(data)
        if mode is not None:
            os.chmod(p, mode)
        return p

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def run(self, prog, *args, input=None, env=None, cwd=None, timeout=60, stdout=subprocess.PIPE, prefix=()):
        """Runs a built program with the sandbox's environment; stdout may
        name an open file (or subprocess.DEVNULL) to write to instead of a
        pipe, and prefix a command that runs it (SandboxTest.unprivileged)."""
        e = dict(self.env)
        if env:
            for k, v in env.items():
                if v is None:
                    e.pop(k, None)
                else:
                    e[k] = v
        proc = subprocess.run(
            list(prefix) + [program(prog)] + [str(a) for a in args],
            input=input if input is not None else b"",
            stdout=stdout,
            stderr=subprocess.PIPE,
            env=e,
            cwd=cwd or self.dir,
            timeout=timeout,
        )
        return Result(proc)

    def cleanup(self):
        shutil.rmtree(self.dir, ignore_errors=True)


class SandboxTest(unittest.TestCase):
    """A test case with a fresh sandbox per test."""

    def setUp(self):
        self.sb = Sandbox()
        self.addCleanup(self.sb.cleanup)

    def unprivileged(self, prog):
        """The command prefix that runs prog as an unprivileged user, so that
        permission checks apply: empty unless the tests run as root, where it
        switches to nobody and opens the sandbox directory to it. The test is
        skipped, with the reason, when prog cannot be run so."""
        if os.getuid() != 0:
            return []
        prefix = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
        os.chmod(self.sb.dir, 0o755)
        try:
            probe = subprocess.run(prefix + [program(prog), "--version"], stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        except OSError:
            self.skipTest("setpriv is not installed")
        if probe.returncode != 0:
            self.skipTest("the built program cannot be run as an unprivileged user here")
        return prefix


# The start of a mode line: "$" in a window whose long lines are cut, "zz"
# for a compressed file.
MODE_LINE = re.compile(r"-[-$](--|zz)-Info: ")


def wait_until(predicate, what="condition", timeout=10, screen=None):
    """Polls predicate until it is true; fails after timeout seconds, showing
    what was awaited (and the screen, when a function to read it is given)."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        if predicate():
            return
        time.sleep(0.05)
    raise AssertionError("timed out waiting for %s%s" % (what, "; screen was:\n" + screen() if screen else ""))


class Screen:
    """One reading of the pane: its text, its rows and the cursor's
    (column, row), taken at the same instant."""

    def __init__(self, text, cursor):
        self.text = text
        self.rows = text.split("\n")
        self.cursor = cursor


class Tmux:
    """A program running in a private tmux server in a detached session of a
    fixed size; keys are typed with send-keys and the screen read with
    capture-pane.

    The reader draws a screen row by row, so a test can read the pane while
    a drawing is half done, or before the keys just typed have done
    anything. Every wait therefore compares with the screen as it was
    before the keys (or the other action on the program) since the last
    wait: a condition that screen already met cannot tell that the keys
    took effect, and the wait fails at once saying so. What a test then
    reads must be part of what it waited for: the rows of a window are
    drawn before its mode line, the windows from the top down, and the
    cursor is placed last; a message can reach the echo area before the
    windows are drawn."""

    def __init__(self, sandbox, command, width=80, height=24, env=None):
        self.sb = sandbox
        self.height = height
        self.socket = "qm-%d-%d" % (os.getpid(), int(time.time() * 1e6) % 10**9)
        self.before = None
        e = dict(sandbox.env)
        if env:
            e.update(env)
        self.status_file = sandbox.path("exit-status-%s" % self.socket)
        exports = " ".join("%s=%s" % (k, shquote(v)) for k, v in e.items())
        shell_cmd = "env -i %s %s; echo $? > %s; sleep 600" % (
            exports,
            " ".join(shquote(c) for c in command),
            shquote(self.status_file),
        )
        subprocess.run(
            self._tmux("new-session", "-d", "-x", str(width), "-y", str(height), "sh", "-c", shell_cmd),
            check=True,
            env={"PATH": "/usr/bin:/bin", "TERM": "xterm", "HOME": sandbox.home},
        )

    def _tmux(self, *args):
        return ["tmux", "-L", self.socket, "-f", "/dev/null"] + list(args)

    def acting(self):
        """Keeps the screen as it is before an action on the program (keys,
        text written to its terminal; a test calls it before sending a
        signal), unless an earlier action since the last wait kept it
        already: the next wait must see something that screen did not
        show."""
        if self.before is None:
            self.before = self.capture()

    def send(self, *keys):
        """Types keys (tmux key names, or literal text with literal=True)."""
        self.acting()
        subprocess.run(self._tmux("send-keys", "-t", "0") + list(keys), check=True)

    def send_literal(self, text):
        self.acting()
        subprocess.run(self._tmux("send-keys", "-t", "0", "-l", "--", text), check=True)

    def resize(self, width, height):
        """Changes the size of the tmux window, as a user resizing the
        terminal. tmux cuts or extends the screen itself at once, so the
        screen before is no reference for the next wait: that one must look
        for what only a drawing at the new size shows (a mode line on the
        new last row, rows of the new width)."""
        subprocess.run(self._tmux("resize-window", "-t", "0", "-x", str(width), "-y", str(height)), check=True)
        self.height = height
        self.before = None

    def write_terminal(self, data):
        """Writes bytes to the program's terminal from outside, as another
        program sharing that terminal would; the program is not told."""
        self.acting()
        out = subprocess.run(self._tmux("display-message", "-p", "-t", "0", "#{pane_tty}"), stdout=subprocess.PIPE,
                             check=True)
        with open(out.stdout.decode().strip(), "wb") as tty:
            tty.write(data)

    def capture(self):
        """The screen and the cursor, read by one tmux command so that
        nothing is drawn between the two."""
        out = subprocess.run(
            self._tmux("capture-pane", "-p", "-t", "0", ";", "display-message", "-p", "-t", "0",
                       "#{cursor_x} #{cursor_y}"),
            stdout=subprocess.PIPE,
            check=True,
        )
        text = out.stdout.decode("utf-8", "replace")
        body, _, cursor = text.rstrip("\n").rpartition("\n")
        x, y = cursor.split()
        return Screen(body + "\n", (int(x), int(y)))

    def screen(self):
        return self.capture().text

    def cursor(self):
        """The cursor's (column, row)."""
        return self.capture().cursor

    def wait(self, predicate, what, timeout=10):
        """Polls the screen until the whole of it is there and
        predicate(screen) holds, a Screen; returns that Screen or fails.
        Fails at once when the screen before the last actions met the
        predicate already. A predicate that looks for a row that is not
        there (IndexError, ValueError of list.index) does not hold."""
        before, self.before = self.before, None

        def complete(s):
            try:
                return len(s.rows) >= self.height and predicate(s)
            except (IndexError, ValueError):
                return False

        if before is not None and complete(before):
            raise AssertionError(
                "%s held before the keys were typed, so waiting for it cannot show their effect: wait for what only "
                "the new screen shows; the screen was:\n%s" % (what, before.text))
        last = None

        def holds():
            nonlocal last
            last = self.capture()
            return complete(last)

        wait_until(holds, what, timeout, screen=lambda: last.text if last else "")
        return last

    def sleeping(self):
        """True when every process in the pane (the shell tmux started and
        all below it) is asleep: none is drawing."""
        out = subprocess.run(self._tmux("display-message", "-p", "-t", "0", "#{pane_pid}"), stdout=subprocess.PIPE,
                             check=True)
        todo = [out.stdout.decode().strip()]
        while todo:
            pid = todo.pop()
            try:
                with open("/proc/%s/stat" % pid) as f:
                    state = f.read().rsplit(")", 1)[1].split()[0]
                with open("/proc/%s/task/%s/children" % (pid, pid)) as f:
                    todo += f.read().split()
            except OSError:
                continue  # it has just ended
            if state not in "ST":
                return False
        return True

    def settled(self, quiet=0.2, timeout=10):
        """Polls until the screen and the cursor have stayed the same for
        quiet seconds with every process of the pane asleep; returns that
        Screen. For a test that compares one drawing with another and so
        cannot name the last thing drawn; a test that can waits for that."""
        self.before = None
        deadline = time.time() + timeout
        last, since = None, time.time()
        while time.time() < deadline:
            s = self.capture() if self.sleeping() else None
            if s is None or last is None or (s.text, s.cursor) != (last.text, last.cursor):
                last, since = s, time.time()
            elif time.time() - since >= quiet:
                return s
            time.sleep(0.05)
        raise AssertionError("the screen did not settle; it was:\n%s" % (last.text if last else self.screen()))

    def wait_first_screen(self, echo_area, timeout=10):
        """Waits for the reader's first screen: the echo area starting with
        echo_area (the welcome line comes before the windows are drawn),
        the last window's mode line above it, and the cursor placed in a
        window after both; returns the Screen."""
        return self.wait(lambda s: s.rows[self.height - 1].startswith(echo_area)
                         and MODE_LINE.match(s.rows[self.height - 2]) is not None and s.cursor[1] < self.height - 2,
                         "the first screen, %r below the windows" % echo_area, timeout)

    def wait_rows(self, predicate, what, timeout=10):
        """Polls the screen's rows until predicate(rows) holds; returns the rows."""
        return self.wait(lambda s: predicate(s.rows), what, timeout).rows

    def wait_for(self, text, timeout=10):
        """Polls the screen until it holds text; returns the screen."""
        return self.wait(lambda s: text in s.text, repr(text), timeout).text

    def wait_cursor(self, position, what=None, timeout=10):
        """Polls until the cursor stands at position, (column, row); returns
        the Screen."""
        return self.wait(lambda s: s.cursor == position, what or "the cursor at %r" % (position,), timeout)

    def bell_rung(self):
        """True once the program has rung the terminal's bell (tmux keeps a
        bell flag on the window of a detached session)."""
        out = subprocess.run(
            self._tmux("display-message", "-p", "-t", "0", "#{window_bell_flag}"), stdout=subprocess.PIPE, check=True
        )
        return out.stdout.strip() == b"1"

    def wait_bell(self, timeout=10):
        """Waits until the program has rung the bell: that is the effect of
        the keys typed before, and the next wait compares with the screen
        from then on."""
        self.before = None
        wait_until(self.bell_rung, "the bell", timeout, screen=self.screen)

    def wait_exit(self, timeout=10):
        """Waits until the program has ended; returns its exit status."""
        self.before = None
        deadline = time.time() + timeout
        while time.time() < deadline:
            if os.path.exists(self.status_file):
                with open(self.status_file) as f:
                    data = f.read().strip()
                if data:
                    return int(data)
            time.sleep(0.05)
        raise AssertionError("program did not exit; screen was:\n%s" % self.screen())

    def kill(self):
        subprocess.run(self._tmux("kill-server"), stderr=subprocess.DEVNULL)


def shquote(s):
    return "'" + str(s).replace("'", "'\\''") + "'"
