"""Signals in the session: a change of the terminal's size redraws at the
new size; the stop key hands the terminal back and a continue takes it
again; the interrupt key, and termination or hang-up sent from outside, end
the reader with the terminal restored."""

import os
import signal
import unittest

from sessionlib import WELCOME, SessionTest, long_line, program, resize


class Signals(SessionTest):
    def test_window_size_change_redraws_at_the_new_size(self):
        t = self.start_manual("-n", "Long")
        resize(t, 60, 15)
        # The mode line comes after the window's rows.
        rows = t.wait_rows(lambda rows: rows[13].startswith("-----Info: (test.info)Long, 62 lines --Top"),
                           "the mode line on row 13")
        self.assertEqual(60, len(rows[13]))
        self.assertEqual(long_line(10), rows[12])
        resize(t, 80, 24)
        rows = t.wait_rows(lambda rows: rows[22].startswith("-----Info: (test.info)Long"), "the mode line on row 22")
        self.assertEqual(80, len(rows[22]))
        t.send("q")
        self.assertEqual(0, t.wait_exit())

    def test_stop_and_continue(self):
        # A shell with job control runs the reader: after the stop key it
        # shows the terminal's modes, then, on RET, continues the reader.
        script = (
            'set -m; "$@"; echo "stopped:$?"; stty -a | tr " ;" "\\n\\n" | grep -x -e -icanon -e icanon -e -echo -e echo'
            ' | tr "\\n" " "; echo; read line; fg; echo "exit:$?"'
        )
        t = self.start(command=["bash", "-c", script, "bash", program("info"), "-f", self.info_path])
        t.wait_for(WELCOME)
        t.send("C-z")
        screen = t.wait_for("icanon echo")
        self.assertIn("stopped:148", screen)
        self.assertNotIn("top node of the fixture", screen)
        t.send("Enter")
        # Continued and redrawn, down to the mode line.
        t.wait_rows(lambda rows: rows[2] == "This is the top node of the fixture."
                    and rows[22].startswith("-----Info: (test.info)Top"), "the node redrawn")
        t.send("q")
        t.wait_for("exit:0")

    def test_interrupt_key_ends_the_reader_with_the_terminal_restored(self):
        before = self.sb.path("before")
        script = 'stty -g > "$0"; python3 "$@"; stty -g > "$0.after"; echo done'
        foreground = os.path.join(os.path.dirname(os.path.abspath(__file__)), "foreground.py")
        t = self.start(command=["sh", "-c", script, before, foreground, program("info"), "-f", self.info_path])
        t.wait_for(WELCOME)
        t.send("C-c")
        screen = t.wait_for("\ndone")
        self.assertIn("status:130", screen)
        self.assertNotIn("top node of the fixture", screen)
        self.assertEqual(self.sb.read("before"), self.sb.read("before.after"))

    def test_signals_sent_from_outside(self):
        # Each signal is sent to the reader with kill, as another program
        # or a closing terminal emulator does. (signal, inherited ignored,
        # the reader's status; None: it goes on and the screen is redrawn.)
        cases = (
            (signal.SIGTERM, False, 128 + signal.SIGTERM),
            (signal.SIGHUP, False, 128 + signal.SIGHUP),
            (signal.SIGINT, False, 128 + signal.SIGINT),
            (signal.SIGUSR1, False, 128 + signal.SIGUSR1),
            (signal.SIGHUP, True, None),
        )
        foreground = os.path.join(os.path.dirname(os.path.abspath(__file__)), "foreground.py")
        for sig, ignored, status in cases:
            with self.subTest(sig=sig, ignored=ignored):
                before = self.sb.path("before")
                for name in ("before", "before.after", "pid"):
                    if os.path.exists(self.sb.path(name)):
                        os.remove(self.sb.path(name))
                # The shell writes the reader's pid; trap '' makes the
                # signal ignored in what it starts.
                script = (
                    'stty -g > "$0"; %s sh -c \'echo $$ > "$0.pid"; exec "$@"\' "$0" python3 "$@";'
                    ' stty -g > "$0.after"; echo done'
                ) % ("trap '' HUP;" if ignored else "")
                # foreground.py forks: the reader is the child of the
                # process whose pid was written.
                t = self.start(command=["sh", "-c", script, before, foreground, program("info"), "-f", self.info_path])
                t.wait_for(WELCOME)
                with open(self.sb.path("before.pid")) as f:
                    parent = int(f.read())
                with open("/proc/%d/task/%d/children" % (parent, parent)) as f:
                    reader = int(f.read().split()[0])
                os.kill(reader, sig)
                if status is None:
                    resize(t, 70, 20)
                    t.wait_rows(lambda rows: rows[18].startswith("-----Info: (test.info)Top") and len(rows[18]) == 70,
                                "the redraw at 70 columns")
                    t.send("q")
                    screen = t.wait_for("\ndone")
                    self.assertIn("status:0", screen)
                else:
                    screen = t.wait_for("\ndone")
                    self.assertIn("status:%d" % status, screen)
                    self.assertNotIn("top node of the fixture", screen)
                self.assertEqual(self.sb.read("before"), self.sb.read("before.after"))
                t.kill()


if __name__ == "__main__":
    unittest.main()
