#!/usr/bin/python3
"""intshow -i driven through a real terminal: tmux on a private socket, keys
sent with send-keys, the screen read with capture-pane, the terminal's state
after the end read from tmux's formats (alternate_on, cursor_flag).

    browse_test.py INTSCAN INTSHOW FIXTURE_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

INTSCAN, INTSHOW, FIXTURE = sys.argv[1:4]
FAILURES = []
SOCKET = "karvo-browse-%d" % os.getpid()


def fail(message):
    FAILURES.append(message)
    print("FAIL: " + message)


def tmux(*args, check=True):
    r = subprocess.run(["tmux", "-L", SOCKET, "-f", "/dev/null"] + list(args), stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, text=True)
    if check and r.returncode != 0:
        raise RuntimeError("tmux %s: %s" % (" ".join(args), r.stderr))
    return r.stdout


def screen(target):
    return tmux("capture-pane", "-p", "-t", target).split("\n")


def state(target, fmt):
    return tmux("display-message", "-p", "-t", target, fmt).strip()


def wait_for(target, predicate, what, seconds=10):
    """The screen once predicate holds for it; a failure after seconds."""
    end = time.time() + seconds
    lines = screen(target)
    while time.time() < end:
        lines = screen(target)
        if predicate(lines):
            return lines
        time.sleep(0.05)
    fail("%s; the screen was:\n%s" % (what, "\n".join(lines)))
    return lines


def shows(text):
    return lambda lines: any(text in l for l in lines)


def keys(target, *k):
    tmux("send-keys", "-t", target, *k)


def status(lines):
    """The status line: the last line with text."""
    text = [l for l in lines if l.strip()]
    return text[-1] if text else ""


def start(name, command, env):
    """A window running command with env from a shell that stays after it,
    says how it ended ("END <status>") and keeps the terminal for its state
    to be read. The shell lets a break go to the command alone."""
    words = " ".join("%s='%s'" % (k, v) for k, v in sorted(env.items()))
    tmux("new-window", "-d", "-n", name,
         "sh -c 'trap \"echo\" INT; env %s %s; echo \"END $?\"; exec sleep 600'" % (words, command))
    return name


def program_pid(target):
    """The pid of the command the window's shell runs."""
    shell = state(target, "#{pane_pid}")
    end = time.time() + 5
    while time.time() < end:
        try:
            children = open("/proc/%s/task/%s/children" % (shell, shell)).read().split()
        except OSError:
            children = []
        if children:
            return int(children[0])
        time.sleep(0.05)
    raise RuntimeError("no program in window " + target)


def ended(target, seconds=10):
    """The exit status of the command, once it has ended; None when it does not."""
    end = time.time() + seconds
    while time.time() < end:
        for line in screen(target):
            if line.startswith("END "):
                return line[4:].strip()
        time.sleep(0.05)
    fail("%s: intshow did not end; the screen:\n%s" % (target, "\n".join(screen(target))))
    return None


def restored(target, how):
    """The terminal as it was: no alternate screen, the cursor visible."""
    if state(target, "#{alternate_on}") != "0":
        fail("%s: the alternate screen is still on" % how)
    if state(target, "#{cursor_flag}") != "1":
        fail("%s: the cursor is hidden" % how)


def ended_as(target, how, status, message):
    """The command ended with exit status Status (Message, with the status
    in it, when not), the terminal as it was."""
    code = ended(target)
    if code is None:
        return
    if code != status:
        fail(message % code)
    restored(target, how)


