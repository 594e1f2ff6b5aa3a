"""Every kind of screen answered in a real terminal with ZTRECORD set, then
replayed by both installers with no terminal and no display: the same
result files, and one response file holding every menu's section."""

import os
import unittest

from rharness import (PROGS, Case, clear_results, name_of, plain_list, record_list, replay,
                      results)

TERMINALS = [("DEC VT100", "Supported", "vt100", "vt100", "std", "Digital VT100", "none"),
             ("DEC VT320", "Supported", "vt320", "vt220", "std", "As a VT220", "none"),
             ("xterm", "Supported", "xterm", "xterm", "std", "X11 window", "none")]
PRINTERS = [("Acme Laser", "laser, text and graphics"), ("-Line printer", "line printer")]

# (menu, lines, [(screen text to wait for, keys)], .zttemp, .ztlist)
KINDS = [
    ("hello", ["Comment=Hello.", "PREV_BUTTON="], [("Hello.", "o")], b"", b""),
    # The warning is answered when the value is typed; the recording keeps
    # the question the value stood past.
    ("dir", ["CHECK_DIR=warn_inst", "MAKE_DIR=yes", "Input=Directory:"],
     [("e = Edit Directory:", "e"), ("New Directory:", "old\r"),
      ("Previous install exists", "y"), ("Directory: old", "o")], b"old", b""),
    ("parts", ["MUST_SELECT=yes", "MultiSelect=Alpha", "MultiSelect=-Beta", "MultiSelect=Gamma"],
     [("3 . Gamma", "23o")], b"011\n", b"2 \n3 \n"),
    ("read", ["SKIP_ENTRY=yes", "SingleSelect=One", "SingleSelect=Two"],
     [("2 . Two", "2o")], b"01\n", b"2 \n"),
    ("pl", ["InputFile=shared/l_pl"], [("3 . Gamma", "13o")], b"101\n", b"1 \n3 \n"),
    ("term", ["InputTrs=shared/l_trms", "PATTERN_DIR=trs", "SELECT_BUTTON=Select"],
     [("==>* DEC VT100", "ds"), ("==>* DEC VT320", "o")], b"110\n",
     b"vt100\nvt320 vt220\n"),
    ("prnt", ["PRINTERS_BTH=shared/l_prts", "SELECT_BUTTON=Select"],
     [("==>  Acme Laser", "ds"), ("==>* -Line printer", "o")], b"01\n",
     b"\x05\n|Line printer\x12\nline printer\x12\n"),
]


class Kinds(Case):
    def test_each_screen_recorded_and_replayed_without_a_terminal(self):
        a = self.area
        a.write("shared/l_pl", plain_list(["Alpha", "Beta", "Gamma"]))
        a.write("shared/l_trms", record_list(TERMINALS))
        a.write("shared/l_prts", record_list(PRINTERS))
        a.write("trs/vt100.trs", "x")
        os.makedirs(a.path("old/shlib"))
        response = os.path.join(a.top, "answers")
        for menu, lines, steps, temp, lst in KINDS:
            with self.subTest(menu=menu):
                a.menu(menu, *lines)
                clear_results(a.dir)
                t = self.run_menu(menu, env={"ZTRECORD": response})
                for text, keys in steps:
                    t.wait_for(text)
                    t.send(keys)
                self.assertEnds(t, 0, temp, lst)
                for prog in PROGS:
                    clear_results(a.dir)
                    r = replay(a.dir, prog, menu, response=response)
                    self.assertEqual((r.returncode, r.stderr), (0, b""), name_of(prog))
                    self.assertEqual(results(a.dir), (temp, lst), name_of(prog))

        with open(response, "rb") as f:
            text = f.read().decode("latin-1")
        for menu, *_ in KINDS:
            self.assertIn("\n[%s]\n" % menu, text)
        for want in ["[hello]\n\n[dir]\nvalue = old\n"
                     "accept = Warning: Previous install exists. Continue?\n",
                     "[parts]\nitem = -Beta\nitem = Gamma\n",
                     "[term]\nitem = DEC VT100\nitem = DEC VT320\n",
                     "[prnt]\nitem = -Line printer\n"]:
            self.assertIn(want, text)

    def test_a_recording_that_cannot_be_written_stops_the_run(self):
        self.area.menu("parts", "MultiSelect=Alpha", "MultiSelect=Beta")
        self.area.write(".zttemp", "earlier")
        t = self.run_menu("parts", env={"ZTRECORD": os.path.join(self.area.top, "no", "file")})
        t.wait_for("2 . Beta")
        t.send("1o")
        self.assertEqual(t.status(), 53)
        err = t.stderr()
        self.assertTrue(err.startswith(b"Error:  Unable to record the answer in "), err)
        self.assertTrue(err.endswith(b"/no/file: No such file or directory.\n"), err)
        self.assertEqual(self.area.read(".zttemp"), b"earlier")
        self.assertFalse(self.area.exists(".ztlist"))


if __name__ == "__main__":
    unittest.main()
