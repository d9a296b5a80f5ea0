#!/usr/bin/env python3
"""Kills candorix with SIGKILL at a random moment while it replaces outputs,
and counts the temporary files (.*.tmp) left behind.

    python3 tests/kill_during_replacement.py PROGRAM [RUNS] [INPUT]

Each run converts INPUT (by default examples/linea1200.ldt, which has one
lamp set) in a directory where its output already exists, so that every run
replaces it; the kill comes after a random 0 to 4 ms. Prints the number of
runs, how many the kill ended, and the temporary files left once every
process the run started has ended; the status is 1 when any was left or an output was
damaged.
"""
import ctypes
import os
import random
import signal
import subprocess
import sys
import tempfile
import time


def temporaries(directory: str) -> list:
    return [n for n in os.listdir(directory) if n.startswith(".") and n.endswith(".tmp")]


def main() -> int:
    program = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 1500
    source = sys.argv[3] if len(sys.argv) > 3 else os.path.join(
        os.path.dirname(__file__), "..", "examples", "linea1200.ldt")
    with open(source, "rb") as f:
        data = f.read()
    killed = left = damaged = in_flight = 0
    PR_SET_CHILD_SUBREAPER = 36
    if ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        print("prctl(PR_SET_CHILD_SUBREAPER) failed", file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory(prefix="candorix-kill-") as work:
        lamp = os.path.join(work, "lamp.ldt")
        with open(lamp, "wb") as f:
            f.write(data)
        subprocess.run([program, "lamp.ldt"], cwd=work, check=True, stdout=subprocess.DEVNULL)
        outputs = sorted(n for n in os.listdir(work) if n != "lamp.ldt")
        expected = {}
        for name in outputs:
            with open(os.path.join(work, name), "rb") as f:
                expected[name] = f.read()
        for _ in range(runs):
            child = subprocess.Popen([program, "lamp.ldt"], cwd=work, stdout=subprocess.DEVNULL)
            time.sleep(random.uniform(0, 0.004))
            child.send_signal(signal.SIGKILL)
            if child.wait() == -signal.SIGKILL:
                killed += 1
            # A temporary seen just after the kill may still be in the hands
            # of the helper process that renames it (which a slow disk can
            # hold for seconds): the helpers, orphaned by the kill, come to
            # this script as their subreaper and are waited for, so that
            # only a temporary no process will rename counts as left.
            if temporaries(work):
                in_flight += 1
            while True:
                try:
                    os.waitpid(-1, 0)
                except ChildProcessError:
                    break
            for name in temporaries(work):
                left += 1
                os.unlink(os.path.join(work, name))
            for name in outputs:
                with open(os.path.join(work, name), "rb") as f:
                    if f.read() != expected[name]:
                        damaged += 1
    print(f"{runs} runs, {killed} ended by the kill, {left} temporary files left "
          f"({in_flight} seen just after the kill), {damaged} outputs damaged")
    return 1 if left or damaged else 0


if __name__ == "__main__":
    sys.exit(main())
