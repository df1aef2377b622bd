#!/usr/bin/python3
"""Benchmark: how fast each page of the offline site of the real lists opens
in headless Chromium, against cmos.html (goal: every page at most 2x).

    python3 bench/site_load.py INTSHOW [LISTDIR] [RUNS]

Copies the lists of LISTDIR (default ../shared/data/intlist) into a
KARVOPATH folder's INTLIST, writes the site with INTSHOW --html, then opens
every page RUNS times (default 5) from file:// and takes its load event's
time from Navigation Timing (loadEventStart, from the start of the
navigation). Each page is opened from about:blank: the start of a
navigation is before the page left is unloaded, and a long page takes some
20 ms to leave, which would be counted against the page after it. Prints each page's fastest and median time and their ratios to
cmos.html's (the fastest of the runs is the one least disturbed by other
work on the machine), the slowest first. A measurement, not a test: it asserts nothing.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "intshow", "tests", "SITE"))
from browser_test import Browser  # noqa: E402

TIMING = "performance.getEntriesByType('navigation')[0].loadEventStart"


def main():
    intshow = os.path.abspath(sys.argv[1])
    lists = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "..", "..", "shared",
                                                               "data", "intlist")
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "out", "site-load")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(os.path.join(out, "root", "INTLIST"))
    for name in os.listdir(lists):
        if name.upper().endswith(".LST"):
            shutil.copy(os.path.join(lists, name), os.path.join(out, "root", "INTLIST", name))
    site = os.path.join(out, "site")
    env = dict(os.environ, KARVOPATH=os.path.join(out, "root"), KARVO_DRIVES=os.path.join(out, "drives"))
    subprocess.run([intshow, "--html", site], env=env, check=True, stdout=subprocess.DEVNULL)
    pages = sorted(p for p in os.listdir(site) if p.endswith(".html"))

    profile = tempfile.mkdtemp(prefix="karvo-chromium-")
    browser = Browser(profile)
    times = {p: [] for p in pages}
    try:
        for _ in range(runs):
            for page in pages:
                browser.open("about:blank")
                browser.open("file://" + site + "/" + page)
                times[page].append(browser.evaluate(TIMING))
    finally:
        browser.close()
        shutil.rmtree(profile, ignore_errors=True)

    median = {p: statistics.median(t) for p, t in times.items()}
    fastest = {p: min(t) for p, t in times.items()}
    base, base_median = fastest["cmos.html"], median["cmos.html"]
    print("%d pages, %d runs each; cmos.html %.0f ms (median %.0f ms) to its load event"
          % (len(pages), runs, base, base_median))
    print("%-16s %9s %8s %10s %8s %9s" % ("page", "fastest", "ratio", "median", "ratio", "KiB"))
    for page in sorted(pages, key=lambda p: -fastest[p]):
        print("%-16s %6.0f ms %7.2fx %7.0f ms %7.2fx %9d" % (
            page, fastest[page], fastest[page] / base, median[page], median[page] / base_median,
            os.path.getsize(os.path.join(site, page)) // 1024))
    for name, of, b in (("fastest", fastest, base), ("median", median, base_median)):
        over = [p for p in pages if of[p] > 2 * b]
        print("pages above 2x cmos.html (%s): %d%s" % (name, len(over), (" (" + ", ".join(over) + ")") if over else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
