"""Install areas with printer files, and the machine's spooler files in a
private mount namespace, for the printer menus' end-to-end tests of both
installers.

The settings, driver, conversion and definition files are made by the
test writers (write_printer_area, named by WRITE_PRINTER_AREA); the
spooler's files by SpoolMachine (tests/spool/spoolenv.py).
"""

import os
import subprocess
import sys

import ptrbytes
from harness import record_list

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "spool"))
from spoolenv import SpoolMachine, can_unshare  # noqa: E402,F401

WRITER = os.environ.get("WRITE_PRINTER_AREA", "")

# Categories of printer records: their length tells the suites a printer
# serves (up to 13 characters the character suite, 14 to 23 the graphical
# one, more both).
CHR = "character"
GUI = "graphical only.."
BOTH = "character and graphical!"


ASSIGN_MENU = ["Comment=Give each printer its destinations.",
               "PRINTERS_BTH=shared/l_prts",
               "ASSIGN_BUTTON=Assign",
               "RENAME_BUTTON=Name",
               "SPOOL_BUTTON=Options",
               "TOGGLE_BUTTON=Method",
               "DELETE_BUTTON=Delete",
               "DEST_FILE=ztdest.def",
               "SETTING_GUI=.ztc60.set"]

PRINTERS = [("Dot", CHR), ("Ink", GUI), ("Laser", BOTH)]


def write(area_dir, *args):
    """Runs the writer on the area: environment, settings, definitions."""
    r = subprocess.run([WRITER, area_dir] + [str(a) for a in args], capture_output=True)
    if r.returncode != 0:
        raise RuntimeError("write_printer_area %s: %s" % (args, r.stderr.decode()))
    return r.stdout.decode()


def admin_records(area_dir):
    """The administrators' records of the area's .ztc.admin (the file is
    enciphered: the writer reads it back), or None when there is no list."""
    out = write(area_dir, "admin").strip()
    return None if out == "none" else bytes.fromhex(out)


def admin_record(flags, ident, name):
    """One 15-byte administrator record: flags, id low byte first, name in
    10 bytes."""
    return bytes([flags]) + ident.to_bytes(4, "little") + name.encode()[:10].ljust(10, b"\0")


def lp_queues(machine, names):
    """System V lp queues in /etc/lp."""
    machine.mkdir("/etc/lp/interfaces", "/etc/lp/printers", "/etc/lp/classes")
    for n in names:
        machine.write("/etc/lp/interfaces/" + n, "#!/bin/sh\n")
        machine.write("/etc/lp/printers/%s/configuration" % n, "Device: /dev/null\n")


def printcap(machine, names):
    """lpr queues in /etc/printcap."""
    machine.write("/etc/printcap", "".join("%s:\\\n\t:sd=/var/spool/%s:\n" % (n, n)
                                           for n in names))


# Run inside the namespace before the program: the install area copied onto
# a small tmpfs at $ZT_FULL that a filler file then fills to the last byte;
# the program runs there, and what it leaves (but the filler) is copied to
# $ZT_AFTER for the test to look at.
FULL_DISK = r'''
set -e
mount -t tmpfs -o size=64k tmpfs "$ZT_FULL"
cp -a "$ZT_AREA/." "$ZT_FULL/"
cd "$ZT_FULL"
dd if=/dev/zero of=filler bs=1024 2>/dev/null || true
set +e
"$@"
status=$?
rm -f filler
cp -a . "$ZT_AFTER/"
exit $status
'''


def full_disk(area):
    """(wrapper script, variables, directory of the files left) for a run on
    a full small file system holding a copy of the area."""
    full = os.path.join(area.top, "full")
    after = os.path.join(area.top, "after")
    os.makedirs(full, exist_ok=True)
    os.makedirs(after, exist_ok=True)
    return FULL_DISK, {"ZT_FULL": full, "ZT_AREA": area.dir, "ZT_AFTER": after}, after


def printer_list(area, printers):
    area.write("shared/l_prts", record_list(printers, header="printer list"))


def assignment_area(area, machine):
    """The printer assignment menu "asgn" of the printers Dot, Ink and
    Laser, the queues lp1 (lp) and lpq (lpr), the suite destination Room
    (kind 4), and earlier settings that set up Laser on lpq."""
    lp_queues(machine, ["lp1"])
    printcap(machine, ["lpq"])
    write(area.dir, "definitions", "ztdest.def", "Room:4")
    write(area.dir, "settings", ".ztc60.set", 3, "Laser:12:lpq")
    printer_list(area, PRINTERS)
    area.menu("asgn", *ASSIGN_MENU)


class PrinterFiles:
    """Test case helpers for the files of an area (self.area)."""

    def remove_suite_files(self):
        """Every printer configuration file but shared/.asgn."""
        for name in ptrbytes.PRINTER_FILES[1:]:
            if self.area.exists(name):
                os.unlink(self.area.path(name))

    def assertFiles(self, want, top=None):
        """The files under `top` (the area) hold these bytes (None: absent)."""
        got = read_files(top or self.area.dir, want)
        for name in want:
            self.assertEqual(got[name], want[name], name)


class PrinterKeys:
    """ztinstc's keys on the printer assignment screen, for a test's terminal."""

    def choose(self, t, steps):
        """The destination `steps` lines down the destination viewer."""
        t.send("a")
        t.wait_for("Selected Entries:")
        t.send("j" * steps + "o")
        t.wait_gone("Selected Entries:")

    def delete_row(self, t):
        t.send("x")
        t.wait_for("Warning: Delete selected printer? (y/n)")
        t.send("y")
        t.wait_gone("Delete selected printer?")

    def type_line(self, t, key, prompt, text):
        t.send(key)
        t.wait_for(prompt)
        t.send(text)
        t.key("Enter")
        t.wait_gone(prompt)


def read_files(top, names):
    out = {}
    for n in names:
        try:
            with open(os.path.join(top, n), "rb") as f:
                out[n] = f.read()
        except FileNotFoundError:
            out[n] = None
    return out
