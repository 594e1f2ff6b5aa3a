"""Runs the installers for the replay tests: recorded in a real terminal
(the ztinstc harness's tmux), replayed with standard input closed and
neither TERM nor DISPLAY set, in an install area or inside a private view
of the machine's spooler files."""

import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "charui"))
from harness import Area, Case, PROG, TIMEOUT, plain_list, poll, record_list  # noqa: E402,F401

CPROG = PROG
GPROG = os.environ.get("ZTINSTG", "")
# Both installers where both are built: each replays what either recorded.
PROGS = [p for p in (CPROG, GPROG) if p]


def name_of(prog):
    return os.path.basename(prog)


def quiet_env(extra=None):
    """The environment of a replayed run: no terminal type, no display,
    and no response file but the ones given."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("TERM", "DISPLAY", "ZTRECORD", "ZTREPLAY")}
    env.update(extra or {})
    return env


def replay(cwd, prog, *args, response, record=None, machine=None, env=None):
    """prog with ZTREPLAY=response (and ZTRECORD=record) in cwd, standard
    input closed: the CompletedProcess (bytes)."""
    variables = {"ZTREPLAY": response}
    if record:
        variables["ZTRECORD"] = record
    variables.update(env or {})
    argv = ["sh", "-c", 'exec "$@" <&-', "sh", prog] + list(args)
    if machine is not None:
        argv, spool = machine.wrap(argv)
        variables.update(spool)
    return subprocess.run(argv, cwd=cwd, env=quiet_env(variables), stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=120)


def copy_area(area, name):
    """A copy of the area's directory beside it: another machine's."""
    dst = os.path.join(area.top, name)
    shutil.copytree(area.dir, dst, symlinks=True)
    return dst


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def results(directory):
    return read(os.path.join(directory, ".zttemp")), read(os.path.join(directory, ".ztlist"))


def clear_results(directory):
    for f in (".zttemp", ".ztlist"):
        try:
            os.unlink(os.path.join(directory, f))
        except FileNotFoundError:
            pass


PRINTER_FILES = ("shared/.asgn", "shared/.ptrdestg.ins", "shared/.ptr3g", "shared/.ptr1g",
                 "shared/.ptrdestc.ins", "shared/.ptr3c", "shared/.ptr1c")


def printer_files(directory):
    return {f: read(os.path.join(directory, f)) for f in PRINTER_FILES}
