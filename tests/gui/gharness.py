"""Drives ztinstg on a private X server: Xvfb on a display number it picks
itself (never the user's display), keys and clicks through xdotool.

The program is started with ZTINSTG_WIDGETS naming a file where it keeps a
map of its widgets (names, places, labels, states); the tests find what to
click there and read what the screen shows.  Areas, list writers and the
character installer's terminal come from the ztinstc harness.
"""

import json
import os
import select
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "charui"))
from harness import Area, Term, plain_list, record_list  # noqa: E402,F401

PROG = os.environ.get("ZTINSTG", "")
CPROG = os.environ.get("ZTINSTC", "")
WM_DELETE = os.environ.get("ZT_WM_DELETE", "")
TIMEOUT = float(os.environ.get("ZT_E2E_TIMEOUT", "30"))
CLICK_GAP = 0.4
# For runs that double-click: a multi-click time that a loaded machine
# cannot miss, and single clicks kept further apart than it.
DOUBLE_CLICK = ("-xrm", "*multiClickTime: 1000")
DOUBLE_CLICK_GAP = 1.3


class XServer:
    """Xvfb with one screen; `screen` is WxHxDEPTH, `extra` more options."""

    def __init__(self, screen="1280x1024x24", extra=()):
        r, w = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-nolisten", "tcp", "-noreset", "-screen", "0", screen]
            + list(extra), pass_fds=(w,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(w)
        num = b""
        end = time.time() + TIMEOUT
        try:
            while not num.endswith(b"\n"):
                left = end - time.time()
                if left <= 0 or not select.select([r], [], [], left)[0]:
                    break
                chunk = os.read(r, 16)
                if not chunk:
                    break
                num += chunk
        finally:
            os.close(r)
        if not num.strip():
            self.close()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + num.decode().strip()

    def run(self, *args, **kw):
        env = dict(os.environ, DISPLAY=self.display)
        return subprocess.run(list(args), env=env, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True, **kw)

    def xdotool(self, *args):
        r = self.run("xdotool", *[str(a) for a in args])
        if r.returncode != 0:
            raise RuntimeError("xdotool %s: %s" % (args, r.stderr.strip()))
        return r.stdout

    def visible(self, title):
        """Whether a window with exactly this title is mapped."""
        return self.run("xdotool", "search", "--onlyvisible", "--name",
                        "^%s$" % title).stdout.strip() != ""

    def pixel(self, x, y):
        """The colour at (x, y) of the screen, as RRGGBB."""
        xwd = subprocess.run(["xwd", "-silent", "-root", "-display", self.display],
                             stdout=subprocess.PIPE, check=True).stdout
        r = subprocess.run(["convert", "xwd:-", "-format", "%%[hex:p{%d,%d}]" % (x, y), "info:-"],
                           input=xwd, stdout=subprocess.PIPE, check=True)
        return r.stdout.decode().strip()[:6].upper()

    def wait_pixel(self, x, y, want):
        """Waits until the screen shows the colour `want` (RRGGBB) at (x, y)."""
        end = time.time() + TIMEOUT
        while True:
            got = self.pixel(x, y)
            if got == want.upper():
                return
            if time.time() > end:
                raise AssertionError("(%d, %d) shows %s, not %s" % (x, y, got, want))
            time.sleep(0.2)

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


class Gui:
    """One run of ztinstg in an area, on a server."""

    _serial = 0
    last_click = 0.0

    def __init__(self, xs, area, *args, env=None, prog=None, click_gap=None):
        Gui._serial += 1
        self.click_gap = click_gap or CLICK_GAP
        self.xs, self.area = xs, area
        tag = "%d-%d" % (os.getpid(), Gui._serial)
        self.map_file = os.path.join(area.top, "widgets." + tag)
        self.out_file = os.path.join(area.top, "out." + tag)
        self.err_file = os.path.join(area.top, "err." + tag)
        e = dict(os.environ, DISPLAY=xs.display, ZTINSTG_WIDGETS=self.map_file)
        e.update(env or {})
        with open(self.out_file, "wb") as out, open(self.err_file, "wb") as err:
            self.proc = subprocess.Popen([prog or PROG] + list(args), cwd=area.dir, env=e,
                                         stdin=subprocess.DEVNULL, stdout=out, stderr=err)

    # ---- the widget map ----------------------------------------------------
    def snapshot(self):
        """(widgets by path, facts) as last written; empty before the first."""
        try:
            with open(self.map_file) as f:
                lines = f.read().splitlines()
        except FileNotFoundError:
            return {}, {}
        widgets, facts = {}, {}
        for line in lines:
            d = json.loads(line)
            if "fact" in d:
                facts[d["fact"]] = d["value"]
            else:
                widgets[d["path"]] = d
        return widgets, facts

    @staticmethod
    def pick(widgets, suffix):
        found = [w for p, w in widgets.items() if p == suffix or p.endswith("." + suffix)]
        return found[0] if len(found) == 1 else None

    def wait(self, test, what="condition"):
        """Wait until test(widgets, facts) is true; returns the widgets."""
        end = time.time() + TIMEOUT
        while True:
            widgets, facts = self.snapshot()
            try:
                if widgets and test(widgets, facts):
                    return widgets
            except (KeyError, TypeError, IndexError):
                pass
            if self.proc.poll() is not None:
                raise AssertionError("ztinstg ended (status %s) waiting for %s; stderr: %r"
                                     % (self.proc.returncode, what, self.stderr()))
            if time.time() > end:
                raise AssertionError("timed out waiting for %s; widgets:\n%s"
                                     % (what, "\n".join(json.dumps(widgets[p])
                                                         for p in sorted(widgets))))
            time.sleep(0.05)

    def widget(self, suffix):
        """The widget whose name path ends with `suffix`, once it is there."""
        ws = self.wait(lambda w, f: self.pick(w, suffix) is not None, suffix)
        return self.pick(ws, suffix)

    def fact(self, key):
        return self.snapshot()[1].get(key)

    def wait_window(self, title):
        end = time.time() + TIMEOUT
        while not self.xs.visible(title):
            if self.proc.poll() is not None:
                raise AssertionError("ztinstg ended before showing %r; stderr %r"
                                     % (title, self.stderr()))
            if time.time() > end:
                raise AssertionError("no window %r" % title)
            time.sleep(0.05)

    def dialog(self, title):
        """Waits for the dialog shell titled `title`; returns its path prefix."""
        ws = self.wait(lambda w, f: any(d.get("title") == title and d.get("realized")
                                        and d["class"] == "XmDialogShell"
                                        for d in w.values()), "dialog " + title)
        self.wait_window(title)
        return [p for p, d in ws.items() if d.get("title") == title][0]

    def dialog_widgets(self, title):
        """Waits for the dialog titled `title`: its path prefix, and its
        widgets by the rest of their paths (".dialog.OK", ...)."""
        d = self.dialog(title)
        ws = self.wait(lambda w, f: any(p.startswith(d + ".") for p in w), title)
        return d, {p[len(d):]: w for p, w in ws.items() if p.startswith(d + ".")}

    def close_dialog(self, d, button):
        """Presses a dialog's button and waits until the dialog is gone."""
        self.click(d + button)
        self.wait(lambda w, f: d not in w, "dialog closed")

    # ---- input -------------------------------------------------------------
    def click(self, suffix, repeat=1, modifier=None):
        # Only once its window is on the screen does a widget get the click.
        ws = self.wait(lambda w, f: self.pick(w, suffix)["viewable"], suffix + " on the screen")
        w = self.pick(ws, suffix)
        if not w["sensitive"]:
            raise AssertionError("%s is not sensitive" % suffix)
        self.click_at(w["x"] + w["w"] // 2, w["y"] + w["h"] // 2, repeat, modifier)

    def click_at(self, x, y, repeat=1, modifier=None):
        # At a person's pace: a click right after another (on any widget)
        # may be taken as part of a double-click by the toolkit.
        gap = time.time() - self.last_click
        if gap < self.click_gap:
            time.sleep(self.click_gap - gap)
        self.last_click = time.time()
        args = ["mousemove", "--sync", x, y]
        if modifier:
            args += ["keydown", modifier]
        args += ["click", "--repeat", repeat, "--delay", 40, 1]
        if modifier:
            args += ["keyup", modifier]
        self.xs.xdotool(*args)

    def click_row(self, pos, repeat=1, modifier=None, suffix="list"):
        """Clicks row `pos` (from 1) of a list; it must be in view."""
        ws = self.wait(lambda w, f: self.pick(w, suffix)["viewable"] and
                       any(r[0] == pos for r in self.pick(w, suffix)["rows"]),
                       "row %d in view" % pos)
        lw = self.pick(ws, suffix)
        row = [r for r in lw["rows"] if r[0] == pos][0]
        self.click_at(lw["x"] + 40, row[1] + row[2] // 2, repeat, modifier)

    def type_into(self, suffix, text):
        """Clicks a text field (it takes the keyboard) and types."""
        self.click(suffix)
        self.xs.xdotool("type", "--delay", 30, "--", text)

    def close_window(self, title):
        """The window manager's close button on the window titled `title`."""
        self.wait_window(title)
        ids = self.xs.run("xdotool", "search", "--onlyvisible", "--name",
                          "^%s$" % title).stdout.split()
        if len(ids) != 1:
            raise AssertionError("%d windows titled %r" % (len(ids), title))
        r = self.xs.run(WM_DELETE, ids[0])
        if r.returncode != 0:
            raise AssertionError("close %r: %s" % (title, r.stderr.strip()))

    def key(self, *names):
        self.xs.xdotool("key", "--delay", 30, *names)

    # ---- process -----------------------------------------------------------
    def status(self, timeout=None):
        try:
            return self.proc.wait(timeout or TIMEOUT)
        except subprocess.TimeoutExpired:
            raise AssertionError("ztinstg did not end; stderr %r" % self.stderr())

    def running(self):
        return self.proc.poll() is None

    def stdout(self):
        with open(self.out_file, "rb") as f:
            return f.read()

    def stderr(self):
        with open(self.err_file, "rb") as f:
            return f.read()

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


class Case(unittest.TestCase):
    """A fresh area and X server per test; everything closed after it."""

    screen = "1280x1024x24"
    xvfb_extra = ()

    def setUp(self):
        if not PROG:
            self.skipTest("ZTINSTG not set")
        self.area = Area()
        self.runs = []
        self.addCleanup(self._cleanup)
        self.xs = XServer(self.screen, self.xvfb_extra)

    def _cleanup(self):
        for r in self.runs:
            r.close()
        if getattr(self, "xs", None):
            self.xs.close()
        self.area.cleanup()

    def run_gui(self, *args, **kw):
        g = Gui(self.xs, self.area, *args, **kw)
        self.runs.append(g)
        return g

    def run_chr(self, *args, **kw):
        t = Term(self.area, *args, prog=CPROG, **kw)
        self.runs.append(t)
        return t

    def picture(self, name="shared/vexla.xpm2", w=4, h=2):
        """A small picture file of two colours."""
        rows = "".join(("ab" * w)[:w] + "\n" for _ in range(h))
        self.area.write(name, "%d %d 2 1\na c #102030\nb c white\n%s" % (w, h, rows))

    def results(self):
        return self.area.read(".zttemp"), self.area.read(".ztlist")
