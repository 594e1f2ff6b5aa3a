"""The terminal's own keys (arrows, Page Up/Down, Home, End, editing keys)
and the suite's ISO 8859-1 text, in a UTF-8 locale and in the C locale."""

import unittest

from harness import Case, record_list, poll, TIMEOUT

LOCALES = ("C.UTF-8", "C")


def terminal_list(names):
    return record_list([(n, "c", "t%d" % i, "t%d" % i, "t", "", "g")
                        for i, n in enumerate(names)])


class ArrowKeys(Case):
    def shown(self, t, first, cur):
        """Items first..first+9 on the screen, the cursor on `cur`."""
        want = [("==>  " if i == cur else "     ") + "item%02d" % i
                for i in range(first, first + 10)]
        t.wait_for(lambda ls: ls[:10] == want)

    def test_cursor_list_and_viewer(self):
        # 17 rows, no comments: P = 10 item rows; 25 items.
        steps = [("Down", 0, 1), ("NPage", 10, 19), ("NPage", 15, 24), ("Up", 15, 23),
                 ("Home", 0, 0), ("End", 15, 24), ("PPage", 5, 5), ("Up", 4, 4),
                 ("PPage", 0, 0)]
        for lang in LOCALES:
            with self.subTest(lang=lang):
                self.area.write("shared/l_t", terminal_list(["item%02d" % i for i in range(25)]))
                self.area.write("shared/h_pg", "".join("line %02d\n" % i for i in range(30)))
                t = self.open_menu("pg", ["InputTrs=shared/l_t"], height=17, lang=lang,
                                   wait="==>  item00")
                for key, first, cur in steps:
                    t.key(key)
                    self.shown(t, first, cur)
                self.assertEqual(t.bells(), 0)
                # Beyond either end, as the letters do: a beep.
                for n, key in enumerate(["Up", "PPage", "Home"], 1):
                    t.key(key)
                    t.wait_bells(n)
                t.key("End")
                self.shown(t, 15, 24)
                for n, key in enumerate(["Down", "NPage", "End"], 4):
                    t.key(key)
                    t.wait_bells(n)
                # The help viewer: 17 - 1 - 3 = 13 lines a page.
                t.send("h")
                t.wait_for(" =>line 00")
                t.key("End")
                t.wait_for(lambda ls: ls[1] == "   line 17" and ls[13] == " =>line 29")
                t.key("Home")
                t.wait_for(lambda ls: ls[1] == " =>line 00")
                t.key("NPage")
                t.wait_for(" =>line 25")
                t.key("Up")
                t.wait_for(" =>line 24")
                t.send("o")
                t.wait_for("==>  item24")
                t.send("o")
                self.assertEqual(t.status(), 0)
                self.assertEqual(t.bells(), 6)
                t.close()

    def test_beep_where_nothing_moves(self):
        self.area.write("shared/h_m", "help\n")
        screens = {
            "lettered": (["MultiSelect=A", "MultiSelect=B"], "2 . B"),
            "information": (["Comment=Hello"], "   Hello"),
            "input": (["Input=Value:"], "e = Edit Value:"),
        }
        keys = ["Up", "Down", "PPage", "NPage", "Home", "End", "Left"]
        for name, (lines, wait) in screens.items():
            with self.subTest(screen=name):
                t = self.open_menu("m", lines, wait=wait)
                before = t.screen()
                for n, key in enumerate(keys, 1):
                    t.key(key)
                    t.wait_bells(n)
                self.assertEqual(t.screen(), before)
                t.send("c")
                t.send("y")
                self.assertEqual(t.status(), 51)
                t.close()


