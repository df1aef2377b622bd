#!/usr/bin/env python3
"""Writes the seed corpora of the intshow fuzz targets: reference/ (the
reference forms the README shows), reader/ (small lists with a query,
their index made by the scan inside the target; see FUZZ_READER.CPP) and
site/ (a small interrupt list with one companion list; see FUZZ_SITE.CPP).
Run it from this folder, with the path of intscan as its argument to add
seeds that carry the index intscan wrote; the seeds are kept in the
repository."""
import os
import struct
import subprocess
import sys
import tempfile

REFERENCES = [
    "21 4C", "21/4C", "21/4C00", "INT 21/AH=4Ch", 'INT 21/AH=3Fh"DOS"', "2D/AL=00h",
    "INT 10h/AX=4F00h/BL=02h", "20", "#01395", "21/AH=44h", "INT 14h/AH=06h", 'INT 03"CPU"',
    "INT 60/DI=0601h", "int 2f/ax=1680h", "INT 31/EAX=00000001h", "21",
]

LIST = (
    "Small list\r\n"
    "--------!---NOTES-------------------\r\n"
    "notes\r\n"
    "--------D-21------------------------\r\n"
    "INT 21 - DOS - THE INTERRUPT ALONE\r\n"
    "\tbody\r\n"
    "--------D-214C----------------------\r\n"
    'INT 21 - DOS 2+ - "EXIT" - TERMINATE WITH RETURN CODE\r\n'
    "\tAH = 4Ch\r\n"
    "SeeAlso: AH=00h,#01395\r\n"
    "--------D-214400--------------------\r\n"
    "INT 21 U - DOS 2+ - IOCTL - GET DEVICE INFORMATION\r\n"
    "\r\n"
    "(Table 01395)\r\n"
    "Values for the sample:\r\n"
    " 00h\tnone\r\n"
    "--------X-2D--00--------------------\r\n"
    "INT 2D - AMIS - INSTALLATION CHECK\r\n"
    "--------U-60----DI0601--------------\r\n"
    "INT 60 - FTP SOFTWARE - DRIVER INFO\r\n"
    "--------V-104F00BL02----------------\r\n"
    "INT 10 P - VESA - GET INFO \x81\x9b\r\n"
    "--------!---END---------------------\r\n"
)

LF_LIST = LIST.replace("\r\n", "\n") + "\x1a--------D-2130----\nINT 21 - after the end\n"


def reader_seed(flags, query, index, text):
    q = query.encode("latin-1")
    i = index
    return bytes([flags]) + struct.pack("<H", len(q)) + q + struct.pack("<H", len(i)) + i + text.encode("latin-1")


def main():
    os.makedirs("reference", exist_ok=True)
    os.makedirs("reader", exist_ok=True)
    for n, r in enumerate(REFERENCES):
        with open(f"reference/ref{n:02d}", "wb") as f:
            f.write(r.encode())
    sample = open("../../../samples/INTLIST/INTERRUP.LST", encoding="latin-1", newline="").read()
    seeds = [
        (1, "21 4C", LIST), (1, "21", LIST), (1 | 2, "21/AH=44h", LIST), (1 | 4, "2D/AL=00h", LIST),
        (1, "#01395", LIST), (1, "INT 10/AX=4F00h/BL=02h", LF_LIST), (1 | 8, "D", LIST),
        (1 | 16, "dos", LIST), (1, "", LIST), (1, "21/4C00", sample), (1, "21 4B", sample),
        (1, "2F/AX=1200h", sample), (0, "21 4C", LIST),
    ]
    for n, (flags, query, text) in enumerate(seeds):
        with open(f"reader/seed{n:02d}", "wb") as f:
            f.write(reader_seed(flags, query, b"", text))
    os.makedirs("site", exist_ok=True)
    companions = ["PORTS.LST", "MEMORY.LST", "CMOS.LST", "MSR.LST", "I2C.LST", "FARCALL.LST"]
    fixture = open("../SITE/FIXTURE/INTERRUP.LST", "rb").read()
    for n, name in enumerate(companions + [None]):
        text = open("../../../samples/INTLIST/" + name, "rb").read() if name else b""
        with open(f"site/site{n:02d}", "wb") as f:
            f.write(bytes([n]) + struct.pack("<H", len(text)) + text + (fixture if n % 2 == 0 else LIST.encode("latin-1")))
    if len(sys.argv) > 1:
        # The index as intscan writes it, carried in the input.
        for n, (query, text) in enumerate([("21 4C", LIST), ("21", sample), ("#01395", LIST)]):
            with tempfile.TemporaryDirectory() as home:
                os.mkdir(os.path.join(home, "INTLIST"))
                with open(os.path.join(home, "INTLIST", "INTERRUP.LST"), "wb") as f:
                    f.write(text.encode("latin-1"))
                subprocess.run([sys.argv[1]], env=dict(os.environ, KARVOPATH=home), check=True,
                               stdout=subprocess.DEVNULL)
                index = open(os.path.join(home, "INTLIST", "INTERRUP.IDX"), "rb").read()
            with open(f"reader/index{n:02d}", "wb") as f:
                f.write(reader_seed(0, query, index, text))


if __name__ == "__main__":
    main()
