#!/usr/bin/env python3
"""Builds, readers and editors at once: checks that every answer of intshow
and every index in place belongs to one whole version of the list.

  stress.py [--seconds S] [--scanners N] [--readers N] [--kill P] [--work DIR]
            [--intscan PATH] [--intshow PATH] [--copies N] [--seed N]

For S seconds (20 by default) it runs N intscan loops and N intshow loops
on one shared list, while two editors change the list: one rewrites it in
place, as "cat ... > INTERRUP.LST" does (emptied, then written in blocks of
64 KiB), the other writes a new file beside it and renames it over the list.
A run is killed with kill -9 at a random moment with probability P (0.2).
The versions are made from samples/INTLIST/INTERRUP.LST, its entries copied
N times (150) with their titles numbered: the list as it is, with lines
added at its start, with an entry removed from half the copies, cut at 60%,
and with both lines added and entries removed.

Each version's answers are what intshow gives on a private copy of it with
its own index, made beforehand. An answer with exit 0 is right when it is
byte for byte the answer of one version written so far, of a half-written
list when it is the answer of a state the in-place editor passes through
(read whole while the list stood still so, with an index of that state),
wrong otherwise (kept in the work folder as wrong-N.out); an
index taken from the shared folder (after each build and every few
milliseconds) is of a version when its records are those of one version,
of a half-written list when they are those of a state the in-place editor
passes through (the list emptied, or its first blocks of 4 KiB written),
mixed otherwise. Prints the figures; exit status 1 on any wrong answer or
mixed index, 0 otherwise. --readers 0 runs intscan alone.
"""
import argparse
import os
import random
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
QUERIES = [["21/4C"], ["-f", "21"], ["-l"], ["-s", "version"], ["2F/12"], ["-r", "10"]]
BLOCK = 65536  # the in-place editor's writes
PAGE = 4096    # what a reader may see of a write in progress


