"""Spooler configurations for tests and benchmarks.

SpoolMachine gives a command a private view of the machine's spooler files:
a copy of /etc (without the machine's own printcap, qconfig and lp tree)
bind-mounted over /etc and, when spool files under /usr are wanted, an
overlay over /usr.  The mounts live in a private mount namespace (unshare,
as root), so the machine's own files are never touched.

Cupsd runs a real CUPS scheduler with its configuration, spool, state and
socket in a temporary folder.
"""
import ctypes
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time

CUPSD = "/usr/sbin/cupsd"
LPADMIN = "/usr/sbin/lpadmin"
LPSTAT = "/usr/bin/lpstat"


def can_unshare():
    if os.geteuid() != 0 or not shutil.which("unshare"):
        return False
    return subprocess.run(["unshare", "-m", "true"], capture_output=True).returncode == 0


def _die_with_parent():
    """In the child before exec: a scheduler left behind by a test runner
    that was killed goes with it."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def poll(cond, timeout=60.0, step=0.05):
    """Wait until cond() is true (or the generous timeout passes)."""
    end = time.monotonic() + timeout
    while True:
        v = cond()
        if v or time.monotonic() > end:
            return v
        time.sleep(step)


class SpoolMachine:
    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="zt-spool-")
        self.etc = os.path.join(self.dir, "etc")
        subprocess.run(["cp", "-a", "/etc", self.etc], check=True)
        for name in ("printcap", "qconfig", "lp"):
            p = os.path.join(self.etc, name)
            if os.path.isdir(p) and not os.path.islink(p):
                shutil.rmtree(p)
            elif os.path.lexists(p):
                os.unlink(p)
        self.usr_upper = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def path(self, p):
        """Where the file that the command sees at p lives outside."""
        if p == "/etc" or p.startswith("/etc/"):
            return self.etc + p[4:]
        if p.startswith("/usr/"):
            if self.usr_upper is None:
                self.usr_upper = os.path.join(self.dir, "usr-upper")
                os.makedirs(os.path.join(self.usr_upper, "spool"))
                os.makedirs(os.path.join(self.dir, "usr-work"))
                # An opaque spool directory: whatever the machine keeps
                # under /usr/spool stays out of sight, as with the tmpfs in
                # run().
                try:
                    os.setxattr(os.path.join(self.usr_upper, "spool"),
                                "trusted.overlay.opaque", b"y")
                except OSError:
                    pass
            return self.usr_upper + p[4:]
        raise ValueError("only /etc and /usr are private: " + p)

    def write(self, p, data):
        full = self.path(p)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(data.encode("latin-1") if isinstance(data, str) else data)

    def mkdir(self, *paths):
        for p in paths:
            os.makedirs(self.path(p), exist_ok=True)

    def symlink(self, target, p):
        full = self.path(p)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        os.symlink(target, full)

    def mkfifo(self, p):
        full = self.path(p)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        os.mkfifo(full)

    def wrap(self, argv):
        """(command line, variables) that run argv with this machine's view:
        for a command started elsewhere (in a terminal, beside an X server)
        with the variables added to its environment."""
        mounts = ['mount --bind "$ZT_ETC" /etc']
        if self.usr_upper:
            mounts.append('mount -t overlay overlay -o "lowerdir=/usr,upperdir=$ZT_USR,'
                          'workdir=$ZT_USRWORK" /usr')
        elif os.path.isdir("/usr/spool"):
            mounts.append("mount -t tmpfs tmpfs /usr/spool")  # hide the machine's own
        script = "set -e; " + "; ".join(mounts) + '; exec "$@"'
        env = dict(ZT_ETC=self.etc, ZT_USR=self.usr_upper or "",
                   ZT_USRWORK=os.path.join(self.dir, "usr-work"))
        return (["unshare", "-m", "--propagation", "private", "sh", "-c", script, "sh"]
                + list(argv), env)

    def run(self, argv, timeout=120):
        cmd, env = self.wrap(argv)
        return subprocess.run(cmd, capture_output=True, env=dict(os.environ, **env),
                              timeout=timeout)


class Cupsd:
    """A CUPS scheduler of its own; queues given up front are written to its
    printers.conf before it starts."""

    def __init__(self, printcap, queues=()):
        self.dir = tempfile.mkdtemp(prefix="zt-cupsd-")
        self.sock = os.path.join(self.dir, "cups.sock")
        self.printcap = printcap
        self.proc = None
        for d in ("spool/tmp", "cache", "state", "logs"):
            os.makedirs(os.path.join(self.dir, d))
        self._write("cupsd.conf", f"""Listen {self.sock}
LogLevel warn
Browsing Off
DirtyCleanInterval 0
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
""")
        self._write("cups-files.conf", f"""ServerRoot {self.dir}
RequestRoot {self.dir}/spool
TempDir {self.dir}/spool/tmp
CacheDir {self.dir}/cache
StateDir {self.dir}/state
ErrorLog {self.dir}/logs/error_log
AccessLog {self.dir}/logs/access_log
PageLog {self.dir}/logs/page_log
Printcap {printcap}
PrintcapFormat bsd
FileDevice Yes
""")
        if queues:
            blocks = "".join(
                f"<Printer {q}>\nInfo {q} queue\nDeviceURI file:///dev/null\nState Idle\n"
                f"Type 4\nAccepting Yes\nShared No\n</Printer>\n" for q in queues)
            self._write("printers.conf", blocks)

    def _write(self, name, text):
        with open(os.path.join(self.dir, name), "w") as f:
            f.write(text)

    def env(self):
        return dict(os.environ, CUPS_SERVER=self.sock)

    def _answers(self):
        s = socket.socket(socket.AF_UNIX)
        try:
            s.connect(self.sock)
            return True
        except OSError:
            return False
        finally:
            s.close()

    def start(self):
        self.proc = subprocess.Popen(
            [CUPSD, "-f", "-c", os.path.join(self.dir, "cupsd.conf"), "-s",
             os.path.join(self.dir, "cups-files.conf")],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=_die_with_parent)
        problem = None
        if not poll(lambda: self.proc.poll() is not None or self._answers(), 120):
            problem = "cupsd did not start"
        elif self.proc.poll() is not None:
            problem = "cupsd ended: " + self.log()
        if problem:
            # A failed start never reaches __exit__: clean up here.
            self.stop()
            raise RuntimeError(problem)
        return self

    def lpadmin(self, *args):
        return subprocess.run([LPADMIN] + list(args), env=self.env(), capture_output=True,
                              text=True, timeout=120)

    def lpstat(self, *args):
        return subprocess.run([LPSTAT] + list(args), env=self.env(), capture_output=True,
                              text=True, timeout=300)

    def log(self):
        try:
            with open(os.path.join(self.dir, "logs/error_log"), errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(60)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        shutil.rmtree(self.dir, ignore_errors=True)

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()
