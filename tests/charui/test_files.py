"""The files ztinstc writes: a link planted at a result file or at .ztterm
is replaced, never written through (the file it leads to keeps its bytes);
an answer that cannot be written (a full file system) ends with status 53
and leaves the earlier result files as they were."""

import os
import unittest

from harness import (PROG, Case, can_unshare, check_answer_not_written, full_disk, plain_list,
                     prepare_full_disk_answer)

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
        for key in ("o", "p"):  # OK, Prev: 53 in place of 0 or 52
            with self.subTest(key=key):
                prepare_full_disk_answer(self.area)
                t = self.run_menu("pl", "010", prog=full_disk(self.area, PROG))
                t.wait_for("* 2 . Beta")
                t.send(key)
                check_answer_not_written(self, t.status(), t.stderr())


if __name__ == "__main__":
    unittest.main()
