#!/usr/bin/env python3
"""Runs a program in a process group of its own that holds the terminal, and passes an INT, TERM
or HUP sent to this process on to it; exits with the program's status.

Usage: python3 scripts/foreground.py PROGRAM [ARGUMENT...]   (scripts/run.sh on a terminal)

Ctrl+C then reaches the program alone, not a virtual X server started in the caller's group,
which would close at once and take the program's display before the program has ended. A shell
cannot do this and still hear a signal: bash runs no trap while a foreground job runs, so a
TERM sent to it ended the shell and left the program running. Started outside the terminal's
foreground group, the program stays in this one and only the signals are passed on.
"""
import os
import signal
import sys


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: foreground.py PROGRAM [ARGUMENT...]")
    tty = sys.stdin.fileno()
    try:
        own_terminal = os.isatty(tty) and os.tcgetpgrp(tty) == os.getpgrp()
    except OSError:
        own_terminal = False
    # Giving the terminal away (and taking it back) from outside its foreground group stops
    # this process with SIGTTOU unless the signal is ignored.
    signal.signal(signal.SIGTTOU, signal.SIG_IGN)
    pid = os.fork()
    if pid == 0:
        if own_terminal:
            os.setpgid(0, 0)
        signal.signal(signal.SIGTTOU, signal.SIG_DFL)
        try:
            os.execvp(sys.argv[1], sys.argv[1:])
        except OSError as error:
            print("foreground: %s: %s" % (sys.argv[1], error.strerror), file=sys.stderr)
            os._exit(127)
    if own_terminal:
        try:
            os.setpgid(pid, pid)  # also here: the child may not have run yet
        except OSError:
            pass  # it already has, and exec'd
        os.tcsetpgrp(tty, pid)

    def forward(signum, frame):
        try:
            os.kill(pid, signum)
        except ProcessLookupError:
            pass

    for signum in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(signum, forward)
    _, status = os.waitpid(pid, 0)  # resumed after each forwarded signal (PEP 475)
    if own_terminal:
        os.tcsetpgrp(tty, os.getpgrp())
    if os.WIFSIGNALED(status):
        sys.exit(128 + os.WTERMSIG(status))
    sys.exit(os.WEXITSTATUS(status))


main()
