"""The demo install (scripts/demo) run through to its end in a terminal;
and recorded there (ZTRECORD), then replayed (ZTREPLAY) into a fresh copy
of the demo area with no terminal by both installers, every menu's result
files and the printer configuration files equal to the recorded run's."""

import glob
import os
import unittest

from demoreplay import demo_files, replay_demo
from harness import PROG, TIMEOUT, Case, poll

WRITER = os.environ.get("WRITE_PRINTER_AREA", "")
PTRCFG = os.environ.get("ZTPTRCFG", "")
DEMO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "demo")
ZTINSTG = os.environ.get("ZTINSTG", "")


class Demo(Case):
    def start_demo(self, **env):
        """The demo in a terminal, past the licence and the directory to the
        components."""
        t = self.run_menu(prog=DEMO, env=dict(env, ZTINST=PROG, TMPDIR=self.area.top,
                                              WRITE_PRINTER_AREA=WRITER, ZTPTRCFG=PTRCFG))
        t.wait_for(" =>SOFTWARE LICENSE AGREEMENT")
        t.send("o")
        t.wait_for("   o = Accept    c = Cancel    h = Help")
        t.send("o")
        t.wait_for("e = Edit Install directory:")
        t.send("o")
        t.wait_for("1 . Word processor")
        return t

    def test_whole_install_with_one_prev(self):
        t = self.start_demo()
        # Back to the directory, which keeps its answer, and on again.
        t.send("p")
        t.wait_for("e = Edit Install directory:")
        t.send("o")
        t.wait_for("1 . Word processor")
        t.send("13o")
        t.wait_for("==>  AT&T 605 terminal")
        t.send("o")
        # The printers the earlier installation set up come marked; the
        # assignment screen starts with the destinations its settings gave.
        t.wait_for("==>* Acme Laser 4")
        t.wait_for("   * Generic text printer (C)")
        t.send("o")
        t.wait_for("==>  Acme Laser 4" + " " * 28 + "lp0")
        t.wait_for("     Nova Color 800" + " " * 26 + "Studio")
        t.send("o")
        t.wait_for("3 . Contacting support")
        t.send("3o")
        t.wait_for("The installation is complete.")
        t.send("o")
        self.assertEqual(t.status(), 0)
        # The log printed after it may have scrolled it off the screen.
        poll(lambda: b"Demo installation finished." in t.raw(), TIMEOUT,
             lambda: "no closing line:\n%r" % t.raw()[-500:])
        # Then the printer configuration files, as text.
        poll(lambda: b"shared/.asgn: 2 assignments" in t.raw(), TIMEOUT,
             lambda: "no printer files:\n%r" % t.raw()[-500:])

        area, = glob.glob(os.path.join(self.area.top, "ztdemo.*"))
        with open(os.path.join(area, "results.log")) as f:
            log = f.read()
        for want in ["== comp: Prev (status 52), back one menu",
                     "== instdir: OK (status 0)\n-- .zttemp:\n%s/suite\n" % area,
                     "== comp: OK (status 0)\n-- .zttemp:\n101000\n-- .ztlist:\n1 \n3 \n",
                     "-- .ztlist:\nvt100\nvt220\nvt320 vt220\nxterm\n",
                     "== prnt: OK (status 0)\n-- .zttemp:\n10000110\n",
                     "== asgn: OK (status 0)\n-- the printer configuration files were written\n",
                     "== read: OK (status 0)\n-- .zttemp:\n001\n-- .ztlist:\n3 \n"]:
            self.assertIn(want, log)
        self.assertTrue(os.path.isdir(os.path.join(area, "suite")))


    def test_recorded_install_replays_byte_for_byte(self):
        response = os.path.join(self.area.top, "answers")
        t = self.start_demo(ZTRECORD=response)
        t.send("25o")
        # One terminal more than those with definitions.
        t.wait_for("==>  AT&T 605 terminal")
        t.send("so")
        # One printer more: Bolt Dot 24, the third row.
        t.wait_for("==>* Acme Laser 4")
        t.send("dds")
        t.wait_for("==>* Bolt Dot 24 (C)")
        t.send("o")
        # The assignment screen: Bolt Dot 24 gets Front desk (the first
        # destination), a name, options and the spooler; Acme Laser 4 loses
        # its queue from the settings.
        t.wait_for("==>  Acme Laser 4" + " " * 28 + "lp0")
        t.send("d")
        t.wait_for("==>  Bolt Dot 24")
        t.send("a")
        t.wait_for("Selected Entries:")
        t.send("o")
        t.wait_for("==>  Bolt Dot 24" + " " * 29 + "Front desk")
        for key, prompt, text in [("r", "Enter Custom Name:", "Bolt, hall 2"),
                                  ("s", "Enter Spooler Options:", "-o \"eco mode\"")]:
            t.send(key)
            t.wait_for(prompt)
            t.send(text)
            t.key("Enter")
            t.wait_gone(prompt)
        t.send("t")
        t.wait_for("Bolt, hall 2                  System")
        t.send("u")
        t.send("x")
        t.wait_for("Warning: Delete selected printer? (y/n)")
        t.send("y")
        t.wait_gone("Delete selected printer?")
        t.send("o")
        t.wait_for("3 . Contacting support")
        t.send("2o")
        t.wait_for("The installation is complete.")
        t.send("o")
        self.assertEqual(t.status(), 0)
        poll(lambda: b"The answers are recorded in" in t.raw(), TIMEOUT,
             lambda: "no closing line:\n%r" % t.raw()[-500:])
        recorded, = glob.glob(os.path.join(self.area.top, "ztdemo.*"))
        want = demo_files(recorded)
        with open(response, "rb") as f:
            self.assertIn(b"[asgn]\n", f.read())
        self.assertIsNotNone(want["shared/.asgn"])
        self.assertIsNotNone(want["results/term.ztlist"])

        for name, prog in [("c", PROG), ("g", ZTINSTG)]:
            if not prog:
                continue
            with self.subTest(installer=name):
                status, out, area = replay_demo(os.path.join(self.area.top, name), response,
                                                prog)
                self.assertEqual(status, 0, out)
                self.assertIn("Demo installation finished.", out)
                got = demo_files(area)
                self.assertEqual(sorted(got), sorted(want))
                for n in want:
                    self.assertEqual(got[n], want[n], n)


if __name__ == "__main__":
    unittest.main()
