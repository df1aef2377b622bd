#!/usr/bin/python3
"""intshow --json on a small distribution: every answer of a table of
queries is valid by doc/intshow.schema.json and holds the same entries, in
the same order, as the text answer; the positions, site places and SeeAlso
targets it gives are where it says; a failure writes nothing on standard
output and keeps the text answer's exit code.

    json_test.py INTSCAN INTSHOW SCHEMA INTERRUP.LST COMPANION_FOLDER
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

import jsonschema

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from listroot import make_root  # noqa: E402

INTSCAN, INTSHOW, SCHEMA, LIST, COMPANIONS = sys.argv[1:6]
FAILURES = []


def fail(message):
    FAILURES.append(message)
    print("FAIL: " + message)


def run(args, env):
    p = subprocess.run([INTSHOW] + args, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return p.returncode, p.stdout.decode("utf-8"), p.stderr.decode("utf-8")


def layout(entries, lines):
    """Entries in the order given, as the text answer lays them out: one in
    full is its row and its body, apart from the one before by an empty
    line; rows follow the last one in full after an empty line."""
    previous = None
    for e in entries:
        if previous is not None and (e["full"] or previous["full"]):
            lines.append("")
        lines += [e["row"]] + e["body"] if e["full"] else [e["row"]]
        previous = e


def text_of(doc):
    """The text answer that the JSON answer stands for, in its order."""
    lines = []
    for t in doc["tables"]:
        lines += t["lines"]
    if doc["query"]["kind"] != "search":
        layout(doc["entries"], lines)
        return lines
    # A search: the interrupt list's part, then the companion lists' part
    # (apart by an empty line when shown in full).
    ints = [e for e in doc["entries"] if e["list"] == "INTERRUPT.LST"]
    comps = [e for e in doc["entries"] if e["list"] != "INTERRUPT.LST"]
    if doc["entries"] != ints + comps:
        return ["companion entries before interrupt entries"]
    layout(ints, lines)
    block = []
    layout(comps, block)
    if lines and block and doc["query"]["show"] == "full":
        lines.append("")
    return lines + block


def main():
    schema = json.load(open(SCHEMA, encoding="utf-8"))
    jsonschema.Draft7Validator.check_schema(schema)
    validator = jsonschema.Draft7Validator(schema)
    work = tempfile.mkdtemp(prefix="intshow-json-")
    try:
        root, folder, env = make_root(work, INTSCAN, LIST, COMPANIONS, LC_ALL="C.UTF-8")
        site = os.path.join(work, "site")
        code, _, err = run(["--html", site], env)
        if code != 0:
            fail("--html: " + err)
        list_bytes = {n.upper(): open(os.path.join(folder, n), "rb").read() for n in os.listdir(folder)}

        def anchor_exists(page, anchor):
            path = os.path.join(site, page)
            return os.path.exists(path) and ('id="%s"' % anchor) in open(path, encoding="utf-8").read()

        # Each kind of query, with what its answer must show.
        queries = [
            (["21/4C"], {"kind": "interrupt", "whys": ["exact"]}),
            (["21/AX=4C00h"], {"kind": "interrupt"}),
            (["21"], {"kind": "interrupt"}),
            (["-f", "21"], {"kind": "interrupt"}),
            (["-r", "21"], {"kind": "interrupt"}),
            (["INT 21\"EXIT\""], {"kind": "interrupt"}),
            (["20"], {"kind": "interrupt"}),
            (["#01001"], {"kind": "table"}),
            (["PORT 60"], {"kind": "companion"}),
            (["MEM 0040h:0017h"], {"kind": "companion"}),
            (["CMOS 0Fh"], {"kind": "companion"}),
            (["#P0001"], {"kind": "companion"}),
            (["-s", "keyboard"], {"kind": "search"}),
            (["-f", "-s", "keyboard"], {"kind": "search"}),
            (["-l"], {"kind": "list"}),
            (["-l", "-c", "D"], {"kind": "list"}),
        ]
        seen_whys = set()
        resolved = unresolved = 0
        for args, want in queries:
            name = " ".join(args)
            code, out, err = run(["--json"] + args, env)
            tcode, tout, _ = run(["--no-pager"] + args, env)
            if code != 0 or tcode != 0:
                fail("%s: exit %d (text %d): %s" % (name, code, tcode, err))
                continue
            try:
                doc = json.loads(out)
            except ValueError as e:
                fail("%s: no JSON: %s" % (name, e))
                continue
            errors = sorted(validator.iter_errors(doc), key=lambda e: list(e.path))
            for e in errors[:3]:
                fail("%s: not valid: %s at %s" % (name, e.message, list(e.path)))
            if doc["query"]["kind"] != want["kind"]:
                fail("%s: query kind %s" % (name, doc["query"]["kind"]))
            if "whys" in want and [e["why"] for e in doc["entries"]] != want["whys"]:
                fail("%s: whys %s" % (name, [e["why"] for e in doc["entries"]]))
            # The same entries in the same order as the text answer.
            expected = tout.split("\n")[:-1]
            got = text_of(doc)
            if got != expected:
                fail("%s: JSON answer differs from the text answer:\n%s\n---\n%s" % (name, got, expected))
            for e in doc["entries"]:
                seen_whys.add(e["why"])
                data = list_bytes[e["list"].upper() if e["list"] != "INTERRUPT.LST" else "INTERRUP.LST"]
                if data[e["offset"]:e["offset"] + 8] != b"--------":
                    fail("%s: %s: no separator at offset %d" % (name, e["row"], e["offset"]))
                if data[:e["offset"]].count(b"\n") + 1 != e["line"]:
                    fail("%s: %s: line %d is not at offset %d" % (name, e["row"], e["line"], e["offset"]))
                if not anchor_exists(e["page"], e["anchor"]):
                    fail("%s: %s: no %s#%s in the site" % (name, e["row"], e["page"], e["anchor"]))
                if (e["body"] is None) == e["full"]:
                    fail("%s: %s: body and full disagree" % (name, e["row"]))
                for item in e["see_also"]:
                    t = item["target"]
                    if t is None:
                        unresolved += 1
                        continue
                    resolved += 1
                    if not anchor_exists(t["page"], t["anchor"]):
                        fail("%s: SeeAlso %s: no %s#%s" % (name, item["text"], t["page"], t["anchor"]))
            for t in doc["tables"]:
                if not anchor_exists(t["page"], t["anchor"]):
                    fail("%s: table %s: no %s#%s" % (name, t["table"], t["page"], t["anchor"]))

        # A SeeAlso item leads where the site's link leads: AH=4Ch of
        # INT 21/AH=00h to the EXIT entry.
        code, out, _ = run(["--json", "21/00"], env)
        doc = json.loads(out) if code == 0 else {"entries": []}
        items = {i["text"]: i["target"] for e in doc["entries"][:1] for i in e["see_also"]}
        target = items.get("AH=4Ch")
        if not target or target["anchor"] != "214C" or target["page"] != "int21.html":
            fail("21/00: SeeAlso AH=4Ch leads to %s" % target)
        if "INT 22" not in items or items["INT 22"] is None:
            fail("21/00: SeeAlso INT 22 unresolved: %s" % items)
        if doc["entries"] and doc["entries"][0]["tables"] != []:
            fail("21/00: tables %s" % doc["entries"][0]["tables"])
        code, out, _ = run(["--json", "21/26"], env)
        if code != 0 or json.loads(out)["entries"][0]["tables"] != ["01002"]:
            fail("21/26: its table 01002 not named")
        if resolved == 0 or unresolved == 0:
            fail("SeeAlso items: %d resolved, %d not: both kinds expected" % (resolved, unresolved))
        for why in ("exact", "covered", "listed", "search"):
            if why not in seen_whys:
                fail("no entry answered as %s among %s" % (why, sorted(seen_whys)))

        # Entries that the list read whole divides otherwise than the scan:
        # a line of dashes right after the separator, a title line longer
        # than the scan's line. Every entry is found as the index has it.
        with open(os.path.join(folder, "INTERRUP.LST"), "ab") as f:
            f.write(b"\r\n----------1567C3CX1Bh\r\n-----------------------\r\n"
                    b"INT 15h - SAMPLE AFTER A LINE OF DASHES\r\n\tAX = 67C3h\r\n"
                    b"--------B-1567C4------------------------\r\nINT 15 - LONG TITLE " + b"X" * 300 +
                    b"\r\n\tAX = 67C4h\r\nSeeAlso: AX=67C3h\r\n")
        subprocess.run([INTSCAN], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        code, out, err = run(["--json", "-l"], env)
        _, tout, _ = run(["--no-pager", "-l"], env)
        if code != 0:
            fail("--json -l with a line of dashes and a long title: exit %d, %s" % (code, err))
        else:
            doc = json.loads(out)
            if [e["row"] for e in doc["entries"]] != tout.split("\n")[:-1]:
                fail("--json -l: rows differ from the text answer")
            dashes = [e for e in doc["entries"] if e["key"]["text"] == "INT 15/AX=67C3h"]
            if len(dashes) != 1 or not dashes[0]["title"].startswith("-----"):
                fail("the entry after a line of dashes: %s" % dashes)
        code, out, err = run(["--json", "15/AX=67C4h"], env)
        doc = json.loads(out) if code == 0 else {"entries": [{"see_also": []}]}
        targets = [i["target"] for i in doc["entries"][0]["see_also"]]
        if code != 0 or not targets or targets[0] is None or targets[0]["line"] != doc["entries"][0]["line"] - 4:
            fail("the entry with a long title: exit %d, %s, SeeAlso %s" % (code, err, targets))

        # Failures: the text answer's exit code and message, nothing on
        # standard output.
        for args in (["21/AX=FFFFh"], ["#99999"], ["PORT FFFF"], ["#P9999"], ["-s", "zzzzqq"], ["not a ref"]):
            code, out, err = run(["--json"] + args, env)
            tcode, _, terr = run(["--no-pager"] + args, env)
            if code != tcode or out != "" or err != terr or code == 0:
                fail("--json %s: exit %d, %d bytes out, %r; text %d, %r" % (args, code, len(out), err, tcode, terr))
        os.remove(os.path.join(folder, "PORTS.LST"))
        code, out, err = run(["--json", "PORT 60"], env)
        if code != 2 or out != "" or "no companion list" not in err:
            fail("a missing companion list: exit %d, %r, %r" % (code, out, err))
        os.remove(os.path.join(folder, "INTERRUP.IDX"))
        code, out, err = run(["--json", "21/4C"], env)
        if code != 2 or out != "":
            fail("a missing index: exit %d, %r" % (code, out))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if FAILURES:
        print("%d failures" % len(FAILURES))
        return 1
    print("all JSON answers valid and matching the text answers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
