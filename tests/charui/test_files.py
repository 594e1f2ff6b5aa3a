"""The files ztinstc writes: a link planted at a result file or at .ztterm
is replaced, never written through (the file it leads to keeps its bytes);
an answer that cannot be written (a full file system) ends with status 53
and leaves the earlier result files as they were."""

import os
import unittest

from harness import PROG, Case, can_unshare, full_disk, full_disk_results, plain_list

PROMPT = "Please enter a new TERM value or type c to cancel:"


class Links(Case):
    def plant(self):
        """A victim outside the area, and where links may lead."""
        victim = os.path.join(self.area.top, "victim")
        with open(victim, "wb") as f:
            f.write(b"precious")
        return victim, os.path.join(self.area.top, "new")

    def assertUntouched(self, victim, new):
        with open(victim, "rb") as f:
            self.assertEqual(f.read(), b"precious")
        self.assertFalse(os.path.lexists(new))

    def test_result_files(self):
        victim, new = self.plant()
        os.symlink(victim, self.area.path(".zttemp"))
        os.symlink(new, self.area.path(".ztlist"))
        self.area.write("shared/l_pl", plain_list(["Alpha", "Beta", "Gamma"]))
        t = self.open_menu("pl", ["InputFile=shared/l_pl"], "010", wait="* 2 . Beta")
        t.send("o")
        self.assertEnds(t, 0, b"010\n", b"2 \n")
        self.assertUntouched(victim, new)
        self.assertFalse(os.path.islink(self.area.path(".zttemp")))
        self.assertFalse(os.path.islink(self.area.path(".ztlist")))

    def test_ztterm(self):
        victim, new = self.plant()
        os.symlink(victim, self.area.path(".ztterm"))
        t = self.open_menu("m", ["Comment=Hi"], term=None, wait=PROMPT)
        t.send("xterm")
        t.key("Enter")
        t.wait_for("   Hi")
        t.send("o")
        self.assertEqual(t.status(), 0)
        self.assertUntouched(victim, new)
        self.assertFalse(os.path.islink(self.area.path(".ztterm")))
        self.assertEqual(self.area.read(".ztterm"), b"xterm\n")


class FullDisk(Case):
    def setUp(self):
        super().setUp()
        if not can_unshare():
            self.skipTest("private mount namespaces need root and unshare")

    def test_answer_not_written(self):
        for key, in_status in (("o", 0), ("p", 52)):
            with self.subTest(key=key):
                self.area.write(".zttemp", "earlier temp")
                self.area.write(".ztlist", "earlier list")
                self.area.write("shared/l_pl", plain_list(["Alpha", "Beta", "Gamma"]))
                t = self.open_menu("pl", ["InputFile=shared/l_pl"], "010",
                                   wait="* 2 . Beta", prog=full_disk(self.area, PROG))
                t.send(key)
                # 53, not the status of the key (in_status): the answer is lost.
                self.assertNotEqual(in_status, 53)
                self.assertEqual(t.status(), 53)
                self.assertEqual(t.stderr(), b"Error:  Unable to close .zttemp.\n"
                                             b"Error:  Unable to close .ztlist.\n")
                temp, lst, names = full_disk_results(self.area)
                self.assertEqual((temp, lst), (b"earlier temp", b"earlier list"))
                self.assertEqual(names, [".ztlist", ".zttemp", "shared"])


if __name__ == "__main__":
    unittest.main()
