"""Command line, the terminal check with its TERM prompt, exit statuses."""

import os
import subprocess
import time
import unittest

from harness import PROG, Case

PROMPT = "Please enter a new TERM value or type c to cancel:"


class CommandLine(Case):
    def test_usage(self):
        r = subprocess.run([PROG], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.assertEqual((r.returncode, r.stdout, r.stderr), (1, b"Usage: ztinstc <menu>\n", b""))

    def test_help_and_version(self):
        out = {}
        for arg in ("--help", "--version"):
            r = subprocess.run([PROG, arg], cwd=self.area.dir, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
            self.assertEqual((r.returncode, r.stderr), (0, b""), arg)
            out[arg] = r.stdout.decode()
        self.assertTrue(out["--help"].startswith("Usage: ztinstc <menu> [<seed>]\n"))
        for status in ("0", "1", "51", "52", "53", "255"):
            self.assertRegex(out["--help"], r"\n  %s +\S" % status)
        self.assertRegex(out["--version"], r"^ztinstc \d+\.\d+\.\d+\n")
        self.assertTrue(out["--version"].endswith(out["--help"]))
        self.assertNoResults()

    def test_missing_menu_file(self):
        started = time.time()
        t = self.run_menu("nope")
        self.assertEqual(t.status(), 0)
        self.assertGreaterEqual(time.time() - started, 3.0)  # the pause to read it
        self.assertEqual(t.stderr(), b"Error:  Unable to open shared/m_nope.\n")
        self.assertNoResults()

    def test_bad_line_options_are_reported_after_the_screen(self):
        t = self.open_menu("bad", ["Comment=Hi", "NO_SUCH=thing"], after="sleep 0.2", wait="   Hi")
        t.send("o")
        self.assertEqual(t.status(), 0)
        t.wait_for("Bad Line Option: NO_SUCH=thing")


class TermPrompt(Case):
    def test_unset_and_cancel(self):
        self.area.menu("m", "Comment=Hi")
        t = self.run_menu("m", term=None)
        lines = t.wait_for(PROMPT)
        self.assertIn("Invalid environment variable TERM=", lines)
        t.send("c")
        t.key("Enter")
        self.assertEqual(t.status(), 51)
        for f in (".zttemp", ".ztlist", ".ztterm"):
            self.assertFalse(self.area.exists(f), f)

    def test_bad_types_then_a_typed_one(self):
        # "unknown" is bad even though the database may know it; a type
        # nobody knows is bad; so is one that cannot place text on the
        # screen ("dumb"); a type only the database knows (not under
        # /usr/lib/terminfo) is good.
        cases = [("unknown", True), ("no-such-terminal", True), ("dumb", True), ("tmux", False)]
        for term, prompted in cases:
            with self.subTest(term=term):
                self.area.menu("m", "Comment=Hi")
                t = self.run_menu("m", term=term)
                if prompted:
                    t.wait_for("Invalid environment variable TERM=%s" % term)
                    t.wait_for(PROMPT)
                    t.send("xterm")
                    t.key("Enter")
                t.wait_for("   Hi")
                t.send("o")
                self.assertEqual(t.status(), 0)
                if prompted:
                    self.assertEqual(self.area.read(".ztterm"), b"xterm\n")
                else:
                    self.assertFalse(self.area.exists(".ztterm"))
                os.remove(self.area.path(".zttemp"))
                if prompted:
                    os.remove(self.area.path(".ztterm"))

    def test_typed_word_never_reaches_a_shell(self):
        t = self.open_menu("m", ["Comment=Hi"], term=None, wait=PROMPT)
        t.send("x;touch${IFS}pwned;`touch${IFS}pwned2`")
        t.key("Enter")
        # Not a usable type: asked again, with the word shown as typed.
        t.wait_for("TERM=x;touch${IFS}pwned;`touch${IFS}pwned2`")
        self.assertEqual(self.area.read(".ztterm"), b"x;touch${IFS}pwned;`touch${IFS}pwned2`\n")
        t.send("c")
        t.key("Enter")
        self.assertEqual(t.status(), 51)
        self.assertFalse(self.area.exists("pwned"))
        self.assertFalse(self.area.exists("pwned2"))

    def test_end_of_input_cancels(self):
        self.area.menu("m", "Comment=Hi")
        env = {k: v for k, v in os.environ.items() if k != "TERM"}
        r = subprocess.run([PROG, "m"], cwd=self.area.dir, env=env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=10)
        self.assertEqual(r.returncode, 51)
        self.assertIn(PROMPT.encode(), r.stdout)


if __name__ == "__main__":
    unittest.main()
