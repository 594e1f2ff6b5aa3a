#!/usr/bin/env python3
"""End-to-end checks of pakx and pakc on real files.

usage: e2e_pakx.py BINDIR [PAKX_BY_COMPONENTS]

PAKX_BY_COMPONENTS (default BINDIR/../tests/pakx_by_components) is pakx
built to open directories one component at a time, as it does where the
kernel has no openat2.
"""
import glob
import os
import random
import shutil
import signal
import subprocess
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [here, os.path.dirname(here)]
from pfixture import archive, member  # noqa: E402
from toolrun import check, main, read, run, wait_for, write  # noqa: E402

BIN = os.path.abspath(sys.argv[1])
PAKX = os.path.join(BIN, "pakx")
PAKC = os.path.join(BIN, "pakc")
PAKX_WALK = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else
                            os.path.join(BIN, "..", "tests", "pakx_by_components"))
BELL = "\a"


def files(d, skip=("arc",)):
    return sorted(n for n in os.listdir(d) if n not in skip)


STD = [("a", b"alpha\n"), ("b", b"bravo bravo\n"), ("empty", b""), ("c", b"charlie" * 300)]


def t_usage_and_open(d):
    rc, out, err = run(PAKX, cwd=d)
    check((rc, out, err) == (1, "", "usage: %s archive_file [-v] [filename...] [-r [orig_filename new_filename]...]\n" % PAKX),
          "usage: %r %r %r" % (rc, out, err))
    rc, out, err = run(PAKX, "nosuch", cwd=d)
    check((rc, err) == (1, "Error opening nosuch\n"), "missing archive: %r %r" % (rc, err))


def t_help_and_version(d):
    for prog, statuses in ((PAKX, ("0", "1", "99", "255")), (PAKC, ("0", "1"))):
        name = os.path.basename(prog)
        for arg in ("--help", "--version"):
            rc, out, err = run(prog, arg, cwd=d)
            lines = out.splitlines()
            check(rc == 0 and err == "" and lines and "Exit status:" in lines
                  and all(any(ln.lstrip().startswith(s + " ") for ln in lines) for s in statuses),
                  "%s %s: %r %r %r" % (name, arg, rc, out, err))
            check(lines and lines[0].startswith((name + " ") if arg == "--version" else "Usage: " + name),
                  "%s %s first line: %r" % (name, arg, out[:60]))
    check(files(d) == [], "help made files: %r" % files(d))
    # After the archive the words are member names, as they always were.
    write(os.path.join(d, "arc"), archive(("--help", b"h"), ("--version", b"v")))
    rc, out, err = run(PAKX, "arc", "--help", "-v", "--version", cwd=d)
    check((rc, out, err) == (0, "--version 1\n", "") and read(os.path.join(d, "--help")) == b"h"
          and read(os.path.join(d, "--version")) == b"v", "members named --help: %r %r %r" % (rc, out, err))
    rc, out, err = run(PAKC, "--help", "arc", cwd=d)
    check(rc == 0 and read(os.path.join(d, "--help")).startswith(b"arc\n"), "pakc into --help: %r %r" % (rc, err))


def t_extract_all(d):
    write(os.path.join(d, "arc"), archive(*STD))
    rc, out, err = run(PAKX, "arc", cwd=d)
    check((rc, out, err) == (0, "", ""), "extract all: %r %r %r" % (rc, out, err))
    for name, data in STD:
        check(read(os.path.join(d, name)) == data, "extract all wrote %s" % name)
    for name, _ in STD:
        os.unlink(os.path.join(d, name))
    rc, out, err = run(PAKX, "arc", "-v", cwd=d)
    check((rc, out) == (0, "a 6\nb 12\nempty 0\nc 2100\n"), "verbose list: %r %r" % (rc, out))
    # Two members of one name: both written, the second last.
    write(os.path.join(d, "arc"), archive(("dup", b"first"), ("x", b"x"), ("dup", b"second")))
    rc, out, err = run(PAKX, "arc", "-v", cwd=d)
    check(rc == 0 and out == "dup 5\nx 1\ndup 6\n" and read(os.path.join(d, "dup")) == b"second",
          "duplicates in extract all: %r %r" % (rc, out))
    # An empty archive extracts nothing.
    write(os.path.join(d, "arc"), b"")
    for n in files(d):
        os.unlink(os.path.join(d, n))
    rc, out, err = run(PAKX, "arc", cwd=d)
    check((rc, out, err, files(d)) == (0, "", "", []), "empty archive")


