"""The four screen kinds: rows, texts, cursor and keys."""

import unittest

from harness import Case, record_list, plain_list

DASHES = "   " + "-" * 54
SEL3 = "   o = OK        p = Prev      c = Cancel    h = Help"


def terminals(*names):
    """Terminal records (text, category, list name, variable, template,
    detail, graphics) named after `names`."""
    return record_list([(n, "Supported", n.lower(), n.lower(), "std", "", "none") for n in names])


class InformationScreen(Case):
    def test_rows_ok_and_prev_beeps(self):
        self.area.menu("info", "Comment=Line one", "Comment=DONE", "Comment=Line two")
        t = self.run_menu("info")
        self.assertRows(t, {0: "", 1: "   Line one", 2: "", 3: "   Line two", 4: DASHES, 5: "",
                            6: SEL3})
        self.assertEqual(t.cursor(), (6, 0))
        # No Prev key here, and no letters: both beep and change nothing.
        for n, k in enumerate("pa", 1):
            t.send(k)
            t.wait_bells(n)
        t.key("Enter")
        self.assertEnds(t, 0, b"", b"")

    def test_labels_from_the_menu(self):
        self.area.menu("info", "Comment=Hello", "OK_BUTTON=Accept", "PREV_BUTTON=Back",
                       "CANCEL_BUTTON=", "HELP_BUTTON=Explain")
        t = self.run_menu("info")
        self.assertRows(t, {1: "   Hello", 2: DASHES, 4: "   o = Accept    h = Explain"})
        # No Cancel button: no Cancel key.
        t.send("c")
        t.wait_bells(1)
        t.send("o")
        self.assertEnds(t, 0, b"")

    def test_keys_of_absent_buttons_beep(self):
        self.area.write("shared/h_m", "Help text\n")
        for lines, keys in ((["PREV_BUTTON=Back", "HELP_BUTTON="], "pPhH"),
                            (["PREV_BUTTON=", "CANCEL_BUTTON=", "Input=Value:"], "pc")):
            with self.subTest(lines=lines):
                t = self.open_menu("m", ["MultiSelect=A"] + lines, "1", wait="* 1 . A")
                for n, k in enumerate(keys, 1):
                    t.send(k)
                    t.wait_bells(n)
                self.assertTrue(t.running())
                t.send("o")
                self.assertEqual(t.status(), 0)
                t.close()


class LetteredList(Case):
    def test_multiple_selection(self):
        self.area.menu("comp", "Comment=Pick", "MultiSelect=Alpha", "MultiSelect=Beta",
                       "MultiSelect=Gamma")
        t = self.run_menu("comp", "001")
        self.assertRows(t, {1: "   Pick", 2: "     1 . Alpha", 3: "     2 . Beta",
                            4: "   * 3 . Gamma", 5: "", 6: DASHES, 7: "", 8: SEL3})
        self.assertEqual(t.cursor(), (6, 0))
        t.send("1")
        t.wait_for("   * 1 . Alpha")
        t.send("3")
        t.wait_for("     3 . Gamma")
        # A letter of no item beeps; upper case is not an item letter.
        t.send("4")
        t.wait_bells(1)
        t.send("A")
        t.wait_bells(2)
        t.send("o")
        self.assertEnds(t, 0, b"100\n", b"1 \n")

    def test_single_selection_keeps_the_last_letter(self):
        t = self.open_menu("one", [
            "SingleSelect=A", "SingleSelect=B", "SingleSelect=C"],
            wait="1 . A")
        t.send("1")
        t.wait_for("* 1 . A")
        t.send("2")
        t.wait_for("* 2 . B")
        self.assertEqual(t.row(0), "     1 . A")
        t.send("p")
        self.assertEnds(t, 52, b"010\n", b"2 \n")

    def test_must_select_shows_the_error_until_a_key(self):
        t = self.open_menu("must", [
            "MUST_SELECT=yes", "MultiSelect=A", "MultiSelect=B"],
            wait="2 . B")
        t.send("o")
        t.wait_for("   Error:  You must make at least one selection.  Press any key to continue")
        t.send("z")
        t.wait_for(DASHES)
        self.assertTrue(t.running())
        t.send("2")
        t.wait_for("* 2 . B")
        t.key("Enter")
        self.assertEnds(t, 0, b"01\n")

    def test_plain_list_file_is_lettered(self):
        self.area.write("shared/l_pl", plain_list(["Alpha", "-Other"]))
        self.area.menu("pl", "InputFile=shared/l_pl")
        t = self.run_menu("pl")
        self.assertRows(t, {0: "     1 . Alpha", 1: "     2 . -Other", 3: DASHES})
        t.send("2")
        t.wait_for("   * 2 . -Other")
        t.send("o")
        self.assertEqual(t.status(), 0)
        self.assertEqual(self.area.read(".ztlist"), b"2 \n")


