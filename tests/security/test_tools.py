"""The file tools as root in a scratch directory, with links planted where
they write: every kind of link at every output name of ztdecompress,
ztcompress, pakx (members, -r new names, -v) and pakc; links as directory
components of members at any depth and in any spelling, for both ways pakx
resolves directories; races that keep re-planting links (and trading
directories with links) while the tools write; signals and a full file
system that leave no temporary file and keep the earlier file; and ztptrcfg,
which only reads."""

import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from planted import KINDS, Outside, Racer, kind_at, leftovers
from harness import can_unshare
from pfixture import archive
import ptrbytes
from toolrun import read, write

PAKX = os.environ.get("PAKX", "")
PAKX_WALK = os.environ.get("PAKX_WALK", "")  # pakx opening one directory at a time
PAKC = os.environ.get("PAKC", "")
DEC = os.environ.get("ZTDECOMPRESS", "")
COMP = os.environ.get("ZTCOMPRESS", "")
PTRCFG = os.environ.get("ZTPTRCFG", "")


@unittest.skipUnless(PAKX and PAKX_WALK and PAKC and DEC and COMP,
                     "PAKX, PAKX_WALK, PAKC, ZTDECOMPRESS and ZTCOMPRESS name the tools")
class Case(unittest.TestCase):
    def setUp(self):
        self.top = tempfile.mkdtemp(prefix="zt-sec-")
        self.addCleanup(shutil.rmtree, self.top, True)
        self.work = os.path.join(self.top, "work")
        os.makedirs(self.work)
        self.out = Outside(self.top)

    def run_tool(self, *argv):
        p = subprocess.run(list(argv), cwd=self.work, capture_output=True, timeout=300)
        return p.returncode, p.stdout.decode("latin-1"), p.stderr.decode("latin-1")

    def path(self, name):
        return os.path.join(self.work, name)

    def assertOutsideUntouched(self, what):
        self.assertEqual(self.out.changes(), {}, what)
        self.assertEqual(leftovers(self.top), [], what)

    def compressed(self, name, data, mode=0o640):
        """A compressed file made by ztcompress from data."""
        write(self.path(name + ".plain"), data, mode)
        self.assertEqual(self.run_tool(COMP, name + ".plain", name)[0], 0)
        os.unlink(self.path(name + ".plain"))


class OutputNames(Case):
    def test_every_kind_of_link_at_every_output_name(self):
        """The link is replaced by the output, never written through; a
        replaced hard link lends the new file its permission bits (those of
        the file it shared), the rest are made as on an empty name."""
        plain = b"the plain text " * 500
        write(self.path("plain"), plain, 0o640)
        self.assertEqual(self.run_tool(COMP, "plain", "in.z")[0], 0)
        packed = read(self.path("in.z"))
        write(self.path("f1"), b"data", 0o640)
        write(os.path.join(self.top, "arc"), archive(("m1", b"one"), ("m2", b"two")))
        cases = [  # argv, output name, status, stdout, output bytes, output mode (None: umask)
            ([DEC, "in.z", "out"], "out", 0, "", plain, 0o640),
            ([COMP, "plain", "out"], "out", 0, "", packed, 0o640),
            ([PAKC, "out", "f1"], "out", 0, "", b"f1\n4\ndata", None),
            ([PAKX, "../arc"], "m1", 0, "", b"one", None),
            ([PAKX, "../arc", "-v", "m2"], "m2", 0, "m2 3\n", b"two", None),
            ([PAKX, "../arc", "-r", "m2", "new"], "new", 0, "", b"two", None),
            ([PAKX, "../arc", "-v", "-r", "m1", "new"], "new", 0, "new 3\n", b"one", None),
        ]
        umask = os.umask(0o022)
        os.umask(umask)
        for argv, name, status, stdout, data, mode in cases:
            for kind in KINDS:
                what = "%s, %s at %s" % (" ".join(os.path.basename(a) for a in argv), kind, name)
                self.out.plant(kind, self.path(name))
                rc, got_out, err = self.run_tool(*argv)
                self.assertEqual((rc, got_out, err), (status, stdout, ""), what)
                self.assertEqual(kind_at(self.path(name)), "file", what)
                self.assertEqual(read(self.path(name)), data, what)
                want_mode = mode or (0o600 if kind == "hardlink" else 0o666 & ~umask)
                self.assertEqual(os.stat(self.path(name)).st_mode & 0o7777, want_mode, what)
                self.assertOutsideUntouched(what)
                os.unlink(self.path(name))


