#!/usr/bin/env python3
"""Times a program run on a pseudo-terminal (standard output and error on
it, everything it writes read by this script, as a terminal would) against
the same run with both on pipes that this script reads, in interleaved runs.

  terminal.py RUNS PROGRAM [ARG ...]
"""
import os
import select
import statistics
import sys
import time


def drain(fds):
    got = 0
    open_fds = list(fds)
    while open_fds:
        ready, _, _ = select.select(open_fds, [], [])
        for fd in ready:
            try:
                data = os.read(fd, 65536)
            except OSError:  # EIO: the terminal's last writer has gone
                data = b""
            if data:
                got += len(data)
            else:
                open_fds.remove(fd)
    return got


def run(argv, terminal):
    env = dict(os.environ, TERM="xterm")
    start = time.perf_counter_ns()
    if terminal:
        master, slave = os.openpty()
        actions = [(os.POSIX_SPAWN_DUP2, slave, 1), (os.POSIX_SPAWN_DUP2, slave, 2)]
        pid = os.posix_spawn(argv[0], argv, env, file_actions=actions, setsid=True)
        os.close(slave)
        got = drain([master])
        os.close(master)
    else:
        out_r, out_w = os.pipe()
        err_r, err_w = os.pipe()
        actions = [(os.POSIX_SPAWN_DUP2, out_w, 1), (os.POSIX_SPAWN_DUP2, err_w, 2)]
        pid = os.posix_spawn(argv[0], argv, env, file_actions=actions)
        os.close(out_w)
        os.close(err_w)
        got = drain([out_r, err_r])
        os.close(out_r)
        os.close(err_r)
    os.waitpid(pid, 0)
    return (time.perf_counter_ns() - start) / 1e6, got


def main():
    runs = int(sys.argv[1])
    argv = sys.argv[2:]
    times = {"terminal": [], "pipes": []}
    sizes = {}
    for _ in range(2):
        run(argv, True)
        run(argv, False)
    for _ in range(runs):
        for kind in ("terminal", "pipes"):
            took, got = run(argv, kind == "terminal")
            times[kind].append(took)
            sizes[kind] = got
    med = {k: statistics.median(v) for k, v in times.items()}
    for kind in ("terminal", "pipes"):
        print(f"{kind:>9}: median {med[kind]:8.2f} ms, fastest {min(times[kind]):8.2f} ms, {sizes[kind]} bytes read")
    print(f"ratio terminal/pipes: {med['terminal'] / med['pipes']:.2f} (medians), "
          f"{min(times['terminal']) / min(times['pipes']):.2f} (fastest)")


main()
