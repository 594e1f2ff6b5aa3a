"""Links planted where the programs write, and a file outside that must not
change.

Outside is a directory beside the work area: a victim file (its bytes, mode
and modification time recorded) and an empty directory.  plant(kind, path)
puts at path one of KINDS: a symbolic link to the victim, a dangling one (to
a name in Outside that must never appear), a link to Outside's directory, or
a hard link to the victim.  changes() tells what happened outside since.

Racer re-plants symbolic links at names (and trades directories with links)
while programs run, a bounded number of times.  on_pty() runs a program on a
pseudo-terminal of its own and answers its screens: quicker than a tmux
pane, for the many runs of a race.
"""

import glob
import os
import pty
import select
import signal
import stat
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.dirname(HERE)
sys.path[:0] = [TESTS] + [os.path.join(TESTS, d) for d in ("charui", "gui", "archive")]

KINDS = ("symlink", "dangling", "dirlink", "hardlink")
VICTIM_BYTES = b"precious\n"
# A time long past: a write through a link would move it.
VICTIM_TIME = 10**18


class Outside:
    def __init__(self, top):
        self.dir = os.path.join(top, "outside")
        os.makedirs(os.path.join(self.dir, "dir"))
        self.victim = os.path.join(self.dir, "victim")
        with open(self.victim, "wb") as f:
            f.write(VICTIM_BYTES)
        os.chmod(self.victim, 0o600)
        os.utime(self.victim, ns=(VICTIM_TIME, VICTIM_TIME))
        self.before = self.state()

    def plant(self, kind, path):
        """Puts a link of this kind at path (whatever stood there goes)."""
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if os.path.lexists(path):
            os.unlink(path)
        if kind == "symlink":
            os.symlink(self.victim, path)
        elif kind == "dangling":
            os.symlink(os.path.join(self.dir, "new"), path)
        elif kind == "dirlink":
            os.symlink(os.path.join(self.dir, "dir"), path)
        elif kind == "hardlink":
            os.link(self.victim, path)
        else:
            raise ValueError(kind)

    def state(self):
        st = os.stat(self.victim)
        with open(self.victim, "rb") as f:
            data = f.read()
        return {"bytes": data, "mode": oct(stat.S_IMODE(st.st_mode)), "mtime": st.st_mtime_ns,
                "owner": (st.st_uid, st.st_gid), "names": sorted(os.listdir(self.dir)),
                "in dir": sorted(os.listdir(os.path.join(self.dir, "dir")))}

    def changes(self):
        """{what: (before, now)} for everything that changed outside."""
        now = self.state()
        return {k: (self.before[k], now[k]) for k in now if now[k] != self.before[k]}


def leftovers(top):
    """Temporary files (".zt*.tmp") anywhere under top."""
    return sorted(glob.glob(os.path.join(glob.escape(top), "**", ".zt*.tmp"), recursive=True))


def kind_at(path):
    """What stands at path: "absent", "symlink", "dir" or "file"."""
    if not os.path.lexists(path):
        return "absent"
    st = os.lstat(path)
    if stat.S_ISLNK(st.st_mode):
        return "symlink"
    return "dir" if stat.S_ISDIR(st.st_mode) else "file"


RACER = r"""
import ctypes, os, sys
stop, count, target, plant = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
plant = os.link if plant == "hard" else os.symlink
names, swaps = [], []
for a in sys.argv[5:]:
    (swaps.append(a.split(":")) if ":" in a else names.append(a))
exchange = ctypes.CDLL(None, use_errno=True).renameat2  # RENAME_EXCHANGE is 2
done = 0
for done in range(1, count + 1):
    if done % 32 == 0 and os.path.exists(stop):
        break
    for n in names:
        tmp = n + ".racer"
        try:
            plant(target, tmp)
            os.rename(tmp, n)  # one step: the name is never missing
        except FileNotFoundError:
            pass  # its directory is away (traded with a link) just now
        except FileExistsError:
            os.unlink(tmp)
    for a, b in swaps:
        if exchange(-100, a.encode(), -100, b.encode(), 2) != 0:
            sys.exit("renameat2 %s %s: errno %d" % (a, b, ctypes.get_errno()))
    if done == 1:
        open(stop + ".started", "w").close()
print(done)
"""


class Racer:
    """A second process that keeps putting a symbolic link to `target` (a
    hard link with `hard`) at each of `names` (relative to cwd) and trades
    each pair "dir:link" of `swaps`, up to `count` rounds or until stop()
    (or the end of a with block, which checks that it raced at all)."""

    def __init__(self, cwd, target, names, swaps=(), count=200000, hard=False):
        self.stop_file = os.path.join(os.path.dirname(cwd.rstrip("/")),
                                      ".racer-stop-%d" % id(self))
        self.proc = subprocess.Popen(
            [sys.executable, "-c", RACER, self.stop_file, str(count), target,
             "hard" if hard else "symbolic"]
            + list(names) + ["%s:%s" % s for s in swaps],
            cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        end = time.time() + 30
        while not os.path.exists(self.stop_file + ".started"):
            if self.proc.poll() is not None or time.time() > end:
                raise AssertionError("racer did not start: %r" % (self.proc.stderr.read(),))
            time.sleep(0.01)

    def __enter__(self):
        return self

    def __exit__(self, exc_type, *exc):
        rounds = self.stop()
        if exc_type is None and rounds < 2:
            raise AssertionError("the racer made %d round(s) only" % rounds)

    def stop(self):
        """Stops the racer; returns how many rounds it made."""
        open(self.stop_file, "w").close()
        out, err = self.proc.communicate(timeout=120)
        for f in (self.stop_file, self.stop_file + ".started"):
            os.unlink(f)
        if self.proc.returncode != 0:
            raise AssertionError("racer failed: %r" % err)
        return int(out)


def on_pty(argv, cwd, answers, env=None, timeout=60):
    """Runs argv on a pseudo-terminal; `answers` is a list of (text, keys):
    once the screen has shown text (bytes), the keys are typed.  Returns the
    exit status (a negative number for a signal)."""
    e = dict(os.environ, TERM="xterm", LC_ALL="C.UTF-8")
    e.update(env or {})
    e = {k: v for k, v in e.items() if v is not None}
    pid, fd = pty.fork()
    if pid == 0:
        try:
            os.chdir(cwd)
            os.execvpe(argv[0], argv, e)
        finally:
            os._exit(127)
    seen, todo, end = b"", list(answers), time.time() + timeout
    try:
        while time.time() < end:
            if select.select([fd], [], [], 0.1)[0]:
                try:
                    chunk = os.read(fd, 65536)
                except OSError:
                    break
                if not chunk:
                    break
                seen += chunk
            if todo and todo[0][0] in seen:
                seen = seen[seen.index(todo[0][0]) + len(todo[0][0]):]
                os.write(fd, todo.pop(0)[1])
        else:
            os.kill(pid, signal.SIGKILL)
        _, status = os.waitpid(pid, 0)
    finally:
        os.close(fd)
    return os.waitstatus_to_exitcode(status)
