#!/usr/bin/env python3
"""Placeholder art of the shop until the content pass: the 30 outfit pictures the level table names
(five garment silhouettes in six colourways, some striped or dotted) and the thought bubble behind
them. Pure Python (no image libraries), so it runs on any machine; the PNGs are committed and a rerun
reproduces them byte for byte.

    tools/make_placeholder_art.py [ASSETS_DIR]     (default: the repository's assets/)
"""
import os
import struct
import sys
import zlib

SS = 3  # samples per pixel along each axis


def write_png(path, width, height, rgba_rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rgba_rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def inside_polygon(x, y, poly):
    hit = False
    j = len(poly) - 1
    for i in range(len(poly)):
        xi, yi = poly[i]
        xj, yj = poly[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


def mask_of(size, shapes):
    """A size x size boolean grid (row-major, y down) of the union of polygons and circles in 0..1."""
    grid = [False] * (size * size)
    for kind, data in shapes:
        if kind == "poly":
            xs = [p[0] for p in data]
            ys = [p[1] for p in data]
            x0, x1 = int(min(xs) * size), min(size - 1, int(max(xs) * size) + 1)
            y0, y1 = int(min(ys) * size), min(size - 1, int(max(ys) * size) + 1)
            for gy in range(y0, y1 + 1):
                fy = (gy + 0.5) / size
                for gx in range(x0, x1 + 1):
                    if inside_polygon((gx + 0.5) / size, fy, data):
                        grid[gy * size + gx] = True
        else:
            cx, cy, r = data
            x0, x1 = max(0, int((cx - r) * size)), min(size - 1, int((cx + r) * size) + 1)
            y0, y1 = max(0, int((cy - r) * size)), min(size - 1, int((cy + r) * size) + 1)
            for gy in range(y0, y1 + 1):
                fy = (gy + 0.5) / size - cy
                for gx in range(x0, x1 + 1):
                    fx = (gx + 0.5) / size - cx
                    if fx * fx + fy * fy <= r * r:
                        grid[gy * size + gx] = True
    return grid


def erode(grid, size, radius):
    """The cells whose whole (2 radius + 1) square neighbourhood lies inside the grid."""
    def pass_1d(src, horizontal):
        out = [False] * (size * size)
        for a in range(size):
            line = [src[a * size + b] if horizontal else src[b * size + a] for b in range(size)]
            # prefix counts of inside cells
            pre = [0]
            for v in line:
                pre.append(pre[-1] + (1 if v else 0))
            for b in range(size):
                lo, hi = b - radius, b + radius + 1
                if lo < 0 or hi > size:
                    ok = False
                else:
                    ok = pre[hi] - pre[lo] == hi - lo
                out[a * size + b if horizontal else b * size + a] = ok
        return out

    return pass_1d(pass_1d(grid, True), False)


def render(px, fill_mask, outline_mask, fill_at, outline_rgb):
    size = px * SS
    rows = []
    for y in range(px):
        row = []
        for x in range(px):
            r = g = b = a = 0.0
            for sy in range(SS):
                for sx in range(SS):
                    gx, gy = x * SS + sx, y * SS + sy
                    i = gy * size + gx
                    if fill_mask[i]:
                        c = fill_at(gx / size, gy / size)
                    elif outline_mask[i]:
                        c = outline_rgb
                    else:
                        continue
                    r += c[0]
                    g += c[1]
                    b += c[2]
                    a += 1.0
            n = SS * SS
            if a > 0:
                # colour un-premultiplied: the average of the covered samples
                row += [round(r / a), round(g / a), round(b / a), round(255 * a / n)]
            else:
                row += [0, 0, 0, 0]
        rows.append(row)
    return rows


# Garments in 0..1 of the picture, y down.
SILHOUETTES = {
    "shirt": [("poly", [(0.38, 0.14), (0.45, 0.20), (0.55, 0.20), (0.62, 0.14), (0.86, 0.26), (0.78, 0.44),
                        (0.70, 0.40), (0.70, 0.86), (0.30, 0.86), (0.30, 0.40), (0.22, 0.44), (0.14, 0.26)])],
    "dress": [("poly", [(0.40, 0.12), (0.46, 0.18), (0.54, 0.18), (0.60, 0.12), (0.66, 0.16), (0.64, 0.42),
                        (0.84, 0.88), (0.16, 0.88), (0.36, 0.42), (0.34, 0.16)])],
    "trousers": [("poly", [(0.28, 0.12), (0.72, 0.12), (0.76, 0.88), (0.56, 0.88), (0.50, 0.38), (0.44, 0.88),
                           (0.24, 0.88)])],
    "coat": [("poly", [(0.38, 0.10), (0.50, 0.22), (0.62, 0.10), (0.84, 0.20), (0.88, 0.70), (0.76, 0.70),
                       (0.74, 0.40), (0.74, 0.92), (0.26, 0.92), (0.26, 0.40), (0.24, 0.70), (0.12, 0.70),
                       (0.16, 0.20)])],
    "skirt": [("poly", [(0.32, 0.22), (0.68, 0.22), (0.86, 0.80), (0.14, 0.80)]),
              ("poly", [(0.30, 0.16), (0.70, 0.16), (0.70, 0.26), (0.30, 0.26)])],
}
ORDER = ["shirt", "dress", "trousers", "coat", "skirt"]
COLOURS = [(231, 76, 60), (52, 152, 219), (46, 204, 113), (155, 89, 182), (241, 196, 15), (230, 126, 34)]
PATTERNS = ["plain", "stripes", "dots"]


def darker(c, f=0.55):
    return tuple(int(v * f) for v in c)


def lighter(c, f=0.45):
    return tuple(int(v + (255 - v) * f) for v in c)


def outfit_fill(colour, pattern):
    light = lighter(colour)

    def at(x, y):
        if pattern == "stripes" and int(y * 12) % 2 == 0:
            return light
        if pattern == "dots":
            cx, cy = (x * 8) % 1.0 - 0.5, (y * 8) % 1.0 - 0.5
            if cx * cx + cy * cy < 0.06:
                return light
        # a soft light from the top left, so the garment reads as cloth rather than a flat stamp
        shade = 1.06 - 0.16 * (x * 0.4 + y * 0.6)
        return tuple(min(255, int(v * shade)) for v in colour)

    return at


def make_outfits(assets):
    px = 128
    size = px * SS
    masks = {}
    for name in ORDER:
        outer = mask_of(size, SILHOUETTES[name])
        masks[name] = (erode(outer, size, 2 * SS), outer)
    for index in range(30):
        name = ORDER[index % len(ORDER)]
        colour = COLOURS[(index % len(ORDER) + index // len(ORDER)) % len(COLOURS)]
        pattern = PATTERNS[(index // 2) % len(PATTERNS)]
        inner, outer = masks[name]
        rows = render(px, inner, outer, outfit_fill(colour, pattern), darker(colour))
        write_png(os.path.join(assets, "Sprites", "Outfits", "Outfit%02d.png" % (index + 1)), px, px, rows)


def make_bubble(assets):
    px = 192
    size = px * SS
    cloud = [("circle", (0.50, 0.42, 0.30)), ("circle", (0.28, 0.48, 0.20)), ("circle", (0.72, 0.48, 0.20)),
             ("circle", (0.36, 0.28, 0.18)), ("circle", (0.64, 0.28, 0.18)), ("poly", [(0.28, 0.50), (0.72, 0.50),
                                                                                       (0.72, 0.66), (0.28, 0.66)]),
             ("circle", (0.40, 0.66, 0.12)), ("circle", (0.60, 0.66, 0.12)),
             ("circle", (0.30, 0.84, 0.06)), ("circle", (0.20, 0.94, 0.035))]
    outer = mask_of(size, cloud)
    inner = erode(outer, size, 3 * SS)

    def at(x, y):
        shade = 1.0 - 0.06 * y
        return (int(255 * shade), int(255 * shade), int(252 * shade))

    write_png(os.path.join(assets, "Sprites", "Shop", "Bubble.png"), px, px, render(px, inner, outer, at, (94, 104, 130)))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets")
    make_outfits(assets)
    make_bubble(assets)


if __name__ == "__main__":
    main()
