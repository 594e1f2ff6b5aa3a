"""The printer assignment screen of ztinstg, driven by clicks, with the
machine's spooler files in a private mount namespace: one sequence of
assignments through ztinstg and the same choices through ztinstc, on copies
of one install area, leave the same printer configuration files byte for
byte; then the screen's own ways (several destinations at once, the set-up
dialog's fields and method, Delete and Cancel, long destination names, no
destinations at all), with the files compared with bytes built by the test
(tests/charui/ptrbytes.py)."""

import shutil
import time
import unittest

from gharness import CPROG, PROG, Case  # (puts the character tests' helpers on the path)
from harness import Area, Term  # noqa: E402
import ptrbytes as pb  # noqa: E402
from ptrarea import (  # noqa: E402
    ASSIGN_MENU, PRINTERS, WRITER, PrinterFiles, PrinterKeys, SpoolMachine, assignment_area,
    can_unshare, printcap, printer_list, read_files, write)

MAIN = "_form.rowcol.listbox.listSW.list"
DESTS = "Assign.listbox.listSW.list"
SETUP = "Setup Info.su1"
NAME, OPTIONS = SETUP + ".su2.su3", SETUP + ".su2#3.su4"
OPTIONS_LABEL = SETUP + ".su2#3.Spool Options:"
ZTAPP, SPOOLER = SETUP + ".su2#2.tg1.ZTApp", SETUP + ".su2#2.tg1.Lp/Lpr"
BUTTONS = ["assign_button", "setup_button", "delete_button", "copy_button"]
# The assignment menu of both installers: the character one's keys and
# the graphical one's buttons.
MENU = ASSIGN_MENU + ["SETUP_BUTTON=Setup", "COPY_BUTTON=Copy", "OK_BUTTON=Fine"]

# The destinations of assignment_area, in list order.
LPDEST, PRINTER, LP1, LPQ, ROOM, NONE = range(6)


def row(name, dest=""):
    """A row of the graphical printer screen."""
    return name.ljust(40) + dest if dest else name


def crow(name, dest="", current=False):
    """A row of the character printer screen."""
    return (("==>" if current else "   ") + "  " + name.ljust(40) + dest).rstrip()


def setup_line(custom, kind, options=""):
    return custom.ljust(30) + kind.ljust(10) + options.ljust(30)


