"""ztinstc as root in a scratch install area with links planted at every
file it writes: the result files after OK and Prev, .ztterm from the TERM
prompt, the printer configuration files of the printer assignment screen,
the administrators file its first run extends and the definition file's
reader lock.  Every kind of link, then races that keep re-planting them
while the program runs, and a full file system under the administrators
file.  Nothing outside the area ever changes."""

import os
import unittest

from planted import KINDS, Outside, Racer, kind_at, leftovers, on_pty
import harness
from harness import Case, plain_list
import ptrbytes
from ptrarea import (WRITER, SpoolMachine, admin_records, assignment_area, can_unshare,
                     full_disk)

PROG = harness.PROG
PRINTER_FILES = ptrbytes.PRINTER_FILES
ADMIN = ".ztc.admin"
LOCK = "ztdest.def.LCKr"  # the reader lock of the menu's DEST_FILE
PROMPT = b"Please enter a new TERM value or type c to cancel:"


class Planted(Case):
    def setUp(self):
        super().setUp()
        self.out = Outside(self.area.top)

    def assertOutsideUntouched(self, what):
        self.assertEqual(self.out.changes(), {}, what)
        self.assertEqual(leftovers(self.area.top), [], what)


class ResultFiles(Planted):
    def test_every_kind_at_the_result_files_and_ztterm(self):
        """OK and Prev on a list, then the TERM prompt: the link goes, the
        answer is at its name."""
        self.area.write("shared/l_pl", plain_list(["Alpha", "Beta", "Gamma"]))
        self.area.menu("pl", "InputFile=shared/l_pl")
        runs = [  # what is typed, environment, status, files written
            ([(b"o = OK", b"o")], {}, 0, {".zttemp": b"010\n", ".ztlist": b"2 \n"}),
            ([(b"o = OK", b"p")], {}, 52, {".zttemp": b"010\n", ".ztlist": b"2 \n"}),
            ([(PROMPT, b"xterm\r"), (b"o = OK", b"o")], {"TERM": None}, 0,
             {".ztterm": b"xterm\n", ".zttemp": b"010\n"}),
        ]
        for answers, env, status, files in runs:
            for kind in KINDS:
                what = "%s at %s, %r" % (kind, sorted(files), answers[-1][1])
                for name in files:
                    self.out.plant(kind, self.area.path(name))
                got = on_pty([PROG, "pl", "010"], self.area.dir, answers, env=env)
                self.assertEqual(got, status, what)
                for name, data in files.items():
                    self.assertEqual((kind_at(self.area.path(name)), self.area.read(name)),
                                     ("file", data), what)
                self.assertOutsideUntouched(what)

    def test_ordinary_files_lend_their_permission_bits(self):
        self.area.write("shared/l_pl", plain_list(["Alpha", "Beta", "Gamma"]))
        self.area.menu("pl", "InputFile=shared/l_pl")
        modes = {".zttemp": 0o604, ".ztlist": 0o640, ".ztterm": 0o400}
        for name, mode in modes.items():
            self.area.write(name, "earlier", mode)
        got = on_pty([PROG, "pl", "010"], self.area.dir, [(PROMPT, b"xterm\r"), (b"o = OK", b"o")],
                      env={"TERM": None})
        self.assertEqual(got, 0)
        for name, mode in modes.items():
            self.assertEqual(os.stat(self.area.path(name)).st_mode & 0o7777, mode, name)
        self.assertEqual(self.area.read(".ztterm"), b"xterm\n")

    def test_race(self):
        """A second process keeps planting links (symbolic, then hard) at
        .zttemp, .ztlist and .ztterm while the program answers the TERM
        prompt and the list, run after run."""
        self.area.write("shared/l_pl", plain_list(["Item %d" % i for i in range(2000)]))
        self.area.menu("pl", "InputFile=shared/l_pl")
        for hard in (False, True):
            with Racer(self.area.dir, self.out.victim, [".zttemp", ".ztlist", ".ztterm"],
                       hard=hard):
                for key, status in (("o", 0), ("p", 52)) * 15:
                    got = on_pty([PROG, "pl", "1" * 2000], self.area.dir,
                                 [(PROMPT, b"xterm\r"), (b"o = OK", key.encode())],
                                 env={"TERM": None})
                    self.assertEqual(got, status)
        self.assertOutsideUntouched("race")


