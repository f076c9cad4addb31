"""Fabric textures: 256 x 256 tiles that wrap seamlessly (everything repeats on a period that divides
256, and a shape crossing an edge is drawn again one tile over), used as the cloth sheets' material
textures and as the fills of the garment sprites. Each pattern comes in a few colourings; a faint
weave lies over all of them so even plain cloth reads as cloth."""

from __future__ import annotations

from svgkit import Lcg, circle, el, num, path, pts, wrapped

TILE = 256


def _rect(x, y, w, h, fill, opacity=None):
    return el("rect", x=float(x), y=float(y), width=float(w), height=float(h), fill=fill,
              fill_opacity=None if opacity is None else float(opacity))


def weave(strength: float = 1.0) -> str:
    """Threads: a light and a dark line every 4 px both ways (64 periods in a tile)."""
    rows = "".join(_rect(0, y, TILE, 1, "#FFFFFF", 0.06 * strength) for y in range(0, TILE, 4))
    rows += "".join(_rect(0, y + 2, TILE, 1, "#000000", 0.05 * strength) for y in range(0, TILE, 4))
    cols = "".join(_rect(x, 0, 1, TILE, "#000000", 0.04 * strength) for x in range(1, TILE, 4))
    return rows + cols


def plain(base):
    return _rect(0, 0, TILE, TILE, base) + weave(1.3)


def stripes(base, stripe, thin=None, period=64, width=24):
    out = [_rect(0, 0, TILE, TILE, base)]
    for y in range(0, TILE, period):
        out.append(_rect(0, y, TILE, width, stripe))
        if thin:
            out.append(_rect(0, y + width + (period - width) / 2 - 3, TILE, 6, thin))
    return "".join(out) + weave()


def gingham(base, colour, period=64):
    half = period / 2
    out = [_rect(0, 0, TILE, TILE, base)]
    for v in range(0, TILE, period):
        out.append(_rect(0, v, TILE, half, colour, 0.45))
        out.append(_rect(v, 0, half, TILE, colour, 0.45))
    return "".join(out) + weave()


def plaid(base, bands):
    """Tartan: the same sequence of bands across and down, half see-through so crossings mix."""
    out = [_rect(0, 0, TILE, TILE, base)]
    for offset, width, colour, opacity in bands:
        for start in (offset, offset + 128):
            out.append(_rect(0, start, TILE, width, colour, opacity))
            out.append(_rect(start, 0, width, TILE, colour, opacity))
    return "".join(out) + weave()


