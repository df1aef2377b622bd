#!/usr/bin/env python3
"""A check by hand, not part of the test suite: every link of the SeeAlso
lines of the offline site of the real lists leads to the entry that intshow
shows first in full for the same reference (its first row when it shows none
in full), a relative item completed with the interrupt of its entry; and
every qualified reference among them that covers an entry holding the
qualifier shows such an entry in full.

  python3 bench/intshow_links.py INTSHOW SITE
with KARVOPATH set to a root whose INTLIST holds the lists and an index,
and SITE the site intshow --html wrote of them. Prints the figures and the
first disagreements; exit status 1 when there is one.
"""
import html
import os
import re
import subprocess
import sys

intshow, site = sys.argv[1], sys.argv[2]
ROW = re.compile(r"^INT [0-9A-F]{2} - (AH=  [0-9A-F]{2} |AL=  [0-9A-F]{2} |AX=[0-9A-F]{4} | {8})")
LINK = re.compile(r'<a href="([^"]*)">([^<]*)</a>')

# Every page's sections: id -> heading.
headings = {}
for name in os.listdir(site):
    if not name.endswith(".html"):
        continue
    text = open(os.path.join(site, name), encoding="utf-8").read()
    for sid, h in re.findall(r'<section id="([^"]*)">\n<h2>(.*?)</h2>', text):
        headings[(name, sid)] = html.unescape(h)

def answer(ref):
    """What intshow shows first: ('full', title text) or ('row', text)."""
    p = subprocess.run([intshow, "--no-pager", ref], capture_output=True)
    lines = p.stdout.decode("cp437", "replace").split("\n")
    if p.returncode != 0 or not lines[0]:
        return None
    if lines[0].startswith(("PORT", "MEM", "CMOS", "MSR", "I2C", "CALL")):
        # A companion entry in full: its row, then its title line.
        full = len(lines) > 1 and " ".join(lines[1].split()) == " ".join(lines[0].split())
        return ("full" if full else "row", lines[0])
    if len(lines) > 1 and lines[1] and not ROW.match(lines[1]):
        return ("full", lines[0][30:])
    return ("row", lines[0][30:])

checked = agree = 0
misses = []
qualified = qualified_ok = 0
qualified_why = {"none holds it": 0, "several hold it, none exact: rows": 0, "held, yet not shown first: a fault": 0}
cache = {}
for name in sorted(os.listdir(site)):
    if not name.endswith(".html"):
        continue
    text = open(os.path.join(site, name), encoding="utf-8").read()
    for section in re.finditer(r'<section id="([^"]*)">\n<h2>(.*?)</h2>(.*?)</section>', text, re.S):
        head = html.unescape(section.group(2))
        intno = head[4:6] if head.startswith("INT ") else None
        for line in section.group(3).split("\n"):
            if not line.startswith("SeeAlso:"):
                continue
            for href, item in LINK.findall(line):
                item = html.unescape(item)
                page, _, anchor = href.partition("#")
                target = headings.get((page or name, anchor))
                if target is None or item.startswith("#"):
                    continue  # tables are checked by the suite's table test
                ref = item
                if re.match(r"^[A-Z]{2,3}=", item) and intno:
                    ref = "INT %s/%s" % (intno, item)
                # In a companion list a bare key is one of that list.
                words = {"memory.html": "MEM", "ports.html": "PORT", "cmos.html": "CMOS", "msr.html": "MSR",
                         "i2c.html": "I2C"}
                page_of = re.sub(r"-[0-9]+\.html$", ".html", name)  # a long page comes in parts
                if re.match(r"^[0-9A-Fa-f]+h?\b", item) and page_of in words:
                    ref = words[page_of] + " " + item
                if ref not in cache:
                    cache[ref] = answer(ref)
                shown = cache[ref]
                checked += 1
                if shown is None:
                    misses.append("%s: %s (intshow finds nothing) -> %s" % (name, ref, target))
                    continue
                kind, t = shown
                # The heading ends with the title as the row shows it (a
                # companion's heading is its title line, its row the same).
                ok = " ".join(target.split()).endswith(" ".join(t.split()))
                agree += ok
                if not ok:
                    misses.append("%s: %s -> site %r, intshow %s %r" % (name, ref, target, kind, t))
                if '"' in ref:
                    qualified += 1
                    q = ref.split('"')[1].lower()
                    # The qualifier chose when the entry shown holds it.
                    if kind == "full" and q.lower() in t.lower():
                        qualified_ok += 1
                    else:
                        # Why not: no covered entry holds it, or several do
                        # and none has the reference's key (rows, by rule).
                        rows = subprocess.run([intshow, "--no-pager", "-r", ref], capture_output=True)
                        held = [r for r in rows.stdout.decode("cp437", "replace").split("\n") if q in r.lower()]
                        qualified_why["none holds it" if not held else
                                      "several hold it, none exact: rows" if kind == "row" and len(held) > 1 else
                                      "held, yet not shown first: a fault"] += 1

print("links of SeeAlso items checked: %d, leading where intshow leads: %d" % (checked, agree))
print("qualified ones: %d, whose entry shown first in full holds the qualifier: %d; the others: %s"
      % (qualified, qualified_ok, qualified_why))
for m in misses[:20]:
    print("  " + m)
sys.exit(1 if misses or qualified_why["held, yet not shown first: a fault"] else 0)
