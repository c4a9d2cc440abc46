"""Runs a program in a process group of its own that holds the terminal, as
a shell with job control does, so that the terminal's signal keys reach it
alone; then prints "status:N" (128 + the signal's number when a signal
ended it).

Usage: foreground.py PROGRAM [ARG...]"""

import os
import signal
import sys

signal.signal(signal.SIGTTOU, signal.SIG_IGN)
pid = os.fork()
if pid == 0:
    os.setpgid(0, 0)
    os.tcsetpgrp(0, os.getpid())
    signal.signal(signal.SIGTTOU, signal.SIG_DFL)
    os.execv(sys.argv[1], sys.argv[1:])
try:
    os.setpgid(pid, pid)
except OSError:
    pass
_, status = os.waitpid(pid, 0)
os.tcsetpgrp(0, os.getpgrp())
print("status:%d" % (128 + os.WTERMSIG(status) if os.WIFSIGNALED(status) else os.WEXITSTATUS(status)))
