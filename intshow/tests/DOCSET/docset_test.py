#!/usr/bin/python3
"""intshow --docset on a small distribution: the docset's files, its
Info.plist, the search index's schema and unique index, a row per entry and
table with the type Zeal knows, every row's path leading to a file and an
id that exist; a rebuild replaces the docset as a whole, and a failed one
leaves it as it was.

    docset_test.py INTSCAN INTSHOW INTERRUP.LST COMPANION_FOLDER [FAULTS_LIBRARY]
"""
import os
import plistlib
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


def fail(message):
    FAILURES.append(message)
    print("FAIL: " + message)


def snapshot(folder):
    """Every file below folder with its bytes."""
    files = {}
    for base, _, names in os.walk(folder):
        for n in names:
            p = os.path.join(base, n)
            files[os.path.relpath(p, folder)] = open(p, "rb").read()
    return files


def main():
    work = tempfile.mkdtemp(prefix="intshow-docset-")
    try:
        root, folder, env = make_root(work, INTSCAN, LIST, COMPANIONS)
        interrupts = len(subprocess.run([INTSHOW, "-l"], env=env, stdout=subprocess.PIPE,
                                        check=True).stdout.decode().splitlines())
        out = os.path.join(work, "docsets")
        p = subprocess.run([INTSHOW, "--docset", out], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if p.returncode != 0:
            fail("--docset: exit %d: %s" % (p.returncode, p.stderr.decode()))
            return
        docset = os.path.join(out, "Interrupt List.docset")
        contents = os.path.join(docset, "Contents")
        documents = os.path.join(contents, "Resources", "Documents")
        for f in ("Contents/Info.plist", "Contents/Resources/docSet.dsidx", "icon.png",
                  "Contents/Resources/Documents/index.html"):
            if not os.path.isfile(os.path.join(docset, f)):
                fail("no " + f)
        if open(os.path.join(docset, "icon.png"), "rb").read(8) != b"\x89PNG\r\n\x1a\n":
            fail("icon.png is no PNG")
        plist = plistlib.load(open(os.path.join(contents, "Info.plist"), "rb"))
        want = {"CFBundleIdentifier": "intlist", "CFBundleName": "Interrupt List", "DocSetPlatformFamily": "intlist",
                "dashIndexFilePath": "index.html", "isDashDocset": True}
        for k, v in want.items():
            if plist.get(k) != v:
                fail("Info.plist %s: %r" % (k, plist.get(k)))
        db = sqlite3.connect(os.path.join(contents, "Resources", "docSet.dsidx"))
        columns = [(c[1], c[2], c[5]) for c in db.execute("pragma table_info(searchIndex)")]
        if columns != [("id", "INTEGER", 1), ("name", "TEXT", 0), ("type", "TEXT", 0), ("path", "TEXT", 0)]:
            fail("searchIndex columns: %s" % columns)
        indexes = {r[1]: r[2] for r in db.execute("pragma index_list(searchIndex)")}
        if indexes.get("anchor") != 1 or \
                [r[2] for r in db.execute("pragma index_info(anchor)")] != ["name", "type", "path"]:
            fail("no unique index anchor(name, type, path): %s" % indexes)
        types = dict(db.execute("select type, count(*) from searchIndex group by type").fetchall())
        if types.get("Function") != interrupts:
            fail("%s Function rows, %d interrupt entries" % (types.get("Function"), interrupts))
        for t in ("Constant", "Type", "Guide", "Section"):
            if not types.get(t):
                fail("no %s rows: %s" % (t, types))
        if set(types) - {"Function", "Constant", "Type", "Guide", "Section"}:
            fail("types Zeal does not know: %s" % types)
        rows = db.execute("select name, type, path from searchIndex").fetchall()
        exit_rows = [r for r in rows if r[0].startswith("INT 21/AH=4Ch ")]
        if len(exit_rows) != 1 or "EXIT" not in exit_rows[0][0] or exit_rows[0][1:] != ("Function", "int21.html#214C"):
            fail("INT 21/AH=4Ch: %s" % exit_rows)
        pages = {}
        for name, kind, path in rows:
            page, _, anchor = path.partition("#")
            file = os.path.join(documents, page)
            if not os.path.isfile(file):
                fail("%s: no file %s" % (name, page))
                continue
            if page not in pages:
                pages[page] = open(file, encoding="utf-8").read()
            if anchor and ('id="%s"' % anchor) not in pages[page]:
                fail("%s: no id %s in %s" % (name, anchor, page))
        db.close()
        print("%d rows: %s" % (len(rows), types))

        # A rebuild replaces the docset whole: a file put into the earlier
        # one is gone.
        stray = os.path.join(contents, "Resources", "Documents", "stray.html")
        open(stray, "w").write("old")
        p = subprocess.run([INTSHOW, "--docset", out], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if p.returncode != 0 or os.path.exists(stray):
            fail("a rebuild: exit %d, stray file %s" % (p.returncode, "kept" if os.path.exists(stray) else "gone"))
        # A failed build leaves the docset before as it was, and nothing of
        # its own beside it.
        open(stray, "w").write("old")
        before = snapshot(docset)
        failing = [dict(env, KARVOPATH=os.path.join(work, "nothing"))]
        if FAULTS:
            failing += [dict(env, LD_PRELOAD=FAULTS, ASAN_OPTIONS=PRELOADED, KARVO_FAULT=f) for f in
                        ("write:docSet.dsidx", "fsync:int21.html", "write:Info.plist")]
        for e in failing:
            p = subprocess.run([INTSHOW, "--docset", out], env=e, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            left = sorted(n for n in os.listdir(out) if n.endswith(("-new", "-old")))
            if p.returncode != 2 or snapshot(docset) != before or left:
                fail("a failing build (%s): exit %d, docset %s, left %s" % (
                    e.get("KARVO_FAULT", "no list"), p.returncode,
                    "kept" if snapshot(docset) == before else "changed", left))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if FAILURES:
        print("%d failures" % len(FAILURES))
        return 1
    print("the docset is whole and every row leads somewhere")
    return 0


if __name__ == "__main__":
    sys.exit(main())
