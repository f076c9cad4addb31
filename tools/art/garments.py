"""Garment sprites for the level table and the client's thought bubble, 384 x 384: a garment drawn as
the pieces of cloth a level spreads, bottom piece first (the drawing order is the layering: a later
piece lies over an earlier one), each filled with its fabric's texture, outlined in ink and stitched
along its edge. The catalogue (assets/Art/garments.json) lists every garment's pieces in that order
with their fabrics, so a level can use the same rolls, and suggests a level for each garment by the
number of pieces (two or three for the first levels, five or six for the last)."""

from __future__ import annotations

import re

import fabrics
from palette import INK, WHITE
from svgkit import Svg, num

SIZE = 384
UNIT = SIZE / 100.0  # garments are drawn in a 100 x 100 box
PATTERN_SCALE = 0.12  # a 256 px fabric tile repeats every ~118 px on the sprite


def _mirror(d: str) -> str:
    """The same outline mirrored about x = 50 (for the right sleeve, the right leg, ...). Outlines
    hold only absolute commands whose numbers come in x,y pairs (M, L, Q, C, Z)."""
    out = []
    numbers = []
    for token in re.findall(r"[A-Za-z]|-?[0-9.]+", d):
        if token.isalpha():
            out.append(token)
            continue
        numbers.append(float(token))
        if len(numbers) == 2:
            out.append(f"{num(100 - numbers[0])},{num(numbers[1])}")
            numbers = []
    return " ".join(out)


def _both(d: str) -> str:
    return d + " " + _mirror(d)


