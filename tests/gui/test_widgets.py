"""Toggles, the input field, and the error, warning and help dialogs."""

import os
import unittest

from gharness import Case


class Toggles(Case):
    def test_single_selection_seeded_101(self):
        self.picture()
        self.area.menu("one", "Comment=Pick one", "Comment=DONE", "SingleSelect=Small",
                       "SingleSelect=Medium", "SingleSelect=Large")
        g = self.run_gui("one", "101")
        ws = g.wait(lambda w, f: g.pick(w, "Large") is not None, "toggles")
        states = [g.pick(ws, n)["set"] for n in ("Small", "Medium", "Large")]
        self.assertEqual(states, [True, False, True])
        col = [p for p in ws if p.endswith(".Small")][0].rsplit(".", 1)[0]
        self.assertEqual(col, "ztinstg._box._form.rowcol.rowcol")
        # One of many: choosing Medium clears the others.
        g.click("Medium")
        g.wait(lambda w, f: g.pick(w, "Medium")["set"] and not g.pick(w, "Small")["set"],
               "Medium alone")
        g.click("_box.OK")
        self.assertEqual(g.status(), 0)
        self.assertEqual(self.results(), (b"010\n", b"2 \n"))

    def test_single_selection_needs_a_choice(self):
        self.picture()
        self.area.menu("one", "SingleSelect=A", "SingleSelect=B")
        g = self.run_gui("one")
        g.click("_box.OK")
        d, dw = g.dialog_widgets("Error")
        self.assertEqual(dw[".dialog"]["message"], "Error:  You must make at least one selection.")
        self.assertGreater(dw[".dialog.Symbol"]["w"], 4, "the error symbol is shown")
        self.assertEqual(dw[".dialog.OK"]["label"], "  OK  ")
        self.assertNotIn(".dialog.Cancel", dw)
        self.assertNotIn(".dialog.Help", dw)
        g.close_dialog(d, ".dialog.OK")
        g.click("B")
        g.click("_box.OK")
        self.assertEqual(g.status(), 0)
        self.assertEqual(self.results(), (b"01\n", b"2 \n"))

    def test_multiple_selection_counts_in_and_out(self):
        self.picture()
        self.area.menu("m", "MultiSelect=A", "MultiSelect=B", "MultiSelect=C", "MUST_SELECT=yes")
        g = self.run_gui("m", "100")
        g.click("A")  # out again: nothing selected
        g.wait(lambda w, f: not g.pick(w, "A")["set"], "A cleared")
        g.click("_box.OK")
        g.close_dialog(g.dialog("Error"), ".dialog.OK")
        g.click("C")
        g.click("_box.OK")
        self.assertEqual(g.status(), 0)
        self.assertEqual(self.results(), (b"001\n", b"3 \n"))


