#!/usr/bin/python3
"""The offline site in a real browser: headless Chromium driven through the
DevTools protocol, doing what a reader does.

    browser_test.py INTSHOW OUTDIR

Writes the site of the fixture list (this folder's INTERRUP.LST and the
sample companion lists) with INTSHOW --html, opens it from file:// and
checks: the SeeAlso link AH=4Ch of INT 21/AH=00h lands on the EXIT entry; a
table link lands on its table, on the same page and on another; the search
for "return code" (by its address and by the search box) lists the EXIT
entry and its link works; the pages work without JavaScript but for the
search; a link of the table of contents of the INT 21 page lands on
its entry; the index's subject "DOS kernel" leads to the
INT 21 page; no page logs a console error. Keeps a screenshot of the INT 21 page
in OUTDIR/int21.png. Exit status 0 when every check passes.
"""
import base64
import urllib.parse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import websocket

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLES = os.path.join(HERE, "..", "..", "..", "samples", "INTLIST")
TIMEOUT = 20

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)


class Browser:
    """One page of a headless Chromium, through a flat DevTools session."""

    def __init__(self, profile):
        args = ["chromium", "--headless=new", "--disable-gpu", "--no-first-run", "--no-default-browser-check",
                "--remote-debugging-port=0", "--user-data-dir=" + profile, "--window-size=1200,900",
                "--allow-file-access-from-files", "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        self.process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        url = None
        deadline = time.time() + TIMEOUT
        while url is None and time.time() < deadline:
            line = self.process.stderr.readline()
            if not line:
                break
            found = re.search(r"DevTools listening on (ws://\S+)", line)
            if found:
                url = found.group(1)
        if url is None:
            self.process.kill()
            raise RuntimeError("Chromium did not open its DevTools endpoint")
        self.ws = websocket.create_connection(url, timeout=TIMEOUT, suppress_origin=True)
        self.next_id = 0
        self.events = []
        self.errors = []
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        for domain in ("Page", "Runtime", "Log"):
            self.call(domain + ".enable", session=True)

    def call(self, method, params=None, session=False):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = self.session
        self.ws.send(json.dumps(message))
        deadline = time.time() + TIMEOUT
        while time.time() < deadline:
            reply = json.loads(self.ws.recv())
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError(method + ": " + json.dumps(reply["error"]))
                return reply.get("result", {})
            self.note(reply)
        raise RuntimeError(method + ": no answer")

    def note(self, event):
        method = event.get("method", "")
        params = event.get("params", {})
        if method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "assert"):
            self.errors.append("console: " + json.dumps(params.get("args")))
        elif method == "Runtime.exceptionThrown":
            self.errors.append("exception: " + json.dumps(params.get("exceptionDetails", {}).get("text")))
        elif method == "Log.entryAdded" and params.get("entry", {}).get("level") == "error":
            self.errors.append("log: " + params["entry"].get("text", "") + " " + params["entry"].get("url", ""))
        self.events.append(event)

    def wait_for(self, method):
        """Waits for an event of the page's session that has not been seen yet."""
        deadline = time.time() + TIMEOUT
        while time.time() < deadline:
            for i, event in enumerate(self.events):
                if event.get("method") == method:
                    del self.events[: i + 1]
                    return event
            self.ws.settimeout(max(0.1, deadline - time.time()))
            try:
                self.note(json.loads(self.ws.recv()))
            except websocket.WebSocketTimeoutException:
                break
        raise RuntimeError("no " + method)

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True}, session=True)
        if "exceptionDetails" in result:
            raise RuntimeError("evaluate: " + json.dumps(result["exceptionDetails"]))
        return result["result"].get("value")

    def open(self, url):
        self.events.clear()
        self.call("Page.navigate", {"url": url}, session=True)
        self.wait_for("Page.loadEventFired")

    def click(self, expression, new_page):
        """Clicks, with the mouse, the middle of the element Expression gives."""
        box = self.evaluate("(() => { const e = %s; if (!e) return null; e.scrollIntoView({block: 'center'});"
                            " const r = e.getBoundingClientRect();"
                            " return [r.left + r.width / 2, r.top + r.height / 2]; })()" % expression)
        if box is None:
            raise RuntimeError("nothing to click: " + expression)
        self.events.clear()
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent",
                      {"type": kind, "x": box[0], "y": box[1], "button": "left", "clickCount": 1}, session=True)
        if new_page:
            self.wait_for("Page.loadEventFired")
        else:
            time.sleep(0.3)

    def close(self):
        try:
            self.call("Browser.close")
        except Exception:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()


