"""The list screen: rows, highlight and selection, buttons and their
sensitivity, search, and the selected-entries and information dialogs."""

import unittest

from gharness import DOUBLE_CLICK, DOUBLE_CLICK_GAP, Case, plain_list, record_list


def terminals(*names, detail=""):
    return record_list([(n, "Supported", n.lower(), n.lower(), "std", detail, "none")
                        for n in names])


LIST = "ztinstg._box._form.rowcol.listbox.listSW.list"


class PlainList(Case):
    def setUp(self):
        super().setUp()
        self.picture()
        self.area.write("shared/fruit", plain_list(["apple", "banana", "cherry", "-date"]))

    def test_rows_first_highlight_and_result(self):
        self.area.menu("fruit", "InputFile=shared/fruit", "ALL_BUTTON=All", "NONE_BUTTON=None",
                       "LIST_BUTTON=List", "INFO_BUTTON=Info", "SELECT_BUTTON=Select")
        g = self.run_gui("fruit", "0110")
        ws = g.wait(lambda w, f: LIST in w and "ztinstg._box._form.info_button" in w, "list")
        lw = ws[LIST]
        self.assertEqual(lw["items"], ["* apple", "  banana", "  cherry", "  -date"])
        self.assertEqual((lw["highlighted"], lw["visible"], lw["w"]), ([1], 12, 600))
        # No select button on a plain list; the others in order, 80 x 28.
        self.assertNotIn("ztinstg._box._form.select_button", ws)
        buttons = sorted((w["x"], p.rsplit(".", 1)[1], w["w"], w["h"]) for p, w in ws.items()
                         if p.endswith("_button"))
        self.assertEqual([b[1:] for b in buttons],
                         [("list_button", 80, 28), ("all_button", 80, 28),
                          ("none_button", 80, 28), ("info_button", 80, 28)])
        # Control-click adds a row: the selections follow the highlight.
        g.click_row(4, modifier="ctrl")
        g.wait(lambda w, f: w[LIST]["highlighted"] == [1, 4], "rows 1 and 4")
        ws = g.wait(lambda w, f: w[LIST]["items"][3] == "* -date", "marks")
        g.click("_box.OK")
        self.assertEqual(g.status(), 0)
        self.assertEqual(self.results(), (b"1001\n", b"1 \n4 \n"))

    def test_all_none_and_sensitivity(self):
        self.area.menu("fruit", "InputFile=shared/fruit", "ALL_BUTTON=All", "NONE_BUTTON=None",
                       "LIST_BUTTON=List")
        g = self.run_gui("fruit")
        sens = lambda ws: {n: ws["ztinstg._box._form." + n]["sensitive"]  # noqa: E731
                           for n in ("all_button", "none_button", "list_button")}
        ws = g.wait(lambda w, f: LIST in w, "list")
        self.assertEqual(sens(ws), {"all_button": True, "none_button": True, "list_button": True})
        g.click("all_button")
        ws = g.wait(lambda w, f: w[LIST]["items"][2] == "* cherry", "all marked")
        self.assertEqual(ws[LIST]["highlighted"], [])
        self.assertEqual(sens(ws), {"all_button": False, "none_button": True, "list_button": True})
        g.click("list_button")
        d = g.dialog("Selected Entries")
        ws = g.wait(lambda w, f: any(p.startswith(d) and p.endswith(".list") for p in w), "list")
        sel = [w for p, w in ws.items() if p.startswith(d) and p.endswith(".list")][0]
        self.assertEqual(sel["items"], ["apple", "banana", "cherry", "-date"])
        sw = ws[[p for p in ws if p.startswith(d) and p.endswith(".listSW")][0]]
        self.assertEqual((sw["w"], sel["visible"]), (400, 12))
        self.assertEqual(ws[d + ".Help.Cancel"]["label"], "  OK  ")
        self.assertNotIn(d + ".Help.OK", ws)
        g.click(d + ".Help.Cancel")
        g.wait(lambda w, f: d not in w, "closed")
        g.click("none_button")
        ws = g.wait(lambda w, f: w[LIST]["items"][0] == "  apple", "none marked")
        self.assertEqual(sens(ws), {"all_button": True, "none_button": False,
                                    "list_button": False})
        g.click("Previous")
        self.assertEqual(g.status(), 52)
        self.assertEqual(self.results(), (b"0000\n", b""))

    def test_search(self):
        self.area.write("shared/many", plain_list(["item%02d" % i for i in range(40)]))
        self.area.menu("many", "InputFile=shared/many", "SEARCH_LINE=Find:")
        g = self.run_gui("many")
        ws = g.wait(lambda w, f: "ztinstg._box._form.rowcol1.search_line" in w, "search")
        self.assertEqual(ws["ztinstg._box._form.rowcol1.search_line"]["label"], "Find:")
        self.assertEqual(ws["ztinstg._box._form.rowcol1.text_work"]["columns"], 25)
        g.type_into("rowcol1.text_work", "ITEM2")
        # item00 to item19 are less: row 20 (item19) on top, item20 second.
        g.wait(lambda w, f: w[LIST]["top"] == 20, "item19 on top")
        # Past every item: the last one is the top row, the rest of the list
        # empty.
        g.key("BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "z")
        g.wait(lambda w, f: w[LIST]["top"] == 40 and w[LIST]["rows"][0][0] == 40, "item39 on top")

    def test_last_menu_starts_without_highlight(self):
        self.area.menu("last", "InputFile=shared/fruit")
        g = self.run_gui("last", "01")
        ws = g.wait(lambda w, f: LIST in w, "list")
        self.assertEqual(ws[LIST]["highlighted"], [])
        self.assertEqual(ws[LIST]["items"][1], "* banana")
        g.click("_box.OK")
        self.assertEqual(g.status(), 0)
        self.assertEqual(self.results(), (b"0100\n", b"2 \n"))


class TerminalList(Case):
    def setUp(self):
        super().setUp()
        self.picture()
        self.area.write("shared/terms", terminals("VT100", "VT220", "Xterm",
                                                  detail="A terminal\rof some kind"))

    def menu(self, name="term", *more):
        self.area.menu(name, "InputTrs=shared/terms", "PATTERN_DIR=trs", "SELECT_BUTTON=Select",
                       "INFO_BUTTON=Info", "LIST_BUTTON=List", *more)

    def test_seed_marks_select_button_and_result(self):
        self.menu()
        g = self.run_gui("term", "0100")
        ws = g.wait(lambda w, f: LIST in w and "ztinstg._box._form.info_button" in w, "list")
        self.assertEqual(ws[LIST]["items"], ["  VT100", "* VT220", "  Xterm"])
        self.assertEqual(ws[LIST]["highlighted"], [1])
        self.assertTrue(ws["ztinstg._box._form.select_button"]["sensitive"])
        # Highlighting does not select on a terminal list; the select button does.
        g.click_row(3, modifier="ctrl")
        g.wait(lambda w, f: w[LIST]["highlighted"] == [1, 3], "two rows")
        g.click("select_button")
        ws = g.wait(lambda w, f: w[LIST]["items"] == ["* VT100", "* VT220", "* Xterm"], "marks")
        self.assertEqual(ws[LIST]["highlighted"], [])
        self.assertFalse(ws["ztinstg._box._form.select_button"]["sensitive"])
        self.assertFalse(ws["ztinstg._box._form.info_button"]["sensitive"])
        g.click_row(2)
        g.wait(lambda w, f: w[LIST]["highlighted"] == [2], "row 2")
        g.click("select_button")
        g.wait(lambda w, f: w[LIST]["items"][1] == "  VT220", "VT220 unmarked")
        g.click("_box.OK")
        self.assertEqual(g.status(), 0)
        self.assertEqual(self.results(), (b"101\n", b"vt100\nxterm\n"))

    def test_double_click_and_info(self):
        self.menu()
        self.area.write("trs/vt220.trs", "")  # a terminal with a definition starts chosen
        g = self.run_gui("term", *DOUBLE_CLICK, click_gap=DOUBLE_CLICK_GAP)
        g.wait(lambda w, f: w[LIST]["items"][1] == "* VT220", "VT220 marked")
        g.click_row(2, repeat=2)
        g.wait(lambda w, f: w[LIST]["items"][1] == "  VT220", "double-click unmarks")
        g.click_row(3)
        g.wait(lambda w, f: w[LIST]["highlighted"] == [3], "row 3")
        g.click("info_button")
        d, dw = g.dialog_widgets("Terminal Information")
        self.assertEqual(dw[".Info"]["message"],
                         "Support category:  Supported\nZTTERM52 variable: xterm\n"
                         "Graphics type:     none\nTemplate:          std\n\n"
                         "A terminal\nof some kind")
        self.assertEqual(dw[".Info.Cancel"]["label"], "  OK  ")
        self.assertNotIn(".Info.OK", dw)
        g.close_dialog(d, ".Info.Cancel")
        g.click("_box.OK")
        self.assertEqual(g.status(), 0)
        self.assertEqual(self.results(), (b"000\n", b""))

    def test_double_click_elsewhere_does_not_select(self):
        self.menu("other")
        g = self.run_gui("other", *DOUBLE_CLICK, click_gap=DOUBLE_CLICK_GAP)
        g.click_row(2, repeat=2)
        g.wait(lambda w, f: w[LIST]["highlighted"] == [2], "row 2")
        g.click("_box.OK")
        self.assertEqual(g.status(), 0)
        self.assertEqual(self.results(), (b"000\n", b""))


class BigList(Case):
    def test_three_thousand_rows(self):
        self.picture()
        self.area.write("shared/big", plain_list(["entry %04d" % i for i in range(3000)]))
        self.area.menu("big", "InputFile=shared/big", "ALL_BUTTON=All")
        g = self.run_gui("big")
        ws = g.wait(lambda w, f: len(w[LIST]["items"]) == 3000, "rows")
        g.click("all_button")
        g.wait(lambda w, f: w[LIST]["items"][2999] == "* entry 2999", "all marked")
        # One row, then the highlight stretched to the end by the keyboard.
        g.click_row(1)
        g.wait(lambda w, f: w[LIST]["items"][2999] == "  entry 2999", "one left")
        g.key("shift+ctrl+End")
        ws = g.wait(lambda w, f: w[LIST]["items"][2999] == "* entry 2999", "all again")
        self.assertEqual(len(ws[LIST]["highlighted"]), 3000)
        g.click("_box.OK")
        self.assertEqual(g.status(), 0)
        self.assertEqual(self.area.read(".zttemp"), b"1" * 3000 + b"\n")
        del ws


if __name__ == "__main__":
    unittest.main()