class InputField(Case):
    def test_seed_typing_and_result(self):
        self.picture()
        self.area.menu("dir", "Comment=Where?", "Comment=DONE", "Input=Directory:")
        g = self.run_gui("dir", "/opt/zt")
        ws = g.wait(lambda w, f: g.pick(w, "text_work") is not None, "field")
        field = g.pick(ws, "text_work")
        self.assertEqual((field["value"], field["columns"]), ("/opt/zt", 30))
        self.assertIn("ztinstg._box._form.rowcol.rowcol1.Directory:", ws)
        g.type_into("text_work", "/x")
        g.wait(lambda w, f: g.pick(w, "text_work")["value"].endswith("/x"), "typed")
        g.click("_box.OK")
        self.assertEqual(g.status(), 0)
        self.assertTrue(self.area.read(".zttemp").endswith(b"/x"))
        self.assertEqual(self.area.read(".ztlist"), b"")

    def test_keyboard_alone(self):
        self.picture()
        self.area.menu("dir", "Input=Directory:")
        g = self.run_gui("dir")
        ws = g.wait(lambda w, f: g.pick(w, "text_work") is not None, "field")
        g.wait_window("Install Configuration")
        box = ws["ztinstg._box"]
        # The field has the keyboard from the start.  (Without a window
        # manager the window under the pointer takes the keys.)
        self.xs.xdotool("mousemove", "--sync", box["x"] + 5, box["y"] + 5)
        self.xs.xdotool("type", "--delay", 30, "/typed")
        g.wait(lambda w, f: g.pick(w, "text_work")["value"] == "/typed", "typed")
        # Escape asks the cancel question, whose default answer is No.
        g.key("Escape")
        d, dw = g.dialog_widgets("Cancel")
        q = dw[".dialog"]
        self.xs.xdotool("mousemove", "--sync", q["x"] + 5, q["y"] + 5)
        g.key("Return")
        g.wait(lambda w, f: d not in w, "No")
        self.xs.xdotool("mousemove", "--sync", box["x"] + 5, box["y"] + 5)
        g.key("Return")
        self.assertEqual(g.status(), 0)
        self.assertEqual(self.area.read(".zttemp"), b"/typed")

    def test_required_and_numeric_checks(self):
        self.picture()
        self.area.menu("num", "VERIFY_NUM=yes", "OK_BUTTON=Next", "Input=Count:")
        g = self.run_gui("num")
        for text, message in (("", "Error:  This is a required entry."),
                              ("1a", "Error:  Input must be numeric characters."),
                              ("00", "Error:  Input must be non-zero.")):
            if text:
                g.type_into("text_work", text)
                g.wait(lambda w, f: g.pick(w, "text_work")["value"] == text, text)
            g.click("_box.OK")
            d, dw = g.dialog_widgets("Error")
            self.assertEqual(dw[".dialog"]["message"], message)
            self.assertEqual(dw[".dialog.OK"]["label"], "Next")
            g.close_dialog(d, ".dialog.OK")
            if text:
                g.click("text_work")
                g.key("ctrl+a", "BackSpace", *(["BackSpace"] * len(text)))
                g.wait(lambda w, f: g.pick(w, "text_work")["value"] == "", "cleared")
        g.type_into("text_work", "12")
        g.click("_box.OK")
        self.assertEqual(g.status(), 0)
        self.assertEqual(self.area.read(".zttemp"), b"12")

    def test_directory_made_at_ok_and_warning_question(self):
        self.picture()
        target = os.path.join(self.area.top, "new", "tree")
        self.area.menu("dir", "MAKE_DIR=yes", "CHECK_DIR=warn_miss", "Input=Directory:")
        g = self.run_gui("dir", target)
        g.click("_box.OK")
        d, dw = g.dialog_widgets("Warning")
        self.assertTrue(os.path.isdir(target))
        self.assertEqual(dw[".do_warn"]["message"], "Warning: This is not an install area. Continue?")
        self.assertEqual(dw[".do_warn.OK"]["label"], "  Yes  ")
        self.assertEqual(dw[".do_warn.Cancel"]["label"], "  No   ")
        g.close_dialog(d, ".do_warn.Cancel")
        self.assertIsNone(self.area.read(".zttemp"))
        g.click("_box.OK")
        g.click(g.dialog("Warning") + ".do_warn.OK")
        self.assertEqual(g.status(), 0)
        self.assertEqual(self.area.read(".zttemp"), target.encode())


class Help(Case):
    def test_help_dialog(self):
        self.picture()
        self.area.menu("inst", "Comment=x")
        self.area.write("shared/h_inst", "First line\nSecond line\n")
        g = self.run_gui("inst")
        g.click("_box.Help")
        d, dw = g.dialog_widgets("Help Information")
        sw = dw[".Help.text_s"]
        self.assertEqual((sw["w"], sw["h"]), (400, 200))
        text = [w for p, w in dw.items() if p.endswith(".text_w")][0]
        self.assertEqual(text["value"], "First line\nSecond line\n")
        self.assertEqual(dw[".Help.Cancel"]["label"], "  OK  ")
        self.assertNotIn(".Help.OK", dw)
        self.assertNotIn(".Help.Help", dw)
        g.close_dialog(d, ".Help.Cancel")
        # Without a help file the button does nothing.
        os.remove(self.area.path("shared/h_inst"))
        g.click("_box.Help")
        g.click("_box.OK")
        self.assertEqual(g.status(), 0)

    def test_licence_opens_at_once_and_readme_names(self):
        self.picture()
        self.area.menu("agre", "Comment=Do you agree?")
        self.area.write("shared/h_agre", "Terms.\n")
        g = self.run_gui("agre")
        g.close_dialog(g.dialog("License Information"), ".Help.Cancel")
        g.click("_box.OK")
        self.assertEqual(g.status(), 0)

        # The readme menu shows the text of the first selected entry.
        self.area.write("shared/docs", b"".join(t + b"\x12\n" for t in (b"One", b"Two", b"Three")))
        self.area.menu("read", "HELP_READS=rd", "InputFile=shared/docs")
        self.area.write("shared/h_rd", "none chosen\n")
        self.area.write("shared/h_rd2", "second text\n")
        g = self.run_gui("read")
        g.click_row(2)
        g.wait(lambda w, f: g.pick(w, "list")["highlighted"] == [2], "row 2")
        g.click("_box.Help")
        d = g.dialog("README Information")
        ws = g.wait(lambda w, f: any(p.endswith(".text_w") for p in w), "help")
        self.assertEqual([w for p, w in ws.items() if p.endswith(".text_w")][0]["value"],
                         "second text\n")

    def test_empty_help_file_warns(self):
        self.picture()
        self.area.menu("inst", "Comment=x")
        self.area.write("shared/h_inst", "")
        g = self.run_gui("inst")
        g.click("_box.Help")
        g.dialog("Help Information")
        self.assertEqual(g.stderr(), b"Warning: may not have read entire file!\n")


if __name__ == "__main__":
    unittest.main()