class InputScreen(Case):
    def test_rows_edit_and_checks(self):
        self.area.menu("num", "Comment=How many?", "VERIFY_NUM=yes", "Input=Count:")
        t = self.run_menu("num", "5")
        self.assertRows(t, {0: "", 1: "   How many?", 2: "   Count: 5", 3: "",
                            4: "   e = Edit Count:", 5: "", 6: DASHES, 7: "", 8: SEL3})
        self.assertEqual(t.cursor(), (6, 0))
        t.send("e")
        t.wait_for("   New Count:")
        t.send("0")
        t.key("Enter")
        t.wait_for("   Error:  Input must be non-zero.  Press any key to continue")
        t.send(" ")
        t.wait_for(DASHES)
        self.assertEqual(t.row(2), "   Count: 5")
        t.send("e")
        t.wait_for("   New Count:")
        t.send("12")
        t.key("Enter")
        t.wait_for("   Count: 12")
        # Keys of other screens beep here.
        t.send("d")
        t.wait_bells(1)
        t.send("o")
        self.assertEnds(t, 0, b"12", b"")

    def test_required_entry_and_prev(self):
        t = self.open_menu("req", ["Input=Name:"], wait="e = Edit Name:")
        t.key("Enter")
        t.wait_for("Error:  This is a required entry.  Press any key to continue")
        t.send("x")
        t.wait_for(DASHES)
        t.send("P")
        self.assertEnds(t, 52, b"")

    def test_directory_warning_and_make_dir(self):
        t = self.open_menu("dir", [
            "CHECK_DIR=warn_miss", "MAKE_DIR=yes", "Input=Directory:"],
            "old", wait="   Directory: old")
        t.send("e")
        t.wait_for("New Directory:")
        t.send("new/sub/dir")
        t.key("Enter")
        t.wait_for("   Warning: This is not an install area. Continue? (y)")
        # The directory is made when the value is entered, before OK.
        self.assertTrue(self.area.exists("new/sub/dir"))
        t.send("n")
        t.wait_for(DASHES)
        self.assertEqual(t.row(0), "   Directory: old")
        t.send("e")
        t.wait_for("New Directory:")
        t.send("new/sub/dir")
        t.key("Enter")
        t.wait_for("Continue? (y)")
        t.key("Enter")
        t.wait_for("   Directory: new/sub/dir")
        t.send("o")
        self.assertEnds(t, 0, b"new/sub/dir")


    def test_long_typed_value_is_cut_at_99_on_a_clean_screen(self):
        t = self.open_menu("dir", ["CHECK_DIR=warn_miss", "Input=Where:"], wait="e = Edit Where:")
        t.send("e")
        t.wait_for("New Where:")
        t.send("d" * 150)
        t.key("Enter")
        lines = t.wait_for("Continue? (y)")
        self.assertEqual(lines[:5], ["   Where:", "", "   e = Edit Where:", "",
                                     "   Warning: This is not an install area. Continue? (y)"])
        t.send("y")
        t.wait_for("   Where: ddd")
        t.send("o")
        self.assertEnds(t, 0, b"d" * 99)


