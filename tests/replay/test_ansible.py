"""The Ansible example (examples/ansible) run against this machine over a
local connection: the demo area and a response file copied, the install
script replayed there, and the fetched result files equal to a replay of
the same file by the demo script."""

import os
import shutil
import subprocess
import unittest

from rharness import CPROG, HERE, Case, quiet_env

from demoreplay import demo_files, replay_demo  # noqa: E402

TOP = os.path.join(HERE, "..", "..")
PLAYBOOK = os.path.join(TOP, "examples", "ansible", "install.yml")
INVENTORY = os.path.join(TOP, "examples", "ansible", "local.ini")
WRITER = os.environ.get("WRITE_PRINTER_AREA", "")

# The demo's menus answered by hand, as an administrator may write them.
ANSWERS = """\
# The demo install, written by hand.
[agre]
[instdir]
value = %(top)s/suite
[comp]
item = Word processor
item = Thesaurus
[term]
item = DEC VT100 and compatibles
item = X11 terminal emulator (xterm)
[prnt]
item = Acme Laser 4
item = Bolt Dot 24
[asgn]
assign = "Bolt Dot 24" "Front desk" "Bolt, hall" ztapp ""
assign = "Acme Laser 4" lp0 "Acme Laser 4" spooler "-o duplex"
[read]
[done]
"""


@unittest.skipUnless(shutil.which("ansible-playbook"), "ansible-playbook is not installed")
@unittest.skipUnless(WRITER, "WRITE_PRINTER_AREA names the area writer")
class Ansible(Case):
    def test_playbook_installs_this_machine(self):
        top = self.area.top
        area = os.path.join(top, "demo-area")
        subprocess.run([os.path.join(TOP, "scripts", "demo-area"), area], check=True,
                       env=dict(os.environ, WRITE_PRINTER_AREA=WRITER))
        answers = os.path.join(top, "answers")
        with open(answers, "w") as f:
            f.write(ANSWERS % {"top": top})
        fetched = os.path.join(top, "fetched")
        env = quiet_env({"ANSIBLE_NOCOLOR": "1", "ANSIBLE_LOCAL_TEMP": os.path.join(top, "al"),
                         "ANSIBLE_REMOTE_TEMP": os.path.join(top, "ar"),
                         "ANSIBLE_RETRY_FILES_ENABLED": "0"})
        r = subprocess.run(
            ["ansible-playbook", "-i", INVENTORY, PLAYBOOK, "-e", "area=" + area,
             "-e", "response=" + answers, "-e", "ztinst=" + os.path.abspath(CPROG),
             "-e", "install_dir=" + os.path.join(top, "host"), "-e", "fetched=" + fetched],
            env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=240)
        out = r.stdout.decode("latin-1")
        self.assertEqual(r.returncode, 0, out + r.stderr.decode("latin-1"))
        self.assertIn("Demo installation finished.", out)

        host = os.path.join(fetched, "localhost")
        with open(os.path.join(host, "results", "comp.zttemp"), "rb") as f:
            self.assertEqual(f.read(), b"101000\n")
        got = {}
        for d, _, files in os.walk(host):
            for n in files:
                with open(os.path.join(d, n), "rb") as f:
                    got[os.path.relpath(os.path.join(d, n), host)] = f.read()
        self.assertIn("shared/.asgn", got)

        # The same file replayed by the demo script: the same files.
        status, log, again = replay_demo(os.path.join(top, "direct"), answers, CPROG)
        self.assertEqual(status, 0, log)
        want = demo_files(again)
        self.assertEqual(sorted(got), sorted(n for n, v in want.items() if v is not None and
                                             n not in (".ztc.admin", "shared/l_chosen")))
        for n in got:
            self.assertEqual(got[n], want[n], n)


if __name__ == "__main__":
    unittest.main()