class NativeText(Case):
    NAMES = [b"Caf\xe9 cr\xe8me", b"\xc4rger", b"\xc9t\xe9", b"Stra\xdfe \xd8se",
             b"ctl\x85\x9b\x1bx"]

    def test_latin1_names_shown_in_both_locales(self):
        self.area.write("shared/l_t", terminal_list(self.NAMES))
        self.area.write("shared/m_lat", b"Comment=Fran\xe7ais\nInputTrs=shared/l_t\n"
                                        b"FIND_BUTTON=Trouv\xe9\nSEARCH_LINE=Nom: \n")
        for lang in LOCALES:
            with self.subTest(lang=lang):
                t = self.run_menu("lat", lang=lang)
                if lang == "C.UTF-8":
                    # Each byte 0xA0-0xFF as the Unicode character of its
                    # number; control bytes as '?'.
                    self.assertRows(t, {1: "   Français", 2: "==>  Café crème", 3: "     Ärger",
                                        4: "     Été", 5: "     Straße Øse", 6: "     ctl???x",
                                        10: "   u,U = Up      f = Trouvé"})
                    # The typed text is compared in the native set too: É
                    # folds to é (0xE9), past ä (0xE4).
                    t.send("f")
                    t.wait_for("   Nom:")
                    t.send("ÉTÉ")
                    t.key("Enter")
                    t.wait_for(lambda ls: ls[2:4] == ["     Ärger", "==>  Été"])
                else:
                    # The bytes go out as they are, as a terminal of the
                    # native set shows them.
                    poll(lambda: b"Caf\xe9 cr\xe8me" in t.raw() and b"\xc9t\xe9" in t.raw(),
                         TIMEOUT, lambda: "Latin-1 bytes not sent: %r" % t.raw())
                self.assertNotIn(b"\x85", t.raw())
                self.assertNotIn(b"\x9b", t.raw())
                self.assertNotIn(b"\x1bx", t.raw())
                t.send("o")
                self.assertEqual(t.status(), 0)
                t.close()

    def test_typed_characters_stored_in_the_native_set(self):
        # In UTF-8 é is typed as its UTF-8 bytes, € has no native byte; a
        # terminal in the C locale sends é as the byte itself.
        cases = [("C.UTF-8", lambda t: t.send("é€ü"), 1, b"\xe9\xfc"),
                 ("C", lambda t: t.send_bytes(b"\xe9\x85\xfc"), 1, b"\xe9\xfc")]
        for lang, typing, beeps, stored in cases:
            with self.subTest(lang=lang):
                t = self.open_menu("in", ["Input=R\xe9pertoire:"], lang=lang, wait="e = Edit R")
                t.send("e")
                t.wait_for("New R")
                typing(t)
                t.wait_bells(beeps)
                t.key("Enter")
                if lang == "C.UTF-8":
                    t.wait_for("   Répertoire: éü")
                t.send("o")
                self.assertEqual(t.status(), 0)
                self.assertEqual(self.area.read(".zttemp"), stored)
                self.assertEqual(t.bells(), beeps)
                t.close()

    def test_editing_keys(self):
        t = self.open_menu("in", ["Input=Value:"], wait="e = Edit Value:")
        t.send("e")
        t.wait_for("New Value:")
        # Backspace, Ctrl-U (the whole line), Ctrl-W (the last word); a
        # backspace on nothing and a control key beep.
        t.send("abc")
        t.key("BSpace")
        t.wait_for("   New Value: ab")
        t.key("C-u")
        t.key("BSpace")
        t.wait_bells(1)
        t.send("one two")
        t.key("C-w")
        t.wait_for(lambda ls: ls[2] == "   New Value: one")
        t.key("Tab")
        t.wait_bells(2)
        t.send("x" * 120)
        # A text wider than the row shows its end, the cursor after it.
        t.wait_for(lambda ls: ls[2].endswith("x" * 60))
        self.assertEqual(len(t.row(2)), 79)
        self.assertEqual(t.cursor(), (2, 79))
        t.key("Enter")
        t.wait_for("   Value: one xxx")
        t.send("o")
        self.assertEqual(t.status(), 0)
        self.assertEqual(self.area.read(".zttemp"), (b"one " + b"x" * 120)[:99])


if __name__ == "__main__":
    unittest.main()