def t_named(d):
    write(os.path.join(d, "arc"), archive(("dup", b"first"), *STD, ("dup", b"second")))
    cases = [
        (["c", "a"], 0, "", "", {"a": b"alpha\n", "c": b"charlie" * 300}),
        (["-v", "dup", "empty"], 0, "dup 5\nempty 0\n", "", {"dup": b"first", "empty": b""}),
        (["a", "-v", "b"], 0, "b 12\n", "", {"a": b"alpha\n", "b": b"bravo bravo\n"}),
        (["-r", "a", "x"], 0, "", "", {"x": b"alpha\n"}),
        (["-v", "-r", "a", "x"], 0, "x 6\n", "", {"x": b"alpha\n"}),
        (["a", "-r", "b", "x"], 0, "", "", {"a": b"alpha\n", "x": b"bravo bravo\n"}),
        (["-r"], 0, "", "", {}),
        (["-r", "a", "-v"], 0, "", "", {"-v": b"alpha\n"}),
        (["a", "a"], 0, "", "", {"a": b"alpha\n"}),
        (["nope", "b"], 99, "", BELL + "Couldn't find nope in archive\n", {"b": b"bravo bravo\n"}),
        (["-r", "nope", "n", "c", "cc"], 99, "", BELL + "Couldn't find nope in archive\n",
         {"cc": b"charlie" * 300}),
        (["A"], 99, "", BELL + "Couldn't find A in archive\n", {}),
        (["a", "-r", "b"], 1, "", "Error opening b\n", {"a": b"alpha\n"}),
    ]
    for args, rc_want, out_want, err_want, want in cases:
        for n in files(d):
            os.unlink(os.path.join(d, n))
        rc, out, err = run(PAKX, "arc", *args, cwd=d)
        got = {n: read(os.path.join(d, n)) for n in files(d)}
        check((rc, out, err, got) == (rc_want, out_want, err_want, want),
              "named %r: %r %r %r %r" % (args, rc, out, err, sorted(got)))
    # A missing member removes a file of its name; the archive is read once
    # for all names, in order of the arguments.
    write(os.path.join(d, "nope"), b"stale")
    rc, _, _ = run(PAKX, "arc", "nope", cwd=d)
    check(rc == 99 and not os.path.exists(os.path.join(d, "nope")), "missing member leaves a file")


def t_pipe(d):
    """Every member streams from a pipe; named ones need going back, so a
    pipe is refused for them before any output is made."""
    arc = archive(*STD)
    for args, rc_want, err_want, want in (
            ([], 0, "", [n for n, _ in STD]),
            (["-r"], 0, "", []),
            (["c", "a"], 1, "Error reading /dev/stdin: named members need a seekable archive\n", [])):
        for n in files(d):
            os.unlink(os.path.join(d, n))
        p = subprocess.run([PAKX, "/dev/stdin", *args], input=arc, capture_output=True, cwd=d, timeout=300)
        check((p.returncode, p.stderr.decode(), files(d)) == (rc_want, err_want, sorted(want)),
              "pipe %r: %r %r %r" % (args, p.returncode, p.stderr, files(d)))


def t_unsafe_names(d):
    sub = os.path.join(d, "work")
    os.mkdir(sub)
    os.mkdir(os.path.join(sub, "dir"))
    arc = archive(("ok1", b"1"), ("", b"empty name"), ("/tmp/zt-pakx-abs", b"abs"),
                  ("../escape", b"up"), ("dir/../../escape2", b"up2"), ("dir/..", b"dd"),
                  ("esc\x1b[2J", b"odd but safe"), ("dir/ok2", b"2"))
    write(os.path.join(d, "arc"), arc)
    rc, out, err = run(PAKX, "../arc", "-v", cwd=sub)
    check(rc == 1, "unsafe names status %r" % rc)
    check(out == "ok1 1\nesc\x1b[2J 12\ndir/ok2 1\n", "unsafe names verbose %r" % out)
    for bad in ("''", "'/tmp/zt-pakx-abs'", "'../escape'", "'dir/../../escape2'", "'dir/..'"):
        check(bad in err, "no message naming %s: %r" % (bad, err))
    check(err.count("\n") == 5, "one message per unsafe name: %r" % err)
    check(not os.path.exists("/tmp/zt-pakx-abs") and not os.path.exists(os.path.join(d, "escape"))
          and not os.path.exists(os.path.join(d, "escape2")), "unsafe member written")
    check(read(os.path.join(sub, "ok1")) == b"1" and read(os.path.join(sub, "dir/ok2")) == b"2",
          "safe members around unsafe ones")
    # Named on the command line, the name is the user's own choice.
    rc, out, err = run(PAKX, "../arc", "-r", "../escape", "fine", cwd=sub)
    check(rc == 0 and read(os.path.join(sub, "fine")) == b"up", "named unsafe member: %r %r" % (rc, err))


