#!/usr/bin/env python3
"""Time from start to the first screen for a menu listing 3,000 items:
ztinstg until its window is mapped on a private Xvfb (the map event seen
by a client watching the root window), beside ztinstc until its first rows
are on a terminal under tmux.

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

ITEMS = 3000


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
    return top


def time_gui(prog, top, runs):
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
        times = []
        for _ in range(runs):
            t = time.perf_counter()
            p = subprocess.Popen([prog, "big"], cwd=top, env=env, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
            ev = XEvent()
            while True:
                x11.XNextEvent(dpy, ctypes.byref(ev))
                if ev.type == 19:  # MapNotify
                    break
            times.append(time.perf_counter() - t)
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
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    top = area()
    try:
        g = time_gui(os.path.join(build, "bin", "ztinstg"), top, runs)
        c = time_chr(os.path.join(build, "bin", "ztinstc"), top, runs)
    finally:
        shutil.rmtree(top, ignore_errors=True)
    gm, cm = min(g) * 1000, min(c) * 1000
    print("list of %d items, best of %d runs (median in brackets)" % (ITEMS, runs))
    print("  ztinstg start to mapped window   %8.1f ms (%.1f)" % (gm, sorted(g)[runs // 2] * 1000))
    print("  ztinstc start to first rows      %8.1f ms (%.1f)" % (cm, sorted(c)[runs // 2] * 1000))
    print("  ratio ztinstg / ztinstc          %8.2f" % (gm / cm))


if __name__ == "__main__":
    main()