# Each kind: piece name -> outline, bottom piece first. Outlines use absolute commands only; the ones
# given to _both use M, L, Q, C and Z (so that _mirror can flip them).
KINDS = {
    "Scarf": [
        # A loop round the neck and two hanging ends, as a scarf lies on the table.
        ("Band", "M24,12 Q50,34 76,12 L80,24 Q50,46 20,24 Z M30,28 L46,34 L40,86 L24,82 Z M58,34 L72,28 L76,74 L60,78 Z"),
        ("Stripes", "M25.6,64.6 L41.6,69.8 L41.1,75 L25,70.4 Z M59.4,64.6 L74.9,59.6 L75.2,65 L59.6,70.2 Z"),
        ("Fringe", "M24,82 L24,90 L27,84 L29,91 L31,85 L33,92 L35,86 L37,93 L40,86 Z "
                   "M60,78 L61,86 L63,80 L65,86 L67,79 L69,85 L71,77 L73,83 L76,74 Z"),
    ],
    "Apron": [
        ("Ties", "M22,46 L10,52 L12,56 L24,50 Z M78,46 L90,52 L88,56 L76,50 Z"),
        ("Apron", "M36,12 L64,12 L64,42 L76,44 L80,88 Q50,96 20,88 L24,44 L36,42 Z"),
        ("Strap", "M36,12 Q50,0 64,12 L60,14 Q50,6 40,14 Z"),
        ("Pocket", "M36,58 L64,58 L63,74 Q50,78 37,74 Z"),
        ("Trim", "M20,86 Q50,94 80,86 L80,90 Q50,98 20,90 Z"),
    ],
    "Skirt": [
        ("Skirt", "M30,24 L70,24 L86,82 Q50,92 14,82 Z"),
        ("Waistband", "M28,14 L72,14 L72,25 L28,25 Z"),
        ("Frill", "M14,80 Q50,90 86,80 L90,90 Q70,96 50,97 Q30,96 10,90 Z"),
        ("Pocket", "M58,40 L72,38 L74,52 L61,54 Z"),
    ],
    "Shorts": [
        ("Legs", _both("M28,18 L50,18 L50,40 L48,70 L22,70 Z")),
        ("Waistband", "M27,10 L73,10 L73,19 L27,19 Z"),
        ("Cuffs", _both("M22,64 L48,64 L48,72 L21,72 Z")),
        ("Pockets", _both("M30,22 L40,22 L37,34 L31,34 Z")),
    ],
    "TShirt": [
        ("Sleeves", _both("M32,16 L12,30 L20,46 L34,38 Z")),
        ("Body", "M32,14 L42,10 Q50,18 58,10 L68,14 L68,90 L32,90 Z"),
        ("Collar", "M40,9 Q50,22 60,9 L63,11 Q50,28 37,11 Z"),
        ("Pocket", "M54,30 L64,30 L64,42 Q59,45 54,42 Z"),
    ],
    "Shirt": [
        ("Sleeves", _both("M32,16 L14,36 L10,74 L22,76 L32,44 Z")),
        ("Body", "M32,14 L42,10 L50,16 L58,10 L68,14 L68,92 L32,92 Z"),
        ("Placket", "M47,16 L53,16 L53,92 L47,92 Z"),
        ("Collar", "M40,8 L50,16 L60,8 L64,12 L56,22 L50,16 L44,22 L36,12 Z"),
        ("Pocket", "M56,32 L65,32 L65,44 L60.5,47 L56,44 Z"),
        ("Cuffs", _both("M9.5,70 L22.5,72 L21.5,80 L9,78 Z")),
    ],
    "Dress": [
        ("Skirt", "M36,44 L64,44 L86,90 Q50,98 14,90 Z"),
        ("Bodice", "M38,12 L44,10 Q50,18 56,10 L62,12 L64,46 L36,46 Z"),
        ("Sleeves", _both("M38,12 Q26,10 24,24 L36,28 Z")),
        ("Belt", "M35,42 L65,42 L65,50 L35,50 Z"),
        ("Bow", "M50,46 L40,40 L40,52 Z M50,46 L60,40 L60,52 Z"),
        ("Collar", "M43,9 Q50,20 57,9 L60,11 Q50,26 40,11 Z"),
    ],
    "Trousers": [
        ("Legs", _both("M30,16 L50,16 L50,36 L46,94 L28,94 Z")),
        ("Waistband", "M29,8 L71,8 L71,17 L29,17 Z"),
        ("Pockets", _both("M31,20 L41,20 Q37,30 31,30 Z")),
        ("Cuffs", _both("M28,88 L46.4,88 L46,96 L27.6,96 Z")),
        ("Belt", "M45,8 L55,8 L55,17 L45,17 Z"),
    ],
    "Vest": [
        ("Back", "M30,12 L70,12 L72,86 L28,86 Z"),
        ("Fronts", _both("M30,12 L42,10 L50,46 L50,90 L36,94 L28,86 Q34,50 30,12 Z")),
        ("Pockets", _both("M33,62 L43,62 L43,68 L33,68 Z")),
        ("Buttons", "M47,55 A3,3 0 1 0 53,55 A3,3 0 1 0 47,55 Z M47,67 A3,3 0 1 0 53,67 A3,3 0 1 0 47,67 Z M47,79 A3,3 0 1 0 53,79 A3,3 0 1 0 47,79 Z"),
    ],
    "Jacket": [
        ("Sleeves", _both("M30,16 L12,40 L10,82 L22,84 L30,46 Z")),
        ("Body", "M30,14 L42,10 L50,30 L58,10 L70,14 L72,90 L28,90 Z"),
        ("Lapels", _both("M42,10 L50,30 L50,40 L38,24 L42,18 Z")),
        ("Pockets", _both("M31,66 L44,66 L44,72 L31,72 Z")),
        ("Elbows", _both("M14,56 L22,58 L21,68 L13,66 Z")),
    ],
    "Coat": [
        ("Sleeves", _both("M30,14 L14,40 L12,80 L24,82 L30,46 Z")),
        ("Body", "M30,12 L42,8 L50,20 L58,8 L70,12 L76,96 L24,96 Z"),
        ("Collar", _both("M42,8 L50,20 L44,30 L34,14 Z")),
        ("Belt", "M27,50 L73,50 L73.6,58 L26.4,58 Z"),
        ("Pockets", _both("M30,68 L44,68 L44,80 L30,80 Z")),
        ("Buttons", "M46.5,33 A3.5,3.5 0 1 0 53.5,33 A3.5,3.5 0 1 0 46.5,33 Z M46.5,43 A3.5,3.5 0 1 0 53.5,43 A3.5,3.5 0 1 0 46.5,43 Z M46.5,67 A3.5,3.5 0 1 0 53.5,67 A3.5,3.5 0 1 0 46.5,67 Z"),
    ],
    "Overalls": [
        ("Legs", _both("M30,44 L50,44 L50,58 L46,94 L28,94 Z")),
        ("Bib", "M34,20 L66,20 L68,50 L32,50 Z"),
        ("Straps", _both("M34,20 L30,4 L36,4 L40,20 Z")),
        ("Pocket", "M42,26 L58,26 L58,38 Q50,42 42,38 Z"),
        ("Cuffs", _both("M28,88 L46.4,88 L46,96 L27.6,96 Z")),
    ],
    "Hoodie": [
        ("Hood", "M34,16 Q34,2 50,2 Q66,2 66,16 L58,22 Q50,12 42,22 Z"),
        ("Sleeves", _both("M32,18 L14,40 L10,80 L22,82 L32,46 Z")),
        ("Body", "M32,16 L42,14 Q50,24 58,14 L68,16 L68,90 L32,90 Z"),
        ("Pocket", "M38,62 L62,62 L66,80 L34,80 Z"),
        ("Cuffs", _both("M9.5,76 L22.5,78 L21.5,86 L9,84 Z")),
        ("Band", "M32,84 L68,84 L68,92 L32,92 Z"),
    ],
}

