#!/usr/bin/env python3
"""Writes the seed corpora of the LZSS decoder and archive reader targets.

usage: fuzz/make_seeds_codec_archive.py   (rewrites fuzz/corpus/lzss_decode
and fuzz/corpus/archive_reader from the test writers)
"""
import os
import shutil
import sys

top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(top, "tests", "decompress"))
sys.path.insert(0, os.path.join(top, "tests", "archive"))
from pfixture import archive, member  # noqa: E402
from zfixture import Lit, Ref, stream  # noqa: E402

# The decoder target takes a bare stream (no header).
LZSS = {
    "literals": stream(Lit(b"hello, install media\n")),
    "ring_start": stream(Ref(4078, 3), Ref(0, 18), Lit(b"x")),
    "run": stream(Lit(b"ab"), Ref(4078, 18), Ref(4080, 18)),
    "mixed": stream(Lit(b"printer "), Ref(4078, 8), Lit(b"queue "), Ref(4086, 6),
                    Lit(b"lp\n"), Ref(4078, 17)),
    "cut_in_reference": stream(Lit(b"abc"), Ref(5, 3))[:-1],
    "cut_in_group": stream(*[Lit(b"q")] * 5),
}

ARCHIVE = {
    "three": archive(("a", b"alpha\n"), ("dir/b", b""), ("c", b"ccc")),
    "duplicates": archive(("dup", b"first"), ("x", b"x"), ("dup", b"second")),
    "unsafe_names": archive(("", b"e"), ("/abs", b"a"), ("../up", b"u"), ("ok", b"k")),
    "cut_data": member("x", b"0123456789")[:-4],
    "bad_size": member("x", b"2z", size="2z") + member("y", b"y"),
    "padded_size": member("p", b"pp", size=" 0002 ") + member("q", b"q"),
    "no_size_line": b"name only\n",
}


def write(name, seeds):
    d = os.path.join(top, "fuzz", "corpus", name)
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    for file, data in seeds.items():
        with open(os.path.join(d, file), "wb") as f:
            f.write(data)


write("lzss_decode", LZSS)
write("archive_reader", ARCHIVE)
