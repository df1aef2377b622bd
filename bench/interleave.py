#!/usr/bin/env python3
"""Times commands in interleaved runs: run 1 of each, then run 2 of each, and
so on, so that a slow stretch of the machine hits them all alike.

  interleave.py RUNS NAME=COMMAND [NAME=COMMAND ...]

COMMAND is split on blanks (no shell). Standard output of a command goes to
/dev/null, or to the file named after '>' at its end ("grep -c x f >out").
Reports the median and fastest wall time of each, less the median of an
empty run (the cost of starting a process here), each one's ratio to the
last command given, and the median processor time (user and system) of
each: what a run costs apart from waiting on the disk.
"""
import os
import statistics
import sys
import time


def run(argv, out):
    fd = os.open(out, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    start = time.perf_counter_ns()
    pid = os.posix_spawn(argv[0], argv, os.environ,
                         file_actions=[(os.POSIX_SPAWN_DUP2, fd, 1), (os.POSIX_SPAWN_OPEN, 2, "/dev/null", os.O_WRONLY, 0)])
    _, _, usage = os.wait4(pid, 0)
    took = time.perf_counter_ns() - start
    os.close(fd)
    run.cpu = (usage.ru_utime + usage.ru_stime) * 1e3
    return took / 1e6


def main():
    runs = int(sys.argv[1])
    cmds = []
    for spec in sys.argv[2:]:
        name, command = spec.split("=", 1)
        out = "/dev/null"
        if ">" in command:
            command, out = command.rsplit(">", 1)
            out = out.strip()
        argv = command.split()
        if "/" not in argv[0]:
            argv[0] = next(p + "/" + argv[0] for p in os.environ["PATH"].split(":")
                           if os.access(p + "/" + argv[0], os.X_OK))
        cmds.append((name, argv, out))
    empty = [run(["/bin/true"], "/dev/null") for _ in range(runs)]
    times = {name: [] for name, _, _ in cmds}
    cpu = {name: [] for name, _, _ in cmds}
    for _ in range(3):  # warm-up
        for name, argv, out in cmds:
            run(argv, out)
    for _ in range(runs):
        for name, argv, out in cmds:
            times[name].append(run(argv, out))
            cpu[name].append(run.cpu)
    base = statistics.median(empty)
    last = cmds[-1][0]
    med = {n: max(statistics.median(t) - base, 0.001) for n, t in times.items()}
    low = {n: max(min(t) - base, 0.001) for n, t in times.items()}
    print(f"(process start here: {base:.2f} ms, taken off)")
    for name, _, _ in cmds:
        print(f"{name:>24}: median {med[name]:8.2f} ms, fastest {low[name]:8.2f} ms, "
              f"ratio to {last}: {med[name] / med[last]:.2f} (medians), {low[name] / low[last]:.2f} (fastest)")
    for name, _, _ in cmds:
        c = statistics.median(cpu[name])
        print(f"{name:>24}: processor time {c:8.2f} ms, ratio to {last}: {c / statistics.median(cpu[last]):.2f}")


main()
