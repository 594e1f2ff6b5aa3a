#!/usr/bin/env python3
"""End-to-end checks of ztdecompress and ztcompress on real files.

usage: e2e_ztdecompress.py BINDIR
"""
import glob
import os
import random
import shutil
import signal
import stat
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [here, os.path.dirname(here)]
from toolrun import check, main, mode, read, run, wait_for, write  # noqa: E402
from zfixture import PREFIX, Lit, Ref, decode, header, stream  # noqa: E402

BIN = os.path.abspath(sys.argv[1])
CREATE_MASK = os.umask(0o022)
os.umask(CREATE_MASK)
DEC = os.path.join(BIN, "ztdecompress")
COMP = os.path.join(BIN, "ztcompress")


def text_like(n, seed):
    rnd = random.Random(seed)
    words = [b"install ", b"printer ", b"shared/m_", b"the ", b"\n", b"    ",
             b"config=", b"0x1F ", b"lp ", b"destination "]
    out = bytearray()
    while len(out) < n:
        out += rnd.choice(words)
        if rnd.random() < 0.05:
            out += bytes(rnd.getrandbits(8) for _ in range(rnd.randint(1, 40)))
    return bytes(out[:n])


def t_usage(d):
    usage = "Usage:  ztdecompress infile outfile\n"
    for args in ([], ["a"], ["-s"], ["-s", "a"]):
        rc, out, err = run(DEC, *args, cwd=d)
        check((rc, out) == (1, usage), "usage with %r: %r %r" % (args, rc, out))
    rc, out, _ = run(COMP, cwd=d)
    check(rc == 1 and out.startswith("Usage:  ztcompress"), "ztcompress usage")


def t_help_and_version(d):
    write(os.path.join(d, "--help"), header() + stream(Lit(b"a file named --help")))
    for prog, statuses in ((DEC, ("0", "1", "2")), (COMP, ("0", "1"))):
        name = os.path.basename(prog)
        for arg in ("--help", "--version"):
            rc, out, err = run(prog, arg, cwd=d)
            check(rc == 0 and err == "" and out.startswith("Usage:  %s [-s] infile outfile\n" % name)
                  == (arg == "--help"), "%s %s: %r %r %r" % (name, arg, rc, out[:60], err))
            lines = out.splitlines()
            check(all(any(ln.lstrip().startswith(s + " ") for ln in lines) for s in statuses)
                  and "Exit status:" in lines, "%s %s lists no exit statuses: %r" % (name, arg, out))
            if arg == "--version":
                check(lines[0].startswith(name + " ") and lines[1].startswith("Usage:"),
                      "%s --version: %r" % (name, out[:60]))
    # Beside other arguments the words are file names, as they always were.
    rc, out, _ = run(DEC, "--help", "out", cwd=d)
    check(rc == 0 and read(os.path.join(d, "out")) == b"a file named --help",
          "--help as input name: %r %r" % (rc, out))
    rc, out, _ = run(DEC, "-s", "--help", cwd=d)
    check((rc, out) == (1, "Usage:  ztdecompress infile outfile\n"), "-s --help: %r %r" % (rc, out))


def t_stat_and_empty(d):
    rc, out, _ = run(DEC, "nosuch", "out", cwd=d)
    check((rc, out) == (1, "Couldn't stat file: nosuch\n"), "missing input: %r %r" % (rc, out))
    write(os.path.join(d, "empty"), b"")
    rc, out, _ = run(DEC, "empty", "out", cwd=d)
    check((rc, out) == (0, ""), "empty input status")
    check(not os.path.exists(os.path.join(d, "out")), "empty input makes no output")


