"""Shared pieces of the benchmarks of the file tools: install-like test data
taken from the machine's own files, and timing of one command beside its
peers (best wall time of several runs, peak resident set size)."""
import os
import subprocess
import tempfile
import time

# Text and programs of the kind an installation carries.  Files that are
# compressed already are passed over.
TEXT_DIRS = ["/usr/include", "/usr/share/doc", "/usr/share/perl", "/usr/share/perl5",
             "/usr/lib/python3", "/usr/share/common-licenses"]
BINARY_DIRS = ["/usr/bin", "/usr/sbin", "/usr/lib/x86_64-linux-gnu", "/usr/lib"]
PACKED = (".gz", ".xz", ".bz2", ".zst", ".zip", ".png", ".jpg", ".gif", ".jar", ".whl")


def _files(dirs):
    for top in dirs:
        for dirpath, dirnames, filenames in os.walk(top):
            dirnames.sort()
            for name in sorted(filenames):
                path = os.path.join(dirpath, name)
                if name.endswith(PACKED) or os.path.islink(path) or not os.path.isfile(path):
                    continue
                yield path


def _take(dirs, size):
    out = bytearray()
    for path in _files(dirs):
        try:
            with open(path, "rb") as f:
                out += f.read(size - len(out))
        except OSError:
            continue
        if len(out) >= size:
            break
    if len(out) < size:  # a bare machine: repeat what there is
        out = (bytes(out) or b"install data\n") * (size // max(len(out), 1) + 1)
    return bytes(out[:size])


def install_data(size, text_share=0.45):
    """`size` bytes: text and programs of the machine in 1 MiB slices,
    interleaved the way an install set mixes them."""
    text = _take(TEXT_DIRS, int(size * text_share))
    binary = _take(BINARY_DIRS, size - len(text))
    out = bytearray()
    mib = 1 << 20
    t = b = 0
    while t < len(text) or b < len(binary):
        # Keep the shares even along the whole file.
        if b >= len(binary) or (t < len(text) and t * len(binary) <= b * len(text)):
            out += text[t:t + mib]
            t += mib
        else:
            out += binary[b:b + mib]
            b += mib
    return bytes(out)


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def run_once(cmd, cwd=None, stdout=None):
    """(wall seconds, CPU seconds, peak RSS in KiB) of one run; fails on a
    non-zero status.

    The peak is taken by GNU time: a child's peak counts the memory of the
    process it was forked from, so it must come from a small one, not from
    this interpreter holding the test data.  The CPU time (user and system,
    the program's and that of GNU time around it) is what the run cost even
    when other work shares the machine."""
    out = open(stdout, "wb") if stdout else subprocess.DEVNULL
    with tempfile.NamedTemporaryFile("r") as rss:
        try:
            start = time.perf_counter()
            p = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", rss.name] + cmd, cwd=cwd,
                                 stdout=out)
            _, status, usage = os.wait4(p.pid, 0)
            wall = time.perf_counter() - start
        finally:
            if stdout:
                out.close()
        p.returncode = os.waitstatus_to_exitcode(status)
        if p.returncode != 0:
            raise SystemExit("benchmark command failed (%d): %s" % (p.returncode, " ".join(cmd)))
        return wall, usage.ru_utime + usage.ru_stime, int(rss.read().split()[-1])


class Result:
    def __init__(self):
        self.wall = self.cpu = float("inf")
        self.rss = 0

    def add(self, wall, cpu, rss):
        self.wall = min(self.wall, wall)
        self.cpu = min(self.cpu, cpu)
        self.rss = max(self.rss, rss)


def compare(cases, repeat=5, prepare=None):
    """Runs each case (name, cmd, cwd, stdout) `repeat` times, the cases in
    turn so that the machine's load falls on all alike; `prepare` runs
    before every run, untimed.  Answers {name: Result}: the best wall and
    CPU times of the runs (on a shared machine the others measure the
    neighbours as much as the program) and the highest peak RSS."""
    results = {c[0]: Result() for c in cases}
    for i in range(repeat + 1):
        for name, cmd, cwd, stdout in cases:
            if prepare:
                prepare(name)
            got = run_once(cmd, cwd, stdout)
            if i > 0:  # the first round warms the caches
                results[name].add(*got)
    return results


def report(results, size, what, peers):
    """Prints one line a case (MiB/s of `size` bytes by wall time) and the
    ratios of `what` to each peer, by wall and by CPU time."""
    for name, r in results.items():
        print("  %-14s %7.3f s (CPU %6.3f s)  %7.1f MiB/s  peak RSS %6.2f MiB"
              % (name, r.wall, r.cpu, mib(size) / r.wall, r.rss / 1024))
    me = results[what]
    for peer, aim in peers:
        print("  ratio %s/%s time: %.2f (CPU %.2f)%s"
              % (what, peer, me.wall / results[peer].wall, me.cpu / results[peer].cpu,
                 "   aim: %s" % aim if aim else ""))


def mib(n):
    return n / (1 << 20)
