"""Signals, terminal resizes and menu or list files of any content."""

import os
import signal
import unittest

from harness import TIMEOUT, Case, plain_list, poll, record_list

SEL3 = "   o = OK        p = Prev      c = Cancel    h = Help"


class Signals(Case):
    def test_ending_signals_restore_the_terminal_and_write_nothing(self):
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            with self.subTest(sig=sig.name):
                self.area.menu("m", "MultiSelect=A", "MultiSelect=B")
                stty = self.area.path("stty.%s" % sig.name)
                t = self.run_menu("m", "11", after="stty -a > %s" % stty)
                t.wait_for("* 2 . B")
                os.kill(t.program_pid(), sig)
                self.assertEqual(t.status(), 128 + sig)
                self.assertNoResults()
                t.wait_for(lambda ls: os.path.exists(stty))
                with open(stty) as f:
                    modes = f.read().split()
                self.assertIn("echo", modes)
                self.assertIn("icanon", modes)
                # curses left the alternate screen it ran on.  (What the
                # program wrote reaches the recording through tmux, which may
                # still be passing on its last bytes when the program has
                # ended: wait for them.)
                poll(lambda: b"\x1b[?1049l" in t.raw()[-64:], TIMEOUT,
                     lambda: "alternate screen not left: %r" % t.raw()[-64:])


class Resize(Case):
    def test_resize_redraws_instead_of_beeping(self):
        self.area.write("shared/l_t", record_list(
            [("item%02d" % i, "c", "l", "v", "t", "", "g") for i in range(30)]))
        t = self.open_menu("m", ["InputTrs=shared/l_t"], wait="==>  item00")
        t.send("D")  # cursor on item33 -> item29 at the bottom of a 17-row page
        t.wait_for("==>  item29")
        t._tmux("resize-window", "-x", "60", "-y", "12")
        # Five item rows now; the cursor stays on the screen.
        t.wait_for(lambda ls: ls[4] == "==>  item29" and ls[11] == SEL3)
        t._tmux("resize-window", "-x", "80", "-y", "24")
        t.wait_for(lambda ls: ls[23] == "" and SEL3 in ls)
        t.send("o")
        self.assertEqual(t.status(), 0)
        self.assertEqual(t.bells(), 0)


class HostileFiles(Case):
    def test_menu_files_of_any_content(self):
        many = ["MultiSelect=item %d" % i for i in range(40)]
        cases = {
            "long key": [b"K" * 300 + b"=v", b"Comment=after"],
            "long value": [b"Comment=" + b"v" * 500, b"OK_BUTTON=" + b"L" * 100],
            "nul bytes": [b"Comment=a\0b", b"MultiSelect=\0\0", b"\0=\0"],
            "binary": [bytes(range(256)), b"Comment=after"],
            "no newline": [b"Comment=first", b"Comment=last"],
            "many items": [l.encode() for l in many],
            "escape codes": [b"Comment=\x1b]2;owned\x07\x1b[2J\x9b31m text", b"Input=\x1b[31mred"],
            "only equals": [b"=", b"==", b"="],
        }
        for name, lines in cases.items():
            with self.subTest(menu=name):
                data = b"\n".join(lines) + (b"" if name == "no newline" else b"\n")
                self.area.write("shared/m_m", data)
                t = self.run_menu("m")
                screen = t.wait_for(lambda ls: any(l.startswith("   " + "-" * 54) for l in ls))
                # No row runs over the screen width, control bytes show as '?'.
                self.assertTrue(all(len(l) <= 80 for l in screen))
                self.assertNotIn(b"owned\x07", t.raw())
                self.assertNotIn(b"\x1b[31mred", t.raw())
                # OK, or on an input screen: the error, then a confirmed cancel.
                for k in "ocycy":
                    t.send(k)
                self.assertIn(t.status(), (0, 51))
                t.close()

    def test_lines_are_cut_at_the_screen_and_items_at_91(self):
        self.area.write("shared/l_t", record_list([("A" * 3000, "B" * 3000, "c", "v", "t",
                                                     "D" * 3000, "g")]))
        self.area.menu("m", "Comment=" + "C" * 78, "InputTrs=shared/l_t", "INFO_BUTTON=Info")
        t = self.run_menu("m", width=120)
        # The comment keeps 79 bytes of its line, its newline among them.
        lines = t.wait_for("==>  AAA")
        self.assertEqual(lines[1], "   " + "C" * 78)
        self.assertEqual(lines[2], "==>  " + "A" * 59)
        t.send("i")
        lines = t.wait_for("Support category:")
        self.assertEqual(lines[3], "Support category:  " + "B" * 59)
        self.assertEqual(lines[8], "D" * 120)
        t.send("x")
        t.wait_for("==>  AAA")

    def test_list_files_of_any_content(self):
        cases = {
            "empty": b"",
            "header only": b"head\x05\n",
            "no record end": b"h\x05\nname\x12\ncat",
            "nul and high bytes": b"h\x05\n\0\xa9x\xff\x12\ncat\x12\n\x05\n",
            "many records": record_list([("t%d" % i, "c") for i in range(500)]),
        }
        for name, data in cases.items():
            with self.subTest(list=name):
                self.area.write("shared/l_t", data)
                t = self.open_menu("m", ["InputTrs=shared/l_t", "ALL_BUTTON=All",
                                         "FIND_BUTTON=Find", "INFO_BUTTON=Info",
                                         "LIST_BUTTON=List"], wait="o = OK")
                for k in ["D", "U", "d", "u", "a", "i", "x", "l", "o"]:
                    t.send(k)
                t.send("o")
                self.assertEqual(t.status(), 0)
                t.close()

    def test_list_file_that_is_a_directory_or_missing(self):
        os.makedirs(self.area.path("shared/l_dir"))
        for target in ("shared/l_dir", "shared/l_missing"):
            with self.subTest(target=target):
                self.area.write("shared/m_m", "InputFile=%s\n" % target)
                t = self.run_menu("m")
                self.assertEqual(t.status(), 0)
                self.assertIn(b"Error:  Unable to open", t.stderr())
                self.assertNoResults()

    def test_plain_list_with_more_items_than_letters(self):
        self.area.write("shared/l_p", plain_list(["p%d" % i for i in range(40)]))
        t = self.open_menu("m", ["InputFile=shared/l_p"], height=50, wait="     z . p30")
        # Items past the 31st have no letter and cannot be picked by a key.
        self.assertEqual(t.screen()[31], "       . p31")
        t.send(" ")
        t.wait_bells(1)
        t.send("z")
        t.wait_for("   * z . p30")
        t.send("o")
        self.assertEqual(t.status(), 0)
        self.assertEqual(self.area.read(".ztlist"), b"31 \n")


if __name__ == "__main__":
    unittest.main()
