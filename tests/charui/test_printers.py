"""The printer menus of ztinstc in a real terminal: a printer list marked
from the earlier settings, and the printer assignment screen from its first
run (no assignment file) through reloading, Prev and deleting every
assignment, with the machine's spooler files in a private mount namespace.
Every printer configuration file is compared byte for byte with bytes built
here from the record layouts (ptrbytes.py).  Then bad input of every kind:
the program neither crashes nor hangs."""

import os
import random
import unittest

import ptrbytes as pb
from harness import Case, PROG
from ptrarea import (ASSIGN_MENU, BOTH, CHR, PRINTERS, WRITER, PrinterFiles, PrinterKeys,
                     SpoolMachine, admin_record, admin_records, assignment_area, can_unshare,
                     full_disk, printcap, printer_list, write)

def row(name, dest="", current=False):
    """A row of the printer screen as the terminal shows it."""
    return (("==>" if current else "   ") + "  " + name.ljust(40) + dest).rstrip()


def setup(custom="", kind="", options=""):
    """The set-up line below the rows, at column 3."""
    return ("   " + custom.ljust(30) + kind.ljust(10) + options).rstrip() if custom else ""


def printer_screen(lines):
    """(rows, set-up line) of the printer screen, found above the dashes of
    its message row."""
    d = next(i for i, l in enumerate(lines) if l.startswith("   ------"))
    return lines[2:d - 3], lines[d - 2]


@unittest.skipUnless(WRITER, "WRITE_PRINTER_AREA names the area writer")
@unittest.skipUnless(can_unshare(), "needs root and a private mount namespace")
class PrinterCase(PrinterFiles, PrinterKeys, Case):
    def setUp(self):
        super().setUp()
        self.m = SpoolMachine()
        self.addCleanup(self.m.close)

    def run_ns(self, *args, wrapper=None, env=None, **kw):
        """ztinstc with this test's spooler files (and `wrapper`, a shell
        script that runs its arguments, inside the namespace)."""
        argv = [PROG] + list(args)
        if wrapper:
            argv = ["sh", "-c", wrapper, "sh"] + argv
        cmd, variables = self.m.wrap(argv)
        variables.update(env or {})
        return self.run_menu(*cmd[1:], prog=cmd[0], env=variables, **kw)

    def printers(self, printers=PRINTERS):
        printer_list(self.area, printers)

    def assignment_area(self):
        assignment_area(self.area, self.m)

    def screen(self, t, rows, setup_line=None):
        """Waits for these rows (and set-up line) of the printer screen."""
        def test(lines):
            try:
                got_rows, got_setup = printer_screen(lines)
            except StopIteration:
                return False
            return got_rows == rows and (setup_line is None or got_setup == setup_line)
        try:
            t.wait_for(test)
        except AssertionError:
            self.fail("wanted rows %r and set-up line %r:\n%s" % (rows, setup_line, t.text()))


# Destinations in the viewer: $LPDEST, $PRINTER, lp1, lpq, Room, None.
LPDEST, PRINTER, LP1, LPQ, ROOM, NONE = range(6)


