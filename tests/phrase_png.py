#!/usr/bin/env python3
"""Writes a puzzle picture for the end-to-end tests of solving: a PNG with a
cream ground, a few shapes standing for the things drawn, and its description
("READING = ANSWER") in a Description text chunk, which both players read.
Usage: phrase_png.py OUT DESCRIPTION [WIDTH HEIGHT]"""
import struct
import sys
import zlib


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def main():
    out, description = sys.argv[1], sys.argv[2]
    width, height = (int(sys.argv[3]), int(sys.argv[4])) if len(sys.argv) > 4 else (1200, 800)
    cream, ink = (0xFB, 0xF6, 0xE9), (0x3A, 0x5A, 0x8C)
    rows = []
    for y in range(height):
        row = bytearray(b"\0")
        for x in range(width):
            # Three figures in a row, as a rebus lays its things out.
            inside = any((x - cx) ** 2 + (y - height // 2) ** 2 < (height // 6) ** 2
                         for cx in (width // 4, width // 2, 3 * width // 4))
            row += bytes(ink if inside else cream)
        rows.append(bytes(row))
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"tEXt", b"Description\0" + description.encode("latin-1"))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
    png += chunk(b"IEND", b"")
    with open(out, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
