"""Paging, one-up/one-down scrolling and find on a cursor list."""

import unittest

from harness import Case, record_list


def terminal_list(names):
    return record_list([(n, "c", n, n, "t", "", "g") for n in names])


class Paging(Case):
    # No comments: items from row 0; 17 rows leave P = 17 - 0 - 7 = 10.
    HEIGHT = 17

    def start(self, count=25):
        self.area.write("shared/l_t", terminal_list(["item%02d" % i for i in range(count)]))
        self.area.menu("pg", "InputTrs=shared/l_t")
        return self.run_menu("pg", height=self.HEIGHT)

    def shown(self, t, first, cur):
        """Wait for items first..first+9 with the cursor on `cur`."""
        want = [("==>  " if i == cur else "     ") + "item%02d" % i for i in range(first, first + 10)]
        t.wait_for(lambda ls: ls[:10] == want)

    def test_page_down_and_up(self):
        t = self.start()
        self.shown(t, 0, 0)
        t.send("d")
        self.shown(t, 0, 1)
        t.send("D")
        self.shown(t, 10, 19)
        t.key("C-f")
        self.shown(t, 15, 24)
        self.assertEqual(t.bells(), 0)
        t.send("J")
        t.wait_bells(1)
        t.send("U")
        self.shown(t, 5, 14 - 9)
        t.key("C-b")
        self.shown(t, 0, 0)
        t.send("K")
        t.wait_bells(2)

    def test_one_down_scrolls_one_up_follows(self):
        t = self.start()
        self.shown(t, 0, 0)
        t.send("j" * 9)
        self.shown(t, 0, 9)
        t.send("d")
        self.shown(t, 1, 10)
        t.send("u" * 9)
        self.shown(t, 1, 1)
        t.send("k")
        self.shown(t, 0, 0)
        t.send("u")
        t.wait_bells(1)
        t.send("D" * 3)
        self.shown(t, 15, 24)
        t.send("d")
        t.wait_bells(2)

    def test_screen_too_small_for_items(self):
        # 7 rows leave no item row: paging moves nothing.
        self.area.write("shared/l_t", terminal_list(["a", "b"]))
        t = self.open_menu("pg", ["InputTrs=shared/l_t"], height=7, wait="o = OK")
        t.send("d")
        t.wait_bells(1)
        t.send("o")
        self.assertEqual(t.status(), 0)


class Find(Case):
    def start(self, names):
        self.area.write("shared/l_t", terminal_list(names))
        t = self.open_menu("fd", [
            "InputTrs=shared/l_t", "FIND_BUTTON=Find", "SEARCH_LINE=Search: "],
            wait="f = Find")
        return t

    def find(self, t, text):
        t.send("f")
        t.wait_for(lambda ls: "   Search:" in ls)
        if text:
            t.send(text)
        t.key("Enter")
        t.wait_for("   " + "-" * 54)

    def test_find_cases(self):
        # (items, typed text, rows shown from row 0 after the find, beeps)
        cases = [
            (["apple", "banana", "cherry"], "B", ["     apple", "==>  banana", "     cherry"], 0),
            (["apple", "banana", "cherry"], "z", ["     banana", "==>  cherry"], 1),
            (["apple", "banana", "cherry"], "", ["==>  apple", "     banana"], 0),
            (["apple", "banana", "cherry"], "APP", ["==>  apple", "     banana"], 0),
            # A leading minus compares as '|', after every letter.
            (["apple", "zebra", "-misc"], "zz", ["     zebra", "==>  -misc"], 0),
            # '+' in an item reads as a space unless typed there.
            (["a+c", "a b"], "a ", ["==>  a+c", "     a b"], 0),
            (["a b", "a+b"], "a+", ["     a b", "==>  a+b"], 0),
        ]
        for names, typed, rows, beeps in cases:
            with self.subTest(names=names, typed=typed):
                t = self.start(names)
                self.find(t, typed)
                t.wait_for(lambda ls: ls[: len(rows)] == rows)
                if beeps:
                    t.wait_bells(beeps)
                else:
                    t.send("o")
                    self.assertEqual(t.status(), 0)
                    self.assertEqual(t.bells(), 0)
                t.close()

    def test_find_without_label_beeps(self):
        self.area.write("shared/l_t", terminal_list(["a"]))
        t = self.open_menu("fd", ["InputTrs=shared/l_t"], wait="==>  a")
        t.send("f")
        t.wait_bells(1)


if __name__ == "__main__":
    unittest.main()