class AssignmentScreen(PrinterCase):
    def test_first_run_reload_prev_and_deleting_everything(self):
        self.assignment_area()

        # --- first run: no assignment file, so the earlier settings give
        # Laser on lpq, and the installing user becomes an administrator.
        t = self.run_ns("asgn")
        self.screen(t, [row("Dot", current=True), row("Ink"), row("Laser", "lpq")], "")
        t.wait_for("   u,U = Up      a = Assign    r = Name      s = Options")
        t.wait_for("   d,D = Down    x = Delete    t = Method")

        self.choose(t, LP1)
        self.screen(t, [row("Dot", "lp1", True), row("Ink"), row("Laser", "lpq")],
                    setup("Dot", "Lp"))
        # A second destination: a row of its own below, current.
        self.choose(t, LPDEST)
        self.screen(t, [row("Dot", "lp1"), row("Dot", "$LPDEST", True), row("Ink"),
                        row("Laser", "lpq")], setup("Dot", "Lp"))
        # The default-printer variable is printed by the spooler only.
        t.send("t")
        t.send("j")
        self.screen(t, [row("Dot", "lp1"), row("Dot", "$LPDEST"), row("Ink", current=True),
                        row("Laser", "lpq")], "")
        t.send("k")
        self.screen(t, [row("Dot", "lp1"), row("Dot", "$LPDEST", True), row("Ink"),
                        row("Laser", "lpq")], setup("Dot", "Lp"))

        t.send("j")
        self.choose(t, ROOM)
        self.screen(t, [row("Dot", "lp1"), row("Dot", "$LPDEST"), row("Ink", "Room", True),
                        row("Laser", "lpq")], setup("Ink", "ZTApp"))
        t.send("t")  # the suite's destination through the spooler
        self.screen(t, [row("Dot", "lp1"), row("Dot", "$LPDEST"), row("Ink", "Room", True),
                        row("Laser", "lpq")], setup("Ink", "Lp/Lpr"))
        t.send("kkt")  # the lp queue printed by the suite
        self.screen(t, [row("Dot", "lp1", True), row("Dot", "$LPDEST"), row("Ink", "Room"),
                        row("Laser", "lpq")], setup("Dot", "ZTApp"))

        # "None" takes the row's destination away.
        t.send("j")
        self.choose(t, NONE)
        self.screen(t, [row("Dot", "lp1"), row("Dot", current=True), row("Ink", "Room"),
                        row("Laser", "lpq")], "")
        # Delete: Y is no answer, y is.
        t.send("x")
        t.wait_for("Warning: Delete selected printer? (y/n)")
        t.send("Y")
        t.wait_gone("Delete selected printer?")
        self.delete_row(t)
        self.screen(t, [row("Dot", "lp1"), row("Ink", "Room", True), row("Laser", "lpq")],
                    setup("Ink", "Lp/Lpr"))

        t.send("j")
        self.screen(t, [row("Dot", "lp1"), row("Ink", "Room"), row("Laser", "lpq", True)],
                    setup("Laser", "Lpr"))
        self.type_line(t, "r", "Enter Custom Name:", "Big Laser")
        self.type_line(t, "s", "Enter Spooler Options:", "-o raw")
        # An empty answer keeps the name.
        self.type_line(t, "r", "Enter Custom Name:", "")
        self.screen(t, [row("Dot", "lp1"), row("Ink", "Room"), row("Laser", "lpq", True)],
                    setup("Big Laser", "Lpr", "-o raw"))
        t.send("o")
        self.assertEqual(t.status(), 0)
        self.assertEqual(t.stderr(), b"")
        want = pb.three_printer_files()
        self.assertFiles(want)
        self.assertNoResults()
        self.assertEqual(admin_records(self.area.dir), admin_record(2, os.geteuid(), "root"))

        # --- second run: the assignment file is reloaded; Prev writes the
        # files as OK does.
        self.remove_suite_files()
        t = self.run_ns("asgn")
        self.screen(t, [row("Dot", "lp1", True), row("Ink", "Room"), row("Laser", "lpq")],
                    setup("Dot", "ZTApp"))
        t.send("jj")
        self.screen(t, [row("Dot", "lp1"), row("Ink", "Room"), row("Laser", "lpq", True)],
                    setup("Big Laser", "Lpr", "-o raw"))
        t.send("p")
        self.assertEqual(t.status(), 52)
        self.assertFiles(want)
        self.assertNoResults()

        # --- third run: every assignment deleted, so the result files are
        # written and no printer file.
        self.remove_suite_files()
        t = self.run_ns("asgn")
        self.screen(t, [row("Dot", "lp1", True), row("Ink", "Room"), row("Laser", "lpq")])
        self.delete_row(t)
        self.delete_row(t)
        self.screen(t, [row("Laser", "lpq", True)], setup("Big Laser", "Lpr", "-o raw"))
        # The only row stays, without a question: the next key opens the viewer.
        t.send("x")
        self.choose(t, NONE)
        self.screen(t, [row("Laser", current=True)], "")
        t.send("o")
        self.assertEqual(t.status(), 0)
        self.assertEqual(self.area.read(".zttemp"), b"0\n")
        self.assertEqual(self.area.read(".ztlist"), b"")
        self.assertFiles({"shared/.asgn": want["shared/.asgn"],
                          **{n: None for n in pb.PRINTER_FILES[1:]}})

    def test_rows_stay_in_sight_after_inserts_and_deletes(self):
        # Three item rows on the screen; destinations $PRINTER, lpq, lpr2, None.
        printcap(self.m, ["lpq", "lpr2"])
        self.printers([("P%d" % i, CHR) for i in range(1, 6)])
        self.area.menu("asgn", *ASSIGN_MENU)
        t = self.run_ns("asgn", height=14)
        self.screen(t, [row("P1", current=True), row("P2"), row("P3")])
        t.send("jj")
        self.choose(t, 1)
        self.screen(t, [row("P1"), row("P2"), row("P3", "lpq", True)])
        # The new row below the last one shown: the list scrolls by one.
        self.choose(t, 2)
        self.screen(t, [row("P2"), row("P3", "lpq"), row("P3", "lpr2", True)])
        # Deleting the row on the top of the screen (not the first): the row
        # after it becomes current and takes its place on the top.
        t.send("kk")
        self.screen(t, [row("P2", current=True), row("P3", "lpq"), row("P3", "lpr2")])
        self.delete_row(t)
        self.screen(t, [row("P3", "lpq", True), row("P3", "lpr2"), row("P4")])
        # Deleting the last row: the one before it becomes current.
        t.key("End")
        self.screen(t, [row("P3", "lpr2"), row("P4"), row("P5", current=True)])
        self.delete_row(t)
        self.screen(t, [row("P3", "lpr2"), row("P4", current=True)])
        # Deleting the first row: the next one is first, current and on top.
        t.key("Home")
        self.screen(t, [row("P1", current=True), row("P3", "lpq"), row("P3", "lpr2")])
        self.delete_row(t)
        self.screen(t, [row("P3", "lpq", True), row("P3", "lpr2"), row("P4")])
        t.send("o")
        self.assertEqual(t.status(), 0)
        rec = lambda d: pb.asgn_record("P3", "P3", d, kind=12, index=2, spooler=1,  # noqa: E731
                                       display_line=pb.display("P3", "(C)", d))
        self.assertFiles({"shared/.asgn": pb.asgn_file([rec("lpq"), rec("lpr2")])})

    def test_full_disk_keeps_the_earlier_files_and_says_so(self):
        self.assignment_area()
        earlier = pb.asgn_file([pb.asgn_record("Ink", "Ink", "lpq", kind=12, index=1, spooler=1,
                                               display_line=pb.display("Ink", "(G)", "lpq"))])
        self.area.write("shared/.asgn", earlier)
        self.area.write("shared/.ptr3g", b"earlier")
        wrapper, variables, after = full_disk(self.area)
        t = self.run_ns("asgn", wrapper=wrapper, env=variables)
        self.screen(t, [row("Dot", current=True), row("Ink", "lpq"), row("Laser")], "")
        self.choose(t, LPQ)
        self.screen(t, [row("Dot", "lpq", True), row("Ink", "lpq"), row("Laser")])
        t.send("o")
        self.assertEqual(t.status(), 53)
        err = t.stderr().decode()
        self.assertRegex(err, r"^Error:  Unable to write shared/\.\S+: No space left on "
                              r"device\.\n$")
        before = sorted(os.listdir(self.area.path("shared")))
        self.assertEqual(sorted(os.listdir(os.path.join(after, "shared"))), before)
        self.assertFiles({"shared/.asgn": earlier, "shared/.ptr3g": b"earlier",
                          ".zttemp": None, ".ztlist": None}, top=after)


