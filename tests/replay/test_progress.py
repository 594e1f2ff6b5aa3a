"""ztinstg's progress screen and colour test with ZTREPLAY set and no
display: the pictures and percentages as lines on standard error, at the
screen's ticks and thresholds, until the counter file passes 100 bytes."""

import os
import subprocess
import threading
import time
import unittest

from rharness import GPROG, Case, quiet_env


@unittest.skipUnless(GPROG, "ZTINSTG names ztinstg")
class Progress(Case):
    def start(self, *args):
        env = quiet_env({"ZTREPLAY": self.area.path("absent")})
        return subprocess.Popen([GPROG] + list(args), cwd=self.area.dir, env=env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)

    def test_pictures_and_percentages_on_standard_error(self):
        a = self.area
        a.write("shared/l_xpm2", "shared/one.xpm2\nshared/two.xpm2\n")
        a.write("shared/one.xpm2", "(any data)")
        a.write("shared/two.xpm2", "(any data)")
        a.write("shared/l_pcnt", "x" * 60)
        p = self.start("stat")
        lines = []  # (seconds since the start, line)
        start = time.monotonic()

        def read():
            for line in p.stderr:
                lines.append((time.monotonic() - start, line.decode()))
        reader = threading.Thread(target=read)
        reader.start()
        # Two pictures: a step of 50.  The first change comes after the
        # seventh tick (100 ms, then 2 s apart) and shows the first picture
        # again; the second once 60 passed 50 and seven more ticks passed.
        end = time.monotonic() + 60
        while not any("two.xpm2" in l for _, l in lines) and time.monotonic() < end:
            time.sleep(0.1)
        a.write("shared/l_pcnt", "x" * 101)
        self.assertEqual(p.wait(timeout=30), 0)
        reader.join()
        self.assertEqual(p.stdout.read(), b"")
        p.stdout.close()
        p.stderr.close()
        self.assertEqual([l for _, l in lines],
                         ["Picture: shared/one.xpm2\n", " 60% Complete\n",
                          "Picture: shared/one.xpm2\n", "Picture: shared/two.xpm2\n"])
        first, second, third = lines[1][0], lines[2][0], lines[3][0]
        self.assertGreater(second - first, 9.5)
        self.assertGreater(third - second, 11.5)

    def test_missing_list_and_colour_test(self):
        p = self.start("stat")
        out, err = p.communicate(timeout=30)
        self.assertEqual((p.returncode, out, err),
                         (0, b"", b"Error:  Unable to open shared/l_xpm2\n"))
        for colour in ("red", "no such colour"):
            p = self.start("color", colour)
            self.assertEqual(p.communicate(timeout=30) + (p.returncode,), (b"", b"", 1))


if __name__ == "__main__":
    unittest.main()
