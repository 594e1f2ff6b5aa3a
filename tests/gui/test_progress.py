"""The progress screen: pictures from a list, the counter file, the bar."""

import os
import unittest

from gharness import Case


class Progress(Case):
    def setUp(self):
        super().setUp()
        self.area.menu("stat", "Comment=never read")

    COLOURS = ["102030", "E0C040", "30A050", "8040C0"]

    def pictures(self, n):
        """n pictures of 60 x 30 pixels, each of one colour of COLOURS."""
        names = []
        for i in range(1, n + 1):
            name = "shared/p%d.xpm2" % i
            self.area.write(name, "60 30 1 1\na c #%s\n" % self.COLOURS[i - 1]
                            + ("a" * 60 + "\n") * 30)
            names.append(name)
        self.area.write("shared/l_xpm2", "".join(n + "\n" for n in names))
        return names

    def grow(self, size):
        self.area.write("shared/l_pcnt", "x" * size)

    def test_pictures_bar_and_end(self):
        names = self.pictures(2)
        self.grow(0)
        g = self.run_gui("stat")
        ws = g.wait(lambda w, f: f.get("percent") == "  0% Complete", "first tick")
        self.assertEqual(ws["ztinstg"]["title"], "Installing Files...")
        self.assertEqual(g.fact("picture"), names[0])
        graphic = ws["ztinstg._box._form.graphic"]
        bar = ws["ztinstg._box._form.percent"]
        self.assertEqual((graphic["w"], graphic["h"]), (610, 336))
        # The picture is in the middle of its field.
        middle = (graphic["x"] + 305, graphic["y"] + 168)
        self.xs.wait_pixel(*middle, self.COLOURS[0])
        self.assertEqual((bar["w"], bar["h"]), (600, 30))
        self.assertGreater(bar["y"], graphic["y"] + graphic["h"])
        buttons = [p for p in ws if p.count(".") == 2 and ws[p]["class"].startswith("XmPush")]
        self.assertEqual(buttons, ["ztinstg._box.Cancel"])

        # Half way: the bar covers half the field.
        self.grow(50)
        g.wait(lambda w, f: f.get("percent") == " 50% Complete", "50%")
        g.wait_window("Installing Files...")
        inside = self.xs.pixel(bar["x"] + 1 + 100, bar["y"] + 1 + 25)
        outside = self.xs.pixel(bar["x"] + 1 + 500, bar["y"] + 1 + 25)
        self.assertNotEqual(inside, outside)

        # Seven ticks after the start the first picture is shown again; seven
        # more, past the threshold of 50, and the second one.
        g.wait(lambda w, f: f.get("picture") == names[1], "second picture")
        self.xs.wait_pixel(*middle, self.COLOURS[1])
        self.grow(101)
        self.assertEqual(g.status(), 0)
        self.assertIsNone(self.area.read(".zttemp"))

    def test_cancel(self):
        self.pictures(1)
        g = self.run_gui("stat")
        g.click("_box.Cancel")
        g.click(g.dialog("Cancel") + ".dialog.OK")
        self.assertEqual(g.status(), 51)
        self.assertEqual(self.area.read("shared/cancel"), b"")

    def test_without_pictures(self):
        g = self.run_gui("stat")
        self.assertEqual(g.status(), 0)
        self.assertEqual(g.stderr(), b"Error:  Unable to open shared/l_xpm2\n")
        # An empty list: no picture, the bar still runs.
        self.area.write("shared/l_xpm2", "")
        self.grow(101)
        g = self.run_gui("stat")
        self.assertEqual(g.status(), 0)
        # A picture the list names but that is missing ends the run.
        self.area.write("shared/l_xpm2", "shared/missing.xpm2\n")
        g = self.run_gui("stat")
        self.assertEqual(g.status(), 0)
        self.assertEqual(g.stderr(), b"Error:  Unable to open shared/missing.xpm2\n")

    def test_broken_picture_shows_nothing(self):
        self.area.write("shared/bad.xpm2", "100000 100000 1 1\na c red\n" + "a" * 50 + "\n")
        self.area.write("shared/l_xpm2", "shared/bad.xpm2\n")
        self.grow(3)
        g = self.run_gui("stat")
        g.wait(lambda w, f: f.get("percent") == "  3% Complete", "running")
        self.grow(101)
        self.assertEqual(g.status(), 0)


if __name__ == "__main__":
    unittest.main()
