"""The demo install (scripts/demo) with ztinstg, menu by menu, through the
progress screen to its end, recorded (ZTRECORD) and replayed by ztinstg
without a display into a fresh copy of the demo area: the same files."""

import glob
import os
import unittest

from gharness import CPROG, PROG, Case  # (puts tests/charui on the path)

from demoreplay import demo_files, replay_demo  # noqa: E402

DEMO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "demo")


class Demo(Case):
    def test_whole_install(self):
        response = os.path.join(self.area.top, "answers")
        g = self.run_gui("g", prog=DEMO,
                         env={"ZTINST": PROG, "TMPDIR": self.area.top, "ZTDEMO_PACE": "0.05",
                              "ZTRECORD": response,
                              "WRITE_PRINTER_AREA": os.environ.get("WRITE_PRINTER_AREA", ""),
                              "ZTPTRCFG": os.environ.get("ZTPTRCFG", "")})
        # The licence is shown before the first menu.
        g.close_dialog(g.dialog("License Information"), ".Help.Cancel")
        self.assertEqual(g.widget("_box.OK")["label"], "Accept")
        g.click("_box.OK")

        field = g.widget("text_work")
        self.assertTrue(field["value"].endswith("/suite"))
        g.click("_box.OK")

        g.click("Word processor")
        g.click("Thesaurus")
        g.wait(lambda w, f: g.pick(w, "Thesaurus")["set"], "two components")
        g.click("_box.OK")

        ws = g.wait(lambda w, f: g.pick(w, "info_button") is not None, "terminal list")
        rows = [r for r in g.pick(ws, "list")["items"] if r.startswith("* ")]
        self.assertEqual(len(rows), 4)  # those with definition files
        g.click("_box.OK")

        # The printers of the earlier installation come marked; the
        # assignment menu loads them with their destinations and writes the
        # printer configuration files.
        ws = g.wait(lambda w, f: "* Acme Laser 4    " in g.pick(w, "list")["items"], "printers")
        self.assertEqual([r for r in g.pick(ws, "list")["items"] if r.startswith("* ")],
                         ["* Acme Laser 4    ", "* Generic text printer (C)",
                          "* Nova Color 800 (G)"])
        g.click("_box.OK")
        # The assignment screen: the earlier destinations; the text printer
        # is given the suite's destination "Front desk".
        rows = "_form.rowcol.listbox.listSW.list"
        g.wait(lambda w, f: g.pick(w, rows)["items"] == [
            "Acme Laser 4".ljust(40) + "lp0", "Generic text printer",
            "Nova Color 800".ljust(40) + "Studio"], "assignment screen")
        self.assertEqual(g.widget("setup_out")["label"].split(), ["Acme", "Laser", "4", "Lpr"])
        g.click_row(2, suffix=rows)
        g.click("assign_button")
        d = g.dialog("Destinations")
        dests = g.widget("Assign.listbox.listSW.list")["items"]
        g.click_row(dests.index("Front desk") + 1, suffix="Assign.listbox.listSW.list")
        g.wait(lambda w, f: g.pick(w, "Assign.listbox.listSW.list")["highlighted"], "chosen")
        g.close_dialog(d, ".Assign.OK")
        g.wait(lambda w, f: g.pick(w, rows)["items"][1]
               == "Generic text printer".ljust(40) + "Front desk", "assigned")
        g.click("_box.OK")

        g.click("Contacting support")
        g.click("_box.OK")

        # The progress screen runs by itself, then the closing screen.
        g.wait(lambda w, f: w["ztinstg"]["title"] == "Installing Files...", "progress")
        ws = g.wait(lambda w, f: any(p.endswith("._comment") and "complete" in d.get("label", "")
                                     for p, d in w.items()) and "ztinstg._box.OK" in w,
                    "closing screen")
        self.assertNotIn("ztinstg._box.Previous", ws)
        g.click("_box.OK")
        self.assertEqual(g.status(), 0)
        self.assertIn(b"Demo installation finished.", g.stdout())

        area, = glob.glob(os.path.join(self.area.top, "ztdemo.*"))
        with open(os.path.join(area, "results.log")) as f:
            log = f.read()
        self.assertIn(b"shared/.asgn: 3 assignments", g.stdout())
        for want in ["== comp: OK (status 0)\n-- .zttemp:\n101000\n-- .ztlist:\n1 \n3 \n",
                     "== asgn: OK (status 0)\n-- the printer configuration files were written\n",
                     "== read: OK (status 0)\n-- .zttemp:\n001\n",
                     "== copy: files copied (status 0)\n"]:
            self.assertIn(want, log)
        with open(os.path.join(area, "shared", "l_pcnt"), "rb") as f:
            self.assertEqual(len(f.read()), 101)

        # Replayed without a display, by either installer: every answer as
        # recorded; ztinstg's progress screen reports on standard error.
        want = demo_files(area)
        for prog in [p for p in (PROG, CPROG) if p]:
            with self.subTest(prog=os.path.basename(prog)):
                status, out, again = replay_demo(
                    os.path.join(self.area.top, "replay-" + os.path.basename(prog)), response,
                    prog)
                self.assertEqual(status, 0, out)
                self.assertIn("Demo installation finished.", out)
                if prog == PROG:
                    self.assertIn("Picture: shared/step1.xpm2", out)
                got = demo_files(again)
                self.assertEqual(sorted(got), sorted(want))
                for n in want:
                    self.assertEqual(got[n], want[n], n)


if __name__ == "__main__":
    unittest.main()