def t_damaged(d):
    good = archive(("a", b"alpha"))
    cases = [
        ("cut data", good + member("b", b"0123456789")[:-4], 1, {"a": b"alpha", "b": b"012345"}),
        ("bad size", good + member("b", b"xx", size="2x") + member("c", b"c"), 1, {"a": b"alpha"}),
        ("negative size", good + member("b", b"", size="-3"), 1, {"a": b"alpha"}),
        ("blank size", good + member("b", b"", size=""), 1, {"a": b"alpha"}),
        ("no size line", good + b"b\n", 1, {"a": b"alpha"}),
        ("name without newline", good + b"trailing", 1, {"a": b"alpha"}),
        ("padded size", good + member("b", b"bb", size=" 0002") + member("c", b"c"), 0,
         {"a": b"alpha", "b": b"bb", "c": b"c"}),
        ("long size", good + member("b", b"12", size="000000000002"), 0, {"a": b"alpha", "b": b"12"}),
        ("long name", member("n" * 250, b"x") + good, 0, {"n" * 250: b"x", "a": b"alpha"}),
        ("huge name line", b"n" * 10000 + b"\n1\nx" + good, 1, {}),
    ]
    for what, data, rc_want, want in cases:
        for n in files(d):
            os.unlink(os.path.join(d, n))
        write(os.path.join(d, "arc"), data)
        rc, out, err = run(PAKX, "arc", cwd=d)
        got = {n: read(os.path.join(d, n)) for n in files(d)}
        check(rc == rc_want and got == want and (rc == 0) == (err == ""),
              "%s: %r %r %r" % (what, rc, err, sorted(got)))
        if rc_want == 1:
            check("arc" in err, "%s: message does not name the archive: %r" % (what, err))
    # Names longer than 298 bytes are taken whole.
    long_name = "s" * 150 + "/" + "n" * 200
    os.mkdir(os.path.join(d, "s" * 150))
    write(os.path.join(d, "arc"), archive((long_name, b"deep"), ("a", b"alpha")))
    rc, out, err = run(PAKX, "arc", cwd=d)
    check(rc == 0 and read(os.path.join(d, long_name)) == b"deep", "351-byte name: %r %r" % (rc, err))
    shutil.rmtree(os.path.join(d, "s" * 150))
    # Named extraction of a member cut short keeps what there is, status 1.
    write(os.path.join(d, "arc"), good + member("b", b"0123456789")[:-4])
    rc, out, err = run(PAKX, "arc", "-r", "b", "bb", "a", "a2", cwd=d)
    check(rc == 1 and read(os.path.join(d, "bb")) == b"012345" and read(os.path.join(d, "a2")) == b"alpha",
          "named cut member: %r %r" % (rc, err))
    # Damage before a wanted name: the name is missing, the damage reported, status 1.
    write(os.path.join(d, "arc"), good + member("b", b"xx", size="zz") + member("c", b"c"))
    rc, out, err = run(PAKX, "arc", "a", "c", cwd=d)
    check(rc == 1 and "Couldn't find c in archive" in err and read(os.path.join(d, "a")) == b"alpha",
          "named past damage: %r %r" % (rc, err))