def t_not_compressed(d):
    cases = [b"plain text, not compressed\n" * 3, PREFIX[:15], b"x", PREFIX[:8] + b"\x12\x11" + PREFIX[10:],
             b"\xffZTc" + PREFIX[4:] + b"data"]
    for i, data in enumerate(cases):
        write(os.path.join(d, "in"), data, 0o640)
        write(os.path.join(d, "out"), b"old output")
        rc, out, _ = run(DEC, "in", "out", cwd=d)
        check((rc, out) == (2, "\nThe file 'in' is not a ZT Compressed file.\n"),
              "not compressed %d: %r %r" % (i, rc, out))
        check(not os.path.exists(os.path.join(d, "out")), "not compressed %d leaves no output" % i)
        check(mode(os.path.join(d, "in")) == 0o640, "not compressed %d keeps input bits" % i)
        rc, out, _ = run(DEC, "-s", "in", "out", cwd=d)
        check((rc, out) == (2, ""), "silent not compressed %d: %r %r" % (i, rc, out))
        check(not os.path.exists(os.path.join(d, "out")), "silent %d leaves no output" % i)
    # The output name is never handed to a shell.
    write(os.path.join(d, "in"), b"not compressed")
    rc, out, _ = run(DEC, "-s", "in", "o; touch pwned", cwd=d)
    check(rc == 2 and not os.path.exists(os.path.join(d, "pwned")), "output name reached a shell")
    check(not os.path.exists(os.path.join(d, "o; touch pwned")), "odd output name not removed")
    # A device given as output is not removed.
    rc, _, _ = run(DEC, "-s", "in", "/dev/null", cwd=d)
    check(rc == 2 and os.path.exists("/dev/null") and stat.S_ISCHR(os.stat("/dev/null").st_mode),
          "/dev/null survived")


def t_unreadable_header(d):
    # A directory passes stat with a non-zero size but reads nothing.
    sub = os.path.join(d, "adir")
    os.mkdir(sub)
    rc, out, _ = run(DEC, "-s", "adir", "out", cwd=d)
    check((rc, out) == (1, "\nCouldn't read from the file: adir. NOT SUCCESSFUL\n"),
          "unreadable header: %r %r" % (rc, out))
    check(not os.path.exists(os.path.join(d, "out")), "unreadable header leaves no output")


def t_hand_streams(d):
    cases = [
        ("header only", b"", b""),
        ("eight literals", bytes([0xFF]) + b"abcdefgh", b"abcdefgh"),
        ("zeros of the ring end", stream(Ref(4078, 3)), b"\0\0\0"),
        ("blanks of the ring start", stream(Ref(0, 18)), b" " * 18),
        ("run", stream(Lit(b"ab"), Ref(4078, 18)), b"ab" * 10),
        ("ends inside a reference", stream(Lit(b"xyz"), Ref(5, 3))[:-1], b"xyz"),
        ("ends inside a group", stream(*[Lit(b"q")] * 5), b"qqqqq"),
        ("whole ring back", stream(Lit(bytes(range(256)) * 16), Ref(4078, 4)), None),
    ]
    for what, body, want in cases:
        data = header(middle=b"\xde\xad\xbe\xef", tail=b"\x01\x02\x03\x04\x05\x06") + body
        write(os.path.join(d, "in"), data)
        rc, out, _ = run(DEC, "in", "out", cwd=d)
        got = read(os.path.join(d, "out")) if os.path.exists(os.path.join(d, "out")) else None
        if want is None:
            want = decode(body)
        check(rc == 0 and out == "" and got == want, "stream %s: %r %r %r" % (what, rc, out, got and got[:40]))