# Where the page stands: its file, its address's fragment, the target's
# heading or first text, and whether the target is at the top of the view.
LANDED = """(() => {
  const t = document.querySelector(':target');
  if (!t) return {file: location.pathname.split('/').pop(), hash: location.hash, target: null};
  const r = t.getBoundingClientRect();
  const text = (t.querySelector('h2') || t.nextSibling || t).textContent;
  const bottom = window.scrollY + window.innerHeight >= document.documentElement.scrollHeight - 1;
  return {file: location.pathname.split('/').pop(), hash: location.hash, target: t.id,
          text: String(text).trim().split('\\n')[0], top: Math.round(r.top),
          shown: r.top >= -2 && r.top < window.innerHeight - 50 && (r.top <= 2 || bottom)};
})()"""

LINK = ("[...document.getElementById(%s).querySelectorAll('a')].find(a => a.textContent === %s)")


def landed_on(browser, file, target, text):
    where = browser.evaluate(LANDED)
    # At the top of the view, or as near as the end of the page lets it.
    check(where["file"] == file and where["target"] == target and text in (where.get("text") or "")
          and where.get("shown"),
          "landed on %s#%s (%s): %s" % (file, target, text, json.dumps(where)))


def main():
    intshow, out = sys.argv[1], os.path.abspath(sys.argv[2])
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    root = os.path.join(out, "root")
    os.makedirs(os.path.join(root, "intlist"))
    shutil.copy(os.path.join(HERE, "FIXTURE", "INTERRUP.LST"), os.path.join(root, "intlist", "interrup.lst"))
    for name in ("PORTS", "MEMORY", "CMOS", "MSR", "I2C", "FARCALL"):
        shutil.copy(os.path.join(SAMPLES, name + ".LST"), os.path.join(root, "intlist", name + ".LST"))
    site = os.path.join(out, "site")
    env = dict(os.environ, KARVOPATH=root, KARVO_DRIVES=os.path.join(out, "drives"), LANG="C.UTF-8")
    subprocess.run([intshow, "--html", site], env=env, check=True, stdout=subprocess.DEVNULL)
    base = "file://" + site + "/"

    profile = tempfile.mkdtemp(prefix="karvo-chromium-")
    browser = Browser(profile)
    try:
        # The SeeAlso link AH=4Ch of INT 21/AH=00h, clicked.
        browser.open(base + "int21.html#2100")
        landed_on(browser, "int21.html", "2100", "INT 21/AH=00h")
        browser.click(LINK % ("'2100'", "'AH=4Ch'"), new_page=False)
        landed_on(browser, "int21.html", "214C", '"EXIT" - TERMINATE WITH RETURN CODE')

        # A table link on the same page, then one into a companion list.
        browser.click(LINK % ("'2100'", "'#01001'"), new_page=False)
        landed_on(browser, "int21.html", "T01001", "Values for the return code:")
        browser.click(LINK % ("'2100'", "'#P0001'"), new_page=True)
        landed_on(browser, "ports.html", "TP0001", "Bitfields for keyboard controller read status:")

        # The table of contents at the top of the INT 21 page: its link
        # lands on the entry, which keeps its id.
        browser.open(base + "int21.html")
        toc = "document.querySelector('nav.toc')"
        check(browser.evaluate(toc + " !== null && " + toc + ".getBoundingClientRect().top < window.innerHeight"),
              "the INT 21 page opens with its table of contents")
        browser.click("[...document.querySelectorAll('nav.toc a')].find(a => a.textContent.startsWith('INT 21/AH=4Ch'))",
                      new_page=False)
        landed_on(browser, "int21.html", "214C", '"EXIT" - TERMINATE WITH RETURN CODE')

        # A subject of the index page: INT 21 under "DOS kernel", by what
        # its titles say.
        browser.open(base + "index.html")
        subject = browser.evaluate("(() => { const h = [...document.querySelectorAll('h3')].find("
                                   "h => h.textContent === 'DOS kernel'); const l = h && h.nextElementSibling;"
                                   " return l ? [...l.querySelectorAll('li')].map(li => li.textContent) : null; })()")
        check(subject is not None and any(t.startswith("INT 21 DOS") for t in subject),
              "the index names INT 21 under the subject DOS kernel: %s" % subject)
        browser.click("[...[...document.querySelectorAll('h3')].find(h => h.textContent === 'DOS kernel')"
                      ".nextElementSibling.querySelectorAll('a')].find(a => a.textContent === 'INT 21')", new_page=True)
        check(browser.evaluate("location.pathname.split('/').pop() + ' ' + document.querySelector('h1').textContent")
              == "int21.html INT 21", "the subject's link opens the INT 21 page")

        # The search by its address: the EXIT entry is listed, its link works.
        browser.open(base + "search.html?q=return%20code")
        titles = browser.evaluate("[...document.querySelectorAll('#results a')].map(a => a.textContent)")
        check(any("TERMINATE WITH RETURN CODE" in t for t in titles), "search lists the EXIT entry: %s" % titles)
        browser.click("[...document.querySelectorAll('#results a')].find(a => a.textContent.includes('RETURN CODE'))",
                      new_page=True)
        landed_on(browser, "int21.html", "214C", '"EXIT"')

        # The search box of the index page.
        browser.open(base + "index.html")
        browser.click("document.getElementById('q')", new_page=False)
        browser.call("Input.insertText", {"text": "return code"}, session=True)
        browser.events.clear()
        browser.call("Input.dispatchKeyEvent", {"type": "keyDown", "key": "Enter", "code": "Enter",
                                                "windowsVirtualKeyCode": 13, "text": "\r"}, session=True)
        browser.call("Input.dispatchKeyEvent", {"type": "keyUp", "key": "Enter", "code": "Enter",
                                                "windowsVirtualKeyCode": 13}, session=True)
        browser.wait_for("Page.loadEventFired")
        status = browser.evaluate("location.pathname.split('/').pop() + ' ' + decodeURIComponent(location.search)"
                                  " + ' ' + document.getElementById('status').textContent")
        titles = browser.evaluate("[...document.querySelectorAll('#results a')].map(a => a.textContent)")
        check(status.startswith("search.html ?q=return+code") and
              any("TERMINATE WITH RETURN CODE" in t for t in titles), "the search box finds it: %s" % status)

        # The same entries, in the same order, for the same words, through
        # intshow -s and the site's search.
        intscan = os.path.join(os.path.dirname(os.path.dirname(intshow)), "intscan", "intscan")
        subprocess.run([intscan], env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        def tail(text):
            return " ".join(text.split())[-24:]
        for words in ("return code", "KEYBOARD", "int 21 terminate", "port", "dos 2+", "flags status", "eyboard"):
            shown = subprocess.run([intshow, "--no-pager", "-s", words], env=env, capture_output=True, text=True)
            rows = shown.stdout.splitlines() if shown.returncode == 0 else []
            browser.open(base + "search.html?q=" + urllib.parse.quote(words))
            titles = browser.evaluate("[...document.querySelectorAll('#results a')].map(a => a.textContent)")
            check([tail(t) for t in titles] == [tail(r) for r in rows],
                  "-s and the site's search agree on %r: %s / %s" % (words, titles, rows))

        # The screenshot of the INT 21 page.
        browser.open(base + "int21.html")
        shot = browser.call("Page.captureScreenshot", {"format": "png"}, session=True)
        with open(os.path.join(out, "int21.png"), "wb") as f:
            f.write(base64.b64decode(shot["data"]))
        check(os.path.getsize(os.path.join(out, "int21.png")) > 1000, "screenshot in " + out + "/int21.png")

        # Every page loads without an error on the console.
        for page in sorted(os.listdir(site)):
            if page.endswith(".html"):
                browser.open(base + page)
        browser.open(base + "search.html?q=keyboard")
        check(not browser.errors, "no console error on any page: %s" % browser.errors)

        # A page of more entries than one page opens quickly with is made of
        # parts: its old addresses, an entry's and a table's, lead on to the
        # part that holds them.
        long_root = os.path.join(out, "long")
        os.makedirs(os.path.join(long_root, "intlist"))
        with open(os.path.join(long_root, "intlist", "interrup.lst"), "w", newline="") as f:
            for n in range(640):
                f.write("--------D-21%02X--------------------------\r\nINT 21 - DOS - ENTRY %d\r\n" % (n // 2 % 256, n))
                if n == 637:
                    f.write("(Table 01001)\r\nValues for the long table:\r\n 00h none\r\n")
        long_site = os.path.join(out, "long-site")
        subprocess.run([intshow, "--html", long_site], env=dict(env, KARVOPATH=long_root), check=True,
                       stdout=subprocess.DEVNULL)
        long_base = "file://" + long_site + "/"
        for hash, part, text in (("2100", "int21-1.html", "INT 21/AH=00h"), ("T01001", "int21-4.html", "(Table 01001)")):
            browser.open(long_base + "int21.html#" + hash)
            # The page goes on to the part as it opens: wait for the part.
            deadline = time.time() + 10
            while time.time() < deadline and not browser.evaluate(
                    "location.pathname.endsWith('/%s') && document.readyState === 'complete'" % part):
                time.sleep(0.05)
            landed_on(browser, part, hash, text)
        check(not browser.errors, "no console error on the parts' way in: %s" % browser.errors)

        # Without JavaScript the links still work.
        browser.call("Emulation.setScriptExecutionDisabled", {"value": True}, session=True)
        # The parts' way in opened at a table's old address shows its link.
        browser.open(long_base + "int21.html#T01001")
        check(browser.evaluate("(() => { const t = document.querySelector(':target'); return t ? "
                               "t.querySelector('a').getAttribute('href') : null; })()") == "int21-4.html#T01001",
              "without JavaScript a table's old address shows the link to its part")
        # An entry's old address, in a folded group of the contents' last
        # part (a list laid out only when it comes near the screen): shown.
        browser.open("about:blank")
        browser.open(long_base + "int21.html#21FF-2")
        shown = browser.evaluate("(() => { const t = document.querySelector(':target'); if (!t) return null;"
                                 " const r = t.getBoundingClientRect(); return [t.id, t.closest('ul.chunk') !== null,"
                                 " t.closest('details').open, r.top >= 0 && r.bottom <= window.innerHeight]; })()")
        check(shown == ["21FF-2", True, True, True],
              "without JavaScript an entry's old address in the contents' last part is shown: %s" % shown)
        browser.open(base + "int20.html")
        browser.click("[...document.querySelectorAll('a')].find(a => a.textContent === 'INT 21/AH=00h')",
                      new_page=True)
        landed_on(browser, "int21.html", "2100", "INT 21/AH=00h")
        browser.open(base + "search.html?q=return%20code")
        check(browser.evaluate("document.querySelectorAll('#results a').length") == 0,
              "without JavaScript the search lists nothing (and says why in noscript)")
    finally:
        browser.close()
        shutil.rmtree(profile, ignore_errors=True)

    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("every check passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
