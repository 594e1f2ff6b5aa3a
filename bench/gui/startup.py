#!/usr/bin/env python3
"""Time from start to the first screen for a menu listing 3,000 items:
ztinstg until its window is mapped on a private Xvfb (the map event seen
by a client watching the root window), beside ztinstc until its first rows
are on a terminal under tmux.

In the same run, ztinstg's printer assignment screen: 3,000 printers, an
assignment file of 3,000 assignments and a printcap of 3,000 queues, from
start to mapped window, beside the plain list.  The queues need a private
view of /etc (a mount namespace, as root): the whole benchmark then runs in
one, so both lists are timed alike.  Without it the printer screen is left
out.

    startup.py BUILD_DIR [RUNS]
"""

import ctypes
import ctypes.util
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "gui"))
from gharness import XServer  # noqa: E402
import ptrbytes  # noqa: E402  (tests/charui, put on the path by gharness)
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "spool"))
from spoolenv import SpoolMachine, can_unshare  # noqa: E402

ITEMS = 3000
IN_NAMESPACE = "ZT_BENCH_QUEUES"  # set inside the private view of /etc


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("pad", ctypes.c_long * 24)]


def area():
    top = tempfile.mkdtemp(prefix="ztg-bench-")
    os.makedirs(os.path.join(top, "shared"))
    with open(os.path.join(top, "shared", "big"), "wb") as f:
        f.write(b"".join(b"entry %04d\x12\n" % i for i in range(ITEMS)))
    with open(os.path.join(top, "shared", "m_big"), "w") as f:
        f.write("Comment=Pick\nComment=DONE\nInputFile=shared/big\nALL_BUTTON=All\n"
                "NONE_BUTTON=None\nSEARCH_LINE=Find:\n")
    subprocess.run([sys.executable, os.path.join(HERE, "mkpicture.py"),
                    os.path.join(top, "shared", "vexla.xpm2"), "--size", "160x240",
                    "--colours", "32"], check=True)
    # The printer assignment screen: printers of both suites, each assigned
    # to a queue of its own.
    with open(os.path.join(top, "shared", "l_prts"), "wb") as f:
        f.write(b"printer list\x05\n")
        for i in range(ITEMS):
            f.write(b"Printer model %04d\x12\ntext and graphics printer\x12\n\x05\n" % i)
    records = [ptrbytes.asgn_record("Printer model %04d" % i, "Printer model %04d" % i,
                                    "q%04d" % i, kind=12, index=i, spooler=1,
                                    display_line=ptrbytes.display("Printer model %04d" % i, "",
                                                                  "q%04d" % i))
               for i in range(ITEMS)]
    with open(os.path.join(top, "shared", ".asgn"), "wb") as f:
        f.write(ptrbytes.asgn_file(records))
    with open(os.path.join(top, "shared", "m_asgn"), "w") as f:
        f.write("Comment=Give each printer its destinations.\nPRINTERS_BTH=shared/l_prts\n"
                "ASSIGN_BUTTON=Assign\nSETUP_BUTTON=Setup\nDELETE_BUTTON=Delete\n"
                "COPY_BUTTON=Copy\n")
    return top


def printcap():
    return "".join("q%04d:\\\n\t:lp=/dev/null:sd=/var/spool/lpd/q%04d:\n" % (i, i)
                   for i in range(ITEMS))


def time_gui(prog, top, runs, menus):
    """Best times (lists, by menu) of ztinstg from start to mapped window,
    the menus taken in turn on one server."""
    xs = XServer("1280x1024x24")
    try:
        x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        dpy = x11.XOpenDisplay(xs.display.encode())
        root = x11.XDefaultRootWindow(dpy)
        x11.XSelectInput(dpy, root, 1 << 19)  # SubstructureNotifyMask
        x11.XSync(dpy, 0)
        env = dict(os.environ, DISPLAY=xs.display)
        env.pop("ZTINSTG_WIDGETS", None)
        times = {m: [] for m in menus}
        for _ in range(runs):
            for menu in menus:
                t = time.perf_counter()
                p = subprocess.Popen([prog, menu], cwd=top, env=env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
                ev = XEvent()
                while True:
                    x11.XNextEvent(dpy, ctypes.byref(ev))
                    if ev.type == 19:  # MapNotify
                        break
                times[menu].append(time.perf_counter() - t)
                p.kill()
                p.wait()
        return times
    finally:
        xs.close()


def time_chr(prog, top, runs):
    times = []
    for i in range(runs):
        sock = "ztg-bench-%d-%d" % (os.getpid(), i)
        tmux = ["tmux", "-L", sock, "-f", "/dev/null"]
        try:
            t = time.perf_counter()
            subprocess.run(tmux + ["new-session", "-d", "-x", "80", "-y", "24",
                                   "cd %s && TERM=xterm %s big; sleep 30" % (top, prog)],
                           check=True)
            while "entry 0000" not in subprocess.run(tmux + ["capture-pane", "-p"],
                                                     stdout=subprocess.PIPE,
                                                     text=True).stdout:
                time.sleep(0.002)
            times.append(time.perf_counter() - t)
        finally:
            subprocess.run(tmux + ["kill-server"], stderr=subprocess.DEVNULL)
    return times


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    queues = IN_NAMESPACE in os.environ
    if not queues and can_unshare():
        # Everything again, in a private view of /etc with the printcap.
        with SpoolMachine() as m:
            m.write("/etc/printcap", printcap())
            cmd, env = m.wrap([sys.executable, os.path.abspath(__file__), build, str(runs)])
            env[IN_NAMESPACE] = "1"
            sys.exit(subprocess.run(cmd, env=dict(os.environ, **env)).returncode)
    menus = ["big", "asgn"] if queues else ["big"]
    top = area()
    try:
        g = time_gui(os.path.join(build, "bin", "ztinstg"), top, runs, menus)
        c = time_chr(os.path.join(build, "bin", "ztinstc"), top, runs)
    finally:
        shutil.rmtree(top, ignore_errors=True)

    def ms(times):
        return min(times) * 1000, sorted(times)[runs // 2] * 1000

    gm, gmed = ms(g["big"])
    cm, cmed = ms(c)
    print("list of %d items, best of %d runs (median in brackets)" % (ITEMS, runs))
    print("  ztinstg start to mapped window   %8.1f ms (%.1f)" % (gm, gmed))
    print("  ztinstc start to first rows      %8.1f ms (%.1f)" % (cm, cmed))
    print("  ratio ztinstg / ztinstc          %8.2f" % (gm / cm))
    if queues:
        pm, pmed = ms(g["asgn"])
        print("printer assignment screen: %d printers, %d assignments, %d queues"
              % (ITEMS, ITEMS, ITEMS))
        print("  ztinstg start to mapped window   %8.1f ms (%.1f)" % (pm, pmed))
        print("  ratio to the plain list          %8.2f" % (pm / gm))
    else:
        print("printer assignment screen: left out (its queues need root and a mount "
              "namespace)")


if __name__ == "__main__":
    main()