def t_outputs(d):
    arc = archive(("a", b"alpha"), ("arc", b"would overwrite the archive"), ("b", b"bravo"))
    write(os.path.join(d, "arc"), arc)
    os.symlink("arc", os.path.join(d, "link"))
    rc, out, err = run(PAKX, "arc", cwd=d)
    check(rc == 1 and read(os.path.join(d, "arc")) == arc and "arc" in err, "member over the archive: %r %r" % (rc, err))
    check(read(os.path.join(d, "b")) == b"bravo", "members after the refused one")
    for args in (["-r", "a", "arc"], ["-r", "a", "link"], ["-r", "nope", "./arc"]):
        rc, out, err = run(PAKX, "arc", *args, "b", cwd=d)
        check(rc == 1 and read(os.path.join(d, "arc")) == arc and os.path.islink(os.path.join(d, "link")),
              "named over the archive %r: %r %r" % (args, rc, err))
    # A failed write is reported, the rest still extracted.
    rc, out, err = run(PAKX, "arc", "-r", "a", "/dev/full", "b", "bb", cwd=d)
    check((rc, err) == (1, "Error writing /dev/full\n") and read(os.path.join(d, "bb")) == b"bravo",
          "full disk: %r %r" % (rc, err))
    # A regular file that cannot grow: reported, the part written stays.
    write(os.path.join(d, "arc3"), archive(("big", b"B" * 10000), ("small", b"s")))
    rc, out, err = run(PAKX, "arc3", cwd=d, fsize=4096)
    check((rc, err) == (1, "Error writing big\n") and read(os.path.join(d, "big")) == b"B" * 4096
          and read(os.path.join(d, "small")) == b"s", "file size limit: %r %r" % (rc, err))
    # A missing member whose output is a device does not remove the device.
    rc, out, err = run(PAKX, "arc", "-r", "nope", "/dev/null", cwd=d)
    check(rc == 99 and os.path.exists("/dev/null"), "device output of a missing member")
    # An output that cannot be opened stops at once.
    write(os.path.join(d, "arc2"), archive(("a", b"1"), ("nodir/x", b"2"), ("c", b"3")))
    for n in ("a", "b", "bb"):
        if os.path.exists(os.path.join(d, n)):
            os.unlink(os.path.join(d, n))
    rc, out, err = run(PAKX, "arc2", cwd=d)
    check((rc, err) == (1, "Error opening nodir/x\n") and os.path.exists(os.path.join(d, "a"))
          and not os.path.exists(os.path.join(d, "c")), "unopenable output: %r %r" % (rc, err))
    rc, out, err = run(PAKX, "arc2", "a", "-r", "c", "nodir/y", "a", "z", cwd=d)
    check((rc, err) == (1, "Error opening nodir/y\n") and not os.path.exists(os.path.join(d, "z")),
          "unopenable named output: %r %r" % (rc, err))


def t_pakc_round_trip(d):
    src = os.path.join(d, "src")
    os.makedirs(os.path.join(src, "sub"))
    rnd = random.Random(4)
    names = []
    for i in range(60):
        n = ("sub/f%d" if i % 3 == 0 else "f%d") % i
        size = rnd.choice([0, 1, 17, 4095, 4096, 4097, rnd.randint(0, 9000)])
        write(os.path.join(src, n), bytes(rnd.getrandbits(8) for _ in range(size)))
        names.append(n)
    names.append("sub/f0")  # twice: both stored
    rc, out, err = run(PAKC, "../arc", *names, cwd=src)
    check((rc, err) == (0, ""), "pakc: %r %r" % (rc, err))
    dst = os.path.join(d, "dst")
    os.makedirs(os.path.join(dst, "sub"))
    rc, out, err = run(PAKX, "../arc", "-v", cwd=dst)
    check(rc == 0 and out.count("\n") == len(names), "pakx of pakc archive: %r %r" % (rc, err))
    for n in names:
        check(read(os.path.join(src, n)) == read(os.path.join(dst, n)), "round trip %s" % n)
    arc_before = read(os.path.join(d, "arc"))
    for args in (["../arc2", "f1", "/etc/passwd"], ["../arc2", "f1", "../x"], ["../arc2", "f1", "nosuch"],
                 ["../arc2", "f1", "sub"], ["../arc"] + [names[0], "../arc"]):
        rc, out, err = run(PAKC, *args, cwd=src)
        check(rc == 1 and err != "" and not os.path.exists(os.path.join(d, "arc2")),
              "pakc refuses %r: %r %r" % (args, rc, err))
    check(read(os.path.join(d, "arc")) == arc_before, "pakc emptied an archive it also had to store")
    rc, out, err = run(PAKC, "../arc3", "f1", cwd=src)
    rc2, _, _ = run(PAKC, "/dev/full", "f1", cwd=src)
    check(rc == 0 and rc2 == 1, "pakc to a full disk")
    rc, out, err = run(PAKC, cwd=src)
    check(rc == 1 and err.startswith("usage: "), "pakc usage")


