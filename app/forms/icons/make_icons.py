#!/usr/bin/env python3
"""Draws the application's toolbar, tool-button and tree icons (32 x 32 PNG) into this folder.

Each icon is a short list of strokes (segments, circles, arcs, dots, small letters) rendered
with antialiasing. Run it again after changing a shape; it needs only the Python standard
library. The resource file app_icons.qrc lists every icon drawn here.
"""
import math
import os
import struct
import zlib

S = 32
SS = 3
HERE = os.path.dirname(os.path.abspath(__file__))
INK = (30, 30, 30)
BLUE = (0, 72, 186)
RED = (200, 20, 20)
GREEN = (20, 140, 40)

# 3 x 5 letters for the few icons that carry text.
FONT = {
    "R": ["110", "101", "110", "101", "101"], "a": ["000", "011", "101", "101", "011"],
    "z": ["000", "111", "001", "010", "111"], "T": ["111", "010", "010", "010", "010"],
    "1": ["010", "110", "010", "010", "111"], ":": ["000", "010", "000", "010", "000"],
    "S": ["011", "100", "010", "001", "110"], "C": ["011", "100", "100", "100", "011"],
    "x": ["000", "101", "010", "101", "101"], "y": ["101", "101", "011", "001", "110"],
    "P": ["110", "101", "110", "100", "100"], "F": ["111", "100", "110", "100", "100"],
}


def seg_dist(px, py, x1, y1, x2, y2):
    dx, dy = x2 - x1, y2 - y1
    L = dx * dx + dy * dy
    t = 0.0 if L == 0 else max(0.0, min(1.0, ((px - x1) * dx + (py - y1) * dy) / L))
    cx, cy = x1 + t * dx, y1 + t * dy
    return math.hypot(px - cx, py - cy)


def cover(shape, x, y):
    kind = shape[0]
    if kind == "seg":
        _, x1, y1, x2, y2, w, _c = shape
        return seg_dist(x, y, x1, y1, x2, y2) <= w / 2
    if kind == "circle":
        _, cx, cy, r, w, _c = shape
        return abs(math.hypot(x - cx, y - cy) - r) <= w / 2
    if kind == "arc":
        _, cx, cy, r, a0, a1, w, _c = shape
        if abs(math.hypot(x - cx, y - cy) - r) > w / 2:
            return False
        a = math.degrees(math.atan2(cy - y, x - cx)) % 360
        return (a - a0) % 360 <= (a1 - a0) % 360
    if kind == "dot":
        _, cx, cy, r, _c = shape
        return math.hypot(x - cx, y - cy) <= r
    if kind == "rect":
        _, x1, y1, x2, y2, _c = shape
        return x1 <= x <= x2 and y1 <= y <= y2
    return False


def text(s, x, y, scale, colour):
    shapes = []
    for ch in s:
        rows = FONT[ch]
        for ry, row in enumerate(rows):
            for rx, bit in enumerate(row):
                if bit == "1":
                    shapes.append(("rect", x + rx * scale, y + ry * scale,
                                   x + (rx + 1) * scale, y + (ry + 1) * scale, colour))
        x += 4 * scale
    return shapes


def render(shapes, path):
    raw = bytearray()
    for py in range(S):
        raw.append(0)
        for px in range(S):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    x = px + (sx + 0.5) / SS
                    y = py + (sy + 0.5) / SS
                    hit = None
                    for sh in shapes:
                        if cover(sh, x, y):
                            hit = sh[-1]
                    if hit is not None:
                        acc[0] += hit[0]; acc[1] += hit[1]; acc[2] += hit[2]; acc[3] += 1
            n = acc[3]
            if n:
                raw += bytes([int(acc[0] / n), int(acc[1] / n), int(acc[2] / n), int(255 * n / (SS * SS))])
            else:
                raw += bytes([0, 0, 0, 0])

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", S, S, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def seg(x1, y1, x2, y2, w=2.0, c=INK):
    return ("seg", x1, y1, x2, y2, w, c)


