"""Every way a response file can fail to answer a menu, through both
programs with no terminal and no display: status 54, one line on standard
error that names the menu and what is missing, and no result file; and
status 53 when the answer cannot be recorded."""

import os
import unittest

from rharness import PROGS, Case, name_of, plain_list, replay

MENUS = {
    "comp": ["MUST_SELECT=yes", "MultiSelect=Word processor", "MultiSelect=Thesaurus"],
    "pl": ["InputFile=shared/l_pl"],
    "dir": ["CHECK_DIR=warn_inst", "Input=Directory:"],
    "count": ["VERIFY_NUM=yes", "Input=Copies:"],
}

# (menu, response file, the line after "Error:  Menu <menu>: ")
CASES = [
    ("comp", "[other]\n", "answers has no answer for it (no section [comp])"),
    ("comp", "[comp]\nitem = Word processor\nitem = Spell checker\n",
     'answers:3: the item "Spell checker" is not in the menu\'s list on this machine'),
    ("pl", "[pl]\nitem = Delta\n",
     'answers:2: the item "Delta" is not in the menu\'s list on this machine'),
    ("comp", "[comp]\n", "the answer is refused: You must make at least one selection."),
    ("dir", "[dir]\nvalue = \"\"\n",
     'answers:2: the value "" is refused: This is a required entry.'),
    ("count", "[count]\nvalue = two\n",
     'answers:2: the value "two" is refused: Input must be numeric characters.'),
    ("dir", "[dir]\nvalue = old\n",
     'answers:2: the value "old" asks "Warning: Previous install exists. Continue?", '
     "which the file does not accept"),
    ("dir", "[dir]\nvalue = old\n[comp]\nitem = \"Word processor\n",
     "answers:4: a quoted string without its closing quote"),
    ("comp", "[comp]\n[dir]\nvalue = 1\n[comp]\n",
     "answers:4: a second section [comp] (the first is on line 1)"),
    ("comp", "# no section yet\nitem = Thesaurus\n", "answers:2: an entry before the first section"),
    # Saved by an editor that marks UTF-8.
    ("comp", b"\xef\xbb\xbf[comp]\nitem = Thesaurus\n",
     "answers:1: a UTF-8 byte order mark (a response file is plain text in ISO 8859-1)"),
]


class Failures(Case):
    def setUp(self):
        super().setUp()
        for menu, lines in MENUS.items():
            self.area.menu(menu, *lines)
        self.area.write("shared/l_pl", plain_list(["Alpha", "Beta"]))
        os.makedirs(self.area.path("old/shlib"))
        self.area.write(".zttemp", "earlier")

    def assertFails(self, r, line, status=54):
        self.assertEqual(r.returncode, status, r.stderr)
        self.assertEqual(r.stderr.decode("latin-1"), line + "\n")
        self.assertEqual(r.stdout, b"")
        self.assertEqual(self.area.read(".zttemp"), b"earlier")
        self.assertFalse(self.area.exists(".ztlist"))

    def test_nothing_is_guessed(self):
        response = self.area.write("answers", "")
        for prog in PROGS:
            for menu, text, what in CASES:
                with self.subTest(prog=name_of(prog), menu=menu, file=text):
                    self.area.write("answers", text)
                    r = replay(self.area.dir, prog, menu, response="answers")
                    self.assertFails(r, "Error:  Menu %s: %s" % (menu, what))
            with self.subTest(prog=name_of(prog), file="missing"):
                os.unlink(response)
                r = replay(self.area.dir, prog, "comp", response="answers")
                self.assertFails(r, "Error:  Menu comp: cannot read the response file answers: "
                                    "No such file or directory")
                self.area.write("answers", "")

    def test_a_replay_whose_answer_cannot_be_recorded(self):
        self.area.write("answers", "[comp]\nitem = Thesaurus\n")
        for prog in PROGS:
            with self.subTest(prog=name_of(prog)):
                r = replay(self.area.dir, prog, "comp", response="answers",
                           record=self.area.path("answers/x"))
                self.assertFails(r, "Error:  Unable to record the answer in %s: Not a directory."
                                 % self.area.path("answers/x"), status=53)


if __name__ == "__main__":
    unittest.main()