# The garments, easiest first: (name, kind, pieces used in layering order, fabric per piece).
GARMENTS = [
    ("ScarfRed", "Scarf", ["Band", "Stripes"], ["KnitRed", "KnitCream"]),
    ("ApronGingham", "Apron", ["Apron", "Pocket"], ["GinghamRed", "CottonWhite"]),
    ("SkirtDenim", "Skirt", ["Skirt", "Waistband", "Pocket"], ["Denim", "DenimDark", "DenimDark"]),
    ("TShirtSky", "TShirt", ["Sleeves", "Body", "Collar"], ["CottonWhite", "CottonSky", "CottonWhite"]),
    ("ScarfGreen", "Scarf", ["Band", "Stripes", "Fringe"], ["KnitGreen", "KnitCream", "KnitCream"]),
    ("ShortsDenim", "Shorts", ["Legs", "Waistband", "Cuffs"], ["Denim", "DenimDark", "DenimDark"]),
    ("SkirtPlaid", "Skirt", ["Skirt", "Waistband", "Frill"], ["PlaidRed", "CottonBlack", "CottonWhite"]),
    ("ApronFloral", "Apron", ["Ties", "Apron", "Strap", "Pocket"], ["CottonWhite", "FloralPink", "CottonWhite", "GinghamRed"]),
    ("TShirtStripes", "TShirt", ["Sleeves", "Body", "Collar", "Pocket"], ["CottonSky", "StripesNavy", "CottonSky", "DotsNavy"]),
    ("DressFloral", "Dress", ["Skirt", "Bodice", "Sleeves", "Belt"], ["FloralPink", "CottonWhite", "FloralPink", "DotsPink"]),
    ("TrousersDenim", "Trousers", ["Legs", "Waistband", "Pockets", "Cuffs"], ["DenimDark", "Denim", "Denim", "Denim"]),
    ("VestTweed", "Vest", ["Back", "Fronts", "Pockets", "Buttons"], ["CottonBlack", "Herringbone", "CottonBlack", "Corduroy"]),
    ("ShortsStripes", "Shorts", ["Legs", "Waistband", "Cuffs", "Pockets"], ["StripesCoral", "CottonWhite", "CottonWhite", "CottonMint"]),
    ("SkirtFloral", "Skirt", ["Skirt", "Waistband", "Frill", "Pocket"], ["FloralBlue", "CottonSky", "CottonWhite", "CottonSky"]),
    ("OverallsDenim", "Overalls", ["Legs", "Bib", "Straps", "Pocket"], ["Denim", "Denim", "DenimDark", "GinghamBlue"]),
    ("JacketCorduroy", "Jacket", ["Sleeves", "Body", "Lapels", "Pockets"], ["Corduroy", "Corduroy", "Herringbone", "Herringbone"]),
    ("ShirtWhite", "Shirt", ["Sleeves", "Body", "Placket", "Collar", "Pocket"], ["CottonWhite", "CottonWhite", "CottonSky", "CottonSky", "StripesNavy"]),
    ("DressPolka", "Dress", ["Skirt", "Bodice", "Sleeves", "Belt", "Collar"], ["DotsNavy", "CottonWhite", "DotsNavy", "CottonPlum", "CottonWhite"]),
    ("TrousersPlaid", "Trousers", ["Legs", "Waistband", "Pockets", "Cuffs", "Belt"], ["PlaidGreen", "CottonBlack", "CottonBlack", "CottonBlack", "Corduroy"]),
    ("HoodieMint", "Hoodie", ["Hood", "Sleeves", "Body", "Pocket", "Cuffs"], ["CottonMint", "CottonMint", "CottonMint", "StarsNavy", "CottonWhite"]),
    ("ApronChef", "Apron", ["Ties", "Apron", "Strap", "Pocket", "Trim"], ["CottonBlack", "StripesNavy", "CottonBlack", "CottonWhite", "GinghamBlue"]),
    ("JacketDenim", "Jacket", ["Sleeves", "Body", "Lapels", "Pockets", "Elbows"], ["Denim", "Denim", "DenimDark", "DenimDark", "Corduroy"]),
    ("VestFloral", "Vest", ["Back", "Fronts", "Pockets", "Buttons"], ["CottonPlum", "FloralNavy", "CottonPlum", "CottonWhite"]),
    ("CoatTweed", "Coat", ["Sleeves", "Body", "Collar", "Belt", "Pockets"], ["Herringbone", "Herringbone", "CottonBlack", "CottonBlack", "Houndstooth"]),
    ("ShirtGingham", "Shirt", ["Sleeves", "Body", "Placket", "Collar", "Pocket", "Cuffs"], ["GinghamBlue", "GinghamBlue", "CottonWhite", "CottonWhite", "CottonWhite", "CottonWhite"]),
    ("DressGingham", "Dress", ["Skirt", "Bodice", "Sleeves", "Belt", "Bow", "Collar"], ["GinghamRed", "CottonWhite", "GinghamRed", "CottonBlack", "CottonBlack", "CottonWhite"]),
    ("OverallsStripes", "Overalls", ["Legs", "Bib", "Straps", "Pocket", "Cuffs"], ["StripesNavy", "StripesNavy", "DenimDark", "CottonSky", "DenimDark"]),
    ("HoodieKnit", "Hoodie", ["Hood", "Sleeves", "Body", "Pocket", "Cuffs", "Band"], ["KnitGreen", "KnitCream", "KnitGreen", "KnitCream", "KnitRed", "KnitRed"]),
    ("CoatHoundstooth", "Coat", ["Sleeves", "Body", "Collar", "Belt", "Pockets", "Buttons"], ["Houndstooth", "Houndstooth", "CottonBlack", "CottonBlack", "CottonBlack", "Corduroy"]),
    ("JacketStars", "Jacket", ["Sleeves", "Body", "Lapels", "Pockets", "Elbows"], ["StarsNavy", "StarsNavy", "CottonWhite", "CottonWhite", "DotsYellow"]),
    ("TShirtDots", "TShirt", ["Sleeves", "Body", "Collar", "Pocket"], ["DotsYellow", "CottonWhite", "DotsYellow", "DotsYellow"]),
    ("SkirtTartan", "Skirt", ["Skirt", "Waistband", "Frill", "Pocket"], ["PlaidGreen", "CottonBlack", "KnitCream", "CottonBlack"]),
]


