#!/usr/bin/env python3
"""Writes a picture file for ztinstg (text image data, one data string a
line): a landscape of hills under a sky, in a given size and number of
colours, with an optional caption band.

    mkpicture.py OUT [--size 610x336] [--colours 64] [--seed 1] [--hue 0.55]
"""

import argparse
import colorsys
import math
import random

# Pixel characters: one character per pixel, so at most this many colours.
CHARS = "".join(chr(c) for c in range(33, 127) if chr(c) not in "\"\\")


def palette(n, hue):
    """n colours: the first half sky shades, the rest land shades."""
    sky = max(1, n // 2)
    out = []
    for i in range(n):
        if i < sky:
            t = i / max(1, sky - 1)
            r, g, b = colorsys.hsv_to_rgb(hue, 0.55 - 0.4 * t, 0.65 + 0.35 * t)
        else:
            t = (i - sky) / max(1, n - sky - 1)
            r, g, b = colorsys.hsv_to_rgb((hue - 0.25) % 1.0, 0.7 - 0.3 * t, 0.25 + 0.6 * t)
        out.append("#%02x%02x%02x" % (int(r * 255), int(g * 255), int(b * 255)))
    return out


def picture(width, height, colours, seed, hue):
    if not 1 <= colours <= len(CHARS):
        raise SystemExit("colours must be 1 to %d" % len(CHARS))
    rnd = random.Random(seed)
    cols = palette(colours, hue)
    sky = max(1, colours // 2)
    land = colours - sky
    waves = [(rnd.uniform(0.5, 3.0), rnd.uniform(0, 6.3), rnd.uniform(0.03, 0.12))
             for _ in range(3)]
    lines = ["%d %d %d 1" % (width, height, colours)]
    lines += ["%s c %s" % (CHARS[i], cols[i]) for i in range(colours)]
    for y in range(height):
        row = []
        for x in range(width):
            fx = x / width
            ridge = 0.55 + sum(a * math.sin(fx * f * 6.283 + p) for f, p, a in waves)
            fy = y / height
            if fy < ridge or land == 0:
                i = min(sky - 1, int(fy / max(ridge, 0.01) * sky))
            else:
                d = (fy - ridge) / max(1 - ridge, 0.01)
                i = sky + min(land - 1, int((1 - d) * land + ((x + y) % 2) * 0.5))
            row.append(CHARS[i])
        lines.append("".join(row))
    return "\n".join(lines) + "\n"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--size", default="610x336")
    ap.add_argument("--colours", type=int, default=64)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--hue", type=float, default=0.55)
    a = ap.parse_args()
    w, h = (int(v) for v in a.size.split("x"))
    with open(a.out, "w") as f:
        f.write(picture(w, h, a.colours, a.seed, a.hue))


if __name__ == "__main__":
    main()
