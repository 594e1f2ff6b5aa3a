"""The worked example of the menu files' manual page (man/ztmenu.5), taken
from the page and run as a reader would: its files in an install area, its
script in a terminal with ztinstc on the PATH, its screens, results and
output compared with the page."""

import os
import sys
import unittest

from harness import PROG, Case

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
import manexample  # noqa: E402

PAGE = os.path.join(HERE, "..", "..", "man", "ztmenu.5")


class ManPageExample(Case):
    def assertScreen(self, t, rows):
        """The screen shows `rows` from its top row on (the rest empty)."""
        want = rows + [""] * (t.height - len(rows))
        lines = t.wait_for(lambda ls: ls[len(rows) - 1] == rows[-1])
        self.assertEqual(lines, want)

    def test_example_runs_as_the_page_shows(self):
        page = manexample.Page(PAGE)
        self.assertIn("install.sh", page.files)
        for name, data in page.files.items():
            self.area.write(name, data)
        path = os.path.dirname(os.path.abspath(PROG)) + os.pathsep + os.environ["PATH"]
        t = self.run_menu("install.sh", prog="sh", env={"PATH": path})

        t.wait_for("Choose OK to go on, or Cancel to stop.")
        t.send("o")
        t.wait_for("e = Edit Install directory:")
        t.send("o")
        t.wait_for("1 . Word processor")
        t.send("13")
        self.assertScreen(t, page.screens["parts"])
        t.send("o")
        self.assertScreen(t, page.screens["term"])
        t.send("ds")
        t.wait_for("==>* DEC VT320")
        t.send("o")

        self.assertEqual(t.status(), 0)
        self.assertEqual(self.area.read(".zttemp"), b"110\n")
        self.assertEqual(self.area.read(".ztlist"), b"vt100\nvt320 vt220\n")
        self.assertTrue(os.path.isdir(self.area.path("suite")))
        output, = page.outputs
        want = [line.replace("/tmp/area", self.area.dir) for line in output]
        t.wait_for(want[-1])
        shown = t.text()
        self.assertIn("\n".join(want), shown)


if __name__ == "__main__":
    unittest.main()
