"""The printer menus of ztinstg, with the machine's spooler files in a
private mount namespace: a printer list marked from the earlier settings,
and the printer assignment menu loading the same model and writing the same
printer configuration files as ztinstc (compared byte for byte with bytes
built by the test, tests/charui/ptrbytes.py).  Bad input neither crashes
nor hangs it."""

import os
import random
import unittest

from gharness import PROG, Case  # (puts the character tests' helpers on the path)
import ptrbytes as pb  # noqa: E402
from ptrarea import (  # noqa: E402
    BOTH, CHR, WRITER, PrinterFiles, SpoolMachine, admin_record, admin_records, assignment_area,
    can_unshare, full_disk, printcap, printer_list, write)

LIST = "ztinstg._box._form.rowcol.listbox.listSW.list"


@unittest.skipUnless(WRITER, "WRITE_PRINTER_AREA names the area writer")
@unittest.skipUnless(can_unshare(), "needs root and a private mount namespace")
class PrinterMenus(PrinterFiles, Case):
    def setUp(self):
        super().setUp()
        self.picture()
        self.m = SpoolMachine()
        self.addCleanup(self.m.close)

    def run_ns(self, *args, wrapper=None, env=None):
        argv = [PROG] + list(args)
        if wrapper:
            argv = ["sh", "-c", wrapper, "sh"] + argv
        cmd, variables = self.m.wrap(argv)
        variables.update(env or {})
        return self.run_gui(*cmd[1:], prog=cmd[0], env=variables)

    def rows(self, g):
        return g.wait(lambda w, f: LIST in w, "list")[LIST]["items"]

    def test_printer_list_starts_with_the_installed_printers_marked(self):
        printer_list(self.area, [("Dot", CHR), ("Ink", "graphical only.."), ("Laser", BOTH)])
        write(self.area.dir, "settings", ".ztc7c.set", 4, "Dot:11:lp1")
        write(self.area.dir, "settings", ".ztc60.set", 3, "Laser:12:lpq")
        self.area.menu("prnt", "PRINTERS_BTH=shared/l_prts", "SETTING_CHR=.ztc7c.set",
                       "SETTING_GUI=.ztc60.set", "SELECT_BUTTON=Select")
        g = self.run_ns("prnt")
        self.assertEqual(self.rows(g), ["* Dot (C)", "  Ink (G)", "* Laser    "])
        g.click("_box.OK")
        self.assertEqual(g.status(), 0)
        self.assertEqual(self.results(),
                         (b"101\n", b"\x05\nDot\x12\ncharacter\x12\n"
                                    b"\x05\nLaser\x12\ncharacter and graphical!\x12\n"))

    def test_assignment_menu_writes_what_the_character_installer_writes(self):
        assignment_area(self.area, self.m)
        want = pb.three_printer_files()
        self.area.write("shared/.asgn", want["shared/.asgn"])
        g = self.run_ns("asgn")
        self.assertEqual(self.rows(g), ["Dot".ljust(40) + "lp1", "Ink".ljust(40) + "Room",
                                        "Laser".ljust(40) + "lpq"])
        g.click("_box.OK")
        self.assertEqual(g.status(), 0)
        self.assertFiles(want)
        self.assertEqual(self.results(), (None, None))

        # Prev writes them as OK does.
        self.remove_suite_files()
        g = self.run_ns("asgn")
        g.click("_box.Previous")
        self.assertEqual(g.status(), 52)
        self.assertFiles(want)
        self.assertEqual(self.results(), (None, None))

    def test_first_run_takes_the_settings_and_adds_the_user(self):
        assignment_area(self.area, self.m)
        g = self.run_ns("asgn")
        self.rows(g)
        g.click("_box.OK")
        self.assertEqual(g.status(), 0)
        laser = pb.asgn_record("Laser", "Laser", "lpq", kind=12, index=2, spooler=1,
                               from_settings=1, display_line=pb.display("Laser", "", "lpq"))
        rec = pb.dest_record("lpq", 12, "Laser", "Laser")
        want = {"shared/.asgn": pb.asgn_file([laser])}
        want.update(pb.suite_files("g", [], [rec]))
        want.update(pb.suite_files("c", [], [rec]))
        self.assertFiles(want)
        self.assertEqual(admin_records(self.area.dir), admin_record(2, os.geteuid(), "root"))

    def test_full_disk_keeps_the_earlier_files_and_says_so(self):
        assignment_area(self.area, self.m)
        earlier = pb.three_printer_files()["shared/.asgn"]
        self.area.write("shared/.asgn", earlier)
        wrapper, variables, after = full_disk(self.area)
        g = self.run_ns("asgn", wrapper=wrapper, env=variables)
        self.rows(g)
        g.click("_box.OK")
        self.assertEqual(g.status(), 53)
        self.assertRegex(g.stderr().decode(),
                         r"^Error:  Unable to write shared/\.\S+: No space left on device\.\n$")
        self.assertEqual(sorted(os.listdir(os.path.join(after, "shared"))),
                         sorted(os.listdir(self.area.path("shared"))))
        self.assertFiles({"shared/.asgn": earlier, ".zttemp": None, ".ztlist": None}, top=after)

    # ---- bad input: the list comes up, OK ends the run --------------------------
    def survives(self, rows):
        g = self.run_ns("asgn")
        got = self.rows(g)
        self.assertEqual((len(got), got[0]), rows)
        g.click("_box.OK")
        self.assertEqual(g.status(), 0)
        self.assertEqual(g.stderr(), b"")

    def test_garbage_settings_assignment_file_and_definitions(self):
        assignment_area(self.area, self.m)
        rnd = random.Random(17)
        for name in (".ztset/.ztc60.set", "shared/.asgn"):
            self.area.write(name, bytes(rnd.randrange(256) for _ in range(9000)))
        self.area.write("ztdest.def", self.area.read("ztdest.def")[:40])
        self.survives((3, "Dot"))

    def test_four_thousand_queues_and_thirty_five_hundred_printers(self):
        assignment_area(self.area, self.m)
        printcap(self.m, ["q%04d" % i for i in range(4000)])
        printer_list(self.area, [("P%04d" % i, CHR) for i in range(3500)])
        self.survives((3500, "P0000"))

    def test_names_of_two_hundred_characters(self):
        assignment_area(self.area, self.m)
        printcap(self.m, ["q" * 200])
        write(self.area.dir, "definitions", "ztdest.def", "R" * 200 + ":4")
        write(self.area.dir, "settings", ".ztc60.set", 3, "P" * 200 + ":12:" + "q" * 200)
        printer_list(self.area, [("P" * 200, BOTH)])
        # The row: the name as the list keeps it, a blank, the queue as the
        # settings' record keeps it.
        self.survives((1, "P" * 59 + " " + "q" * 39))


if __name__ == "__main__":
    unittest.main()