@unittest.skipUnless(WRITER, "WRITE_PRINTER_AREA names the area writer")
@unittest.skipUnless(can_unshare(), "needs root and a private mount namespace")
class PrinterScreen(PrinterFiles, PrinterKeys, Case):
    def setUp(self):
        super().setUp()
        self.picture()
        self.m = SpoolMachine()
        self.addCleanup(self.m.close)

    def area_with_menu(self):
        assignment_area(self.area, self.m)
        self.area.menu("asgn", *MENU)

    def run_ns(self, *args):
        cmd, variables = self.m.wrap([PROG] + list(args))
        return self.run_gui(*cmd[1:], prog=cmd[0], env=variables)

    # ---- the screen -----------------------------------------------------------
    def rows(self, g, want=None):
        """The rows, once they are `want` (when given)."""
        if want is None:
            return g.widget(MAIN)["items"]
        try:
            return g.wait(lambda w, f: g.pick(w, MAIN)["items"] == want, "rows %r" % want)
        except AssertionError:
            self.fail("wanted rows %r, have %r" % (want, g.widget(MAIN)["items"]))

    def shows(self, g, line):
        """Waits for the set-up line."""
        try:
            g.wait(lambda w, f: g.pick(w, "setup_out")["label"] == line, "set-up line")
        except AssertionError:
            self.fail("set-up line %r, not %r" % (g.widget("setup_out")["label"], line))

    def sensitive(self, g):
        ws = g.snapshot()[0]
        return [g.pick(ws, b)["sensitive"] for b in BUTTONS]

    def click_row(self, g, pos, ctrl=False, suffix=MAIN):
        # The list takes a plain click that follows a control-click closely
        # for part of it: one second between them.
        wait = getattr(self, "ctrl_at", 0) + 1.0 - time.time()
        if not ctrl and wait > 0:
            time.sleep(wait)
        g.click_row(pos, modifier="ctrl" if ctrl else None, suffix=suffix)
        if ctrl:
            self.ctrl_at = time.time()

    def highlight(self, g, *positions):
        """Highlights these rows (control-click for the second and more)."""
        for k, pos in enumerate(positions):
            self.click_row(g, pos, ctrl=k > 0)
        g.wait(lambda w, f: g.pick(w, MAIN)["highlighted"] == list(positions), "highlight")

    def assign(self, g, *dests, button="assign_button"):
        """Assign (or Copy): chooses these destinations and presses OK."""
        g.click(button)
        d = g.dialog("Destinations")
        for k, pos in enumerate(dests):
            self.click_row(g, pos + 1, ctrl=k > 0, suffix=DESTS)
        g.wait(lambda w, f: g.pick(w, DESTS)["highlighted"] == [p + 1 for p in dests], "chosen")
        g.close_dialog(d, ".Assign.OK")

    def open_setup(self, g):
        g.click("setup_button")
        return g.dialog("Setup Information")

    def clear(self, g, suffix):
        """Empties a text field from the keyboard."""
        n = len(g.widget(suffix)["value"])
        g.click(suffix)
        g.key("End", *["BackSpace"] * n)
        g.wait(lambda w, f: g.pick(w, suffix)["value"] == "", "field emptied")

    def type(self, g, suffix, text):
        g.type_into(suffix, text)
        g.wait(lambda w, f: g.pick(w, suffix)["value"].endswith(text), "typed")

    # ---- the same choices through both installers ---------------------------------
    def gui_first_run(self):
        g = self.run_ns("asgn")
        self.rows(g, [row("Dot"), row("Ink"), row("Laser", "lpq")])
        # Two destinations at once for Dot, which has none: the first takes
        # its row, the second gets one of its own.
        self.assign(g, LP1, ROOM)
        self.rows(g, [row("Dot", "lp1"), row("Dot", "Room"), row("Ink"), row("Laser", "lpq")])
        self.highlight(g, 3)
        self.assign(g, LPQ, ROOM, button="copy_button")
        self.rows(g, [row("Dot", "lp1"), row("Dot", "Room"), row("Ink", "lpq"), row("Ink", "Room"),
                      row("Laser", "lpq")])
        # Dot on lp1: a custom name, spooler options typed and emptied
        # again, and printed by the suite.
        self.highlight(g, 1)
        self.shows(g, setup_line("Dot", "Lp"))
        d = self.open_setup(g)
        self.clear(g, NAME)
        self.type(g, NAME, "Front Desk")
        self.type(g, OPTIONS, "-o raw")
        self.clear(g, OPTIONS)
        g.click(ZTAPP)
        g.wait(lambda w, f: not g.pick(w, OPTIONS)["sensitive"], "options greyed out")
        g.close_dialog(d, ".Setup Info.OK")
        self.shows(g, "")
        self.highlight(g, 1)
        self.shows(g, setup_line("Front Desk", "ZTApp"))
        self.highlight(g, 3)
        g.click("delete_button")
        g.close_dialog(g.dialog("Warning"), ".dialog.OK")
        self.rows(g, [row("Dot", "lp1"), row("Dot", "Room"), row("Ink", "Room"),
                      row("Laser", "lpq")])
        g.click("_box.OK")
        self.assertEqual(g.status(), 0)

    def gui_second_run(self):
        g = self.run_ns("asgn")
        # A printer with two assignments starts as two rows.
        self.rows(g, [row("Dot", "lp1"), row("Dot", "Room"), row("Ink", "Room"),
                      row("Laser", "lpq")])
        self.highlight(g, 4)
        d = self.open_setup(g)
        self.clear(g, NAME)
        self.type(g, NAME, "Big Laser")
        self.type(g, OPTIONS, "-o raw")
        g.close_dialog(d, ".Setup Info.OK")
        g.click("_box.Previous")
        self.assertEqual(g.status(), 52)

    def chr_screen(self, t, rows):
        def test(lines):
            return [l for l in lines if l[5:].startswith(("Dot", "Ink", "Laser"))] == rows
        try:
            t.wait_for(test)
        except AssertionError:
            self.fail("wanted rows %r:\n%s" % (rows, t.text()))

    def chr_first_run(self, t):
        self.chr_screen(t, [crow("Dot", current=True), crow("Ink"), crow("Laser", "lpq")])
        self.choose(t, LP1)
        self.choose(t, ROOM)
        t.send("j")
        self.choose(t, LPQ)
        self.choose(t, ROOM)
        t.send("kkk")
        self.chr_screen(t, [crow("Dot", "lp1", True), crow("Dot", "Room"), crow("Ink", "lpq"),
                            crow("Ink", "Room"), crow("Laser", "lpq")])
        self.type_line(t, "r", "Enter Custom Name:", "Front Desk")
        t.send("t")
        t.send("jj")
        self.chr_screen(t, [crow("Dot", "lp1"), crow("Dot", "Room"), crow("Ink", "lpq", True),
                            crow("Ink", "Room"), crow("Laser", "lpq")])
        self.delete_row(t)
        self.chr_screen(t, [crow("Dot", "lp1"), crow("Dot", "Room"), crow("Ink", "Room", True),
                            crow("Laser", "lpq")])
        t.send("o")
        self.assertEqual(t.status(), 0)

    def chr_second_run(self, t):
        self.chr_screen(t, [crow("Dot", "lp1", True), crow("Dot", "Room"), crow("Ink", "Room"),
                            crow("Laser", "lpq")])
        t.send("jjj")
        self.type_line(t, "r", "Enter Custom Name:", "Big Laser")
        self.type_line(t, "s", "Enter Spooler Options:", "-o raw")
        t.send("p")
        self.assertEqual(t.status(), 52)

    @unittest.skipUnless(CPROG, "ZTINSTC names the character installer")
    def test_same_files_as_the_character_installer(self):
        self.area_with_menu()
        other = Area()
        self.addCleanup(other.cleanup)
        shutil.copytree(self.area.dir, other.dir, dirs_exist_ok=True)

        def chr_run():
            cmd, variables = self.m.wrap([CPROG, "asgn"])
            t = Term(other, *cmd[1:], prog=cmd[0], env=variables)
            self.runs.append(t)
            return t

        for gui_run, chr_run_keys in ((self.gui_first_run, self.chr_first_run),
                                      (self.gui_second_run, self.chr_second_run)):
            gui_run()
            chr_run_keys(chr_run())
            gui = read_files(self.area.dir, pb.PRINTER_FILES)
            self.assertEqual(gui, read_files(other.dir, pb.PRINTER_FILES))
            self.assertEqual(sum(1 for v in gui.values() if v is not None), 7)
            self.assertFalse(self.area.exists(".zttemp"))

        # What both wrote: Dot on lp1 under its custom name, switched to the
        # suite's printing; Dot and Ink on the suite destination Room; Laser
        # on lpq as the earlier settings had it, with a custom name and
        # spooler options.
        dot = pb.asgn_record("Front Desk", "Dot", "lp1", kind=11, index=0, application=1,
                             display_line=pb.display("Dot", "(C)", "lp1"))
        room = pb.asgn_record("Dot", "Dot", "Room", kind=4, index=0, application=1,
                              from_settings=1, display_line=pb.display("Dot", "(C)", "Room"))
        ink = pb.asgn_record("Ink", "Ink", "Room", kind=4, index=1, application=1,
                             from_settings=1, display_line=pb.display("Ink", "(G)", "Room"))
        laser = pb.asgn_record("Big Laser", "Laser", "lpq", kind=12, index=2, spooler=1,
                               from_settings=1, spool_options="-o raw",
                               display_line=pb.display("Laser", "", "lpq"))
        self.assertEqual(self.area.read("shared/.asgn"), pb.asgn_file([dot, room, ink, laser]))

    # ---- the graphical screen's own ways -------------------------------------------
    def test_buttons_dialogs_and_set_up(self):
        self.area_with_menu()
        g = self.run_ns("asgn")
        self.rows(g, [row("Dot"), row("Ink"), row("Laser", "lpq")])
        self.shows(g, "Dot")
        ws = g.wait(lambda w, f: g.pick(w, "setup_button") is not None, "buttons")
        boxes = [g.pick(ws, b) for b in BUTTONS]
        self.assertEqual([(b["w"], b["h"]) for b in boxes], [(80, 28)] * 4)
        self.assertEqual([b["x"] for b in boxes], sorted(b["x"] for b in boxes))
        self.assertEqual(len({b["y"] for b in boxes}), 1)
        self.assertEqual(g.pick(ws, MAIN)["visible"], 10)
        # The window is wide enough for the whole list.
        box, lw = ws["ztinstg._box"], g.pick(ws, MAIN)
        self.assertGreaterEqual(box["w"], 550)
        self.assertLessEqual(lw["x"] + lw["w"], box["x"] + box["w"])
        self.assertEqual(self.sensitive(g), [True, False, True, True])

        self.highlight(g, 3)
        self.shows(g, setup_line("Laser", "Lpr"))
        self.assertEqual(self.sensitive(g), [True, True, True, True])
        self.click_row(g, 3, ctrl=True)
        self.shows(g, "")
        self.assertEqual(self.sensitive(g), [False] * 4)

        # The destinations dialog; Cancel changes nothing.
        self.highlight(g, 1)
        g.click("assign_button")
        d, dw = g.dialog_widgets("Destinations")
        self.assertEqual(dw[".Assign.OK"]["label"], "Fine")
        self.assertNotIn(".Assign.Help", dw)
        self.assertEqual(dw["." + DESTS]["items"], ["$LPDEST", "$PRINTER", "lp1", "lpq", "Room",
                                                     "None"])
        self.assertEqual(dw["." + DESTS]["visible"], 8)
        g.close_dialog(d, ".Assign.Cancel")
        self.rows(g, [row("Dot"), row("Ink"), row("Laser", "lpq")])

        # After an assignment the highlight is gone and the set-up line blank.
        self.assign(g, LPDEST)
        self.rows(g, [row("Dot", "$LPDEST"), row("Ink"), row("Laser", "lpq")])
        self.shows(g, "")
        self.assertEqual(self.sensitive(g), [False] * 4)

        # $LPDEST is printed by the spooler only.  The custom name emptied
        # clears it; text that a dialog might take for a marker is text.
        self.highlight(g, 1)
        d = self.open_setup(g)
        ws = g.snapshot()[0]
        self.assertFalse(g.pick(ws, ZTAPP)["sensitive"])
        self.assertTrue(g.pick(ws, SPOOLER)["set"])
        self.assertEqual(g.pick(ws, NAME)["columns"], 30)
        self.clear(g, NAME)
        self.type(g, OPTIONS, "abc123")
        g.close_dialog(d, ".Setup Info.OK")
        self.highlight(g, 1)
        self.shows(g, setup_line("", "Lp", "abc123"))

        # OK at once in the dialog of another printer changes nothing there.
        self.highlight(g, 3)
        d = self.open_setup(g)
        g.close_dialog(d, ".Setup Info.OK")
        self.highlight(g, 3)
        self.shows(g, setup_line("Laser", "Lpr"))

        # The method changes at once and greys the options out; Cancel keeps
        # that and drops the name typed.
        d = self.open_setup(g)
        self.assertTrue(g.widget(OPTIONS)["sensitive"])
        g.click(ZTAPP)
        g.wait(lambda w, f: not g.pick(w, OPTIONS)["sensitive"]
               and not g.pick(w, OPTIONS_LABEL)["sensitive"], "options greyed out")
        self.type(g, NAME, "Wide")
        g.close_dialog(d, ".Setup Info.Cancel")
        self.highlight(g, 3)
        self.shows(g, setup_line("Laser", "ZTApp"))

        # Delete: Cancel keeps the rows; OK takes the highlighted ones.
        self.highlight(g, 2, 3)
        g.click("delete_button")
        d, dw = g.dialog_widgets("Warning")
        self.assertEqual(dw[".dialog"]["message"], "Warning: Delete selected printer?")
        g.close_dialog(d, ".dialog.Cancel")
        self.rows(g, [row("Dot", "$LPDEST"), row("Ink"), row("Laser", "lpq")])
        self.highlight(g, 2, 3)
        g.click("delete_button")
        g.close_dialog(g.dialog("Warning"), ".dialog.OK")
        self.rows(g, [row("Dot", "$LPDEST")])
        g.click("_box.OK")
        self.assertEqual(g.status(), 0)
        self.assertEqual(g.stderr(), b"")

        dot = pb.asgn_record("", "Dot", "$LPDEST", kind=11, index=0, spooler=1, indirect=1,
                             spool_options="abc123",
                             display_line=pb.display("Dot", "(C)", "$LPDEST"))
        # (Without a custom name the record names the printer.)
        rec = pb.dest_record("$LPDEST", 11, "Dot", "Dot", spool_options="abc123")
        want = {"shared/.asgn": pb.asgn_file([dot])}
        want.update(pb.suite_files("g", [], []))
        want.update(pb.suite_files("c", [], [rec]))
        self.assertFiles(want)

    def test_destination_names_of_any_length(self):
        queue, room = "q" * 60, "R" * 50
        printcap(self.m, [queue])
        write(self.area.dir, "definitions", "ztdest.def", room + ":4")
        printer_list(self.area, PRINTERS)
        self.area.menu("asgn", *MENU)
        g = self.run_ns("asgn")
        self.rows(g, [row("Dot"), row("Ink"), row("Laser")])
        g.click("assign_button")
        d, dw = g.dialog_widgets("Destinations")
        self.assertEqual(dw["." + DESTS]["items"], ["$PRINTER", queue, room, "None"])
        g.close_dialog(d, ".Assign.Cancel")
        self.assign(g, 1)
        self.rows(g, [row("Dot", "q" * 40), row("Ink"), row("Laser")])
        g.click("_box.OK")
        self.assertEqual(g.status(), 0)
        rec = pb.asgn_record("Dot", "Dot", "q" * 40, kind=12, index=0, spooler=1,
                             display_line=pb.display("Dot", "(C)", "q" * 40))
        self.assertFiles({"shared/.asgn": pb.asgn_file([rec])})

    def test_rows_added_later_leave_the_scroll_bars_and_buttons_in_the_window(self):
        # Ten rows fill the list; assignments then add an eleventh row and
        # one wider than the list, so both scroll bars are needed only after
        # the window was laid out.
        long_name, queue = "L" * 59, "q" * 40
        printcap(self.m, ["lpa", queue])
        printer_list(self.area, [("P%d" % i, "character") for i in range(9)] +
                     [(long_name, "character")])
        self.area.menu("asgn", *MENU)
        g = self.run_ns("asgn")
        self.rows(g, [row("P%d" % i) for i in range(9)] + [row(long_name)])
        self.highlight(g, 10)
        self.assign(g, 2)  # the long queue
        self.highlight(g, 1)
        self.assign(g, 1)  # lpa
        self.highlight(g, 1)
        self.assign(g, 2)  # the long queue, on a row of its own
        wide = long_name + " " + queue
        self.rows(g, [row("P0", "lpa"), row("P0", queue)] + [row("P%d" % i) for i in range(1, 9)]
                  + [wide])

        sw = MAIN.rsplit(".", 1)[0]
        ws = g.wait(lambda w, f: g.pick(w, sw + ".VertScrollBar") and
                    g.pick(w, sw + ".HorScrollBar"), "both scroll bars")
        form = ws["ztinstg._box._form"]
        for name in [sw + ".VertScrollBar", sw + ".HorScrollBar"] + BUTTONS:
            w = g.pick(ws, name)
            self.assertLessEqual(w["x"] + w["w"], form["x"] + form["w"], name)
            self.assertLessEqual(w["y"] + w["h"], form["y"] + form["h"], name)
        # The buttons still take clicks.
        self.highlight(g, 2)
        g.click("setup_button")
        g.close_dialog(g.dialog("Setup Information"), ".Setup Info.Cancel")
        g.click("_box.OK")
        self.assertEqual(g.status(), 0)

    def test_no_destinations(self):
        printer_list(self.area, PRINTERS)
        self.area.menu("asgn", *MENU)
        g = self.run_ns("asgn")
        self.rows(g, [row("Dot"), row("Ink"), row("Laser")])
        g.click("copy_button")
        d, dw = g.dialog_widgets("Warning")
        self.assertEqual(dw[".dialog"]["message"], "Warning: No destinations available.")
        g.close_dialog(d, ".dialog.OK")
        g.click("_box.OK")
        self.assertEqual(g.status(), 0)
        self.assertEqual(self.results(), (b"000\n", b""))


if __name__ == "__main__":
    unittest.main()