def planted(d):
    """A work directory and, outside it, a victim file and a directory that
    links planted in the work directory lead to."""
    work, outside = os.path.join(d, "work"), os.path.join(d, "outside")
    os.makedirs(work)
    os.makedirs(os.path.join(outside, "dir"))
    victim = os.path.join(outside, "victim")
    write(victim, b"precious")
    return work, outside, victim


def untouched(outside, victim, what):
    check(read(victim) == b"precious", "%s: the victim was written" % what)
    check(sorted(os.listdir(outside)) == ["dir", "victim"] and os.listdir(os.path.join(outside, "dir")) == [],
          "%s: files appeared outside: %r" % (what, sorted(os.listdir(outside))))


def leftovers(work):
    return glob.glob(os.path.join(glob.escape(work), "**", ".zt*.tmp"), recursive=True)


def t_links(d):
    """Links planted at output names are replaced, never written through; a
    member whose directory is a link is refused like an unsafe name.  Both
    ways of resolving directories (openat2, and one component at a time)."""
    arc = archive(("m1", b"one"), ("dangle", b"dd"), ("hard", b"hh"), ("sub/f", b"through"),
                  ("real/deep/g", b"through2"), ("real/ok", b"ok"), ("last", b"end"))
    check(os.access(PAKX_WALK, os.X_OK), "no %s" % PAKX_WALK)
    for i, prog in enumerate((PAKX, PAKX_WALK)):
        top = os.path.join(d, "way%d" % i)
        work, outside, victim = planted(top)
        write(os.path.join(top, "arc"), arc)
        os.symlink(victim, os.path.join(work, "m1"))
        os.symlink(os.path.join(outside, "new"), os.path.join(work, "dangle"))
        os.link(victim, os.path.join(work, "hard"))
        os.symlink(os.path.join(outside, "dir"), os.path.join(work, "sub"))
        os.makedirs(os.path.join(work, "real"))
        os.symlink(os.path.join(outside, "dir"), os.path.join(work, "real", "deep"))
        what = "%s: extract all" % os.path.basename(prog)
        p = subprocess.run([prog, "../arc", "-v"], cwd=work, capture_output=True)
        err = p.stderr.decode()
        check(p.returncode == 1 and p.stdout.decode() == "m1 3\ndangle 2\nhard 2\nreal/ok 2\nlast 3\n",
              "%s: %r %r" % (what, p.returncode, p.stdout))
        check(err == "Unsafe name 'sub/f' in archive ../arc: it leads through a link, not extracted\n"
              "Unsafe name 'real/deep/g' in archive ../arc: it leads through a link, not extracted\n",
              "%s messages: %r" % (what, err))
        for name, data in (("m1", b"one"), ("dangle", b"dd"), ("hard", b"hh"), ("real/ok", b"ok"), ("last", b"end")):
            path = os.path.join(work, name)
            check(not os.path.islink(path) and read(path) == data, "%s: %s" % (what, name))
        os.unlink(os.path.join(outside, "victim"))  # the hard link's other name
        write(victim, b"precious")
        untouched(outside, victim, what)
        check(leftovers(work) == [], "%s left %r" % (what, leftovers(work)))

        # Named members and new names: the same rules.
        for n in ("m1", "new", "gone"):
            if os.path.lexists(os.path.join(work, n)):
                os.unlink(os.path.join(work, n))
            os.symlink(victim, os.path.join(work, n))
        cases = [
            (["m1"], 0, "", {"m1": b"one"}),
            (["-r", "m1", "new"], 0, "", {"new": b"one"}),
            (["-r", "m1", os.path.join(work, "new")], 0, "", {"new": b"one"}),
            (["sub/f"], 1, "Unsafe name 'sub/f' in archive ../arc: it leads through a link, not extracted\n", {}),
            (["last", "-r", "m1", "sub/x"], 1, "Not writing sub/x: it leads through a link\n", {"last": b"end"}),
            (["-r", "nope", "gone"], 99, BELL + "Couldn't find nope in archive\n", {"gone": None}),
        ]
        for args, rc_want, err_want, want in cases:
            p = subprocess.run([prog, "../arc", *args], cwd=work, capture_output=True)
            got = {n: (None if not os.path.lexists(os.path.join(work, n)) else
                       "link" if os.path.islink(os.path.join(work, n)) else read(os.path.join(work, n)))
                   for n in want}
            check((p.returncode, p.stderr.decode(), got) == (rc_want, err_want, want),
                  "%s %r: %r %r %r" % (prog, args, p.returncode, p.stderr, got))
            untouched(outside, victim, "%s %r" % (prog, args))
            for n in want:
                if not os.path.lexists(os.path.join(work, n)):
                    continue
                os.unlink(os.path.join(work, n))
                os.symlink(victim, os.path.join(work, n))
        check(leftovers(work) == [], "named %s left %r" % (prog, leftovers(work)))


