"""Start-up, the main window, its buttons and the colour test."""

import os
import re
import time
import unittest

from gharness import Case


class CommandLine(Case):
    def test_usage(self):
        g = self.run_gui()
        self.assertEqual(g.status(), 1)
        self.assertEqual(g.stdout(), b"Usage: instg <menu>\n")

    def test_help_and_version_need_no_display(self):
        out = {}
        for arg in ("--help", "--version"):
            g = self.run_gui(arg, env={"DISPLAY": ""})
            self.assertEqual((g.status(), g.stderr()), (0, b""), arg)
            out[arg] = g.stdout().decode()
        self.assertTrue(out["--help"].startswith("Usage: ztinstg <menu>"))
        for status in ("0", "1", "51", "52", "53", "255"):
            self.assertRegex(out["--help"], r"\n  %s +\S" % status)
        self.assertRegex(out["--version"], r"^ztinstg \d+\.\d+\.\d+\n")
        self.assertTrue(out["--version"].endswith(out["--help"]))

    def test_colour_test(self):
        for name, status in (("red", 0), ("#12ab34", 0), ("nosuchcolour", 1)):
            g = self.run_gui("color", name)
            self.assertEqual(g.status(), status, name)
            self.assertEqual(g.snapshot(), ({}, {}), "nothing is shown")
        self.assertEqual(self.run_gui("color").status(), 1)

    def test_missing_files_end_with_status_0(self):
        self.picture()
        start = time.time()
        g = self.run_gui("nomenu")
        self.assertEqual(g.status(), 0)
        self.assertEqual(g.stderr(), b"Error:  Unable to open shared/m_nomenu.\n")
        self.assertGreaterEqual(time.time() - start, 3)  # the pause before the end

        self.area.menu("lst", "InputFile=shared/nolist")
        g = self.run_gui("lst")
        self.assertEqual(g.status(), 0)
        self.assertEqual(g.stderr(), b"Error:  Unable to open shared/nolist\n")

        os.remove(self.area.path("shared/vexla.xpm2"))
        g = self.run_gui("lst")
        self.assertEqual(g.status(), 0)
        self.assertEqual(g.stderr(), b"Error:  Unable to open shared/vexla.xpm2\n")
        self.assertIsNone(self.area.read(".zttemp"))

    def test_toolkit_options_after_the_menu_name(self):
        self.picture()
        self.area.menu("inp", "Input=Value:")
        g = self.run_gui("inp", "-xrm", "*background: red", "seed")
        self.assertEqual(g.widget("text_work")["value"], "seed")
        g.click("_box.OK")
        self.assertEqual(g.status(), 0)
        self.assertEqual(self.area.read(".zttemp"), b"seed")