def t_round_trips(d):
    sizes = [0, 1, 2, 15, 16, 17, 18, 19, 35, 36, 37, 4077, 4078, 4095, 4096, 4097, 4114, 8192, 65537]
    rnd = random.Random(1)
    datas = []
    for n in sizes:
        datas.append(("random %d" % n, bytes(rnd.getrandbits(8) for _ in range(n))))
        datas.append(("text %d" % n, text_like(n, n)))
    datas.append(("blanks", b" " * 5000 + b"\0" * 5000))
    datas.append(("random 1M", os.urandom(1 << 20)))
    datas.append(("text 1M", text_like((1 << 20) + 3, 7)))
    for what, data in datas:
        src, z, back = (os.path.join(d, x) for x in ("src", "src.z", "back"))
        write(src, data, 0o640)
        rc, out, _ = run(COMP, src, z)
        check(rc == 0 and out == "", "compress %s: %r %r" % (what, rc, out))
        zdata = read(z)
        check(zdata[:16] == PREFIX, "compress %s header" % what)
        if len(data) <= 70000:
            check(decode(zdata[16:]) == data, "plain decoder disagrees on %s" % what)
        rc, out, _ = run(DEC, z, back)
        got = read(back) if os.path.exists(back) else None
        check(rc == 0 and got == data, "round trip %s: %r %r" % (what, rc, out))
        check(mode(back) == 0o640 and mode(z) == 0o640, "round trip %s bits" % what)
        for p in (src, z, back):
            if os.path.exists(p):
                os.unlink(p)
    # Any bytes after the header are a stream; one far longer than a read
    # chunk, with references everywhere in the ring.
    rnd = random.Random(2)
    body = bytes(rnd.choice((0, 0, 0x0F, 0xF0, rnd.getrandbits(8))) for _ in range(600000))
    write(os.path.join(d, "wild"), header() + body)
    rc, out, _ = run(DEC, "wild", "wild.out", cwd=d)
    check(rc == 0 and read(os.path.join(d, "wild.out")) == decode(body), "wild stream: %r %r" % (rc, out))
    # Compressible data gets smaller.
    data = text_like(1 << 20, 3)
    write(os.path.join(d, "t"), data)
    run(COMP, "t", "t.z", cwd=d)
    check(os.path.getsize(os.path.join(d, "t.z")) < len(data) // 2, "text did not compress")


def t_truncated(d):
    data = text_like(50000, 5)
    write(os.path.join(d, "t"), data)
    run(COMP, "t", "t.z", cwd=d)
    z = read(os.path.join(d, "t.z"))
    for cut in (17, 18, 19, 100, len(z) // 2, len(z) - 1):
        write(os.path.join(d, "cut"), z[:cut])
        rc, out, _ = run(DEC, "cut", "out", cwd=d)
        got = read(os.path.join(d, "out"))
        check(rc == 0 and out == "" and got == decode(z[16:cut]) and data.startswith(got),
              "stream cut at %d: %r %r" % (cut, rc, out))


def t_pipe_input(d):
    """A pipe tells no size: it is read, not taken for an empty file."""
    data = text_like(300000, 11)
    write(os.path.join(d, "p"), data, 0o640)
    run(COMP, "p", "p.z", cwd=d)
    for what, feed, rc_want, msg, want in (
            ("compressed", read(os.path.join(d, "p.z")), 0, "", data),
            ("empty", b"", 1, "\nCouldn't read from the file: /dev/stdin. NOT SUCCESSFUL\n", None),
            ("plain", b"plain", 2, "\nThe file '/dev/stdin' is not a ZT Compressed file.\n", None)):
        out_path = os.path.join(d, "out")
        p = subprocess.run([DEC, "/dev/stdin", out_path], input=feed, capture_output=True, timeout=300)
        got = read(out_path) if os.path.exists(out_path) else None
        check((p.returncode, p.stdout.decode(), got) == (rc_want, msg, want),
              "pipe %s: %r %r" % (what, p.returncode, p.stdout))
        if got is not None:
            check(mode(out_path) == 0o666 & ~CREATE_MASK, "pipe %s output bits %o" % (what, mode(out_path)))
            os.unlink(out_path)
    p = subprocess.run([COMP, "/dev/stdin", os.path.join(d, "q.z")], input=data, capture_output=True)
    rc, _, _ = run(DEC, "q.z", "q", cwd=d)
    check(p.returncode == 0 and rc == 0 and read(os.path.join(d, "q")) == data, "compressing a pipe")


def t_modes(d):
    z = os.path.join(d, "in.z")
    for bits in (0o644, 0o600, 0o755, 0o444, 0o400, 0o200, 0o000, 0o4750, 0o1777):
        write(os.path.join(d, "plain"), b"some bytes " * 100)
        run(COMP, "plain", "in.z", cwd=d)
        os.chmod(z, bits)
        rc, out, _ = run(DEC, "in.z", "out", cwd=d)
        check(rc == 0, "mode %o: status %r %r" % (bits, rc, out))
        check(mode(z) == bits, "mode %o: input now %o" % (bits, mode(z)))
        check(mode(os.path.join(d, "out")) == bits, "mode %o: output %o" % (bits, mode(os.path.join(d, "out"))))
        os.chmod(os.path.join(d, "out"), 0o644)
        os.unlink(os.path.join(d, "out"))


def t_modes_as_owner(d):
    """Run as an ordinary user who owns an input without its read bit."""
    if os.geteuid() != 0 or shutil.which("setpriv") is None:
        return
    os.chmod(d, 0o777)
    write(os.path.join(d, "plain"), b"owner cannot read this " * 50)
    run(COMP, "plain", "in.z", cwd=d)
    z = os.path.join(d, "in.z")
    os.chown(z, 65534, 65534)
    for bits in (0o200, 0o000, 0o020):
        os.chmod(z, bits)
        out_path = os.path.join(d, "o%o" % bits)
        rc, out, _ = run(DEC, "in.z", out_path, cwd=d, user=65534)
        check(rc == 0 and read(out_path) == b"owner cannot read this " * 50,
              "unreadable-by-owner %o: %r %r" % (bits, rc, out))
        check(mode(z) == bits and mode(out_path) == bits, "owner bits %o" % bits)
    # While the run is on, the input holds only the owner's read bit more.
    fifo = os.path.join(d, "fifo")
    os.mkfifo(fifo)
    os.chmod(fifo, 0o666)
    os.chmod(z, 0o020)
    owner = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
    p = subprocess.Popen(owner + [DEC, "in.z", fifo], cwd=d, stdout=subprocess.PIPE)
    seen = wait_for(lambda: mode(z) if mode(z) != 0o020 else None)
    with open(fifo, "rb") as f:
        got = f.read()
    p.wait(timeout=60)
    check(seen == 0o420, "input during the run: %r" % (oct(seen) if seen is not None else None))
    check(p.returncode == 0 and got == b"owner cannot read this " * 50, "decoding into a fifo")
    check(mode(z) == 0o020 and stat.S_ISFIFO(os.stat(fifo).st_mode) and mode(fifo) == 0o666,
          "bits after the fifo run")
    # Killed while it waits for a reader: the input still gets its own bits back.
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        p = subprocess.Popen(owner + [DEC, "in.z", fifo], cwd=d, stdout=subprocess.PIPE)
        seen = wait_for(lambda: mode(z) if mode(z) != 0o020 else None)
        p.send_signal(sig)
        p.wait(timeout=60)
        check(seen == 0o420 and p.returncode == -sig and mode(z) == 0o020,
              "bits after %s: %r %r %o" % (sig.name, seen, p.returncode, mode(z)))


def t_failures(d):
    write(os.path.join(d, "plain"), text_like(300000, 9), 0o640)
    run(COMP, "plain", "in.z", cwd=d)
    for prog, msg in ((DEC, "\nDecompression of file: in.z was NOT SUCCESSFUL\n"),
                      (COMP, "\nCompression of file: in.z was NOT SUCCESSFUL\n")):
        rc, out, _ = run(prog, "in.z", "/dev/full", cwd=d)
        check((rc, out) == (1, msg), "%s to a full disk: %r %r" % (os.path.basename(prog), rc, out))
        check(mode(os.path.join(d, "in.z")) == 0o640, "full disk keeps input bits")
        rc, out, _ = run(prog, "in.z", "nodir/out", cwd=d)
        check((rc, out) == (1, "Couldn't open the file: nodir/out\n"), "unopenable output: %r %r" % (rc, out))
    rc, out, _ = run(COMP, "-s", "in.z", "/dev/full", cwd=d)
    check((rc, out) == (1, ""), "silent ztcompress")
    # A regular output that cannot grow: the partial expansion stays (it is
    # what could be written), a partial compressed file does not.
    rc, out, _ = run(DEC, "in.z", "part", cwd=d, fsize=100000)
    got = read(os.path.join(d, "part"))
    check((rc, out) == (1, "\nDecompression of file: in.z was NOT SUCCESSFUL\n")
          and len(got) == 100000 and text_like(300000, 9).startswith(got),
          "decompressing onto a full disk: %r %r %r" % (rc, out, len(got)))
    # Made the owner's alone, it never got the input's bits (a run that
    # succeeds hands them on at the end).
    check(mode(os.path.join(d, "part")) == 0o600, "partial output bits %o" % mode(os.path.join(d, "part")))
    check(mode(os.path.join(d, "in.z")) == 0o640, "full disk keeps input bits")
    rc, out, _ = run(COMP, "plain", "part.z", cwd=d, fsize=20000)
    check((rc, out) == (1, "\nCompression of file: plain was NOT SUCCESSFUL\n")
          and not os.path.exists(os.path.join(d, "part.z")),
          "compressing onto a full disk: %r %r" % (rc, out))
    # Output naming the input itself, directly or through links: refused, input intact.
    z = read(os.path.join(d, "in.z"))
    os.symlink("in.z", os.path.join(d, "sym"))
    os.link(os.path.join(d, "in.z"), os.path.join(d, "hard"))
    for name in ("in.z", "sym", "hard", "./in.z"):
        rc, out, _ = run(DEC, "in.z", name, cwd=d)
        check((rc, out) == (1, "Couldn't open the file: %s\n" % name), "output over input %s: %r %r" % (name, rc, out))
        check(read(os.path.join(d, "in.z")) == z, "input survived output %s" % name)


def t_long_names(d):
    deep = os.path.join(d, "n" * 120, "m" * 120)
    os.makedirs(deep)
    data = text_like(20000, 2)
    inp = os.path.join(deep, "i" * 200)
    outp = os.path.join(deep, "o" * 200)
    write(inp + ".plain", data)
    rc, _, _ = run(COMP, inp + ".plain", inp)
    rc2, out, _ = run(DEC, inp, outp)
    check(rc == 0 and rc2 == 0 and read(outp) == data, "long names: %r %r %r" % (rc, rc2, out))
    write(inp, b"not compressed at all")
    rc, out, _ = run(DEC, inp, outp)
    check(rc == 2 and out == "\nThe file '%s' is not a ZT Compressed file.\n" % inp, "long name in message")


def t_silent_ok(d):
    write(os.path.join(d, "p"), b"hello hello hello hello\n")
    run(COMP, "-s", "p", "p.z", cwd=d)
    rc, out, _ = run(DEC, "-s", "p.z", "q", cwd=d)
    check((rc, out) == (0, "") and read(os.path.join(d, "q")) == b"hello hello hello hello\n", "silent success")
    # -s counts only as the first argument.
    rc, out, _ = run(DEC, "p.z", "-s", cwd=d)
    check(rc == 0 and read(os.path.join(d, "-s")) == b"hello hello hello hello\n", "-s as output name")


def t_links(d):
    """A link at the output name is replaced, never written through; the
    file it leads to keeps its bytes.  Both programs, every way a run ends
    with an output name."""
    work, outside = os.path.join(d, "work"), os.path.join(d, "outside")
    os.makedirs(work)
    os.makedirs(outside)
    victim = os.path.join(outside, "victim")
    plain = text_like(20000, 4)
    write(os.path.join(work, "plain"), plain, 0o640)
    run(COMP, "plain", "in.z", cwd=work)
    write(os.path.join(work, "junk"), b"not compressed at all")

    def plant(kind):
        out = os.path.join(work, "out")
        if os.path.lexists(out):
            os.unlink(out)
        write(victim, b"precious", 0o600)
        if kind == "link":
            os.symlink(victim, out)
        elif kind == "dangling":
            os.symlink(os.path.join(outside, "new"), out)
        else:
            os.link(victim, out)

    cases = [  # program, input, status, what stays at "out" (None: nothing), extra
        (DEC, "in.z", 0, plain, {}),
        (COMP, "plain", 0, read(os.path.join(work, "in.z")), {}),
        (DEC, "junk", 2, None, {}),
        (DEC, "in.z", 1, plain[:5000], {"fsize": 5000}),
        (COMP, "plain", 1, "kept", {"fsize": 5000}),
    ]
    for prog, inp, rc_want, want, extra in cases:
        for kind in ("link", "dangling", "hard"):
            what = "%s %s, %s at the output" % (os.path.basename(prog), inp, kind)
            plant(kind)
            rc, out, _ = run(prog, "-s", inp, "out", cwd=work, **extra)
            path = os.path.join(work, "out")
            if want == "kept":  # a failed compression leaves the name as it was
                got_ok = os.path.lexists(path) and (os.path.islink(path) or kind == "hard")
            elif want is None:
                got_ok = not os.path.lexists(path)
            else:
                got_ok = not os.path.islink(path) and read(path) == want and (rc != 0 or mode(path) == 0o640)
            check(rc == rc_want and got_ok, "%s: %r %r" % (what, rc, out))
            check(read(victim) == b"precious" and mode(victim) == 0o600 and sorted(os.listdir(outside)) == ["victim"],
                  "%s: the victim or its directory changed" % what)
            check(glob.glob(os.path.join(work, ".zt*.tmp")) == [], "%s left a temporary file" % what)

    # A link to the program's own standard output is where the caller sends
    # it: written there, the link left as it is.
    os.symlink("/proc/self/fd/1", os.path.join(work, "so"))
    p = subprocess.run([DEC, "in.z", "so"], cwd=work, capture_output=True, timeout=300)
    check(p.returncode == 0 and p.stdout == plain and os.path.islink(os.path.join(work, "so")),
          "output to a link to stdout: %r %r" % (p.returncode, len(p.stdout)))


def t_signal_leaves_no_temporary_file(d):
    """Ended by a signal while it expands a pipe: the half-made output does
    not stay, nor any temporary file (a file of the output name before is
    gone too: it is removed first, as emptying it always did).  ztcompress
    goes by a temporary file: there the name keeps what it had."""
    data = text_like(300000, 12)
    write(os.path.join(d, "p"), data)
    run(COMP, "p", "p.z", cwd=d)
    z = read(os.path.join(d, "p.z"))
    out = os.path.join(d, "out")
    for prog, feed, earlier_stays in ((DEC, z, False), (COMP, data, True)):
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGPIPE):
            what = "%s %s" % (os.path.basename(prog), sig.name)
            write(out, b"earlier")
            p = subprocess.Popen([prog, "/dev/stdin", "out"], cwd=d, stdin=subprocess.PIPE,
                                 stdout=subprocess.PIPE)
            p.stdin.write(feed[:len(feed) // 2])
            p.stdin.flush()
            seen = wait_for(lambda: glob.glob(os.path.join(d, ".zt*.tmp"))
                            or (not earlier_stays and os.path.exists(out) and read(out) != b"earlier")
                            or None)
            p.send_signal(sig)
            p.wait(timeout=60)
            p.stdin.close()
            check(seen and p.returncode == -sig and glob.glob(os.path.join(d, ".zt*.tmp")) == []
                  and (read(out) == b"earlier" if earlier_stays else not os.path.exists(out)),
                  "%s: %r %r" % (what, seen, p.returncode))


def t_root_lends_no_bits(d):
    """A process that may read the input anyway (root) leaves its bits as
    they are during the run: the input is never chmod'ed by name."""
    if os.geteuid() != 0:
        return
    write(os.path.join(d, "plain"), b"some text " * 100)
    run(COMP, "plain", "in.z", cwd=d)
    z = os.path.join(d, "in.z")
    os.chmod(z, 0o000)
    fifo = os.path.join(d, "fifo")
    os.mkfifo(fifo)
    p = subprocess.Popen([DEC, "in.z", fifo], cwd=d, stdout=subprocess.PIPE)
    with open(fifo, "rb") as f:
        during = mode(z)
        got = f.read()
    p.wait(timeout=60)
    check(p.returncode == 0 and got == b"some text " * 100 and during == 0o000 and mode(z) == 0o000,
          "root run: %r %o" % (p.returncode, during))


if __name__ == "__main__":
    sys.exit(main(globals()))
