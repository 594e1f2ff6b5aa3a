"""Shared pieces of the end-to-end tests of the file tools (ztdecompress,
ztcompress, pakx, pakc): running a program on real files, small file
helpers, and the loop that runs each t_* case in a fresh directory."""
import os
import resource
import shutil
import signal
import stat
import subprocess
import tempfile
import time

failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def limit_file_size(limit):
    """For preexec_fn: files may not grow past `limit`; writes beyond fail
    (EFBIG) instead of raising SIGXFSZ, as on a full disk."""
    def apply():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return apply


def run(*args, cwd=None, user=None, fsize=None):
    """(status, stdout, stderr) of one run; `user` runs it under that uid
    and gid, `fsize` caps the size of the files it writes."""
    cmd = list(args)
    if user is not None:
        cmd = ["setpriv", "--reuid=%d" % user, "--regid=%d" % user, "--clear-groups"] + cmd
    p = subprocess.run(cmd, capture_output=True, cwd=cwd, timeout=300,
                       preexec_fn=limit_file_size(fsize) if fsize is not None else None)
    return p.returncode, p.stdout.decode("latin-1"), p.stderr.decode("latin-1")


def write(path, data, mode=None):
    with open(path, "wb") as f:
        f.write(data)
    if mode is not None:
        os.chmod(path, mode)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def mode(path):
    return stat.S_IMODE(os.stat(path).st_mode)


def wait_for(probe, timeout=60):
    """Polls until probe() answers something other than None."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        got = probe()
        if got is not None:
            return got
        time.sleep(0.01)
    return None


def main(cases):
    """Runs every function named t_* of `cases` (a module's globals) in a
    directory of its own; answers the exit status of the test."""
    for name, t in sorted(cases.items()):
        if not name.startswith("t_"):
            continue
        d = tempfile.mkdtemp(prefix="zt-e2e-")
        try:
            t(d)
        except Exception as e:  # a crash of the harness is a failure too
            check(False, "%s raised %r" % (name, e))
        finally:
            shutil.rmtree(d, ignore_errors=True)
    # Devices named as outputs must still be devices.
    for dev in ("/dev/null", "/dev/full"):
        check(stat.S_ISCHR(os.stat(dev).st_mode), "%s is no longer a device" % dev)
    print("%d failure(s)" % len(failures))
    return 1 if failures else 0