class DirectoryComponents(Case):
    """A member whose way passes through a link is reported and not
    written, whatever the depth and spelling; the other members are still
    extracted."""

    def plant_tree(self):
        o = self.out.dir
        os.makedirs(self.path("a/b/c/d"))
        os.makedirs(self.path("inside"))
        os.symlink(os.path.join(o, "dir"), self.path("top"))
        os.symlink(os.path.join(o, "dir"), self.path("a/b/c/d/deep"))
        os.symlink("../../../../outside/dir", self.path("a/b/c/rel"))
        os.symlink(os.path.join(o, "gone"), self.path("a/b/dangling"))
        os.symlink(self.out.victim, self.path("a/victim"))
        os.symlink("inside", self.path("inlink"))  # a link even within the area counts
        os.symlink("a/b/c", self.path("short"))

    THROUGH = ["top/f", "./top/f", "top//f", "top/./f", "a/b/c/d/deep/f", "a//b/./c/d/deep/f",
               "a/b/c/rel/f", "a/b/c/rel/x/y/f", "a/b/dangling/f", "a/victim/f", "inlink/f",
               "short/d/f", "top/"]
    FINE = [("a/b/c/d/f", b"deep file"), ("./a//b/ok", b"odd spelling"), ("a/b/c/d/deep", b"ln")]

    def test_extract_all_and_named(self):
        members = [(n, b"through " + n.encode()) for n in self.THROUGH] + self.FINE
        write(os.path.join(self.top, "arc"), archive(*members))
        msg = "Unsafe name '%s' in archive ../arc: it leads through a link, not extracted\n"
        for prog in (PAKX, PAKX_WALK):
            for names in ([], [n for n, _ in members]):
                what = "%s, %s" % (os.path.basename(prog), "named" if names else "all")
                shutil.rmtree(self.work)
                os.makedirs(self.work)
                self.plant_tree()
                rc, out, err = self.run_tool(prog, "../arc", "-v", *names)
                self.assertEqual(rc, 1, what)
                self.assertEqual(err, "".join(msg % n for n in self.THROUGH), what)
                self.assertEqual(out, "".join("%s %d\n" % (n, len(d)) for n, d in self.FINE), what)
                for n, d in self.FINE:
                    self.assertEqual((kind_at(self.path(n)), read(self.path(n))), ("file", d), what)
                self.assertEqual(kind_at(self.path("short")), "symlink", what)
                self.assertOutsideUntouched(what)

    def test_new_names(self):
        write(os.path.join(self.top, "arc"), archive(("m1", b"one"), ("m2", b"two")))
        for prog in (PAKX, PAKX_WALK):
            shutil.rmtree(self.work)
            os.makedirs(self.work)
            self.plant_tree()
            through = ["top/new", "a/b/c/d/deep/new", "a//b/c/rel/new", "a/b/dangling/new",
                       "./inlink/new"]
            args = []
            for n in through:
                args += ["m1", n]
            rc, out, err = self.run_tool(prog, "../arc", "-r", *args, "m2", "a/b/c/d/new",
                                         "nosuch", "a/b/c/d/deep/gone")
            what = os.path.basename(prog)
            self.assertEqual(rc, 1, what)
            self.assertEqual(err, "".join("Not writing %s: it leads through a link\n" % n
                                          for n in through + ["a/b/c/d/deep/gone"]), what)
            self.assertEqual(read(self.path("a/b/c/d/new")), b"two", what)
            self.assertOutsideUntouched(what)


class Races(Case):
    """A second process keeps putting links at the names being written (and
    trades a directory on the way with a link to a directory outside) while
    the tools run; nothing outside ever changes."""

    def race(self, runs, names=(), swaps=(), hard=False):
        with Racer(self.work, self.out.victim, names, swaps, hard=hard):
            results = [self.run_tool(*argv) for argv in runs]
        self.assertOutsideUntouched("race")
        return results

    def test_pakx_deep_directories_and_member_names(self):
        os.makedirs(self.path("a/b/c"))
        os.symlink(os.path.join(self.out.dir, "dir"), self.path("a/blink"))
        members = []
        for i in range(3000):
            members += [("a/b/c/f", b"f%d" % i), ("a/b/c/g", b"g%d" % i), ("m", b"m%d" % i)]
        write(os.path.join(self.top, "arc"), archive(*members))
        results = self.race([(p, "../arc") for p in (PAKX, PAKX_WALK) * 2],
                            names=["m", "a/b/c/g"], swaps=[("a/b", "a/blink")])
        for rc, out, err in results:
            self.assertIn(rc, (0, 1))
            for line in err.splitlines():
                self.assertRegex(line, "^Unsafe name 'a/b/c/[fg]' in archive ../arc: it leads "
                                       "through a link, not extracted$")

    def test_outputs_of_every_tool(self):
        """Symbolic links, then hard links, re-planted at the output of each
        tool: the victim keeps its bytes, mode and time."""
        plain = bytes(range(256)) * 4000
        write(self.path("plain"), plain, 0o644)
        self.compressed("in.z", plain, 0o644)
        write(os.path.join(self.top, "arc"), archive(("out", plain)))
        runs = [(DEC, "in.z", "out"), (COMP, "plain", "out"), (PAKC, "out", "plain"),
                (PAKX, "../arc"), (PAKX, "../arc", "-r", "out", "out")] * 4
        for hard in (False, True):
            for rc, out, err in self.race(runs, names=["out"], hard=hard):
                self.assertEqual((rc, out, err), (0, "", ""))


