#!/usr/bin/python3
"""Checks, on a real copy of the interrupt list and its companion lists
(not part of the test suite), that every reference into a companion list
and every SeeAlso item of the companion lists is answered by intshow and is
a working link in the site that intshow --html writes.

    scripts/check-companion-refs.py [LISTDIR] [BUILDDIR]

LISTDIR (default ../shared/data/intlist) holds INTERRUP.LST and the six
companion lists; BUILDDIR (default build) holds intscan and intshow.
References are: the SeeAlso items of the six companion lists; the SeeAlso
items of the interrupt list that point into a companion list; the table
references with a letter (#P0001) anywhere in the lists; references into a
companion list in the running text ("(see PORT 0CF9h)").
"""
import collections
import html
import os
import re
import shutil
import subprocess
import sys
import tempfile

LISTS = ["INTERRUP", "PORTS", "MEMORY", "CMOS", "MSR", "I2C", "FARCALL"]
COMPANION = re.compile(r'^(?:(?:PORT|MEM|CMOS|MSR|I2C|CALL)\s|@)', re.I)
IN_TEXT = re.compile(r'(?<![A-Za-z0-9])(?:(?:PORT|MEM|CMOS|MSR|I2C|CALL) [0-9A-Fa-fxX?]+h?(?:[-:/,][0-9A-Fa-fxX?]+h?)*'
                     r'|@[0-9A-Fa-fxX]{4}h:[0-9A-Fa-fxX]{4}h)(?:-[RW]{1,2})?(?:"[^"]*")?(?![0-9A-Za-z])')
WORDS = {"PORTS": "PORT", "MEMORY": "MEM", "CMOS": "CMOS", "MSR": "MSR", "I2C": "I2C", "FARCALL": "CALL"}
BARE = re.compile(r'^[0-9A-Fa-fx]+h?([-:/][0-9A-Fa-fx]+h?)*(-[RW]{1,2})?("[^"]*")?$')
TABLE = re.compile(r'(?<![A-Za-z0-9])#[PMCRIF]\d{4}(?![0-9A-Za-z])')


def items(line):
    """The items of a SeeAlso line, split at commas outside quotes."""
    out, cur, quoted = [], "", False
    for c in line[8:]:
        if c == '"':
            quoted = not quoted
        if c == ',' and not quoted:
            out.append(cur.strip())
            cur = ""
        else:
            cur += c
    out.append(cur.strip())
    return [i for i in out if i]


def main():
    listdir = sys.argv[1] if len(sys.argv) > 1 else "../shared/data/intlist"
    build = sys.argv[2] if len(sys.argv) > 2 else "build"
    intscan = os.path.abspath(os.path.join(build, "intscan", "intscan"))
    intshow = os.path.abspath(os.path.join(build, "intshow", "intshow"))

    # Every reference, with where it stands: (list, kind, text).
    refs = collections.Counter()
    bare = set()  # bare keys, as written
    for name in LISTS:
        with open(os.path.join(listdir, name + ".LST"), "rb") as f:
            text = f.read().decode("cp437")
        after_separator = False
        for line in text.split("\n"):
            line = line.rstrip("\r")
            title, after_separator = after_separator, line.startswith("--------")
            if title or after_separator:
                continue  # a title names its own entry
            if line.startswith("SeeAlso:"):
                for item in items(line):
                    # A bare key in a companion list is one of that list.
                    if name in WORDS and BARE.match(item):
                        bare.add(item)
                        item = WORDS[name] + " " + item
                    if name != "INTERRUP" or COMPANION.match(item) or TABLE.fullmatch(item):
                        refs[(name, "SeeAlso", item)] += 1
                continue
            for m in TABLE.finditer(line):
                refs[(name, "table", m.group(0))] += 1
            for m in IN_TEXT.finditer(line):
                refs[(name, "text", m.group(0))] += 1

    work = tempfile.mkdtemp(prefix="karvo-check-")
    try:
        root = os.path.join(work, "root")
        os.makedirs(os.path.join(root, "INTLIST"))
        for name in LISTS:
            shutil.copy(os.path.join(listdir, name + ".LST"), os.path.join(root, "INTLIST"))
        env = dict(os.environ, KARVOPATH=root, KARVO_DRIVES=os.path.join(work, "drives"), LANG="C")
        subprocess.run([intscan], env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        site = os.path.join(work, "site")
        subprocess.run([intshow, "--html", site], env=env, check=True, stdout=subprocess.DEVNULL)

        # 1. intshow answers each distinct reference.
        answered, unanswered = 0, collections.Counter()
        seen = {}
        for (name, kind, ref), count in sorted(refs.items()):
            if ref not in seen:
                r = subprocess.run([intshow, "-r", ref], env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE)
                seen[ref] = (r.returncode, r.stderr.decode("cp437").strip())
            code, err = seen[ref]
            if code == 0:
                answered += count
            else:
                unanswered[(name, kind, ref, code, err)] += count

        # 2. Every such reference is a link in the site, and every link works.
        ids, links = {}, []
        linked_text = collections.Counter()
        for page in os.listdir(site):
            if not page.endswith(".html"):
                continue
            with open(os.path.join(site, page), encoding="utf-8") as f:
                text = f.read()
            ids[page] = set(re.findall(r'\sid="([^"]*)"', text))
            for href, label in re.findall(r'<a href="([^"]*)">([^<]*)</a>', text):
                links.append((page, html.unescape(href)))
                linked_text[html.unescape(label)] += 1
        broken = []
        for page, href in links:
            file, _, frag = href.partition("#")
            file = file.split("?")[0] or page
            if file not in ids and not os.path.exists(os.path.join(site, file)):
                broken.append((page, href))
            elif frag and frag not in ids.get(file, ()):
                broken.append((page, href))
        # A reference is linked when a link with its text exists as often as it stands.
        not_linked = []
        for (name, kind, ref), count in sorted(refs.items()):
            word, _, rest = ref.partition(" ")
            if linked_text[ref] == 0 and not (kind == "SeeAlso" and rest in bare and linked_text[rest] > 0):
                not_linked.append((name, kind, ref, count))

        total = sum(refs.values())
        print("references: %d (%d distinct)" % (total, len(seen)))
        print("answered by intshow: %d of %d" % (answered, total))
        for (name, kind, ref, code, err), count in sorted(unanswered.items()):
            print("  not answered: %-8s %-7s %-40s x%d  exit %d: %s" % (name, kind, ref, count, code, err))
        print("links in the site: %d, broken: %d" % (len(links), len(broken)))
        for page, href in broken[:20]:
            print("  broken: %s -> %s" % (page, href))
        print("references without a link: %d" % sum(c for *_, c in not_linked))
        for name, kind, ref, count in not_linked:
            print("  not linked:   %-8s %-7s %-40s x%d" % (name, kind, ref, count))
        return 0 if not unanswered and not broken and not not_linked else 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
