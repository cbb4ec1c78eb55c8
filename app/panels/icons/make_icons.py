#!/usr/bin/env python3
"""Draws the jog-panel icons (64 x 48 PNG, black and red variants) into this folder.

Run it again after changing a shape; it needs only the Python standard library.
"""
import os
import struct
import zlib

W, H = 64, 48
SS = 4  # subsamples per axis for antialiasing
HERE = os.path.dirname(os.path.abspath(__file__))
COLOURS = {"black": (32, 32, 32), "red": (208, 16, 16)}


def inside(poly, x, y):
    res = False
    n = len(poly)
    for i in range(n):
        x1, y1 = poly[i]
        x2, y2 = poly[(i + 1) % n]
        if (y1 > y) != (y2 > y):
            xc = x1 + (y - y1) * (x2 - x1) / (y2 - y1)
            if x < xc:
                res = not res
    return res


def render(polys, rgb):
    rows = []
    for py in range(H):
        row = bytearray([0])
        for px in range(W):
            hits = 0
            for sy in range(SS):
                for sx in range(SS):
                    x = px + (sx + 0.5) / SS
                    y = py + (sy + 0.5) / SS
                    if any(inside(p, x, y) for p in polys):
                        hits += 1
            a = round(255 * hits / (SS * SS))
            row += bytes((*rgb, a))
        rows.append(bytes(row))
    raw = b"".join(rows)

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    ihdr = struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def rect(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


def arrow_right(cx, cy, length, shaft, head_w, head_l):
    x0 = cx - length / 2
    x1 = cx + length / 2
    return [rect(x0, cy - shaft / 2, x1 - head_l, cy + shaft / 2),
            [(x1 - head_l, cy - head_w / 2), (x1, cy), (x1 - head_l, cy + head_w / 2)]]


def transform(polys, f):
    return [[f(x, y) for (x, y) in p] for p in polys]


def mirror_x(polys):
    return transform(polys, lambda x, y: (W - x, y))


def rotate(polys, cx, cy, quarter_turns):
    def f(x, y):
        dx, dy = x - cx, y - cy
        for _ in range(quarter_turns % 4):
            dx, dy = dy, -dx  # 90 degrees counter-clockwise on screen
        return (cx + dx, cy + dy)
    return transform(polys, f)


def diagonal(polys, cx, cy):
    # 45 degrees counter-clockwise on screen: pointing up and to the right
    import math
    c, s = math.cos(math.pi / 4), math.sin(math.pi / 4)
    return transform(polys, lambda x, y: (cx + (x - cx) * c + (y - cy) * s, cy - (x - cx) * s + (y - cy) * c))


def shapes():
    cx, cy = W / 2, H / 2
    right = arrow_right(cx, cy, 50, 8, 24, 16)
    # X axis: the probe carriage moves left or right.
    spine_right = right + [rect(6, 40, 58, 43)]
    spine_left = mirror_x(right) + [rect(6, 40, 58, 43)]
    # Z axis: the contour arm goes up or down; the bar marks the stylus arm.
    up = rotate(arrow_right(cx, cy + 2, 36, 8, 22, 14), cx, cy + 2, 1)
    kontur_up = up + [rect(10, 2, 54, 5)]
    kontur_down = rotate(arrow_right(cx, cy - 2, 36, 8, 22, 14), cx, cy - 2, 3) + [rect(10, 43, 54, 46)]
    # Y axis: the table moves away from or towards the operator, drawn in perspective.
    table = [[(14, 36), (50, 36), (58, 44), (6, 44)]]
    fwd = diagonal(arrow_right(cx, cy - 6, 34, 7, 20, 12), cx, cy - 6)
    table_fwd = fwd + table
    table_back = rotate(fwd, cx, cy - 6, 2) + table
    # Automatic minimum/maximum: a double arrow between two limit lines.
    shaft = rect(cx - 3, 12, cx + 3, 36)
    minmax = [rect(12, 2, 52, 5), rect(12, 43, 52, 46), shaft,
              [(cx - 11, 18), (cx, 7), (cx + 11, 18)],
              [(cx - 11, 30), (cx + 11, 30), (cx, 41)]]
    return {
        "Spine_right": spine_right, "Spine_left": spine_left,
        "kontur_up": kontur_up, "kontur_down": kontur_down,
        "table_fwd": table_fwd, "table_back": table_back,
    }, minmax


def main():
    pairs, minmax = shapes()
    for name, polys in pairs.items():
        for colour, rgb in COLOURS.items():
            with open(os.path.join(HERE, f"{name}_{colour}.png"), "wb") as f:
                f.write(render(polys, rgb))
    with open(os.path.join(HERE, "min-max.png"), "wb") as f:
        f.write(render(minmax, (16, 96, 176)))


if __name__ == "__main__":
    main()
