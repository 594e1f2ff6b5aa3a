#!/usr/bin/env python3
"""Writes the seed corpora of the text library's fuzz targets.

usage: fuzz/make_seeds_text.py   (rewrites fuzz/corpus/text_*)

Each seed is built from the elements of the string forms: characters,
one-byte codes, tab groups, extended characters, attribute codes and
variable-length codes, well formed and cut off.
"""
import os
import shutil

top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def s6_ext(index, charset):
    return bytes([0xF0, index, charset, 0xF0])


def s5_ext(index, charset):
    return bytes([0xC0, index, charset, 0xC0])


def s6_var(code, body):
    n = len(body) + 4
    return bytes([code, 0x00, n & 0xFF, n >> 8]) + body


def s5_var(code, body):
    return bytes([code, 0x00, len(body) & 0xFF, len(body) >> 8]) + body


S6_TAB = bytes([0xE0, 0x11, 0x0C, 0, 0, 0, 0, 0x07, 0x08, 0x0C, 0x00, 0xE0])
S5_TAB = bytes([0xC1, 0, 0, 0, 0, 0, 0x07, 0x08, 0xC1])

S6 = {
    "name": b"Printer 10" + s6_ext(41, 1) + b"tage\x00",
    "codes": b"a\x80b\x81c\x84-\xcc\xcf" + S6_TAB + b"\xf2\x05\xf2x\xf3\x05\xf3\x00",
    "variable": b"a" + s6_var(0xD0, b"\x00\x01\x00") + s6_ext(0x10, 0x30) + b"b\x00",
    "wide": s6_ext(1, 36) + s6_ext(2, 224) + s6_ext(3, 225) + b"\x00",
    "cut": b"ab" + s6_ext(41, 1)[:3],
    "damaged": b"a\xd0\x01\x00\x00b\x00",
}

S5 = {
    "name": b"Printer " + s5_ext(0x18, 1) + s5_ext(64, 11) + b"\x0a\x00",
    "codes": b"a\x0a\x0b\x0c\x0d\x8c\x90\x91\x99\xa0\xa9\xaa\xac\xad\x9e\x9f\x00",
    "tabs": S5_TAB + b"x\xc1\x40\x00\x00\x00\x00\x07\x08\xc1\x00",
    "attributes": b"\xc3\x02\xc3bold\xc4\x02\xc4" + b"\xc2" + bytes(10) + b"\x00",
    "variable": s5_var(0xD5, b"\x00\x01\x02") + b"z" + s5_var(0xFF, b"") + b"\x00",
    "cut": b"a" + s5_ext(41, 1)[:3],
}

WS6 = {
    "name": b"P\x00r\x00\x29\x01\x80\x00\x84\x00\x00\x00",
    "white": b" \x00\x0a\x00\xcc\x00\xcf\x00a\x00\x20\x01\x00\x00",
    "odd": b"a\x00b",
}


def write(name, seeds, prefix=b""):
    d = os.path.join(top, "fuzz", "corpus", name)
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    for key, data in seeds.items():
        with open(os.path.join(d, key), "wb") as f:
            f.write(prefix + data)


# the string targets take two bytes of limits first, the conversions one
write("text_s6", S6, b"\x10\x45")
write("text_ws6", WS6, b"\x10\x03")
write("text_s5", S5)
write("text_xlt5to6", S5, b"\x20")
write("text_xlt6to5", S6, b"\x20")
