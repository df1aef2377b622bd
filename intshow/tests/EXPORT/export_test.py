#!/usr/bin/python3
"""intshow --export on a small distribution: the CSV (read by Python's csv),
the JSON (by json) and the SQLite database (by sqlite3) hold one record per
entry of every list and per table, as many as the reader knows, the same in
the three; the full-text table finds an entry by words of its text; a
failed export leaves the file before as it was.

    export_test.py INTSCAN INTSHOW INTERRUP.LST COMPANION_FOLDER [FAULTS_LIBRARY]
"""
import csv
import json
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from listroot import make_root  # noqa: E402

INTSCAN, INTSHOW, LIST, COMPANIONS = sys.argv[1:5]
FAULTS = sys.argv[5] if len(sys.argv) > 5 else None
# A library preloaded before the sanitizers' runtime: the sanitized build
# must be told to accept it.
PRELOADED = ":".join(o for o in (os.environ.get("ASAN_OPTIONS", ""), "verify_asan_link_order=0") if o)
FAILURES = []
WORDS = {"PORTS.LST": "PORT", "MEMORY.LST": "MEM", "CMOS.LST": "CMOS", "MSR.LST": "MSR", "I2C.LST": "I2C",
         "FARCALL.LST": "CALL"}


def fail(message):
    FAILURES.append(message)
    print("FAIL: " + message)


