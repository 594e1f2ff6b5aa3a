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
        d = g.dialog("Error")
        ws = g.wait(lambda w, f: d + ".dialog" in w, "error")
        self.assertEqual(ws[d + ".dialog"]["message"],
                         "Error:  You must make at least one selection.")
        self.assertEqual(ws[d + ".dialog.OK"]["label"], "  OK  ")
        self.assertNotIn(d + ".dialog.Cancel", ws)
        self.assertNotIn(d + ".dialog.Help", ws)
        g.click(d + ".dialog.OK")
        g.wait(lambda w, f: d not in w, "error gone")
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
        d = g.dialog("Error")
        g.click(d + ".dialog.OK")
        g.wait(lambda w, f: d not in w, "error gone")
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
            d = g.dialog("Error")
            ws = g.wait(lambda w, f: d + ".dialog" in w, "error")
            self.assertEqual(ws[d + ".dialog"]["message"], message)
            self.assertEqual(ws[d + ".dialog.OK"]["label"], "Next")
            g.click(d + ".dialog.OK")
            g.wait(lambda w, f: d not in w, "error gone")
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
        d = g.dialog("Warning")
        ws = g.wait(lambda w, f: d + ".do_warn" in w, "warning")
        self.assertTrue(os.path.isdir(target))
        self.assertEqual(ws[d + ".do_warn"]["message"],
                         "Warning: This is not an install area. Continue?")
        self.assertEqual(ws[d + ".do_warn.OK"]["label"], "  Yes  ")
        self.assertEqual(ws[d + ".do_warn.Cancel"]["label"], "  No   ")
        g.click(d + ".do_warn.Cancel")
        g.wait(lambda w, f: d not in w, "warning gone")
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
        d = g.dialog("Help Information")
        ws = g.wait(lambda w, f: d + ".Help.text_s" in w, "help")
        sw = ws[d + ".Help.text_s"]
        self.assertEqual((sw["w"], sw["h"]), (400, 200))
        text = [w for p, w in ws.items() if p.endswith(".text_w")][0]
        self.assertEqual(text["value"], "First line\nSecond line\n")
        self.assertEqual(ws[d + ".Help.Cancel"]["label"], "  OK  ")
        self.assertNotIn(d + ".Help.OK", ws)
        self.assertNotIn(d + ".Help.Help", ws)
        g.click(d + ".Help.Cancel")
        g.wait(lambda w, f: d not in w, "help gone")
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
        d = g.dialog("License Information")
        g.click(d + ".Help.Cancel")
        g.wait(lambda w, f: d not in w, "licence closed")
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
