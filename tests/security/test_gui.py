"""ztinstg as root in a scratch install area with links planted at every
file it writes: the result files after OK and Previous, shared/cancel after
a confirmed Cancel, and on the printer assignment menu's first run the
printer configuration files, the administrators file and the definition
file's reader lock.  Every kind of link, then a race that keeps re-planting
them.  Nothing outside the area ever changes."""

import os
import unittest

from planted import KINDS, Outside, Racer, kind_at, leftovers
from gharness import PROG, Case
import ptrbytes
from ptrarea import WRITER, SpoolMachine, admin_records, assignment_area, can_unshare

PRINTER_FILES = ptrbytes.PRINTER_FILES
ADMIN = ".ztc.admin"
LOCK = "ztdest.def.LCKr"
LIST = "ztinstg._box._form.rowcol.listbox.listSW.list"


class Planted(Case):
    def setUp(self):
        super().setUp()
        self.picture()
        self.out = Outside(self.area.top)

    def assertOutsideUntouched(self, what):
        self.assertEqual(self.out.changes(), {}, what)
        self.assertEqual(leftovers(self.area.top), [], what)

    def answer(self, button, *args, **kw):
        """Runs the menu "m" and presses `button` (Cancel: confirmed);
        returns the exit status."""
        g = self.run_gui("m", *args, **kw)
        if button == "Cancel":
            g.click("_box.Cancel")
            g.click(g.dialog("Cancel") + ".dialog.OK")
        else:
            g.click(button)
        return self.ended(g)

    def ended(self, g):
        """The exit status, once the pointer is off the button (a click of
        the next run at the same place would wait for the pointer to move)."""
        self.xs.xdotool("mousemove", 0, 0)
        return g.status()


class ResultFiles(Planted):
    CASES = [  # button, status, files written
        ("_box.OK", 0, {".zttemp": b"01\n", ".ztlist": b"2 \n"}),
        ("Previous", 52, {".zttemp": b"01\n", ".ztlist": b"2 \n"}),
        ("Cancel", 51, {"shared/cancel": b""}),
    ]

    def test_every_kind_at_the_result_files_and_the_cancel_marker(self):
        self.area.menu("m", "MultiSelect=A", "MultiSelect=B")
        for button, status, files in self.CASES:
            for kind in KINDS:
                what = "%s at %s, %s" % (kind, sorted(files), button)
                for name in files:
                    self.out.plant(kind, self.area.path(name))
                self.assertEqual(self.answer(button, "01"), status, what)
                for name, data in files.items():
                    self.assertEqual((kind_at(self.area.path(name)), self.area.read(name)),
                                     ("file", data), what)
                self.assertOutsideUntouched(what)

    def test_ordinary_files_lend_their_permission_bits(self):
        self.area.menu("m", "MultiSelect=A", "MultiSelect=B")
        modes = {".zttemp": 0o604, ".ztlist": 0o640, "shared/cancel": 0o400}
        for name, mode in modes.items():
            self.area.write(name, "earlier", mode)
        self.assertEqual(self.answer("_box.OK", "01"), 0)
        self.assertEqual(self.answer("Cancel"), 51)
        for name, mode in modes.items():
            self.assertEqual(os.stat(self.area.path(name)).st_mode & 0o7777, mode, name)
        self.assertEqual(self.area.read("shared/cancel"), b"")

    def test_race(self):
        self.area.menu("m", "MultiSelect=A", "MultiSelect=B")
        with Racer(self.area.dir, self.out.victim, [".zttemp", ".ztlist", "shared/cancel"]):
            for button, status, _ in self.CASES * 5:
                self.assertEqual(self.answer(button, "01"), status, button)
        self.assertOutsideUntouched("race")


@unittest.skipUnless(WRITER, "WRITE_PRINTER_AREA names the area writer")
@unittest.skipUnless(can_unshare(), "needs root and a private mount namespace")
class PrinterFiles(Planted):
    """The printer assignment menu's first run: the assignments come from
    the earlier settings and the installing user is added to the
    administrators file."""

    def setUp(self):
        super().setUp()
        self.m = SpoolMachine()
        self.addCleanup(self.m.close)
        assignment_area(self.area, self.m)

    def ok(self):
        cmd, variables = self.m.wrap([PROG, "asgn"])
        g = self.run_gui(*cmd[1:], prog=cmd[0], env=variables)
        g.wait(lambda w, f: LIST in w, "list")
        g.click("_box.OK")
        self.assertEqual((self.ended(g), g.stderr()), (0, b""))
        files = {n: self.area.read(n) for n in PRINTER_FILES}
        names = sorted(os.listdir(self.area.dir)) + sorted(os.listdir(self.area.path("shared")))
        return files, admin_records(self.area.dir), names

    def test_every_kind_at_every_printer_file_the_administrators_file_and_the_lock(self):
        want_files, want_admin, want_names = self.ok()
        for kind in KINDS:
            for name in PRINTER_FILES + [ADMIN, LOCK]:
                self.out.plant(kind, self.area.path(name))
            files, admin, names = self.ok()
            self.assertEqual(files, want_files, kind)
            self.assertEqual(admin, want_admin, kind)
            for name in PRINTER_FILES:  # a file that would hold no record is not there
                self.assertEqual(kind_at(self.area.path(name)),
                                 "absent" if want_files[name] is None else "file", (kind, name))
            self.assertEqual(kind_at(self.area.path(ADMIN)), "file", kind)
            self.assertEqual(names, want_names, kind)
            self.assertOutsideUntouched(kind)

    def test_race(self):
        with Racer(self.area.dir, self.out.victim, PRINTER_FILES + [ADMIN, LOCK]):
            for _ in range(10):
                if os.path.exists(self.area.path("shared/.asgn")):
                    os.unlink(self.area.path("shared/.asgn"))
                cmd, variables = self.m.wrap([PROG, "asgn"])
                g = self.run_gui(*cmd[1:], prog=cmd[0], env=variables)
                g.wait(lambda w, f: LIST in w, "list")
                g.click("_box.OK")
                self.assertEqual(self.ended(g), 0)
        self.assertOutsideUntouched("race")


if __name__ == "__main__":
    unittest.main()
