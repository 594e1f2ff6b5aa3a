"""The files ztinstg writes: a link planted at a result file or at
shared/cancel is replaced, never written through (the file it leads to
keeps its bytes); an answer that cannot be written (a full file system)
ends with status 53 and leaves the earlier result files as they were."""

import os
import unittest

from gharness import PROG, Case
from harness import can_unshare, check_answer_not_written, full_disk, prepare_full_disk_answer


class Links(Case):
    def setUp(self):
        super().setUp()
        self.picture()
        self.victim = os.path.join(self.area.top, "victim")
        with open(self.victim, "wb") as f:
            f.write(b"precious")
        self.new = os.path.join(self.area.top, "new")

    def assertUntouched(self):
        with open(self.victim, "rb") as f:
            self.assertEqual(f.read(), b"precious")
        self.assertFalse(os.path.lexists(self.new))

    def test_result_files(self):
        os.symlink(self.victim, self.area.path(".zttemp"))
        os.symlink(self.new, self.area.path(".ztlist"))
        self.area.menu("m", "MultiSelect=A", "MultiSelect=B")
        g = self.run_gui("m", "01")
        g.click("_box.OK")
        self.assertEqual(g.status(), 0)
        self.assertEqual(self.results(), (b"01\n", b"2 \n"))
        self.assertUntouched()
        self.assertFalse(os.path.islink(self.area.path(".zttemp")))

    def test_cancel_marker(self):
        os.symlink(self.victim, self.area.path("shared/cancel"))
        self.area.menu("m", "MultiSelect=A", "MultiSelect=B")
        g = self.run_gui("m")
        g.click("_box.Cancel")
        g.click(g.dialog("Cancel") + ".dialog.OK")
        self.assertEqual(g.status(), 51)
        self.assertUntouched()
        self.assertFalse(os.path.islink(self.area.path("shared/cancel")))
        self.assertEqual(self.area.read("shared/cancel"), b"")


class FullDisk(Case):
    def setUp(self):
        super().setUp()
        if not can_unshare():
            self.skipTest("private mount namespaces need root and unshare")
        self.picture()

    def test_answer_not_written(self):
        for button in ("_box.OK", "Previous"):  # 53 in place of 0 or 52
            with self.subTest(button=button):
                prepare_full_disk_answer(self.area)
                g = self.run_gui("pl", "010", prog=full_disk(self.area, PROG))
                g.click(button)
                check_answer_not_written(self, g.status(), g.stderr())


if __name__ == "__main__":
    unittest.main()
