"""The examples of the manual pages, taken from the pages themselves, so a
test can run them as a reader would and the pages stay true.

An example block is a .EX ... .EE block after a roff comment line that says
what it is:
  .\\" example-file: NAME      the contents of the file NAME
  .\\" example-screen: NAME    the terminal screen of the menu NAME, row by row
  .\\" example-output          what a program prints
  .\\" example-session         commands after "$ ", each followed by its output

Run as a program (python3 manexample.py BIN_DIR PAGE...), it runs the
example sessions of the pages, each page in a fresh directory with BIN_DIR
first on PATH, and compares what each command prints with the page.
"""

import os
import re
import subprocess
import sys
import tempfile

_ESCAPES = {"\\e": "\\", "\\-": "-", "\\(aq": "'", "\\(dq": '"', "\\&": ""}
_ESCAPE_RE = re.compile(r"\\\(..|\\.")


def unescape(line):
    """A line of a .EX block as it reads on the rendered page."""
    def one(m):
        if m.group(0) not in _ESCAPES:
            raise ValueError("unknown roff escape %r in %r" % (m.group(0), line))
        return _ESCAPES[m.group(0)]
    return _ESCAPE_RE.sub(one, line)


class Page:
    def __init__(self, path):
        self.files = {}     # name: bytes
        self.screens = {}   # name: [row text]
        self.outputs = []   # [[line]]
        self.sessions = []  # [[line]]
        with open(path, encoding="latin-1") as f:
            lines = f.read().split("\n")
        marker = None
        i = 0
        while i < len(lines):
            line = lines[i]
            m = re.match(r'\.\\" example-(file|screen|output|session)(?::\s*(\S+))?\s*$', line)
            if m:
                marker = m.groups()
            elif line == ".EX" and marker is not None:
                end = lines.index(".EE", i)
                self._add(marker, [unescape(l) for l in lines[i + 1:end]])
                marker = None
                i = end
            i += 1

    def _add(self, marker, block):
        kind, name = marker
        if kind == "file":
            self.files[name] = "".join(l + "\n" for l in block).encode("latin-1")
        elif kind == "screen":
            self.screens[name] = block
        elif kind == "output":
            self.outputs.append(block)
        else:
            self.sessions.append(block)


def run_session(block, cwd, env):
    """Runs the commands of a session block; returns a list of failures."""
    failures = []
    steps = []  # (command, [expected output lines])
    for line in block:
        if line.startswith("$ "):
            steps.append((line[2:], []))
        elif steps:
            steps[-1][1].append(line)
        else:
            failures.append("output before any command: %r" % line)
    for cmd, want in steps:
        r = subprocess.run(["sh", "-c", cmd], cwd=cwd, env=env, capture_output=True,
                           timeout=60)
        got = (r.stdout + r.stderr).decode("latin-1").split("\n")
        if got and got[-1] == "":
            got.pop()
        if r.returncode != 0:
            failures.append("%s: status %d" % (cmd, r.returncode))
        if got != want:
            failures.append("%s: printed %r, the page says %r" % (cmd, got, want))
    return failures


def main(argv):
    bin_dir, pages = argv[1], argv[2:]
    env = dict(os.environ, PATH=os.path.abspath(bin_dir) + os.pathsep + os.environ["PATH"],
               LC_ALL="C")
    failures = []
    for path in pages:
        page = Page(path)
        if not page.sessions:
            failures.append("%s: no example session" % path)
        for block in page.sessions:
            with tempfile.TemporaryDirectory() as d:
                failures += ["%s: %s" % (os.path.basename(path), f)
                             for f in run_session(block, d, env)]
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
