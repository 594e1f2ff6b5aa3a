"""A printer assignment screen and a list recorded in a real terminal, with
the machine's spooler files in a private mount namespace, then replayed on
other machines: one like it (every printer file byte for byte), one whose
list gained an entry and whose response file was edited by hand, one whose
spooler lacks a queue the file names."""

import os
import re
import unittest

from rharness import (CPROG, PROGS, Case, clear_results, copy_area, name_of, plain_list,
                      printer_files, replay, results)

from ptrarea import SpoolMachine, assignment_area, can_unshare, lp_queues, printcap  # noqa: E402

PL = ["Alpha", "Beta", "Gamma"]


@unittest.skipUnless(os.environ.get("WRITE_PRINTER_AREA"), "WRITE_PRINTER_AREA names the area writer")
@unittest.skipUnless(can_unshare(), "needs root and a private mount namespace")
class Machines(Case):
    def machine(self, lpr):
        m = SpoolMachine()
        self.addCleanup(m.close)
        lp_queues(m, ["lp1"])
        printcap(m, lpr)
        return m

    def run_ns(self, machine, *args, env=None):
        cmd, variables = machine.wrap([CPROG] + list(args))
        variables.update(env or {})
        return self.run_menu(*cmd[1:], prog=cmd[0], env=variables)

    def choose(self, t, steps):
        t.send("a")
        t.wait_for("Selected Entries:")
        t.send("j" * steps + "o")
        t.wait_gone("Selected Entries:")

    def test_recorded_here_replayed_on_other_machines(self):
        here = self.machine(["lpq", "lpq2"])
        assignment_area(self.area, here)
        printcap(here, ["lpq", "lpq2"])
        self.area.menu("pl", "InputFile=shared/l_pl")
        self.area.write("shared/l_pl", plain_list(PL))
        like = copy_area(self.area, "like")
        grown = copy_area(self.area, "grown")
        lacking = copy_area(self.area, "lacking")
        response = os.path.join(self.area.top, "answers")

        t = self.run_ns(here, "pl", env={"ZTRECORD": response})
        t.wait_for("3 . Gamma")
        t.send("13o")
        self.assertEqual(t.status(), 0)
        pl = results(self.area.dir)

        # Destinations in the viewer: $LPDEST, $PRINTER, lp1, lpq, lpq2,
        # Room, None.  Dot gets lpq2 and a name; Ink gets Room, printed
        # through the spooler; Laser keeps lpq from the settings.
        t = self.run_ns(here, "asgn", env={"ZTRECORD": response})
        t.wait_for("==>  Dot")
        self.choose(t, 4)
        t.wait_for("==>  Dot" + " " * 37 + "lpq2")
        t.send("r")
        t.wait_for("Enter Custom Name:")
        t.send("Dot, hall\r")
        t.wait_gone("Enter Custom Name:")
        t.send("j")
        self.choose(t, 5)
        t.wait_for("==>  Ink" + " " * 37 + "Room")
        t.send("t")
        t.wait_for("Ink                           Lp/Lpr")
        t.send("o")
        self.assertEqual(t.status(), 0)
        recorded = printer_files(self.area.dir)
        self.assertIsNotNone(recorded["shared/.asgn"])

        # A machine like this one: the same files, by either installer.
        for prog in PROGS:
            with self.subTest(prog=name_of(prog)):
                for f in recorded:
                    if os.path.exists(os.path.join(like, f)):
                        os.unlink(os.path.join(like, f))
                clear_results(like)
                r = replay(like, prog, "pl", response=response, machine=here)
                self.assertEqual((r.returncode, r.stderr), (0, b""))
                self.assertEqual(results(like), pl)
                r = replay(like, prog, "asgn", response=response, machine=here)
                self.assertEqual((r.returncode, r.stderr), (0, b""))
                self.assertEqual(printer_files(like), recorded)

        # Edited by hand (a comment, the items the other way round) for a
        # machine whose list has an entry more: it stays unselected.
        with open(response, encoding="latin-1") as f:
            text = f.read()
        edited = os.path.join(self.area.top, "edited")
        with open(edited, "w", encoding="latin-1") as f:
            f.write(text.replace("[pl]\nitem = Alpha\nitem = Gamma\n",
                                 "[pl]\n# Gamma first\nitem = Gamma\nitem = Alpha\n"))
        with open(os.path.join(grown, "shared/l_pl"), "wb") as f:
            f.write(plain_list(["Aardvark"] + PL))
        for prog in PROGS:
            with self.subTest(prog=name_of(prog), edited=True):
                r = replay(grown, prog, "pl", response=edited)
                self.assertEqual((r.returncode, r.stderr), (0, b""))
                self.assertEqual(results(grown), (b"0101\n", b"2 \n4 \n"))
        # An item this machine's list lacks is not guessed at.
        with open(edited, "w", encoding="latin-1") as f:
            f.write(re.sub(r"item = Alpha\n", "item = Delta\n", text))
        r = replay(grown, PROGS[-1], "pl", response=edited)
        self.assertEqual(r.returncode, 54)
        self.assertRegex(r.stderr.decode(), r'^Error:  Menu pl: .*edited:\d+: the item "Delta" '
                                            r"is not in the menu's list on this machine\n$")

        # A machine without the queue lpq2: nothing is written there.
        there = self.machine(["lpq"])
        for prog in PROGS:
            with self.subTest(prog=name_of(prog), lacking=True):
                r = replay(lacking, prog, "asgn", response=response, machine=there)
                self.assertEqual(r.returncode, 54)
                self.assertRegex(r.stderr.decode(),
                                 r'^Error:  Menu asgn: .*answers:\d+: the destination "lpq2" '
                                 r"is not on this machine\n$")
                self.assertEqual(printer_files(lacking), dict.fromkeys(recorded))
                self.assertEqual(results(lacking), (None, None))


if __name__ == "__main__":
    unittest.main()
