"""The demo install replayed from a response file (scripts/demo with
ZTREPLAY set), and the files that tell what an install answered, for the
demo tests of both installers."""

import glob
import os
import subprocess

from ptrarea import admin_records

WRITER = os.environ.get("WRITE_PRINTER_AREA", "")
PTRCFG = os.environ.get("ZTPTRCFG", "")
DEMO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "demo")


def demo_files(area):
    """Every file an install leaves that tells its answers: the result files
    kept per menu, the log, the printer files, and the administrators (the
    records: the file is enciphered anew by the second)."""
    names = sorted(os.listdir(os.path.join(area, "results")))
    names = ["results/" + n for n in names]
    names += ["results.log", "shared/l_chosen"]
    names += ["shared/" + n for n in (".asgn", ".ptrdestg.ins", ".ptr3g", ".ptr1g",
                                      ".ptrdestc.ins", ".ptr3c", ".ptr1c")]
    out = {}
    for n in names:
        path = os.path.join(area, n)
        if os.path.exists(path):
            with open(path, "rb") as f:
                out[n] = f.read()
        else:
            out[n] = None
    out[".ztc.admin"] = admin_records(area)
    return out


def replay_demo(top, response, prog):
    """scripts/demo replaying `response` with `prog`, with standard input
    closed and neither TERM nor DISPLAY: (status, output, area)."""
    os.makedirs(top)
    env = {k: v for k, v in os.environ.items() if k not in ("TERM", "DISPLAY")}
    env.update(ZTREPLAY=response, ZTINST=prog, TMPDIR=top,
               WRITE_PRINTER_AREA=WRITER, ZTPTRCFG=PTRCFG)
    r = subprocess.run(["sh", "-c", 'exec "$0" <&-', DEMO], env=env, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, timeout=120)
    area, = glob.glob(os.path.join(top, "ztdemo.*"))
    return r.returncode, r.stdout.decode("latin-1"), area