def main():
    work = tempfile.mkdtemp(prefix="intshow-export-")
    try:
        root, folder, env = make_root(work, INTSCAN, LIST, COMPANIONS)

        # An entry with a line of dashes right after its separator: one
        # entry for the scan, two sections for the list read whole.
        with open(os.path.join(folder, "INTERRUP.LST"), "ab") as f:
            f.write(b"\r\n----------1567C3CX1Bh\r\n-----------------------\r\n"
                    b"INT 15h - SAMPLE AFTER A LINE OF DASHES\r\n\tAX = 67C3h\r\n")
        subprocess.run([INTSCAN], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)

        # What the reader knows: the rows of intshow -l, and the entries and
        # tables of the companion lists as their separator and title lines
        # show them.
        rows = subprocess.run([INTSHOW, "-l"], env=env, stdout=subprocess.PIPE, check=True).stdout
        interrupts = len(rows.decode().splitlines())
        companions = 0
        tables = 0
        for name in os.listdir(folder):
            if not name.endswith(".LST"):
                continue
            lines = open(os.path.join(folder, name), encoding="cp437").read().split("\n")
            tables += sum(len(re.findall(r"\(Table [A-Z]?\d+\)", l)) for l in lines)
            if name in WORDS:
                companions += sum(1 for i, l in enumerate(lines[:-1])
                                  if l.startswith("--------") and l[8] != "!"
                                  and lines[i + 1].upper().startswith(WORDS[name] + " "))
        expected = interrupts + companions + tables
        print("expected %d records: %d interrupt entries, %d companion entries, %d tables" %
              (expected, interrupts, companions, tables))

        out = {}
        for ext in ("csv", "json", "sqlite"):
            out[ext] = os.path.join(work, "karvo." + ext)
            p = subprocess.run([INTSHOW, "--export", out[ext]], env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
            if p.returncode != 0:
                fail("--export %s: exit %d: %s" % (ext, p.returncode, p.stderr.decode()))
                return
            if p.stdout.decode() != "intshow: %d records in %s\n" % (expected, out[ext]):
                fail("--export %s said %r" % (ext, p.stdout.decode()))

        raw = open(out["csv"], "rb").read()
        if not raw.startswith(b"id,kind,list,line,offset,key,") or raw.split(b"\n")[0][-1:] != b"\r" \
                or not raw.endswith(b"\r\n"):
            fail("CSV: no header or lines not ended by CR LF")
        with open(out["csv"], newline="", encoding="utf-8") as f:
            table = list(csv.DictReader(f))
        records = json.load(open(out["json"], encoding="utf-8"))
        db = sqlite3.connect(out["sqlite"])
        counts = {
            "csv": len(table),
            "json": len(records),
            "sqlite": db.execute("select count(*) from records").fetchone()[0],
            "fts": db.execute("select count(*) from entries").fetchone()[0],
        }
        for what, n in counts.items():
            if n != expected:
                fail("%s: %d records, not %d" % (what, n, expected))
        by_kind = dict(db.execute("select kind, count(*) from records group by kind").fetchall())
        if by_kind.get("interrupt") != interrupts or by_kind.get("table") != tables:
            fail("records by kind: %s" % by_kind)
        for kind in ("interrupt", "port", "memory", "table"):
            n = db.execute("select count(*) from %ss" % kind).fetchone()[0]
            if n != by_kind.get(kind, 0) or n == 0:
                fail("the table of %ss holds %d" % (kind, n))
        # The three hold the same records in the same order.
        sql = db.execute("select id, kind, key, title, page, anchor from records order by id").fetchall()
        for i, (row, rec, s) in enumerate(zip(table, records, sql)):
            a = (int(row["id"]), row["kind"], row["key"], row["title"], row["page"], row["anchor"])
            b = (rec["id"], rec["kind"], rec["key"], rec["title"], rec["page"], rec["anchor"])
            if a != b or tuple(s) != b:
                fail("record %d differs: %s / %s / %s" % (i + 1, a, b, tuple(s)))
                break
        dashes = [r for r in table if r["key"] == "INT 15/AX=67C3h"]
        if len(dashes) != 1 or not dashes[0]["title"].startswith("-----"):
            fail("the entry after a line of dashes: %s" % dashes)
        exit_rows = [r for r in table if r["key"] == "INT 21/AH=4Ch"]
        if len(exit_rows) != 1 or "EXIT" not in exit_rows[0]["title"] or exit_rows[0]["page"] != "int21.html" \
                or exit_rows[0]["anchor"] != "214C" or exit_rows[0]["tables"] != "01001":
            fail("INT 21/AH=4Ch in the CSV: %s" % exit_rows)
        see = [r for r in records if r["key"] == "INT 21/AH=00h"]
        targets = {s["text"]: s["target"] for r in see for s in r["see_also"]}
        if targets.get("AH=4Ch") != "int21.html#214C":
            fail("SeeAlso AH=4Ch of INT 21/AH=00h leads to %s" % targets.get("AH=4Ch"))
        # Full-text search over titles and bodies.
        for query, key in (("return code", "INT 21/AH=4Ch"), ("keyboard status", "MEM 0040h:0017h"),
                           ("title:exit", "INT 21/AH=4Ch")):
            keys = [k for (k,) in db.execute("select key from entries where entries match ?", (query,))]
            if key not in keys:
                fail("FTS %r found %s, not %s" % (query, keys, key))
        db.close()

        # A failed export leaves the file before as it was, and no file of
        # its own beside it.
        before = open(out["sqlite"], "rb").read()
        broken = dict(env, KARVOPATH=os.path.join(work, "nothing"))
        p = subprocess.run([INTSHOW, "--export", out["sqlite"]], env=broken, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE)
        if p.returncode != 2 or open(out["sqlite"], "rb").read() != before:
            fail("an export without a list: exit %d, file changed" % p.returncode)
        if FAULTS:
            for fault in ("write:.karvo.sqlite.intshow-new", "fsync:.karvo.sqlite.intshow-new",
                          "rename:.karvo.sqlite.intshow-new"):
                p = subprocess.run([INTSHOW, "--export", out["sqlite"]],
                                   env=dict(env, LD_PRELOAD=FAULTS, ASAN_OPTIONS=PRELOADED, KARVO_FAULT=fault),
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                left = [n for n in os.listdir(work) if n.endswith(".intshow-new")]
                if p.returncode != 2 or open(out["sqlite"], "rb").read() != before or left:
                    fail("%s: exit %d, file %s, left %s" % (fault, p.returncode,
                         "kept" if open(out["sqlite"], "rb").read() == before else "changed", left))
        # A file left beside it by a killed export goes; a link there is
        # never written through.
        leftover = os.path.join(work, ".karvo.csv.intshow-new")
        open(leftover, "w").write("half")
        p = subprocess.run([INTSHOW, "--export", out["csv"]], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if p.returncode != 0 or os.path.exists(leftover):
            fail("a leftover file: exit %d" % p.returncode)
        victim = os.path.join(work, "victim")
        open(victim, "w").write("keep")
        os.symlink(victim, os.path.join(work, ".karvo.json.intshow-new"))
        before = open(out["json"], "rb").read()
        p = subprocess.run([INTSHOW, "--export", out["json"]], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if p.returncode != 2 or open(victim).read() != "keep" or open(out["json"], "rb").read() != before:
            fail("a link at the temporary name: exit %d" % p.returncode)
        p = subprocess.run([INTSHOW, "--export", os.path.join(work, "karvo.txt")], env=env, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE)
        if p.returncode != 2 or os.path.exists(os.path.join(work, "karvo.txt")):
            fail("an export to .txt: exit %d" % p.returncode)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if FAILURES:
        print("%d failures" % len(FAILURES))
        return 1
    print("the exports hold every record")
    return 0


if __name__ == "__main__":
    sys.exit(main())
