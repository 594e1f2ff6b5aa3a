"""Drives ztinstc in a real terminal: a private tmux server per session.

An Area is a temporary install area (the program's current directory) whose
menu and list files the tests write.  A Term runs the program there in a
tmux pane of a fixed size, sends keys, reads the screen, counts the beeps the
program sends, and picks up the exit status and the result files.
"""

import itertools
import os
import shutil
import subprocess
import tempfile
import time
import unittest

PROG = os.environ.get("ZTINSTC", "")
_serial = itertools.count()

DC2 = b"\x12"
ENQ = b"\x05"


def plain_list(texts):
    """A plain list file: every field one item."""
    return b"".join(_b(t) + DC2 + b"\n" for t in texts)


def record_list(records, header=b"header"):
    """A terminal or printer list file: a header record, then records of
    fields, each record closed by ENQ and a newline."""
    out = _b(header) + ENQ + b"\n"
    for rec in records:
        out += b"".join(_b(f) + DC2 + b"\n" for f in rec) + ENQ + b"\n"
    return out


def _b(s):
    return s if isinstance(s, bytes) else s.encode("latin-1")


class Area:
    def __init__(self):
        self.top = tempfile.mkdtemp(prefix="ztc-e2e-")
        self.dir = os.path.join(self.top, "area")
        os.makedirs(os.path.join(self.dir, "shared"))

    def write(self, name, data, mode=None):
        path = os.path.join(self.dir, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(_b(data))
        if mode is not None:
            os.chmod(path, mode)
        return path

    def menu(self, name, *lines):
        """shared/m_<name> from lines "KEY=value" (each gets its newline)."""
        self.write("shared/m_" + name, b"".join(_b(l) + b"\n" for l in lines))

    def path(self, name):
        return os.path.join(self.dir, name)

    def read(self, name):
        try:
            with open(self.path(name), "rb") as f:
                return f.read()
        except FileNotFoundError:
            return None

    def exists(self, name):
        return os.path.exists(self.path(name))

    def cleanup(self):
        shutil.rmtree(self.top, ignore_errors=True)


def can_unshare():
    """Whether private mount namespaces can be made here (root, unshare)."""
    if os.geteuid() != 0 or not shutil.which("unshare"):
        return False
    return subprocess.run(["unshare", "-m", "true"], capture_output=True).returncode == 0


def full_disk(area, prog, size="64k"):
    """A program path that runs `prog` in a private mount namespace, in its
    current directory (the area) turned into a full tmpfs of `size`: a copy
    of what the area held, then a file that takes all the room left.  Once
    `prog` has ended, the result files it left and a listing of the
    directory are copied to area.top/full/ (the tmpfs goes with the
    namespace).  The machine's own mounts are never touched."""
    out = os.path.join(area.top, "full")
    os.makedirs(out, exist_ok=True)
    script = os.path.join(area.top, "full-disk.sh")
    with open(script, "w") as f:
        f.write("""#!/bin/sh
if [ -z "$ZT_FULL_INSIDE" ]; then
    ZT_FULL_INSIDE=1 exec unshare -m --propagation private "$0" "$@"
fi
here=$(pwd)
stage=$(mktemp -d) || exit 97
cp -a . "$stage" || exit 97
mount -t tmpfs -o size=%(size)s tmpfs "$here" || exit 98
cd "$here" || exit 98
cp -a "$stage"/. . || exit 97
rm -rf "$stage"
dd if=/dev/zero of=.filler bs=1024 2>/dev/null
%(prog)s "$@"
rc=$?
rm -f .filler
ls -A > %(out)s/listing
for f in .zttemp .ztlist; do
    if [ -e "$f" ]; then cp "$f" %(out)s/"$f"; fi
done
exit $rc
""" % {"size": size, "prog": sh_quote(prog), "out": sh_quote(out)})
    os.chmod(script, 0o755)
    return script


def full_disk_results(area):
    """(.zttemp, .ztlist, names in the directory) as a full_disk run left them."""
    out = os.path.join(area.top, "full")
    listing = read_bytes(os.path.join(out, "listing")).decode().split()
    return (read_bytes(os.path.join(out, ".zttemp")), read_bytes(os.path.join(out, ".ztlist")),
            sorted(listing))


def prepare_full_disk_answer(area):
    """Earlier result files and a list menu "pl" of three entries, for an
    answer that the full disk will not take."""
    area.write(".zttemp", "earlier temp")
    area.write(".ztlist", "earlier list")
    area.write("shared/l_pl", plain_list(["Alpha", "Beta", "Gamma"]))
    area.menu("pl", "InputFile=shared/l_pl")


def check_answer_not_written(test, status, stderr):
    """A full_disk run whose answer could not be written: status 53, both
    files reported, both earlier files as they were, no file left over."""
    test.assertEqual(status, 53)
    test.assertEqual(stderr, b"Error:  Unable to close .zttemp.\n"
                             b"Error:  Unable to close .ztlist.\n")
    temp, lst, names = full_disk_results(test.area)
    test.assertEqual((temp, lst), (b"earlier temp", b"earlier list"))
    test.assertEqual(names, [".ztlist", ".zttemp", "shared"])


TMUX_ENV = dict(os.environ, LC_ALL="C.UTF-8")

# Seconds to wait for a screen, a beep or the end of the program: generous,
# since other tests (an X server, image conversions) may load the machine.
TIMEOUT = float(os.environ.get("ZT_E2E_TIMEOUT", "30"))


def poll(test, timeout, failure):
    """Call test() until it answers something true, and return that; after
    `timeout` seconds raise AssertionError with failure()."""
    end = time.time() + timeout
    while True:
        got = test()
        if got:
            return got
        if time.time() > end:
            raise AssertionError(failure())
        time.sleep(0.03)


def read_bytes(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return b""


def sh_quote(s):
    return "'" + s.replace("'", "'\\''") + "'"


class Term:
    """ztinstc running in a private tmux server."""

    def __init__(self, area, *args, term="xterm", lang="C.UTF-8", width=80, height=24, env=None,
                 prog=None, after=None):
        self.area = area
        self.width, self.height = width, height
        self.sock = "ztc-%d-%d" % (os.getpid(), next(_serial))
        self.status_file = os.path.join(area.top, "status.%s" % self.sock)
        self.raw_file = os.path.join(area.top, "raw.%s" % self.sock)
        prog = prog or PROG
        # The program starts once everything it writes is recorded (raw()).
        self.go_file = os.path.join(area.top, "go.%s" % self.sock)
        cmd = "until [ -e %s ]; do sleep 0.01; done; " % sh_quote(self.go_file)
        cmd += "cd %s || exit 99; " % sh_quote(area.dir)
        # A known locale: it decides how the native bytes reach the screen.
        cmd += "unset LANGUAGE LC_CTYPE; LC_ALL=%s; export LC_ALL; " % sh_quote(lang)
        if term is None:
            cmd += "unset TERM; "
        else:
            cmd += "TERM=%s; export TERM; " % sh_quote(term)
        for k, v in (env or {}).items():
            cmd += "%s=%s; export %s; " % (k, sh_quote(v), k)
        self.err_file = os.path.join(area.top, "err.%s" % self.sock)
        cmd += " ".join(sh_quote(a) for a in [prog] + list(args))
        cmd += " 2> %s" % sh_quote(self.err_file)
        cmd += "; echo $? > %s" % sh_quote(self.status_file)
        if after:
            cmd += "; " + after
        # Keep the pane open on a sleep after the program ends, so the screen
        # it left can still be read.
        cmd += "; sleep 30"
        self.pid_file = os.path.join(area.top, "pid.%s" % self.sock)
        self._tmux("new-session", "-d", "-x", str(width), "-y", str(height),
                   "sh -c %s" % sh_quote(cmd))
        self._tmux("pipe-pane", "-o", "cat >> %s" % sh_quote(self.raw_file))
        open(self.go_file, "w").close()

    def _tmux(self, *args, check=True):
        # tmux itself in UTF-8, whatever the locale of the tests: the screen
        # it keeps holds Unicode characters.
        r = subprocess.run(["tmux", "-u", "-L", self.sock, "-f", "/dev/null"] + list(args),
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                           encoding="utf-8", errors="replace", env=TMUX_ENV)
        if check and r.returncode != 0:
            raise RuntimeError("tmux %s: %s" % (args[0], r.stderr.strip()))
        return r.stdout

    # ---- screen ----------------------------------------------------------
    def screen(self):
        out = self._tmux("capture-pane", "-p")
        lines = [l.rstrip() for l in out.split("\n")[: self.height]]
        return lines + [""] * (self.height - len(lines))

    def text(self):
        return "\n".join(self.screen())

    def row(self, n):
        return self.screen()[n]

    def cursor(self):
        """(row, col) of the terminal cursor."""
        x, y = self._tmux("display-message", "-p", "#{cursor_x} #{cursor_y}").split()
        return int(y), int(x)

    def wait_for(self, want, timeout=TIMEOUT):
        """Wait until `want` (a text, or a function of the screen lines) holds;
        return the screen."""
        test = want if callable(want) else (lambda lines: want in "\n".join(lines))

        def check():
            lines = self.screen()
            return lines if test(lines) else None
        return poll(check, timeout,
                    lambda: "screen never showed %r:\n%s" % (want, self.text()))

    def wait_gone(self, text, timeout=TIMEOUT):
        return self.wait_for(lambda lines: text not in "\n".join(lines), timeout)

    # ---- keys ------------------------------------------------------------
    def send(self, text):
        """Type text literally."""
        self._tmux("send-keys", "-l", "--", text)

    def key(self, *names):
        """Send tmux key names (Enter, C-f, Up, NPage, Home, ...)."""
        self._tmux("send-keys", *names)

    def send_bytes(self, data):
        """Send bytes as they are, as a terminal of another character set
        would (b"\xe9" is what a Latin-1 terminal sends for the key é)."""
        self._tmux("send-keys", "-H", *("%02x" % b for b in data))

    def raw(self):
        """Everything the program wrote to the terminal."""
        return read_bytes(self.raw_file)

    def bells(self):
        return self.raw().count(b"\x07")

    def wait_bells(self, n, timeout=TIMEOUT):
        poll(lambda: self.bells() >= n, timeout,
             lambda: "expected %d beeps, got %d" % (n, self.bells()))

    # ---- process ---------------------------------------------------------
    def status(self, timeout=TIMEOUT):
        """Exit status of the program, waiting for it to end."""
        got = poll(lambda: read_bytes(self.status_file).strip(), timeout,
                   lambda: "program did not end:\n" + self.text())
        return int(got)

    def stderr(self):
        return read_bytes(self.err_file)

    def running(self):
        return not os.path.exists(self.status_file)

    def program_pid(self):
        """Process id of ztinstc inside the pane."""
        shell = self._tmux("display-message", "-p", "#{pane_pid}").strip()

        def find():
            r = subprocess.run(["pgrep", "-P", shell], stdout=subprocess.PIPE, text=True)
            for pid in r.stdout.split():
                if read_bytes("/proc/%s/comm" % pid).strip() == b"ztinstc":
                    return int(pid)
            return None
        return poll(find, TIMEOUT, lambda: "ztinstc not found in the pane")

    def close(self):
        self._tmux("kill-server", check=False)


class Case(unittest.TestCase):
    """A test case with a fresh area per test and every Term closed after it."""

    def setUp(self):
        if not PROG:
            self.skipTest("ZTINSTC not set")
        self.area = Area()
        self.terms = []
        self.addCleanup(self._cleanup)

    def _cleanup(self):
        for t in self.terms:
            t.close()
        self.area.cleanup()

    def run_menu(self, *args, **kw):
        t = Term(self.area, *args, **kw)
        self.terms.append(t)
        return t

    def open_menu(self, name, lines, *args, wait, **kw):
        """Write the menu `name` from `lines`, run it and wait for `wait`."""
        self.area.menu(name, *lines)
        t = self.run_menu(name, *args, **kw)
        t.wait_for(wait)
        return t

    def assertEnds(self, t, status, zttemp=None, ztlist=None):
        """The program ends with `status`, leaving these result files (None:
        not looked at)."""
        self.assertEqual(t.status(), status)
        if zttemp is not None:
            self.assertEqual(self.area.read(".zttemp"), zttemp)
        if ztlist is not None:
            self.assertEqual(self.area.read(".ztlist"), ztlist)

    def assertNoResults(self):
        for f in (".zttemp", ".ztlist"):
            self.assertFalse(self.area.exists(f), f)

    def assertRows(self, t, rows):
        """rows: {row number: exact text}; waits for the last one to appear."""
        last = max(rows)
        lines = t.wait_for(lambda ls: ls[last] == rows[last])
        for n, want in sorted(rows.items()):
            self.assertEqual(lines[n], want, "row %d of:\n%s" % (n, "\n".join(lines)))
