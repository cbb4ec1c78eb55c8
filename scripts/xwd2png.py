#!/usr/bin/env python3
"""Converts the framebuffer file of Xvfb (-fbdir, XWD format, 24/32-bit TrueColor) to a PNG.

Usage: xwd2png.py <Xvfb_screen0> <out.png>. Standard library only.
"""
import struct
import sys
import zlib


def convert(src, dst):
    data = open(src, "rb").read()
    hdr = struct.unpack(">25I", data[:100])
    header_size, _, _, _, width, height, _, byte_order = hdr[:8]
    bits_per_pixel, bytes_per_line = hdr[11], hdr[12]
    red_mask, green_mask, blue_mask = hdr[14], hdr[15], hdr[16]
    ncolors = hdr[19]
    if bits_per_pixel != 32:
        sys.exit("xwd2png: only 32 bits per pixel are handled")
    offset = header_size + ncolors * 12
    fmt = "<I" if byte_order == 0 else ">I"

    def shift(mask):
        s = 0
        while mask and not (mask >> s) & 1:
            s += 1
        return s

    rs, gs, bs = shift(red_mask), shift(green_mask), shift(blue_mask)
    rows = []
    for y in range(height):
        line = data[offset + y * bytes_per_line: offset + y * bytes_per_line + width * 4]
        row = bytearray([0])
        for (px,) in struct.iter_unpack(fmt, line):
            row += bytes(((px & red_mask) >> rs, (px & green_mask) >> gs, (px & blue_mask) >> bs))
        rows.append(bytes(row))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) + chunk(b"IEND", b"")
    open(dst, "wb").write(png)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    convert(sys.argv[1], sys.argv[2])