class MainWindow(Case):
    def test_window_labels_and_buttons(self):
        self.picture(w=30, h=20)
        self.area.menu("info", "Comment=Line one", "Comment=Line two", "Comment=DONE",
                       "Comment=After")
        g = self.run_gui("info")
        ws = g.wait(lambda w, f: "ztinstg._box.Previous" in w, "main window")
        shell = ws["ztinstg"]
        self.assertEqual((shell["x"], shell["y"], shell["title"]), (25, 25, "Install Configuration"))
        g.wait_window("Install Configuration")
        labels = {p.split(".")[-1]: w.get("label") for p, w in ws.items()
                  if p.startswith("ztinstg._box.") and p.count(".") == 2}
        self.assertEqual(labels["OK"], "  OK  ")
        self.assertEqual(labels["Cancel"], " Cancel ")
        self.assertEqual(labels["Help"], " Help ")
        self.assertEqual(labels["Previous"], "Previous")
        graphic = ws["ztinstg._box._form.graphic"]
        self.assertGreaterEqual((graphic["w"], graphic["h"]), (30, 20))
        comments = [w["label"] for p, w in sorted(ws.items(), key=lambda i: i[1]["y"])
                    if re.search(r"\._comment(#\d+)?$", p)]
        self.assertEqual(comments, ["Line one\nLine two", "After"])
        col = ws["ztinstg._box._form.rowcol"]
        self.assertEqual(col["y"], graphic["y"] + 1)
        self.assertGreater(col["x"], graphic["x"] + graphic["w"])
        g.click("_box.OK")
        self.assertEqual(g.status(), 0)
        self.assertEqual(self.results(), (b"", b""))

    def test_a_comment_cut_at_its_room_keeps_its_line(self):
        # 79 characters fill the value; the next comment still starts a line.
        self.picture()
        self.area.menu("info", "Comment=" + "x" * 85, "Comment=Next", "Comment=DONE")
        g = self.run_gui("info")
        ws = g.wait(lambda w, f: any(p.endswith("._comment") for p in w), "comment")
        comments = [w["label"] for p, w in ws.items() if p.endswith("._comment")]
        self.assertEqual(comments, ["x" * 79 + "\nNext"])
    def test_labels_from_the_menu_and_removed_buttons(self):
        self.picture()
        self.area.menu("m", "Comment=x", "OK_BUTTON=Continue", "PREV_BUTTON=Back",
                       "HELP_BUTTON=", "CANCEL_BUTTON=Stop right now!")
        g = self.run_gui("m")
        ws = g.wait(lambda w, f: "ztinstg._box.OK" in w, "main window")
        self.assertEqual(ws["ztinstg._box.OK"]["label"], "Continue")
        self.assertEqual(ws["ztinstg._box.Cancel"]["label"], "Stop right now")  # 14 characters
        self.assertNotIn("ztinstg._box.Help", ws)
        self.assertNotIn("ztinstg._box.Previous", ws)

        self.area.menu("m", "Comment=x", "OK_BUTTON=", "CANCEL_BUTTON=")
        g = self.run_gui("m")
        ws = g.wait(lambda w, f: "ztinstg._box.Help" in w, "main window")
        self.assertNotIn("ztinstg._box.OK", ws)
        self.assertNotIn("ztinstg._box.Cancel", ws)

    def test_titles_by_menu(self):
        self.picture()
        self.area.write("shared/l", plain_list_bytes(["one"]))
        for menu, title in (("read", "README Review"), ("asgn", "Install Configuration")):
            self.area.menu(menu, "InputFile=shared/l")
            g = self.run_gui(menu)
            ws = g.wait(lambda w, f: "ztinstg._box" in w, "main window")
            self.assertEqual(ws["ztinstg"]["title"], title)
            if menu == "asgn":
                # 550 pixels wide, or wider for a list that needs more.
                box, lw = ws["ztinstg._box"], g.pick(ws, "list")
                self.assertGreaterEqual(box["w"], 550)
                self.assertLessEqual(lw["x"] + lw["w"], box["x"] + box["w"])
            g.close()
        self.area.menu("asgn", "Comment=x")
        g = self.run_gui("asgn")
        ws = g.wait(lambda w, f: "ztinstg._box" in w, "main window")
        self.assertEqual(ws["ztinstg._box"]["w"], 550)

    def test_prev_writes_results(self):
        self.picture()
        self.area.menu("m", "MultiSelect=A", "MultiSelect=B")
        g = self.run_gui("m", "01")
        g.click("Previous")
        self.assertEqual(g.status(), 52)
        self.assertEqual(self.results(), (b"01\n", b"2 \n"))

    def test_cancel_question(self):
        self.picture()
        self.area.menu("m", "MultiSelect=A")
        self.area.write("shared/cancel", "old contents")
        g = self.run_gui("m", "1")
        g.click("_box.Cancel")
        d, dw = g.dialog_widgets("Cancel")
        self.assertEqual(dw[".dialog"]["message"], "Warning: Are you sure you want to cancel?")
        self.assertGreater(dw[".dialog.Symbol"]["w"], 4, "the warning symbol is shown")
        self.assertEqual(dw[".dialog.OK"]["label"], "  Yes  ")
        self.assertEqual(dw[".dialog.Cancel"]["label"], "  No   ")
        g.close_dialog(d, ".dialog.Cancel")
        self.assertTrue(g.running())
        g.click("_box.Cancel")
        d = g.dialog("Cancel")
        g.click(d + ".dialog.OK")
        self.assertEqual(g.status(), 51)
        self.assertEqual(self.area.read("shared/cancel"), b"")
        self.assertEqual(self.results(), (None, None))

    def test_cancel_marker_when_shared_is_not_writable(self):
        # The marker cannot be made: the run still ends as cancelled, and
        # says why.
        self.picture()
        self.area.menu("m", "Comment=x")
        os.mkdir(self.area.path("shared/cancel"))
        g = self.run_gui("m")
        g.click("_box.Cancel")
        g.click(g.dialog("Cancel") + ".dialog.OK")
        self.assertEqual(g.status(), 51)
        self.assertIn(b"shared/cancel", g.stderr())


class EightBitScreen(Case):
    screen = "1024x768x8"

    def test_menu_with_a_picture_of_many_colours(self):
        rows = "".join("".join(chr(48 + (x + y) % 70) for x in range(70)) + "\n"
                       for y in range(20))
        colours = "".join("%s c #%02x%02x%02x\n" % (chr(48 + i), i * 3, 255 - i * 3, i * 2)
                          for i in range(70))
        self.area.write("shared/vexla.xpm2", "70 20 70 1\n" + colours + rows)
        self.area.menu("m", "MultiSelect=A")
        g = self.run_gui("m")
        ws = g.wait(lambda w, f: "ztinstg._box._form.graphic" in w, "main window")
        self.assertGreaterEqual(ws["ztinstg._box._form.graphic"]["w"], 70)
        g.click("_box.OK")
        self.assertEqual(g.status(), 0)


class GreyScreen(Case):
    screen = "1024x768x8"
    xvfb_extra = ("-cc", "1")

    def test_menu_on_a_grey_scale_screen(self):
        self.area.write("shared/vexla.xpm2", "3 1 3 1\na c red g grey40\nb c blue\nc m white\nabc\n")
        self.area.menu("m", "MultiSelect=A")
        g = self.run_gui("m", "1")
        ws = g.wait(lambda w, f: "ztinstg._box._form.graphic" in w, "main window")
        self.assertGreaterEqual(ws["ztinstg._box._form.graphic"]["w"], 3)
        g.click("_box.OK")
        self.assertEqual(g.status(), 0)
        self.assertEqual(self.area.read(".zttemp"), b"1\n")


def plain_list_bytes(texts):
    return b"".join(t.encode() + b"\x12\n" for t in texts)


if __name__ == "__main__":
    unittest.main()