class Endings(Case):
    def test_signals_leave_no_temporary_file(self):
        """pakc killed while it writes: the archive's name keeps what it
        held, and the temporary file goes."""
        with open(self.path("big"), "wb") as f:
            f.truncate(1 << 34)
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            write(self.path("arc"), b"earlier")
            p = subprocess.Popen([PAKC, "arc", "big"], cwd=self.work, stderr=subprocess.PIPE,
                                 preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
            end = time.time() + 60
            while not leftovers(self.work) and time.time() < end and p.poll() is None:
                time.sleep(0.002)
            p.send_signal(sig)
            p.communicate(timeout=60)
            self.assertEqual(p.returncode, -sig, sig.name)
            self.assertEqual(read(self.path("arc")), b"earlier", sig.name)
            self.assertEqual(leftovers(self.work), [], sig.name)

    @unittest.skipUnless(can_unshare(), "needs root and a private mount namespace")
    def test_full_file_system(self):
        """On a full small tmpfs (in a private mount namespace) a write that
        fails says so and no temporary file stays behind; ztcompress and
        pakc keep the earlier file, ztdecompress and pakx leave what they
        could write."""
        data = bytes(range(256)) * 256
        write(self.path("plain"), data)
        self.compressed("in.z", data)
        write(self.path("arc"), archive(("m1", data)))
        script = r"""
set -e
mount -t tmpfs -o size=512k tmpfs full
cp plain in.z arc full/
cd full
set +e
for run in "$ZTDECOMPRESS in.z out" "$ZTCOMPRESS plain out" "$PAKC out plain" "$PAKX arc"; do
    rm -f filler
    printf earlier > out
    printf earlier > m1
    dd if=/dev/zero of=filler bs=1024 2>/dev/null
    $run > ../out.log 2>&1
    echo "$? $(ls -A | tr '\n' ' ')" >> ../log
    cat ../out.log >> ../log
    cp out ../out.$(basename "${run%% *}")
    cp m1 ../m1.$(basename "${run%% *}")
done
"""
        os.makedirs(self.path("full"))
        env = dict(os.environ, ZTDECOMPRESS=DEC, ZTCOMPRESS=COMP, PAKC=PAKC, PAKX=PAKX)
        p = subprocess.run(["unshare", "-m", "--propagation", "private", "sh", "-c", script],
                           cwd=self.work, env=env, capture_output=True, timeout=300)
        self.assertEqual(p.returncode, 0, p.stderr)
        names = "arc filler in.z m1 out plain "
        messages = ("\nDecompression of file: in.z was NOT SUCCESSFUL",
                    "\nCompression of file: plain was NOT SUCCESSFUL",
                    "Error writing out", "Error writing m1")
        self.assertEqual(read(self.path("log")).decode(),
                         "".join("1 %s\n%s\n" % (names, m) for m in messages))
        for prog, name, kept in (("ztdecompress", "out", False), ("ztcompress", "out", True),
                                 ("pakc", "out", True), ("pakx", "m1", False)):
            got = read(self.path("%s.%s" % (name, prog)))
            if kept:
                self.assertEqual(got, b"earlier", prog)
            else:
                self.assertLess(len(got), len(data), prog)
                self.assertEqual(got, data[:len(got)], prog)


@unittest.skipUnless(PTRCFG and os.environ.get("WRITE_PRINTER_AREA"), "ZTPTRCFG not set")
@unittest.skipUnless(can_unshare(), "needs root and a private mount namespace")
class PrinterListing(Case):
    def test_reads_only(self):
        """ztptrcfg reads the seven files through links (a file it is asked
        to read may be one) and lists the same on a read-only install area
        as on a writable one; nothing in the area or outside changes."""
        files = ptrbytes.three_printer_files()
        for name, data in files.items():
            if data is None:
                continue
            real = os.path.join(self.top, "kept", name)
            os.makedirs(os.path.dirname(real), exist_ok=True)
            os.makedirs(os.path.dirname(self.path(name)), exist_ok=True)
            write(real, data)
            os.symlink(real, self.path(name))
        self.out.plant("symlink", self.path("shared/.ptrdestg.ins"))  # damaged: status 2
        snapshot = tree(self.top)
        plain = self.run_tool(PTRCFG)
        ro = subprocess.run(["unshare", "-m", "--propagation", "private", "sh", "-c",
                             'mount --bind . . && mount -o remount,ro,bind . . && cd "$PWD" '
                             '&& exec "$0"', PTRCFG], cwd=self.work, capture_output=True)
        self.assertEqual(plain[0], 2)
        self.assertIn("  damaged: ", plain[1])
        self.assertEqual((ro.returncode, ro.stdout.decode("latin-1"), ro.stderr.decode("latin-1")),
                         plain)
        self.assertEqual(tree(self.top), snapshot)
        self.assertOutsideUntouched("ztptrcfg")


def tree(top):
    """Every name under top with its kind, bytes or link, mode and time."""
    out = {}
    for d, dirs, names in os.walk(top):
        for n in dirs + names:
            p = os.path.join(d, n)
            st = os.lstat(p)
            content = os.readlink(p) if os.path.islink(p) else (
                read(p) if os.path.isfile(p) else None)
            out[os.path.relpath(p, top)] = (st.st_mode, st.st_mtime_ns, content)
    return out


if __name__ == "__main__":
    unittest.main()