def arrow(x1, y1, x2, y2, c=INK):
    a = math.atan2(y2 - y1, x2 - x1)
    h = 5
    return [seg(x1, y1, x2, y2, 2, c),
            seg(x2, y2, x2 - h * math.cos(a - 0.5), y2 - h * math.sin(a - 0.5), 2, c),
            seg(x2, y2, x2 - h * math.cos(a + 0.5), y2 - h * math.sin(a + 0.5), 2, c)]


PROFILE = [seg(2, 22, 7, 16, 1.6, BLUE), seg(7, 16, 11, 24, 1.6, BLUE), seg(11, 24, 16, 14, 1.6, BLUE),
           seg(16, 14, 21, 22, 1.6, BLUE), seg(21, 22, 25, 15, 1.6, BLUE), seg(25, 15, 30, 21, 1.6, BLUE)]

ICONS = {
    "pan.png": arrow(16, 16, 16, 3) + arrow(16, 16, 16, 29) + arrow(16, 16, 3, 16) + arrow(16, 16, 29, 16),
    "scale_x.png": arrow(16, 16, 3, 16) + arrow(16, 16, 29, 16) + [seg(16, 8, 16, 24, 1.5)],
    "scale_y.png": arrow(16, 16, 16, 3) + arrow(16, 16, 16, 29) + [seg(8, 16, 24, 16, 1.5)],
    "1_1.png": text("1:1", 4, 10, 2.4, INK),
    "flat.png": PROFILE + [seg(2, 28, 30, 28, 2.5, RED)],
    "flatByTwoSelection.png": PROFILE + [seg(2, 28, 30, 28, 2.5, RED), ("dot", 7, 28, 2.5, GREEN), ("dot", 25, 28, 2.5, GREEN)],
    "reset.png": [("arc", 16, 16, 10, 60, 360, 2.5, INK)] + arrow(21, 7.5, 26, 10),
    "hdist.png": arrow(16, 16, 3, 16) + arrow(16, 16, 29, 16) + [seg(2, 6, 2, 26), seg(30, 6, 30, 26)],
    "vdist.png": arrow(16, 16, 16, 3) + arrow(16, 16, 16, 29) + [seg(6, 2, 26, 2), seg(6, 30, 26, 30)],
    "ddist.png": arrow(16, 16, 4, 28) + arrow(16, 16, 28, 4),
    "mheight.png": [seg(2, 6, 30, 6, 2, BLUE), seg(2, 26, 30, 26, 2, BLUE)] + arrow(16, 16, 16, 8) + arrow(16, 16, 16, 24),
    "angle.png": [seg(4, 28, 30, 28), seg(4, 28, 24, 6), ("arc", 4, 28, 14, 0, 48, 1.6, RED)],
    "hangle.png": [seg(4, 28, 30, 28, 1.5, RED), seg(4, 28, 24, 6), ("arc", 4, 28, 14, 0, 48, 1.6, RED)],
    "vangle.png": [seg(4, 2, 4, 30, 1.5, RED), seg(4, 30, 26, 10), ("arc", 4, 30, 14, 42, 90, 1.6, RED)],
    "rad.png": [("arc", 10, 22, 18, 0, 90, 2, BLUE)] + arrow(10, 22, 22, 10),
    "radarc.png": [("arc", 16, 26, 14, 10, 70, 2, BLUE), ("arc", 16, 26, 14, 110, 170, 2, BLUE)] + arrow(16, 26, 16, 14),
    "lineerr.png": [seg(2, 16, 30, 16, 1.5, RED)] + PROFILE,
    "raderr.png": [("circle", 16, 16, 11, 1.5, RED), ("circle", 16, 16, 13, 1.2, BLUE)],
    "raderr_R.png": [("circle", 16, 16, 12, 1.5, RED)] + text("R", 13, 11, 2, INK),
    "raderFilter1.png": [("circle", 16, 16, 12, 1.5, RED), ("circle", 16, 16, 8, 1.2, BLUE)] + text("F", 13, 11, 2, INK),
    "Rader_2zelect.png": [("arc", 16, 16, 12, 20, 160, 2, RED), ("arc", 16, 16, 12, 200, 340, 2, RED)],
    "Rader_2zelect_filter.png": [("arc", 16, 16, 12, 20, 160, 2, RED), ("arc", 16, 16, 12, 200, 340, 2, RED)] + text("F", 13, 11, 2, INK),
    "Ra.png": text("Ra", 4, 10, 3, INK),
    "Rz.png": text("Rz", 4, 10, 3, INK),
    "Horizontal_line.png": [seg(2, 16, 30, 16, 2.5, BLUE)],
    "Vertical_line.png": [seg(16, 2, 16, 30, 2.5, BLUE)],
    "2dot_line.png": [seg(3, 27, 29, 5, 2, BLUE), ("dot", 8, 22.8, 3, RED), ("dot", 24, 9.2, 3, RED)],
    "Point.png": PROFILE + [("dot", 16, 14, 3.5, RED)],
    "MidLine.png": [seg(2, 8, 8, 24), seg(8, 24, 14, 8), seg(14, 8, 20, 24), seg(20, 24, 26, 8), seg(26, 8, 30, 18), seg(1, 16, 31, 16, 1.5, RED)],
    "mid_point.png": [seg(3, 16, 29, 16, 1.5), ("dot", 3, 16, 3, INK), ("dot", 29, 16, 3, INK), ("dot", 16, 16, 3.5, RED)],
    "Max_point.png": PROFILE + [("dot", 16, 14, 3.5, RED)] + arrow(16, 4, 16, 10, RED),
    "Min_point.png": PROFILE + [("dot", 11, 24, 3.5, RED)] + arrow(11, 31, 11, 27, RED),
    "text_placement.png": text("T", 10, 6, 4, INK),
    "Circle.png": [("circle", 16, 16, 12, 2.5, BLUE)],
    "Circle_input Radius.png": [("circle", 16, 16, 12, 2.5, BLUE)] + text("R", 13, 11, 2, RED),
    "open.png": [("rect", 3, 10, 29, 27, (214, 170, 60)), ("rect", 3, 6, 13, 10, (214, 170, 60))],
    "save.png": [("rect", 4, 4, 28, 28, BLUE), ("rect", 9, 5, 23, 13, (235, 235, 235)), ("rect", 8, 18, 24, 27, (235, 235, 235))],
    "settings.png": [("circle", 16, 16, 8, 4, INK)] + [seg(16 + 9 * math.cos(a), 16 + 9 * math.sin(a), 16 + 14 * math.cos(a), 16 + 14 * math.sin(a), 4)
                                                      for a in [i * math.pi / 4 for i in range(8)]],
    "print.png": [("rect", 9, 3, 23, 12, (235, 235, 235)), seg(9, 3, 23, 3, 1), ("rect", 3, 12, 29, 24, INK), ("rect", 9, 20, 23, 30, (235, 235, 235))],
    "pts.png": PROFILE + [("dot", 7, 16, 2.5, RED), ("dot", 11, 24, 2.5, RED), ("dot", 16, 14, 2.5, RED), ("dot", 21, 22, 2.5, RED), ("dot", 25, 15, 2.5, RED)],
    "rline.png": PROFILE + [seg(2, 19, 30, 19, 1.5, RED)],
    "rline_s.png": [seg(2, 16, 30, 16, 2, BLUE), seg(2, 16, 30, 16, 1, RED)] + text("R", 24, 22, 1.6, RED),
    "select_z.png": [seg(6, 4, 6, 28), seg(26, 4, 26, 28)] + arrow(16, 16, 9, 16) + arrow(16, 16, 23, 16),
    "select.png": [seg(6, 4, 6, 28), seg(26, 4, 26, 28)] + text("S", 13, 11, 2, INK),
    "cutsel.png": [seg(6, 4, 6, 28), seg(26, 4, 26, 28)] + text("C", 13, 11, 2, RED),
}

if __name__ == "__main__":
    for name, shapes in ICONS.items():
        render(shapes, os.path.join(HERE, name))
    with open(os.path.join(HERE, "..", "app_icons.qrc"), "w") as f:
        f.write("<RCC>\n  <qresource prefix=\"/icons\">\n")
        for name in sorted(ICONS):
            f.write("    <file>icons/%s</file>\n" % name)
        f.write("  </qresource>\n</RCC>\n")
