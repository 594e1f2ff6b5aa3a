"""The example of the response files' manual page (man/ztresponse.5), run as
a reader would: the example area of ztmenu(5) answered in a terminal with
ZTRECORD set leaves the page's file, and that file replayed with no
terminal prints what the page shows."""

import os
import subprocess
import sys
import unittest

from rharness import CPROG, HERE, Case, quiet_env

sys.path.insert(0, os.path.join(HERE, ".."))
import manexample  # noqa: E402

MAN = os.path.join(HERE, "..", "..", "man")


class ManPageExample(Case):
    def test_recorded_file_and_its_replay_are_the_pages(self):
        area = manexample.Page(os.path.join(MAN, "ztmenu.5"))
        page = manexample.Page(os.path.join(MAN, "ztresponse.5"))
        for name, data in area.files.items():
            self.area.write(name, data)
        path = os.path.dirname(os.path.abspath(CPROG)) + os.pathsep + os.environ["PATH"]
        # Answered as ztmenu(5) shows it.
        t = self.run_menu("install.sh", prog="sh", env={"PATH": path, "ZTRECORD": "answers"})
        t.wait_for("Choose OK to go on, or Cancel to stop.")
        t.send("o")
        t.wait_for("e = Edit Install directory:")
        t.send("o")
        t.wait_for("1 . Word processor")
        t.send("13o")
        t.wait_for("==>* DEC VT100")
        t.send("ds")
        t.wait_for("==>* DEC VT320")
        t.send("o")
        self.assertEqual(t.status(), 0)
        want = page.files["answers"].replace(b"/tmp/area", self.area.dir.encode())
        self.assertEqual(self.area.read("answers"), want)

        # Replayed with no terminal, by the command the page gives.
        for f in (".zttemp", ".ztlist", "suite"):
            p = self.area.path(f)
            os.rmdir(p) if os.path.isdir(p) else os.unlink(p)
        r = subprocess.run(["sh", "-c", "ZTREPLAY=answers sh install.sh <&-"], cwd=self.area.dir,
                           env=quiet_env({"PATH": path}), capture_output=True, timeout=60)
        self.assertEqual((r.returncode, r.stderr), (0, b""))
        output, = page.outputs
        self.assertEqual(r.stdout.decode().replace(self.area.dir, "/tmp/area").splitlines(),
                         output)
        self.assertTrue(os.path.isdir(self.area.path("suite")))


if __name__ == "__main__":
    unittest.main()
