"""The window manager's close button: on a menu and on the progress screen
it asks the cancel question; on a dialog it is the dialog's Cancel or No.
No window is ever closed with the process left running."""

import os
import unittest

from gharness import WM_DELETE, Case

MAIN = "Install Configuration"


class CloseButton(Case):
    def setUp(self):
        super().setUp()
        if not WM_DELETE:
            self.skipTest("ZT_WM_DELETE not set")
        self.picture()

    def test_menu(self):
        self.area.menu("m", "MultiSelect=A", "MultiSelect=B")
        g = self.run_gui("m", "01")
        g.close_window(MAIN)
        d, dw = g.dialog_widgets("Cancel")
        self.assertEqual(dw[".dialog"]["message"], "Warning: Are you sure you want to cancel?")
        # Closing the question itself is No: back to the menu.  While it is
        # shown, closing the menu again asks nothing more.
        g.close_window(MAIN)
        g.close_window("Cancel")
        g.wait(lambda w, f: d not in w, "question closed")
        g.wait_window(MAIN)
        self.assertTrue(g.running())
        self.assertFalse(self.area.exists("shared/cancel"))
        # Asked again, Yes: cancelled.
        g.close_window(MAIN)
        g.click(g.dialog("Cancel") + ".dialog.OK")
        self.assertEqual(g.status(), 51)
        self.assertEqual(self.area.read("shared/cancel"), b"")
        self.assertEqual(self.results(), (None, None))

    def test_dialogs(self):
        # Each dialog closed by its window: the menu is back, nothing is
        # written, the program still runs.
        target = os.path.join(self.area.top, "dir")
        self.area.menu("dir", "VERIFY_NUM=", "CHECK_DIR=warn_miss", "Input=Directory:")
        self.area.write("shared/h_dir", "Some help\n")
        g = self.run_gui("dir")
        for press, title in (("_box.OK", "Error"), ("_box.Help", "Help Information")):
            g.click(press)
            d = g.dialog(title)
            g.close_window(title)
            g.wait(lambda w, f: d not in w, title + " closed")
        g.type_into("text_work", target)
        g.wait(lambda w, f: g.pick(w, "text_work")["value"] == target, "typed")
        g.click("_box.OK")
        d = g.dialog("Warning")
        g.close_window("Warning")  # the warning question's No
        g.wait(lambda w, f: d not in w, "warning closed")
        self.assertIsNone(self.area.read(".zttemp"))
        # The menu still answers, with the value typed.
        g.click("Previous")
        self.assertEqual(g.status(), 52)
        self.assertEqual(self.area.read(".zttemp"), target.encode())

    def test_progress_screen(self):
        self.area.write("shared/l_xpm2", "shared/vexla.xpm2\n")
        self.area.write("shared/l_pcnt", "x" * 10)
        g = self.run_gui("stat")
        g.wait(lambda w, f: f.get("percent") == " 10% Complete", "running")
        g.close_window("Installing Files...")
        d = g.dialog("Cancel")
        g.close_window("Cancel")
        g.wait(lambda w, f: d not in w, "No")
        self.assertTrue(g.running())
        g.close_window("Installing Files...")
        g.click(g.dialog("Cancel") + ".dialog.OK")
        self.assertEqual(g.status(), 51)
        self.assertEqual(self.area.read("shared/cancel"), b"")

    def test_menu_without_cancel_keeps_its_window(self):
        self.area.menu("m", "CANCEL_BUTTON=", "MultiSelect=A")
        g = self.run_gui("m")
        g.close_window(MAIN)
        # The close is handled (no question to ask); OK still answers.
        ws = g.wait(lambda w, f: "ztinstg._box.OK" in w, "menu")
        self.assertFalse(any(d.get("title") == "Cancel" for d in ws.values()))
        g.click("_box.OK")
        self.assertEqual(g.status(), 0)
        self.assertEqual(self.area.read(".zttemp"), b"0\n")


if __name__ == "__main__":
    unittest.main()