def draw(kind: str, pieces: list[str], fabric_names: list[str]) -> Svg:
    outlines = dict(KINDS[kind])
    svg = Svg(SIZE, SIZE)
    shadow = svg.shadow(blur=5, dy=6, opacity=0.28)
    fills = {}
    for fabric in fabric_names:
        if fabric not in fills:
            fills[fabric] = svg.pattern(fabrics.tile(fabric), fabrics.TILE, scale=PATTERN_SCALE)
    scale = f'transform="scale({num(UNIT)})"'
    silhouettes = "".join(f'<path d="{outlines[p]}" fill="#000"/>' for p in pieces)
    layers = []
    for piece, fabric in zip(pieces, fabric_names):
        d = outlines[piece]
        clip = svg.clip(f'<path d="{d}"/>')
        layers.append(
            f'<g><path d="{d}" fill="{fills[fabric]}"/>'
            # Stitches just inside the edge: a dashed stroke clipped to the piece, its outer half
            # covered again by a band of the piece's own fabric.
            f'<g clip-path="{clip}"><path d="{d}" fill="none" stroke="{WHITE}" stroke-opacity="0.75" stroke-width="3.4" stroke-dasharray="1.6 1.3"/>'
            f'<path d="{d}" fill="none" stroke="{fills[fabric]}" stroke-width="2.2"/>'
            f'<path d="{d}" fill="none" stroke="{INK}" stroke-opacity="0.12" stroke-width="5"/></g>'
            f'<path d="{d}" fill="none" stroke="{INK}" stroke-width="1.3" stroke-linejoin="round"/></g>'
        )
    svg.add(f'<g {scale}><g filter="{shadow}">{silhouettes}</g>{"".join(layers)}</g>')
    return svg


def sprites():
    out = []
    for name, kind, pieces, fabric_names in GARMENTS:
        if len(pieces) != len(fabric_names):
            raise SystemExit(f"garment {name}: {len(pieces)} pieces but {len(fabric_names)} fabrics")
        out.append(("Garments", name, draw(kind, pieces, fabric_names), None))
    return out


def catalogue():
    rows = []
    for level, (name, kind, pieces, fabric_names) in enumerate(GARMENTS, start=1):
        rows.append({
            "sprite": f"Sprites/Garments/{name}",
            "garment": kind,
            "suggestedLevel": level,
            "pieces": [{"name": p, "fabric": f"Sprites/Fabrics/{f}"} for p, f in zip(pieces, fabric_names)],
        })
    return {
        "about": "Garment sprites, 384 x 384. Pieces are listed bottom first: a later piece lies over an earlier one where they meet.",
        "garments": rows,
    }