def make_versions(sample, copies):
    lines = sample.split(b"\r\n")
    head, body = lines[:2], lines[2:]
    while body and body[-1] == b"":
        body.pop()
    # The copies, their titles numbered; the removed entry is INT 21/AH=4Ch.
    def copy(n, drop):
        out, title, skip = [], False, False
        for line in body:
            if line.startswith(b"--------"):
                skip = drop and line.startswith(b"--------D-214C")
                title = not skip and line[8:9] != b"!"
                if not skip:
                    out.append(line)
                continue
            if skip:
                continue
            out.append(line + b" #%d" % n if title else line)
            title = False
        return out
    def join(ls):
        return b"\r\n".join(ls) + b"\r\n"
    whole = head + sum((copy(n, False) for n in range(copies)), [])
    dropped = head + sum((copy(n, n >= copies // 2) for n in range(copies)), [])
    added = [b"A line added at the start", b"and another one"]
    v = [join(whole), join(added + whole), join(dropped)]
    cut = v[0][: int(len(v[0]) * 0.6)]
    v.append(cut[: cut.rfind(b"\r\n") + 2])
    v.append(join(added + dropped))
    return v


def records(index):
    """The meaningful fields of each record: texts up to their NUL."""
    if len(index) < 4:
        return None
    (count,) = struct.unpack_from("<i", index, 0)
    if count < 0 or len(index) != 4 + 105 * count:
        return None
    def text(b):
        return bytes(b).split(b"\0", 1)[0]
    out = []
    for n in range(count):
        r = index[4 + 105 * n: 4 + 105 * (n + 1)]
        out.append((struct.unpack_from("<i", r, 0)[0], r[4], text(r[5:10]), text(r[10:15]), text(r[15:18]),
                    r[18], text(r[19:25]), text(r[25:105])))
    return tuple(out)


class Stress:
    def __init__(self, a):
        self.a = a
        self.lock = threading.Lock()
        self.half_lock = threading.Lock()
        self.stop = threading.Event()
        self.work = a.work or tempfile.mkdtemp(prefix="karvo-stress-")
        self.shared = os.path.join(self.work, "shared")
        self.lst = os.path.join(self.shared, "INTLIST", "INTERRUP.LST")
        self.idx = os.path.join(self.shared, "INTLIST", "INTERRUP.IDX")
        self.env = dict(os.environ, KARVOPATH=self.shared, KARVO_DRIVES=os.path.join(self.work, "drives"), LANG="C")
        self.written = {0}  # the versions written so far
        self.n = {k: 0 for k in ("answers", "right", "half_answers", "wrong", "notfound", "refused", "hung", "killed_readers",
                                 "builds", "build_refusals", "killed_builds", "snapshots", "of_version",
                                 "half_written", "empty", "mixed", "edits_in_place", "edits_renamed")}
        self.refusal_texts = {}
        self.examples = []

    def run(self, argv, env, timeout=60):
        p = subprocess.Popen(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        killed = False
        if random.random() < self.a.kill:
            t = threading.Timer(random.uniform(0, 0.05), lambda: p.send_signal(signal.SIGKILL))
            t.start()
        try:
            out, err = p.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            p.kill()
            out, err = p.communicate()
            return None, out, err
        killed = p.returncode == -signal.SIGKILL
        return ("killed" if killed else p.returncode), out, err

    def prepare(self):
        sample = open(os.path.join(ROOT, "samples", "INTLIST", "INTERRUP.LST"), "rb").read()
        self.versions = make_versions(sample, self.a.copies)
        self.expected = []   # per version: {query: (code, out)}
        self.indexes = []    # per version: its records
        for k, text in enumerate(self.versions):
            env, idx = self.private(text, "v%d" % k)
            self.indexes.append(records(open(idx, "rb").read()))
            answers = {}
            for q in QUERIES:
                p = subprocess.run([self.a.intshow, "--no-pager"] + q, env=env, capture_output=True)
                answers[tuple(q)] = (p.returncode, p.stdout)
            self.expected.append(answers)
        if len(set(self.indexes)) != len(self.indexes):
            sys.exit("stress.py: two versions with the same index")
        self.half = None
        self.half_answers = None
        os.makedirs(os.path.dirname(self.lst))
        with open(self.lst, "wb") as f:
            f.write(self.versions[0])
        subprocess.run([self.a.intscan], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)

    def private(self, text, name):
        root = os.path.join(self.work, name)
        os.makedirs(os.path.join(root, "INTLIST"), exist_ok=True)
        with open(os.path.join(root, "INTLIST", "INTERRUP.LST"), "wb") as f:
            f.write(text)
        env = dict(self.env, KARVOPATH=root)
        subprocess.run([self.a.intscan], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        return env, os.path.join(root, "INTLIST", "INTERRUP.IDX")

    def half_written(self):
        """The records of every state the in-place editor passes through."""
        with self.half_lock:
            if self.half is None:
                self.half = set()
                for k, text in enumerate(self.versions):
                    for cut in range(0, len(text), PAGE):
                        _, idx = self.private(text[:cut], "half")
                        self.half.add(records(open(idx, "rb").read()))
            return self.half

    def half_written_answers(self):
        """The answers of every state the in-place editor passes through, made
        at their first need: an answer read whole from a list that stood
        still half written, with an index of that same state, is of that
        state, not a mix."""
        with self.half_lock:
            if self.half_answers is None:
                self.half_answers = set()
                for k, text in enumerate(self.versions):
                    for cut in range(0, len(text), PAGE):
                        env, _ = self.private(text[:cut], "half-answers")
                        for q in QUERIES:
                            p = subprocess.run([self.a.intshow, "--no-pager"] + q, env=env, capture_output=True)
                            if p.returncode == 0:
                                self.half_answers.add((tuple(q), p.stdout))
            return self.half_answers

    def count(self, key, n=1):
        with self.lock:
            self.n[key] += n

    def in_place_editor(self):
        while not self.stop.is_set():
            k = random.randrange(len(self.versions))
            with self.lock:
                self.written.add(k)
            text = self.versions[k]
            with open(self.lst, "r+b") as f:
                f.truncate(0)
                for i in range(0, len(text), BLOCK):
                    f.write(text[i:i + BLOCK])
                    f.flush()
            self.count("edits_in_place")
            time.sleep(random.uniform(0, 0.03))

    def renaming_editor(self):
        new = self.lst + ".NEW"
        while not self.stop.is_set():
            k = random.randrange(len(self.versions))
            with open(new, "wb") as f:
                f.write(self.versions[k])
            with self.lock:
                self.written.add(k)
            os.replace(new, self.lst)
            self.count("edits_renamed")
            time.sleep(random.uniform(0, 0.03))

    def snapshot(self):
        try:
            with open(self.idx, "rb") as f:
                data = f.read()
        except FileNotFoundError:
            return
        r = records(data)
        with self.lock:
            written = set(self.written)
        self.count("snapshots")
        if r is not None and any(r == self.indexes[k] for k in written):
            self.count("of_version")
        elif r is not None and r in self.half_written():
            self.count("half_written")
            if not r:
                self.count("empty")
        else:
            self.count("mixed")
            with self.lock:
                if len(self.examples) < 5:
                    self.examples.append("mixed index: %s records" % (len(r) if r is not None else "unreadable"))

    def snapshots(self):
        while not self.stop.is_set():
            self.snapshot()
            time.sleep(0.005)

    def scanner(self):
        while not self.stop.is_set():
            code, out, err = self.run([self.a.intscan], self.env)
            if code == "killed":
                self.count("killed_builds")
            elif code == 0:
                self.count("builds")
                self.snapshot()
            else:
                self.count("build_refusals")
                text = err.decode("latin-1").strip().splitlines()[-1] if err.strip() else "exit %s" % code
                with self.lock:
                    self.refusal_texts[text] = self.refusal_texts.get(text, 0) + 1

    def reader(self):
        while not self.stop.is_set():
            q = random.choice(QUERIES)
            code, out, err = self.run([self.a.intshow, "--no-pager"] + q, self.env)
            if code is None:
                self.count("hung")
                continue
            if code == "killed":
                self.count("killed_readers")
                continue
            self.count("answers")
            with self.lock:
                written = set(self.written)
            if code == 0:
                if any(self.expected[k][tuple(q)] == (0, out) for k in written):
                    self.count("right")
                elif (tuple(q), out) in self.half_written_answers():
                    self.count("half_answers")
                else:
                    self.count("wrong")
                    with self.lock:
                        if len(self.examples) < 5:
                            self.examples.append("wrong answer to %s: %d bytes" % (" ".join(q), len(out)))
                            # Kept in the work folder, to be looked at.
                            with open(os.path.join(self.work, "wrong-%d.out" % len(self.examples)), "wb") as f:
                                f.write(b"\0".join(x.encode() for x in q) + b"\n" + out)
            elif code == 1:
                self.count("right" if any(self.expected[k][tuple(q)][0] == 1 for k in written) else "notfound")
            else:
                self.count("refused")

    def go(self):
        self.prepare()
        threads = [threading.Thread(target=self.in_place_editor), threading.Thread(target=self.renaming_editor),
                   threading.Thread(target=self.snapshots)]
        threads += [threading.Thread(target=self.scanner) for _ in range(self.a.scanners)]
        threads += [threading.Thread(target=self.reader) for _ in range(self.a.readers)]
        for t in threads:
            t.start()
        time.sleep(self.a.seconds)
        self.stop.set()
        for t in threads:
            t.join()
        # The last index, once everything stood still.
        self.snapshot()
        n = self.n
        print("stress: %d s, %d intscan and %d intshow loops, kill -9 with probability %.2f, %d versions of %s bytes"
              % (self.a.seconds, self.a.scanners, self.a.readers, self.a.kill, len(self.versions),
                 "/".join(str(len(v)) for v in self.versions)))
        print("  edits: %d in place, %d by a rename" % (n["edits_in_place"], n["edits_renamed"]))
        print("  builds: %d done, %d refused, %d killed" % (n["builds"], n["build_refusals"], n["killed_builds"]))
        for text, c in sorted(self.refusal_texts.items()):
            print("    refused %d times: %s" % (c, text))
        print("  index snapshots: %d, of a version %d, of a half-written list %d (%d of them of the emptied list),"
              " mixed %d" % (n["snapshots"], n["of_version"], n["half_written"], n["empty"], n["mixed"]))
        print("  answers: %d, right %d, of a half-written list (with its index) %d, wrong %d, nothing found where"
              " every version has it %d, refusals %d, killed %d, hung %d"
              % (n["answers"], n["right"], n["half_answers"], n["wrong"], n["notfound"], n["refused"],
                                       n["killed_readers"], n["hung"]))
        for e in self.examples:
            print("  " + e)
        if not self.a.work:
            shutil.rmtree(self.work, ignore_errors=True)
        return 1 if n["wrong"] or n["mixed"] or n["hung"] else 0


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--seconds", type=float, default=20)
    p.add_argument("--scanners", type=int, default=3)
    p.add_argument("--readers", type=int, default=3)
    p.add_argument("--kill", type=float, default=0.2)
    p.add_argument("--copies", type=int, default=150)
    p.add_argument("--seed", type=int, default=None)
    p.add_argument("--work", default=None, help="a folder to keep (default: a temporary one, removed)")
    p.add_argument("--intscan", default=os.path.join(ROOT, "build", "intscan", "intscan"))
    p.add_argument("--intshow", default=os.path.join(ROOT, "build", "intshow", "intshow"))
    a = p.parse_args()
    if a.seed is not None:
        random.seed(a.seed)
    sys.exit(Stress(a).go())


if __name__ == "__main__":
    main()