class PrinterList(PrinterCase):
    def test_starts_with_the_installed_printers_marked(self):
        self.printers()
        write(self.area.dir, "settings", ".ztc7c.set", 4, "Dot:11:lp1")
        write(self.area.dir, "settings", ".ztc60.set", 3, "Laser:12:lpq")
        self.area.menu("prnt", "Comment=Choose the printers to install.",
                       "PRINTERS_BTH=shared/l_prts", "SETTING_CHR=.ztc7c.set",
                       "SETTING_GUI=.ztc60.set", "SELECT_BUTTON=Select")
        t = self.run_ns("prnt")
        self.assertRows(t, {2: "==>* Dot (C)", 3: "     Ink (G)", 4: "   * Laser"})
        t.send("o")
        self.assertEnds(t, 0, b"101\n",
                        b"\x05\nDot\x12\ncharacter\x12\n"
                        b"\x05\nLaser\x12\ncharacter and graphical!\x12\n")


class BadInput(PrinterCase):
    """Damaged and oversized input: the screen comes up, the keys work, and
    the program ends with its answer."""

    def ok_ends(self, t, status=0):
        t.send("o")
        self.assertEqual(t.status(), status)

    def test_garbage_settings_and_assignment_file(self):
        self.assignment_area()
        rnd = random.Random(16)
        for name in (".ztset/.ztc60.set", ".ztset/.ztc7c.set", "shared/.asgn"):
            self.area.write(name, bytes(rnd.randrange(256) for _ in range(9000)))
        self.area.menu("asgn", *ASSIGN_MENU, "SETTING_CHR=.ztc7c.set")
        t = self.run_ns("asgn")
        # A damaged assignment file counts as none: the user is added.
        self.screen(t, [row("Dot", current=True), row("Ink"), row("Laser")], "")
        self.choose(t, LPQ)
        self.ok_ends(t)
        self.assertEqual(admin_records(self.area.dir), admin_record(2, os.geteuid(), "root"))
        self.assertEqual(self.area.read("shared/.asgn")[:2], pb.count(1))

    def test_truncated_definition_file(self):
        self.assignment_area()
        self.area.write("ztdest.def", self.area.read("ztdest.def")[:40])
        t = self.run_ns("asgn")
        t.send("a")
        lines = t.wait_for("Selected Entries:")
        self.assertEqual([l for l in lines[3:9]],
                         [" =>$LPDEST", "   $PRINTER", "   lp1", "   lpq", "   None", ""])
        t.send("c")
        self.ok_ends(t)

    def test_four_thousand_queues_and_thirty_five_hundred_printers(self):
        printcap(self.m, ["q%04d" % i for i in range(4000)])
        self.area.menu("asgn", *ASSIGN_MENU)
        self.printers([("P%04d" % i, CHR) for i in range(3500)])
        t = self.run_ns("asgn", height=40)
        t.wait_for("==>  P0000")
        # The last printer lies past the printer table: it beeps, and asks
        # for no destination.
        t.key("End")
        t.wait_for("==>  P3499")
        t.send("a")
        t.wait_bells(1)
        t.key("Home")
        t.wait_for("==>  P0000")
        t.send("a")
        t.wait_for("Selected Entries:")
        t.key("End")
        # 2,998 queues and "$PRINTER", then "None".
        lines = t.wait_for(" =>None")
        self.assertIn("   q2997", lines)
        self.assertNotIn("   q2998", lines)
        t.key("Home")
        t.send("jo")  # the first queue
        t.wait_for(row("P0000", "q0000", True))
        self.ok_ends(t)
        self.assertEqual(self.area.read("shared/.asgn")[:2], pb.count(1))

    def test_names_of_two_hundred_characters(self):
        long_printer, long_queue, long_room = "P" * 200, "q" * 200, "R" * 200
        printcap(self.m, [long_queue])
        write(self.area.dir, "definitions", "ztdest.def", long_room + ":4")
        self.printers([(long_printer, BOTH)])
        self.area.menu("asgn", *ASSIGN_MENU)
        t = self.run_ns("asgn", width=100)
        shown = "P" * 59  # as the list file's reader keeps it
        t.wait_for("==>  " + shown)
        self.choose(t, 1)  # $PRINTER, q..., R..., None: the queue
        t.wait_for(("==>  " + shown + " " + "q" * 40)[:91])
        self.ok_ends(t)
        name = "P" * 55  # as the printer table keeps it
        rec = pb.asgn_record(name, "P" * 36, "q" * 40, kind=12, index=0, spooler=1,
                             display_line=pb.display(name, "", "q" * 40))
        spool = pb.dest_record("q" * 40, 12, "P" * 36, name)  # the name field holds 36
        self.assertFiles({"shared/.asgn": pb.asgn_file([rec]), "shared/.ptr3g": spool,
                          "shared/.ptr3c": spool})


if __name__ == "__main__":
    unittest.main()
