#!/usr/bin/env python3
"""Draws the two cart button images the product pages refer to and writes them as GIF files.

    python3 make_buttons.py        # rewrites addtobag.gif and showcart.gif beside this script

The pictures are plain pixel drawings made here: a shopping bag with a plus sign, and a
cart. Only the standard library is used.
"""
import os

WIDTH, HEIGHT = 32, 32
# Palette: 0 background (transparent), 1 outline, 2 fill, 3 mark.
PALETTE = [(255, 255, 255), (32, 64, 96), (120, 176, 208), (200, 48, 40)]


def canvas():
    return [[0] * WIDTH for _ in range(HEIGHT)]


def rect(px, x0, y0, x1, y1, colour):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            px[y][x] = colour


def frame(px, x0, y0, x1, y1, colour):
    rect(px, x0, y0, x1, y0, colour)
    rect(px, x0, y1, x1, y1, colour)
    rect(px, x0, y0, x0, y1, colour)
    rect(px, x1, y0, x1, y1, colour)


def disc(px, cx, cy, r, colour):
    for y in range(cy - r, cy + r + 1):
        for x in range(cx - r, cx + r + 1):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r + r:
                px[y][x] = colour


def bag():
    px = canvas()
    # The handle: an arch above the bag.
    for x in range(10, 22):
        px[5][x] = 1
    rect(px, 9, 6, 9, 11, 1)
    rect(px, 22, 6, 22, 11, 1)
    # The bag, slightly wider at the bottom.
    for y in range(11, 29):
        spread = (y - 11) // 6
        rect(px, 5 - spread, y, 26 + spread, y, 2)
        px[y][5 - spread] = 1
        px[y][26 + spread] = 1
    rect(px, 3, 29, 28, 29, 1)
    rect(px, 5, 11, 26, 11, 1)
    # The plus sign.
    rect(px, 14, 15, 17, 26, 3)
    rect(px, 10, 19, 21, 22, 3)
    return px


def cart():
    px = canvas()
    # The push bar and the handle post.
    rect(px, 1, 4, 5, 5, 1)
    for y in range(6, 22):
        px[y][5 + (y - 6) // 4] = 1
    # The basket: a frame with a grid.
    frame(px, 7, 8, 29, 21, 1)
    rect(px, 8, 9, 28, 20, 2)
    for x in (12, 17, 22, 27):
        rect(px, x, 9, x, 20, 1)
    rect(px, 8, 14, 28, 14, 1)
    # The base and the wheels.
    rect(px, 7, 23, 28, 23, 1)
    disc(px, 11, 27, 2, 3)
    disc(px, 25, 27, 2, 3)
    return px


def lzw(indices, min_code_size):
    """LZW-compresses palette indices into GIF image data sub-blocks."""
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    bits, nbits = 0, 0
    out = bytearray()

    def emit(code, size):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    def fresh():
        return {(i,): i for i in range(clear)}, end + 1, min_code_size + 1

    table, next_code, size = fresh()
    emit(clear, size)
    current = (indices[0],)
    for index in indices[1:]:
        candidate = current + (index,)
        if candidate in table:
            current = candidate
            continue
        emit(table[current], size)
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            if next_code > (1 << size) and size < 12:
                size += 1
        else:
            emit(clear, size)
            table, next_code, size = fresh()
        current = (index,)
    emit(table[current], size)
    emit(end, size)
    if nbits:
        out.append(bits & 0xFF)
    blocks = bytearray()
    for at in range(0, len(out), 255):
        chunk = out[at:at + 255]
        blocks.append(len(chunk))
        blocks += chunk
    return bytes(blocks) + b"\x00"


def gif(px):
    data = bytearray(b"GIF89a")
    data += WIDTH.to_bytes(2, "little") + HEIGHT.to_bytes(2, "little")
    data += bytes([0x81, 0, 0])  # global colour table of 4 entries
    for r, g, b in PALETTE:
        data += bytes([r, g, b])
    # Colour 0 is transparent.
    data += bytes([0x21, 0xF9, 4, 0x01, 0, 0, 0, 0])
    data += b"\x2C" + bytes(4) + WIDTH.to_bytes(2, "little") + HEIGHT.to_bytes(2, "little") + b"\x00"
    data += bytes([2]) + lzw([c for row in px for c in row], 2)
    data += b"\x3B"
    return bytes(data)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for name, drawing in (("addtobag.gif", bag()), ("showcart.gif", cart())):
        with open(os.path.join(here, name), "wb") as f:
            f.write(gif(drawing))