def t_pakc_links(d):
    work, outside, victim = planted(d)
    write(os.path.join(work, "f1"), b"data")
    os.symlink(victim, os.path.join(work, "arc"))
    rc, out, err = run(PAKC, "arc", "f1", cwd=work)
    check(rc == 0 and not os.path.islink(os.path.join(work, "arc"))
          and read(os.path.join(work, "arc")) == b"f1\n4\ndata", "pakc over a link: %r %r" % (rc, err))
    untouched(outside, victim, "pakc over a link")
    # A failed run leaves the archive there as it was.
    before = read(os.path.join(work, "arc"))
    rc, out, err = run(PAKC, "arc", "f1", "nosuch", cwd=work)
    check(rc == 1 and read(os.path.join(work, "arc")) == before and leftovers(work) == [],
          "failed pakc kept the old archive: %r %r" % (rc, err))


def t_race(d):
    """A second process keeps planting a link at the output name, and a link
    in place of a directory, while pakx writes there; the victim never
    changes and nothing appears outside.  The directory and the link trade
    places in one step, so the name is never missing."""
    work, outside, victim = planted(d)
    arc = os.path.join(d, "arc")
    write(arc, archive(*[m for i in range(400) for m in
                         (("m1", b"member %d" % i), ("sub/f", b"in sub %d" % i), ("sub2/f", b"%d" % i))]))
    os.makedirs(os.path.join(work, "sub"))
    os.makedirs(os.path.join(work, "sub2"))
    os.symlink(os.path.join(outside, "dir"), os.path.join(work, "sublink"))
    stop = os.path.join(d, "stop")
    racer = subprocess.Popen([sys.executable, "-c", """
import ctypes, os, sys
exchange = ctypes.CDLL(None, use_errno=True).renameat2  # RENAME_EXCHANGE is 2
victim, stop = sys.argv[1:]
for i in range(200000):
    if i % 64 == 0 and os.path.exists(stop):
        break
    os.symlink(victim, "m1.new")
    os.rename("m1.new", "m1")
    if exchange(-100, b"sub", -100, b"sublink", 2) != 0:
        sys.exit("renameat2: %d" % ctypes.get_errno())
""", victim, stop], cwd=work)
    try:
        for prog in (PAKX, PAKX_WALK) * 2:
            p = subprocess.run([prog, arc], cwd=work, capture_output=True, timeout=300)
            err = p.stderr.decode().splitlines()
            check(p.returncode in (0, 1) and all("leads through a link" in ln for ln in err),
                  "race %s: %r %r" % (prog, p.returncode, err[:3]))
    finally:
        write(stop, b"")
        racer.wait(timeout=60)
    check(racer.returncode == 0, "racer: %r" % racer.returncode)
    untouched(outside, victim, "race")
    check(leftovers(work) == [], "race left %r" % leftovers(work))


def t_signal_leaves_no_temporary_file(d):
    """Killed while a member is being written: the member's half-made file
    does not stay, nor any temporary file.  (A file of that name before is
    gone too: it is removed before the member is made, as tar does.)"""
    big = os.path.join(d, "big")
    for sig, earlier in ((signal.SIGTERM, None), (signal.SIGINT, b"old"), (signal.SIGHUP, None),
                         (signal.SIGPIPE, b"old")):
        if earlier is not None:
            write(big, earlier)
        p = subprocess.Popen([PAKX, "/dev/stdin"], cwd=d, stdin=subprocess.PIPE, stderr=subprocess.PIPE)
        p.stdin.write(member("done", b"x") + b"big\n1000000\n" + b"a" * 1000)
        p.stdin.flush()
        seen = wait_for(lambda: os.path.exists(big) and read(big) != earlier or None)
        p.send_signal(sig)
        p.wait(timeout=60)
        p.stdin.close()
        check(seen and p.returncode == -sig and leftovers(d) == [] and not os.path.exists(big)
              and read(os.path.join(d, "done")) == b"x",
              "%s: %r %r %r" % (sig.name, seen, p.returncode, leftovers(d)))


if __name__ == "__main__":
    sys.exit(main(globals()))
