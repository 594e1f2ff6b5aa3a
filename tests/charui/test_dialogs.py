"""Help and list viewers, the terminal information screen, and the questions
on the message row."""

import unittest

from harness import Case, record_list

DASHES = "   " + "-" * 54
SEL0 = "   u,U = Up      d,D = Down    o = OK        c = Cancel"


class HelpViewer(Case):
    def test_lines_paging_and_unterminated_last_line(self):
        lines = ["line %02d" % i for i in range(30)]
        self.area.write("shared/h_hv", "\n".join(lines) + "\nnot shown")
        self.area.menu("hv", "Comment=Menu")
        t = self.run_menu("hv", height=12)  # help rows 1..8: P = 12 - 1 - 3 = 8
        t.wait_for("   Menu")
        t.send("h")
        self.assertRows(t, {0: "", 1: " =>line 00", 2: "   line 01", 8: "   line 07", 9: "",
                            10: SEL0})
        self.assertEqual(t.cursor(), (1, 0))
        t.send("D")
        t.wait_for(lambda ls: ls[1] == "   line 08" and ls[8] == " =>line 15")
        t.send("DD")
        t.wait_for(lambda ls: ls[1] == "   line 22" and ls[8] == " =>line 29")
        self.assertNotIn("not shown", t.text())
        t.send("d")
        t.wait_bells(1)
        t.send("x")
        t.wait_bells(2)
        t.send("o")
        t.wait_for("   Menu")
        # Cancel in the viewer only leaves the viewer.
        t.send("h")
        t.wait_for(" =>line 00")
        t.send("c")
        t.wait_for("   Menu")
        t.key("Enter")
        self.assertEqual(t.status(), 0)

    def test_long_lines_are_cut_and_missing_file_does_nothing(self):
        self.area.write("shared/h_hv", "x" * 100 + "\n" + "y" * 77 + "\nend\n")
        t = self.open_menu("hv", ["Comment=Menu"], width=100, wait="   Menu")
        t.send("h")
        # A viewer line holds 78 characters: the newline shown as a space
        # is the 78th of a 77-character line.
        self.assertRows(t, {1: " =>" + "x" * 78, 2: "   " + "y" * 77, 3: "   end"})
        t.send("o")
        t.wait_for("   Menu")
        t = self.open_menu("nohelp", ["Comment=Menu"], wait="   Menu")
        t.send("h")
        t.send("o")
        self.assertEqual(t.status(), 0)
        self.assertEqual(t.bells(), 0)

    def test_agre_shows_its_help_first(self):
        self.area.write("shared/h_agre", "License text\n")
        self.area.menu("agre", "Comment=Accept?", "OK_BUTTON=Accept")
        t = self.run_menu("agre")
        self.assertRows(t, {1: " =>License text", 3: SEL0})
        t.send("o")
        t.wait_for("   Accept?")
        t.send("o")
        self.assertEqual(t.status(), 0)

    def test_readme_menu_shows_the_picked_entry(self):
        self.area.write("shared/h_rd", "General\n")
        for n in (1, 2, 3):
            self.area.write("shared/h_rd%d" % n, "Topic %d\n" % n)
        t = self.open_menu("read", [
            "HELP_READS=rd", "SingleSelect=One", "SingleSelect=Two", "SingleSelect=Three"],
            wait="3 . Three")
        t.send("h")
        t.wait_for(" =>General")
        t.send("o")
        t.send("3")
        t.wait_for("* 3 . Three")
        t.send("h")
        t.wait_for(" =>Topic 3")
        t.send("o")
        t.wait_for("* 3 . Three")
        t.send("o")
        self.assertEnds(t, 0, b"001\n")


class ListAndInfo(Case):
    def start(self):
        self.area.write("shared/l_t", record_list([
            ("DEC VT100", "Supported", "vt100", "vt100a", "std", "Line A\rLine B\rLine C", "none"),
            ("Plain one", "Limited", "p1", "p1", "tpl", "", "gfx"),
            ("-dash", "x", "d", "d", "t", "", "g")]))
        t = self.open_menu("trm", ["InputTrs=shared/l_t", "LIST_BUTTON=List", "INFO_BUTTON=Info"],
                           wait="==>  DEC VT100")
        return t

    def test_selected_entries_viewer(self):
        t = self.start()
        t.send("l")  # nothing selected: nothing happens
        t.send("s")
        t.wait_for("==>* DEC VT100")
        t.send("jj")
        t.send("s")
        t.wait_for("==>* -dash")
        t.send("l")
        self.assertRows(t, {0: "", 1: "   Selected Entries:", 2: "", 3: " =>DEC VT100",
                            4: "   -dash", 5: "", 6: SEL0})
        t.send("j")
        t.wait_for(" =>-dash")
        t.key("Enter")
        t.wait_for("==>* -dash")
        self.assertEqual(t.bells(), 0)

    def test_terminal_information(self):
        t = self.start()
        t.send("i")
        self.assertRows(t, {0: "", 1: "DEC VT100", 2: "",
                            3: "Support category:  Supported",
                            4: "ZTTERM52 variable: vt100a",
                            5: "Graphics type:     none",
                            6: "Template:          std", 7: "",
                            8: "Line A", 9: "Line B", 10: "Line C", 11: "",
                            12: "Press any key to continue"})
        t.send("q")
        t.wait_for("==>  DEC VT100")
        t.send("j")
        t.send("i")
        self.assertRows(t, {1: "Plain one", 6: "Template:          tpl", 7: "", 8: "",
                            9: "Press any key to continue"})
        t.send(" ")
        t.wait_for("==>  Plain one")


class Questions(Case):
    def test_cancel_question(self):
        t = self.open_menu("q", ["MultiSelect=A"], wait="1 . A")
        t.send("c")
        t.wait_for("   Warning: Are you sure you want to cancel? (n)")
        self.assertEqual(t.cursor(), (2, 49))
        t.send("n")
        t.wait_for(DASHES)
        t.send("C")
        t.wait_for("cancel? (n)")
        t.send("y")
        self.assertEqual(t.status(), 51)
        self.assertNoResults()

    def test_cancel_from_input_and_information_screens(self):
        for lines in (["Input=Value:"], ["Comment=Info"]):
            with self.subTest(menu=lines):
                t = self.open_menu("q", lines, wait=DASHES)
                t.send("c")
                t.wait_for("cancel? (n)")
                t.send("Y")
                self.assertEqual(t.status(), 51)
                self.assertNoResults()


if __name__ == "__main__":
    unittest.main()
