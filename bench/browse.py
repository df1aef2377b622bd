#!/usr/bin/env python3
"""How fast intshow -i answers a key on the real lists: the program runs on a
pseudo-terminal of 100x30 (TERM=xterm, UTF-8), and for each key the time
from its write to the last byte of the screen's update (the screen settled:
nothing more comes for QUIET ms) is taken, for following a link (Enter on
the first link of 21/4D), going back (Backspace) and a search (/ with
"floppy drive type", then Enter).

  browse.py [--runs N] [--lists DIR] [INTSCAN INTSHOW]

DIR holds the lists (default /work/shared/data/intlist): they are copied
into a temporary KARVOPATH folder's INTLIST/ and indexed there by intscan.
Goals: following a link <= 20 ms, a search <= 100 ms.
"""
import argparse
import fcntl
import glob
import os
import pty
import select
import shutil
import statistics
import struct
import subprocess
import tempfile
import termios
import time

QUIET = 0.05  # seconds without output: the screen has settled


def read_until_quiet(fd, quiet=QUIET, first_timeout=5.0, seen=None):
    """Reads what the program writes (into seen, a bytearray, when given);
    the time of the last byte (None when nothing came)."""
    last = None
    deadline = time.perf_counter() + first_timeout
    while True:
        wait = quiet if last is not None else max(0.0, deadline - time.perf_counter())
        ready, _, _ = select.select([fd], [], [], wait)
        if not ready:
            return last
        try:
            data = os.read(fd, 65536)
        except OSError:
            return last
        if not data:
            return last
        last = time.perf_counter()
        if seen is not None:
            seen.extend(data)


def key(fd, data, expect=None):
    """Writes a key; the ms from the write to the settled screen, which must
    show expect when given."""
    seen = bytearray()
    start = time.perf_counter()
    os.write(fd, data)
    last = read_until_quiet(fd, seen=seen)
    if last is None:
        raise RuntimeError("no answer to the key %r" % data)
    if expect is not None and expect not in seen:
        raise RuntimeError("the key %r did not show %r" % (data, expect))
    return (last - start) * 1000.0


def summary(name, times, goal):
    times = sorted(times)
    p90 = times[int(0.9 * (len(times) - 1))]
    print("%-28s runs %3d  median %6.2f ms  p90 %6.2f ms  max %6.2f ms  (goal <= %d ms)" %
          (name, len(times), statistics.median(times), p90, times[-1], goal))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(here)
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=50)
    parser.add_argument("--lists", default="/work/shared/data/intlist")
    parser.add_argument("intscan", nargs="?", default=os.path.join(root, "build", "intscan", "intscan"))
    parser.add_argument("intshow", nargs="?", default=os.path.join(root, "build", "intshow", "intshow"))
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="karvo-browse-bench-")
    try:
        folder = os.path.join(work, "INTLIST")
        os.makedirs(folder)
        for name in glob.glob(os.path.join(args.lists, "*.LST")):
            shutil.copy(name, folder)
        env = dict(os.environ, KARVOPATH=work, TERM="xterm", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        env.pop("NO_COLOR", None)
        subprocess.run([args.intscan], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)

        pid, fd = pty.fork()
        if pid == 0:
            os.execve(args.intshow, [args.intshow, "-i", "21/4D"], env)
        fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 30, 100, 0, 0))
        start = time.perf_counter()
        last = read_until_quiet(fd, first_timeout=30.0)
        print("first screen (the lists loaded, 21/4D answered): %.1f ms" % ((last - start) * 1000.0))

        follow, back, search, tab = [], [], [], []
        tab.append(key(fd, b"\t"))
        for _ in range(args.runs):
            follow.append(key(fd, b"\r", b"Minix"))
            back.append(key(fd, b"\x7f", b"RETURN CODE"))
        for _ in range(args.runs):
            key(fd, b"/")
            for c in b"floppy drive type":
                os.write(fd, bytes([c]))
            read_until_quiet(fd)
            search.append(key(fd, b"\r", b"FLOPPY DRIVE TYPE"))
            back.append(key(fd, b"\x7f", b"RETURN CODE"))
        os.write(fd, b"q")
        os.waitpid(pid, 0)
        summary("follow a link (Enter)", follow, 20)
        summary("back (Backspace)", back, 20)
        summary("search (/floppy drive type)", search, 100)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