def dots(base, dot, radius=11, period=64):
    out = [_rect(0, 0, TILE, TILE, base)]
    for row, y in enumerate(range(0, TILE, period // 2)):
        shift = 0 if row % 2 == 0 else period // 2
        for x in range(shift, TILE + period, period):
            out += wrapped(lambda px, py: circle(px, py, radius, fill=dot), TILE, x % TILE, y + period / 4, radius)
    return "".join(out) + weave()


def denim(base, light, dark, seed):
    """Twill: diagonal ribs of light and dark thread, plus a scatter of flecks."""
    out = [_rect(0, 0, TILE, TILE, base)]
    for k in range(-TILE, TILE, 8):
        out.append(path(f"M{k},{TILE} L{k + TILE},0", stroke=light, stroke_width=3.0, stroke_opacity=0.35))
        out.append(path(f"M{k + 4},{TILE} L{k + 4 + TILE},0", stroke=dark, stroke_width=2.0, stroke_opacity=0.30))
    rnd = Lcg(seed)
    for _ in range(160):
        x, y = rnd.uniform(0, TILE), rnd.uniform(0, TILE)
        length = rnd.uniform(3, 9)
        out += wrapped(lambda px, py, l=length: path(f"M{num(px)},{num(py)} l{num(l)},0", stroke="#FFFFFF", stroke_width=1.5, stroke_opacity=0.22),
                       TILE, x, y, length + 2)
    return "".join(out) + weave(0.6)


def knit(base, stitch_dark, stitch_light):
    """Stocking stitch: columns of plump Vs, each a pair of leaning loops 16 px wide and 16 px tall
    (16 x 16 of them in a tile), with the gaps between the loops in the yarn's shadow colour."""
    out = [_rect(0, 0, TILE, TILE, stitch_dark)]
    for y in range(-8, TILE + 8, 16):
        for x in range(0, TILE, 16):
            for cx, lean in ((x + 4.6, -24), (x + 11.4, 24)):
                cy = y + 8
                out.append(f'<ellipse cx="{num(cx)}" cy="{num(cy)}" rx="3.9" ry="8.6" fill="{base}" transform="rotate({lean} {num(cx)} {num(cy)})"/>')
                out.append(f'<ellipse cx="{num(cx)}" cy="{num(cy - 2.2)}" rx="1.7" ry="4.6" fill="{stitch_light}" fill-opacity="0.45" '
                           f'transform="rotate({lean} {num(cx)} {num(cy)})"/>')
    return "".join(out)


def _flower(cx, cy, petal, centre, size):
    items = []
    for i in range(5):
        from svgkit import polar

        px, py = polar(cx, cy, size * 0.55, -90 + i * 72)
        items.append(circle(px, py, size * 0.42, fill=petal))
    items.append(circle(cx, cy, size * 0.3, fill=centre))
    return "".join(items)


def floral(base, petals, centre, leaf, seed):
    out = [_rect(0, 0, TILE, TILE, base)]
    rnd = Lcg(seed)
    # Flowers on a jittered 4 x 4 grid (64 px cells): scattered-looking, never crowded, still wrapping.
    for gy in range(4):
        for gx in range(4):
            x = gx * 64 + 32 + rnd.uniform(-14, 14) + (16 if gy % 2 else 0)
            y = gy * 64 + 32 + rnd.uniform(-14, 14)
            size = rnd.uniform(13, 19)
            colour = petals[int(rnd.next() * len(petals)) % len(petals)]
            angle = rnd.uniform(0, 360)
            leaf_d = lambda px, py, a=angle, s=size: (  # noqa: E731
                f'<ellipse cx="{num(px + s * 0.9)}" cy="{num(py)}" rx="{num(s * 0.6)}" ry="{num(s * 0.28)}" fill="{leaf}" '
                f'transform="rotate({num(a)} {num(px)} {num(py)})"/>')
            out += wrapped(leaf_d, TILE, x % TILE, y, size * 1.6)
            out += wrapped(lambda px, py, c=colour, s=size: _flower(px, py, c, centre, s), TILE, x % TILE, y, size * 1.1)
    for _ in range(24):
        x, y = rnd.uniform(0, TILE), rnd.uniform(0, TILE)
        out += wrapped(lambda px, py: circle(px, py, 2.5, fill=centre, fill_opacity=0.8), TILE, x, y, 3)
    return "".join(out) + weave(0.7)


def houndstooth(base, colour):
    """The broken check on a 32 px repeat (8 x 8 of them in a tile): a dark square in the lower-left
    quarter, and in the upper-left and lower-right quarters diagonal bands that join it into teeth."""
    out = [_rect(0, 0, TILE, TILE, base)]
    u = 8.0
    bands = [[(1, 0), (2, 0), (0, 2), (0, 1)], [(2, 1), (2, 2), (1, 2)]]
    for y in range(0, TILE, 32):
        for x in range(0, TILE, 32):
            out.append(_rect(x, y + 2 * u, 2 * u, 2 * u, colour))
            for qx, qy in ((0, 0), (2, 2)):
                for band in bands:
                    shape = [(x + (qx + a) * u, y + (qy + b) * u) for a, b in band]
                    out.append(f'<polygon points="{pts(shape)}" fill="{colour}"/>')
    return "".join(out) + weave(0.8)


def herringbone(base, light, dark):
    out = [_rect(0, 0, TILE, TILE, base)]
    for col, x in enumerate(range(0, TILE, 32)):
        slope = 1 if col % 2 == 0 else -1
        for y in range(-32, TILE + 32, 8):
            y2 = y + 32 * slope
            colour = light if (y // 8) % 2 == 0 else dark
            out.append(path(f"M{x},{y} L{x + 32},{y2}", stroke=colour, stroke_width=4.0, stroke_opacity=0.55))
        out.append(_rect(x, 0, 1.5, TILE, dark, 0.35))
    return f'<g>{"".join(out)}</g>' + weave(0.6)


def corduroy(base, light, dark):
    out = [_rect(0, 0, TILE, TILE, base)]
    for x in range(0, TILE, 16):
        out.append(_rect(x, 0, 7, TILE, light, 0.55))
        out.append(_rect(x + 2, 0, 2, TILE, "#FFFFFF", 0.18))
        out.append(_rect(x + 12, 0, 3, TILE, dark, 0.35))
    return "".join(out) + weave(0.5)


def stars(base, colour):
    from svgkit import star_points

    out = [_rect(0, 0, TILE, TILE, base)]
    for row, y in enumerate(range(0, TILE, 64)):
        for x in range(0 if row % 2 == 0 else 32, TILE + 64, 64):
            out += wrapped(lambda px, py: f'<polygon points="{pts(star_points(px, py, 13, 5.5))}" fill="{colour}"/>', TILE, x % TILE, y + 32, 14)
    return "".join(out) + weave()


# name: (pattern, colour words for the catalogue, tile content)
def _fabrics():
    return [
        ("StripesNavy", "stripes", "white with navy stripes", stripes("#F7F4EE", "#2F4A7A", thin="#D94B4B")),
        ("StripesCoral", "stripes", "cream with coral stripes", stripes("#FFF3E2", "#F07C6C", period=32, width=12)),
        ("GinghamRed", "checks", "red gingham", gingham("#FFFFFF", "#E0474C")),
        ("GinghamBlue", "checks", "blue gingham", gingham("#FFFFFF", "#3D7BD9")),
        ("PlaidRed", "checks", "red tartan", plaid("#C8343C", [(0, 40, "#1F2D4F", 0.55), (56, 10, "#2E6B3E", 0.6), (96, 4, "#FFD34D", 0.9)])),
        ("PlaidGreen", "checks", "green tartan", plaid("#2E6B46", [(0, 36, "#1C2B4A", 0.5), (60, 8, "#E04A4A", 0.7), (100, 4, "#F5F0E0", 0.9)])),
        ("DotsYellow", "dots", "yellow with white dots", dots("#FFCA3A", "#FFFFFF")),
        ("DotsNavy", "dots", "navy with white dots", dots("#27385E", "#F5F5F5", radius=7)),
        ("DotsPink", "dots", "pink with red dots", dots("#FFC7D4", "#E0475F", radius=9)),
        ("Denim", "denim", "mid-blue denim", denim("#3F5F93", "#8FA8D0", "#243A60", seed=11)),
        ("DenimDark", "denim", "dark indigo denim", denim("#24365C", "#6079A8", "#121D36", seed=23)),
        ("KnitGreen", "knit", "green knit", knit("#4DB07A", "#2F7B52", "#9FE0BA")),
        ("KnitRed", "knit", "red knit", knit("#E05A5A", "#A8353A", "#FFB0A8")),
        ("KnitCream", "knit", "cream knit", knit("#F3E6CC", "#C9B58E", "#FFFFFF")),
        ("FloralPink", "floral", "pink with flowers", floral("#FFD9E2", ["#FF6F91", "#FFFFFF", "#F2A541"], "#FFE066", "#6FBF73", seed=5)),
        ("FloralBlue", "floral", "sky blue with flowers", floral("#CFE6FA", ["#FFFFFF", "#F7C6D9", "#FFD166"], "#F28C28", "#5FAF7A", seed=9)),
        ("FloralNavy", "floral", "navy with flowers", floral("#22305A", ["#F48FB1", "#FFE082", "#FFFFFF"], "#FFB74D", "#66BB6A", seed=17)),
        ("Houndstooth", "houndstooth", "black and white houndstooth", houndstooth("#F2EFE8", "#2A2A33")),
        ("Herringbone", "herringbone", "brown tweed", herringbone("#8A6A4E", "#C9A882", "#4E3A2A")),
        ("Corduroy", "corduroy", "mustard corduroy", corduroy("#D8A23A", "#F2C464", "#9C6E1C")),
        ("StarsNavy", "stars", "navy with gold stars", stars("#233A6B", "#FFD166")),
        ("Linen", "plain", "natural linen", plain("#E8DCC4")),
        ("CottonWhite", "plain", "white cotton", plain("#FAFAF7")),
        ("CottonSky", "plain", "sky blue cotton", plain("#8CC8F0")),
        ("CottonMint", "plain", "mint cotton", plain("#9BE0C4")),
        ("CottonPlum", "plain", "plum cotton", plain("#8E4F8C")),
        ("CottonBlack", "plain", "black cotton", plain("#2B2B33")),
    ]


_CACHE = None


def table():
    global _CACHE
    if _CACHE is None:
        _CACHE = {name: (kind, words, content) for name, kind, words, content in _fabrics()}
    return _CACHE


def tile(name: str) -> str:
    return table()[name][2]


def sprites():
    from svgkit import Svg

    out = []
    for name, (kind, words, content) in table().items():
        svg = Svg(TILE, TILE)
        svg.add(content)
        out.append(("Fabrics", name, svg, None))
    return out


# How much a fabric shines where it folds: cotton and knit are matte, denim and corduroy a little
# less so, tartan and prints in between.
SHINE = {"plain": 0.12, "knit": 0.06, "denim": 0.18, "corduroy": 0.15}


def materials():
    """The cloth sheets' materials, Materials/Fabrics/<name>.json: the fabric as a texture, both sides
    drawn (a sheet is seen from above and, as it rolls, from below)."""
    out = {}
    for name, (kind, _, _) in table().items():
        out[f"Materials/Fabrics/{name}.json"] = {
            "texture": f"Sprites/Fabrics/{name}",
            "doubleSided": True,
            "specular": SHINE.get(kind, 0.1),
        }
    return out


def catalogue():
    return {
        "about": "Fabric textures, 256 x 256, tile seamlessly. Sprite path: Sprites/Fabrics/<name>.",
        "fabrics": [{"name": name, "pattern": kind, "looks": words, "material": f"Materials/Fabrics/{name}"}
                    for name, (kind, words, _) in table().items()],
    }
