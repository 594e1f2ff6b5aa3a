"""Writers for compressed install files, and a plain decoder to check them.

Streams are built item by item: Lit(b"...") for literal bytes and
Ref(position, length) for a reference into the 4096-byte ring.
"""

PREFIX = bytes([0xFF, 0x5A, 0x54, 0x43, 0x10, 0, 0, 0, 0x12, 0x10, 5, 1, 0, 0, 0, 0])


def header(middle=b"\x10\0\0\0", tail=b"\x05\x01\0\0\0\0"):
    """A 16-byte header; bytes 4-7 and 10-15 may hold anything."""
    assert len(middle) == 4 and len(tail) == 6
    return b"\xffZTC" + middle + b"\x12\x10" + tail


class Lit:
    def __init__(self, data):
        self.data = bytes(data)


class Ref:
    def __init__(self, pos, length):
        assert 0 <= pos < 4096 and 3 <= length <= 18
        self.pos, self.length = pos, length


def stream(*items):
    """Groups of eight items, each led by its flag byte (set bit: literal)."""
    flat = []
    for it in items:
        if isinstance(it, Lit):
            flat.extend(("L", b) for b in it.data)
        else:
            flat.append(("R", it))
    out = bytearray()
    for g in range(0, len(flat), 8):
        group = flat[g:g + 8]
        flags, body = 0, bytearray()
        for i, (kind, v) in enumerate(group):
            if kind == "L":
                flags |= 1 << i
                body.append(v)
            else:
                body.append(v.pos & 0xFF)
                body.append(((v.pos >> 4) & 0xF0) | (v.length - 3))
        out.append(flags)
        out += body
    return bytes(out)


def decode(data):
    """The decoding rules, one byte at a time on a real ring."""
    ring = bytearray(b" " * 4078 + b"\0" * 18)
    r, flags, i, out = 4078, 0, 0, bytearray()
    n = len(data)
    while True:
        flags >>= 1
        if not flags & 0x100:
            if i >= n:
                break
            flags = data[i] | 0xFF00
            i += 1
        if flags & 1:
            if i >= n:
                break
            c = data[i]
            i += 1
            out.append(c)
            ring[r] = c
            r = (r + 1) & 0xFFF
        else:
            if i + 1 >= n:
                break
            b1, b2 = data[i], data[i + 1]
            i += 2
            p = b1 | ((b2 & 0xF0) << 4)
            for k in range((b2 & 0x0F) + 3):
                c = ring[(p + k) & 0xFFF]
                out.append(c)
                ring[r] = c
                r = (r + 1) & 0xFFF
    return bytes(out)