@unittest.skipUnless(WRITER, "WRITE_PRINTER_AREA names the area writer")
@unittest.skipUnless(can_unshare(), "needs root and a private mount namespace")
class PrinterFiles(Planted):
    """The first run of the printer assignment screen (no assignment file):
    Laser keeps the earlier settings' queue and gets the suite's destination
    Room as well, so that all seven printer configuration files are written,
    and the installing user is added to the administrators file."""

    def setUp(self):
        super().setUp()
        self.m = SpoolMachine()
        self.addCleanup(self.m.close)
        assignment_area(self.area, self.m)

    def run_ns(self, *args, **kw):
        cmd, variables = self.m.wrap([PROG] + list(args))
        return self.run_menu(*cmd[1:], prog=cmd[0], env=variables, **kw)

    def answer(self):
        """Laser on Room beside lpq, then OK; the files left: the printer
        files, the administrators' records and the names in the area."""
        t = self.run_ns("asgn")
        t.wait_for("a = Assign")
        t.send("jj")
        t.wait_for(lambda lines: any(l.startswith("==>  Laser") for l in lines))
        t.send("a")
        t.wait_for("Selected Entries:")
        t.send("jjjjo")  # $LPDEST, $PRINTER, lp1, lpq, Room
        t.wait_for(lambda ls: any(l.startswith("==>  Laser") and l.endswith("Room") for l in ls))
        t.send("o")
        self.assertEqual((t.status(), t.stderr()), (0, b""))
        files = {n: self.area.read(n) for n in PRINTER_FILES}
        names = sorted(os.listdir(self.area.dir)) + sorted(os.listdir(self.area.path("shared")))
        return files, admin_records(self.area.dir), names

    def test_every_kind_at_every_printer_file_the_administrators_file_and_the_lock(self):
        want_files, want_admin, want_names = self.answer()
        self.assertNotIn(None, want_files.values())  # all seven are written
        self.assertIsNotNone(want_admin)
        for kind in KINDS:
            for name in PRINTER_FILES + [ADMIN, LOCK]:
                self.out.plant(kind, self.area.path(name))
            files, admin, names = self.answer()
            self.assertEqual(files, want_files, kind)
            self.assertEqual(admin, want_admin, kind)
            for name in PRINTER_FILES + [ADMIN]:
                self.assertEqual(kind_at(self.area.path(name)), "file", (kind, name))
            # The lock replaced the link, and went once the definitions were read.
            self.assertEqual(names, want_names, kind)
            self.assertOutsideUntouched(kind)

    def test_ordinary_files_lend_their_permission_bits(self):
        """Replaced printer files keep the bits of the files they replace;
        the administrators file is the suite's, open to everyone (0666)."""
        self.answer()
        for name in PRINTER_FILES + [ADMIN]:
            os.chmod(self.area.path(name), 0o604)
        os.unlink(self.area.path("shared/.asgn"))
        self.area.write("shared/.asgn", "damaged: built again from the settings", 0o640)
        self.answer()
        for name in PRINTER_FILES[1:]:
            self.assertEqual(os.stat(self.area.path(name)).st_mode & 0o7777, 0o604, name)
        self.assertEqual(os.stat(self.area.path("shared/.asgn")).st_mode & 0o7777, 0o640)
        self.assertEqual(os.stat(self.area.path(ADMIN)).st_mode & 0o7777, 0o666)

    def test_race(self):
        """Links re-planted at every printer file, the administrators file
        and the lock while first runs answer OK."""
        cmd, variables = self.m.wrap([PROG, "asgn"])
        with Racer(self.area.dir, self.out.victim, PRINTER_FILES + [ADMIN, LOCK]):
            for _ in range(40):
                if os.path.exists(self.area.path("shared/.asgn")):
                    os.unlink(self.area.path("shared/.asgn"))
                got = on_pty(cmd, self.area.dir, [(b"a = Assign", b"o")], env=variables)
                self.assertEqual(got, 0)
        self.assertOutsideUntouched("race")

    def test_full_disk_keeps_the_administrators_file(self):
        """A first run on a full file system: the list of administrators
        stays as it was, the answer cannot be written (53) and no temporary
        file is left."""
        self.answer()
        for name in PRINTER_FILES:
            os.unlink(self.area.path(name))
        admin = self.area.read(ADMIN)
        before = sorted(os.listdir(self.area.dir))
        wrapper, variables, after = full_disk(self.area)
        cmd, ns_vars = self.m.wrap(["sh", "-c", wrapper, "sh", PROG, "asgn"])
        got = on_pty(cmd, self.area.dir, [(b"a = Assign", b"o")], env=dict(variables, **ns_vars))
        self.assertEqual(got, 53)
        with open(os.path.join(after, ADMIN), "rb") as f:
            self.assertEqual(f.read(), admin)
        self.assertEqual(sorted(os.listdir(after)), before)
        self.assertEqual(sorted(os.listdir(os.path.join(after, "shared"))), ["l_prts", "m_asgn"])
        self.assertEqual(leftovers(after), [])


if __name__ == "__main__":
    unittest.main()
