#!/usr/bin/env python3
"""A check by hand, not part of the test suite: every INT item and every
table reference of the SeeAlso lines of a real interrupt list, made absolute
(a relative item such as AH=26h takes the interrupt of the entry it stands
in), is put to intshow. None may be refused as a usage error; each INT item
must find the entries that the matching rules name, computed here a second
time from the list's separator lines; each table reference its table.

  python3 bench/intshow_refs.py INTSHOW LIST
with KARVOPATH set to a root whose INTLIST holds LIST and an index of it.
"""
import collections
import re
import subprocess
import sys

intshow, path = sys.argv[1], sys.argv[2]
text = open(path, 'rb').read().decode('cp437')
lines = text.split('\n')

# ---- The references of the SeeAlso lines.
items = []  # (item, separator line of the entry it stands in)
current = None
i = 0
while i < len(lines):
    line = lines[i].rstrip('\r')
    if line.startswith('--------'):
        current = line
        i += 2  # the title line, whatever it holds
        continue
    if line.startswith('SeeAlso:'):
        body = line[8:]
        while i + 1 < len(lines) and lines[i + 1].startswith('\t') and ':' not in lines[i + 1][:12]:
            i += 1
            body += ' ' + lines[i].strip()
        part, quoted, parts = '', False, []
        for ch in body:
            if ch == '"':
                quoted = not quoted
            if ch == ',' and not quoted:
                parts.append(part)
                part = ''
            else:
                part += ch
        parts.append(part)
        for p in parts:
            items.append((p.strip(), current))
    i += 1

REG = r'[A-Za-z0-9]+=[0-9A-Fa-f]+h?'
refs, tables = set(), set()
for item, sep in items:
    # "#01787 at AX=7302h": a table, then where it stands.
    m = re.match(r'#(\d+)(?: at (.*))?$', item)
    if m:
        tables.add(m.group(1))
        if not m.group(2):
            continue
        item = m.group(2)
    # Two items the list forgot to part.
    for piece in re.split(r'(?<=h)\.(?=[A-Z][A-Z]=)|(?<=")(?=[A-Z][A-Z]=)', item):
        piece = piece.strip()
        if piece.upper().startswith('INT'):
            refs.add(piece)
        elif re.match(REG, piece) and sep is not None:
            refs.add('INT %s/%s' % (sep[10:12], piece))

# ---- The keys of the entries, from their separator lines.
def hexpair(s):
    return len(s) == 2 and all(c in '0123456789ABCDEFabcdef' for c in s)

PAIRS = {'AX', 'BX', 'CX', 'DX'}

def add(key, name, value):
    if name in PAIRS:
        key[name[0] + 'H'] = (value >> 8) & 0xFF
        key[name[0] + 'L'] = value & 0xFF
    else:
        key[name] = value

entries = []  # (intno, key, title)
# The scan's rules: a separator line is looked for where an entry may begin.
n = 0
while n < len(lines):
    line = lines[n].rstrip('\r')[:199]
    if line.startswith('--------') and line[8:9] != '!':
        title = lines[n + 1].rstrip('\r') if n + 1 < len(lines) else ''
        try:
            intno = int(line[10:12].strip() or 'x', 16)
        except ValueError:
            intno = 0
        key = {}
        if hexpair(line[12:14]):
            key['AH'] = int(line[12:14], 16)
        if hexpair(line[14:16]):
            key['AL'] = int(line[14:16], 16)
        reg = line[16:18].upper()
        val = line[18:22].split('-')[0]
        if len(reg) == 2 and reg[1] != '-' and len(val) in (2, 4) and all(c in '0123456789ABCDEFabcdef' for c in val):
            if reg not in key and not (reg in PAIRS and (reg[0] + 'H' in key or reg[0] + 'L' in key)):
                add(key, reg, int(val, 16))
        entries.append((intno, key, title))
        n += 2
        continue
    n += 1

def parse(ref):
    m = re.fullmatch(r'INT ?([0-9A-Fa-f]{1,2})h?((?:/[^/"]+)*)(?:"([^"]*)"?)?', ref.strip(), re.I)
    intno = int(m.group(1), 16)
    key, first = {}, None
    for k, part in enumerate(filter(None, m.group(2).split('/'))):
        if '=' in part:
            name, value = part.split('=')
            name = name.upper()
        else:
            name, value = ('AH' if len(part.rstrip('hH')) == 2 else 'AX'), part
        value = int(value.rstrip('hH'), 16)
        add(key, name, value)
        first = first or name
    return intno, key, first, m.group(3) or ''

def names_first(key, first):
    if first in PAIRS:
        return first[0] + 'H' in key or first[0] + 'L' in key
    return first in key

def expected(ref):
    intno, key, first, qualifier = parse(ref)
    exact, more, other = [], [], []
    for e_int, e_key, title in entries:
        if e_int != intno:
            continue
        shared = [r for r in key if r in e_key]
        if any(e_key[r] != key[r] for r in shared):
            continue
        if len(shared) == len(key):
            (exact if len(e_key) == len(key) else more).append(title)
        elif first and names_first(e_key, first):
            other.append(title)

    def qualify(found):
        holding = [t for t in found if qualifier.upper() in t.upper()]
        return holding if qualifier and holding else found

    if exact:
        return len(qualify(exact)) + len(qualify(more))
    return len(qualify(more + other))

# ---- Put every one to intshow.
codes = collections.Counter()
wrong, refused, nothing = [], [], []
for ref in sorted(refs):
    r = subprocess.run([intshow, '-r', ref], capture_output=True)
    codes[r.returncode] += 1
    if r.returncode == 2:
        refused.append((ref, r.stderr.decode('cp437').strip()))
        continue
    rows = r.stdout.count(b'\n')
    want = expected(ref)
    if r.returncode == 1:
        nothing.append(ref)
        rows = 0
    if rows != want:
        wrong.append((ref, rows, want))
print('INT references: %d distinct; exit codes %s' % (len(refs), dict(codes)))
print('refused: %d' % len(refused))
for x in refused[:20]:
    print('  ', x)
print('nothing found: %d (the list names entries it does not hold)' % len(nothing))
for x in nothing[:20]:
    print('  ', x)
print('rows other than the rules name: %d' % len(wrong))
for x in wrong[:20]:
    print('  ', x)

missing = []
for t in sorted(tables):
    r = subprocess.run([intshow, '#' + t], capture_output=True)
    if r.returncode != 0 or ('(Table %05d)' % int(t)).encode() not in r.stdout:
        missing.append((t, r.returncode))
print('table references: %d distinct, %d not answered with their table' % (len(tables), len(missing)))
for x in missing[:20]:
    print('  ', x)
sys.exit(1 if refused or wrong or missing else 0)
