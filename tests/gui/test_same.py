"""The same menus through both installers: the same choices give the same
".zttemp", ".ztlist" and exit status."""

import os
import unittest

from gharness import CPROG, Case, plain_list, record_list


def terminals(*names):
    return record_list([(n, "Supported", n.lower(), n.lower() + "x", "std", "", "none")
                        for n in names])


# Each case: the menu's lines, list files, the arguments, the keys for
# ztinstc, what to do in ztinstg, and the exit status both must give.
def gui_ok(g):
    g.click("_box.OK")


def gui_clicks(*names):
    def act(g):
        for n in names:
            g.click(n)
        g.click("_box.OK")
    return act


CASES = [
    dict(name="multiple selection",
         menu=["Comment=Parts", "Comment=DONE", "MultiSelect=Alpha", "MultiSelect=Beta",
               "MultiSelect=Gamma"],
         args=["comp", "010"], keys=["1", "o"], gui=gui_clicks("Alpha"), status=0),
    dict(name="single selection",
         menu=["SingleSelect=Small", "SingleSelect=Large"],
         args=["size"], keys=["2", "o"], gui=gui_clicks("Large"), status=0),
    dict(name="plain list",
         files={"shared/l": plain_list(["one", "two", "three", "-four", "five"])},
         menu=["InputFile=shared/l"],
         args=["pick", "00100"], keys=["1", "o"],
         gui=lambda g: (g.click_row(3, modifier="ctrl"), g.click("_box.OK")), status=0),
    dict(name="terminal list with a definition file",
         files={"shared/t": terminals("VT100", "VT220", "Xterm", "Wyse"),
                "trs/xtermx.trs": ""},
         menu=["InputTrs=shared/t", "PATTERN_DIR=trs", "SELECT_BUTTON=Select"],
         args=["term", "0100"], keys=["o"], gui=gui_ok, status=0),
    dict(name="printer list",
         files={"shared/p": record_list([("Laser One", "short"), ("Colour Two", "x" * 20)])},
         menu=["PRINTERS_BTH=shared/p"],
         args=["prnt", "01"], keys=["o"], gui=gui_ok, status=0),
    dict(name="input",
         menu=["Comment=Where?", "SKIP_ENTRY=", "Input=Directory:"],
         args=["dir"], keys=["e", "/opt/zt\r", "o"],
         gui=lambda g: (g.type_into("text_work", "/opt/zt"),
                        g.wait(lambda w, f: g.pick(w, "text_work")["value"] == "/opt/zt",
                               "typed"),
                        g.click("_box.OK")), status=0),
    dict(name="information screen", menu=["Comment=Welcome", "Comment=DONE"],
         args=["info"], keys=["o"], gui=gui_ok, status=0),
    dict(name="prev", menu=["MultiSelect=A", "MultiSelect=B", "MultiSelect=C"],
         args=["m", "101"], keys=["p"], gui=lambda g: g.click("Previous"), status=52),
    dict(name="cancel", menu=["MultiSelect=A"],
         args=["m", "1"], keys=["c", "y"],
         gui=lambda g: (g.click("_box.Cancel"), g.click(g.dialog("Cancel") + ".dialog.OK")),
         status=51),
    dict(name="missing list file", menu=["InputFile=shared/none"],
         args=["gone"], keys=[], gui=None, status=0,
         stderr=b"Error:  Unable to open shared/none\n"),
    dict(name="missing menu file", menu=None, args=["nomenu"], keys=[], gui=None, status=0,
         stderr=b"Error:  Unable to open shared/m_nomenu.\n"),
]


class SameAnswers(Case):
    def setUp(self):
        super().setUp()
        if not CPROG:
            self.skipTest("ZTINSTC not set")
        self.picture()

    def clear_results(self):
        for f in (".zttemp", ".ztlist"):
            if self.area.exists(f):
                os.remove(self.area.path(f))

    def test_cases(self):
        for case in CASES:
            with self.subTest(case["name"]):
                self.clear_results()
                for name, data in case.get("files", {}).items():
                    self.area.write(name, data)
                if case["menu"] is not None:
                    self.area.menu(case["args"][0], *case["menu"])

                t = self.run_chr(*case["args"])
                if case["keys"]:
                    t.wait_for("= OK")
                for k in case["keys"]:
                    t.send(k)
                chr_status = t.status(timeout=30)
                chr_files = self.results()
                chr_err = t.stderr()
                t.close()

                self.clear_results()
                g = self.run_gui(*case["args"])
                if case["gui"]:
                    case["gui"](g)
                gui_status = g.status()

                self.assertEqual(chr_status, case["status"])
                self.assertEqual(gui_status, chr_status)
                self.assertEqual(self.results(), chr_files)
                if "stderr" in case:
                    self.assertEqual(chr_err, case["stderr"])
                    self.assertEqual(g.stderr(), case["stderr"])
                if case["status"] != 51 and case["gui"]:
                    self.assertIsNotNone(chr_files[0])


if __name__ == "__main__":
    unittest.main()