def main():
    work = tempfile.mkdtemp(prefix="intshow-browse-")
    try:
        folder = os.path.join(work, "karvo", "INTLIST")
        os.makedirs(folder)
        for name in os.listdir(FIXTURE):
            shutil.copy(os.path.join(FIXTURE, name), os.path.join(folder, name))
        env = {"KARVOPATH": os.path.join(work, "karvo"), "KARVO_DRIVES": os.path.join(work, "drives"),
               "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "TERM": "screen", "INTSHOW_PAGER": "cat"}
        subprocess.run([INTSCAN], env=dict(os.environ, **env), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True)

        # Not a terminal: one line, exit 2, before anything is drawn.
        r = subprocess.run([INTSHOW, "-i", "21/4D"], env=dict(os.environ, **env), stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if r.returncode != 2 or r.stdout or len(r.stderr.splitlines()) != 1 or b"terminal" not in r.stderr:
            fail("-i without a terminal: exit %d, out %r, err %r" % (r.returncode, r.stdout, r.stderr))

        # -i with other work: a usage error, whatever the terminal.
        for extra in (["--json", "21/4D"], ["-l"], ["-c", "D", "21/4D"], ["-f", "21/4D"], ["--html", work],
                      ["-s", "floppy", "21/4D"]):
            r = subprocess.run([INTSHOW, "-i"] + extra, env=dict(os.environ, **env), stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            if r.returncode != 2 or r.stdout or b"-i takes" not in r.stderr:
                fail("-i %s: exit %d, out %r, err %r" % (" ".join(extra), r.returncode, r.stdout, r.stderr))

        tmux("new-session", "-d", "-s", "karvo", "-x", "100", "-y", "30", "sleep 600")

        # The walk of the checks: 21/4D, its first link, back, a search.
        w = start("walk", "%s -i 21/4D" % INTSHOW, env)
        wait_for(w, shows("GET RETURN CODE"), "21/4D is not shown")
        keys(w, "End")
        before = wait_for(w, shows("SeeAlso: AH=00h,AH=4Ch,CMOS 10h"), "End does not show the end of 21/4D")
        keys(w, "Tab")
        chosen = wait_for(w, lambda l: "-> INT 21/AH=00h" in status(l), "Tab does not choose the first SeeAlso item")
        keys(w, "Enter")
        wait_for(w, lambda l: any("INT 21 - DOS 1+ - TERMINATE PROGRAM" in x for x in l),
                 "Enter does not open the TERMINATE PROGRAM entry")
        keys(w, "BSpace")
        back = wait_for(w, lambda l: l == chosen, "Backspace is not back on 21/4D where it was left")
        if back[:-2] != before[:-2]:
            fail("Backspace: the text of the page is not as it was before")
        keys(w, "/")
        keys(w, "-l", "floppy drive type")
        keys(w, "Enter")
        found = wait_for(w, shows("CMOS 10h - IBM - FLOPPY DRIVE TYPE"), "/floppy drive type does not list CMOS 10h")
        if not status(found).lstrip().startswith("/floppy drive type"):
            fail("the search's page is not named by its words: " + status(found))
        keys(w, "Tab")
        wait_for(w, lambda l: "-> CMOS 10h" in status(l), "Tab does not choose the search's result CMOS 10h")
        keys(w, "Enter")
        wait_for(w, shows("Bitfields for floppy drive types:"), "Enter does not open CMOS 10h")
        # ?WORD and n: the word found, the page scrolled to it.
        keys(w, "BSpace")
        keys(w, "BSpace")
        wait_for(w, lambda l: status(l).lstrip().startswith("INT 21/AH=4Dh"), "two Backspaces are not back on 21/4D")
        keys(w, "Home")
        keys(w, "?")
        keys(w, "-l", "line 25")
        keys(w, "Enter")
        wait_for(w, shows("note line 25"), "?line 25 does not show the line")
        # g: a reference typed; ? alone: the keys, any key back.
        keys(w, "g")
        keys(w, "-l", "CMOS 0Fh")
        keys(w, "Enter")
        wait_for(w, shows("CMOS 0Fh - IBM - RESET CODE"), "g CMOS 0Fh does not open it")
        keys(w, "?")
        keys(w, "Enter")
        wait_for(w, shows("Keys of intshow -i"), "? does not show the keys")
        keys(w, "x")
        wait_for(w, shows("CMOS 0Fh - IBM - RESET CODE"), "a key after the keys is not back on the page")
        keys(w, "BSpace")
        wait_for(w, shows("note line 25"), "Backspace after g is not back where ?line 25 left the page")
        # A resize redraws: the status line on the new last line.
        tmux("resize-window", "-t", w, "-x", "60", "-y", "20")
        resized = wait_for(w, lambda l: len(l) >= 20 and "? keys" in l[19] and "/42)" in l[19],
                           "after a resize the screen is not drawn again at its new size")
        if any(len(line) > 60 for line in resized) or sum(1 for line in resized[:19] if line.strip()) != 19:
            fail("after a resize the text does not fill the new screen:\n" + "\n".join(resized))
        tmux("resize-window", "-t", w, "-x", "100", "-y", "30")
        keys(w, "q")
        ended_as(w, "q", "0", "q: exit status %s")

        # The end of 21/4D with its escape sequences, and its SeeAlso lines.
        def end_of_4d(name, label, env):
            w = start(name, "%s -i 21/4D" % INTSHOW, env)
            wait_for(w, shows("GET RETURN CODE"), "%s: 21/4D is not shown" % label)
            keys(w, "End")
            wait_for(w, shows("SeeAlso: AH=00h"), "%s: End does not show the end" % label)
            raw = tmux("capture-pane", "-p", "-e", "-t", w)
            keys(w, "q")
            ended(w)
            return raw, [l for l in raw.split("\n") if "SeeAlso" in l]

        # NO_COLOR: the links underlined, and nothing coloured.
        raw, see = end_of_4d("nocolor", "NO_COLOR", dict(env, NO_COLOR="1"))
        if not see or "\x1b[4m" not in see[-1]:
            fail("NO_COLOR: the links are not underlined: %r" % see)
        if "\x1b[3" in raw.replace("\x1b[39m", ""):
            fail("NO_COLOR: the screen has colour")

        # With colour the links are coloured.
        raw, see = end_of_4d("colour", "colour", env)
        if not see or "\x1b[36m" not in see[-1]:
            fail("the links are not coloured: %r" % see)

        # Ctrl-C, SIGTERM, SIGHUP: the terminal given back, the end by the signal.
        # A crash (here a SIGSEGV sent) gives the terminal back and then
        # takes the signal's own action.
        for name, how, signal_number in (("break", "C-c", 2), ("term", "TERM", 15), ("hup", "HUP", 1),
                                         ("crash", "SEGV", 11)):
            t = start(name, "%s -i 21/4D" % INTSHOW, env)
            wait_for(t, shows("GET RETURN CODE"), "%s: 21/4D is not shown" % name)
            if state(t, "#{alternate_on}") != "1":
                fail("%s: the browser is not on the alternate screen" % name)
            if how == "C-c":
                keys(t, "C-c")
            else:
                os.kill(program_pid(t), signal_number)
            ended_as(t, name, str(128 + signal_number), name + ": the end was not by the signal (%s)")

        # The list gone while it is browsed: the link's failure on the
        # status line, the page kept, and the end as usual.
        g = start("gone", "%s -i 21/4D" % INTSHOW, env)
        wait_for(g, shows("GET RETURN CODE"), "gone: 21/4D is not shown")
        listed = os.path.join(folder, "INTERRUP.LST")
        os.rename(listed, listed + ".away")
        try:
            keys(g, "End")
            keys(g, "Tab")
            wait_for(g, lambda l: "-> INT 21/AH=00h" in status(l), "gone: Tab does not choose the first link")
            keys(g, "Enter")
            lines = wait_for(g, lambda l: "? keys" not in status(l), "gone: no message for a link that fails")
            if "INTERRUP" not in status(lines) or not any("SeeAlso: AH=00h" in l for l in lines):
                fail("gone: the failure is not said, or the page is not kept:\n" + "\n".join(lines))
            keys(g, "q")
            ended_as(g, "gone", "0", "gone: exit status %s")
        finally:
            os.rename(listed + ".away", listed)

        # TERM=dumb: a clear message, then the usual output.
        d = start("dumb", "%s -i 21/4D" % INTSHOW, dict(env, TERM="dumb"))
        code = ended(d)
        if code is not None:
            text = tmux("capture-pane", "-p", "-S", "-", "-t", d)
            if "cannot place text" not in text or "GET RETURN CODE" not in text:
                fail("TERM=dumb: no message and usual output:\n" + text)
            if code != "0":
                fail("TERM=dumb: exit status " + code)
    finally:
        tmux("kill-server", check=False)
        shutil.rmtree(work, ignore_errors=True)
    if FAILURES:
        print("%d failures" % len(FAILURES))
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