class CursorList(Case):
    LABELS = ("ALL_BUTTON=All", "NONE_BUTTON=None", "SELECT_BUTTON=Select", "FIND_BUTTON=Find",
              "INFO_BUTTON=Info", "LIST_BUTTON=List")

    def test_rows_legends_and_selection_keys(self):
        self.area.write("shared/l_t", terminals("Ansi", "Vt100", "Xterm"))
        self.area.menu("trm", "Comment=Terminals", "InputTrs=shared/l_t", *self.LABELS)
        t = self.run_menu("trm")
        self.assertRows(t, {
            0: "", 1: "   Terminals",
            2: "==>  Ansi", 3: "     Vt100", 4: "     Xterm", 5: "", 6: DASHES, 7: "",
            8: "   u,U = Up      a = All       s = Select    f = Find",
            9: "   d,D = Down    n = None      l = List      i = Info", 10: "", 11: SEL3})
        self.assertEqual(t.cursor(), (2, 3))
        t.send("d")
        t.wait_for("==>  Vt100")
        self.assertEqual(t.cursor(), (3, 3))
        t.send("s")
        t.wait_for("==>* Vt100")
        t.send("a")
        t.wait_for(lambda ls: ls[2:5] == ["   * Ansi", "==>* Vt100", "   * Xterm"])
        t.send("n")
        t.wait_for(lambda ls: ls[2:5] == ["     Ansi", "==>  Vt100", "     Xterm"])
        t.send("j")
        t.send("s")
        t.wait_for("==>* Xterm")
        # Printer-screen keys beep on a terminal list.
        for n, k in enumerate("rtx", 1):
            t.send(k)
            t.wait_bells(n)
        t.send("o")
        self.assertEnds(t, 0, b"001\n", b"xterm\n")

    def test_absent_labels_beep(self):
        self.area.write("shared/l_t", terminals("Ansi", "Vt100"))
        self.area.menu("trm", "InputTrs=shared/l_t")
        t = self.run_menu("trm")
        self.assertRows(t, {0: "==>  Ansi", 5: "   u,U = Up", 6: "   d,D = Down"})
        for n, k in enumerate("anfil", 1):
            t.send(k)
            t.wait_bells(n)
        self.assertEqual(t.row(0), "==>  Ansi")
        self.assertEqual(t.row(1), "     Vt100")

    def test_terminals_with_definitions_start_selected(self):
        self.area.write("shared/l_t", record_list([
            ("DEC VT100", "Supported", "vt100", "vt100", "std", "", "none"),
            ("DEC VT320", "Supported", "vt320", "vt220", "std", "", "none")]))
        self.area.write("trs/vt220.trs", "def\n")
        self.area.menu("trm", "InputTrs=shared/l_t", "PATTERN_DIR=trs")
        t = self.run_menu("trm", "1")
        self.assertRows(t, {0: "==>* DEC VT100", 1: "   * DEC VT320"})
        t.send("o")
        self.assertEnds(t, 0, b"11\n", b"vt100\nvt320 vt220\n")

    def test_printer_list_is_a_cursor_list(self):
        self.area.write("shared/l_p", record_list([("Laser A", "cat-a"), ("Matrix B", "cat-b")]))
        self.area.menu("prs", "PRINTERS_CHR=shared/l_p", "ASSIGN_BUTTON=Assign")
        t = self.run_menu("prs")
        # With an assign label it is the printer assignment screen: two more
        # rows below the list for the set-up line (its keys: test_printers).
        self.assertRows(t, {0: "==>  Laser A", 1: "     Matrix B", 5: "   " + "-" * 54,
                            7: "   u,U = Up      a = Assign"})
        t = self.open_menu("prs", ["PRINTERS_CHR=shared/l_p"], wait="==>  Laser A")
        t.send("d")
        t.send("s")
        t.wait_for("==>* Matrix B")
        t.send("o")
        self.assertEnds(t, 0, b"01\n", b"\x05\nMatrix B\x12\ncat-b\x12\n")

    def test_printer_menu_marks_each_printer_by_its_category(self):
        # On the menu prnt with both printer lists: (C) under 14 characters
        # of category, (G) under 23, else four blanks (not seen at the end of
        # a row).
        self.area.write("shared/l_p", record_list([("Laser", "c" * 13), ("Plotter", "g" * 14),
                                                   ("Photo", "x" * 23)]))
        t = self.open_menu("prnt", ["PRINTERS_BTH=shared/l_p"], wait="Photo")
        self.assertRows(t, {0: "==>  Laser (C)", 1: "     Plotter (G)", 2: "     Photo"})


if __name__ == "__main__":
    unittest.main()
