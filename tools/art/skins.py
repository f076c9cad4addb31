"""Skin icons for the store, 192 x 192: each skin's table cover (covers.py) as the player will see it
in the game, a stack of two folded cloths of that very fabric (the cover's own tile as the fill, at
the scale it lies on the table) on a soft disc of its colour. The catalogue (assets/Art/skins.json)
lists the skins in store order, skin 0 first (the one every player owns), with the icon, the
material and the swatch colour the skin table "Data/SkinData" carries."""

from __future__ import annotations

import covers
from fabrics import TILE
from palette import INK, WHITE, shade
from svgkit import Svg, circle, num, path

SIZE = 192
# The tile drawn at this scale: about two repeats across the folded cloth, as on the table.
PATTERN_SCALE = 0.42
OUT = dict(stroke=INK, stroke_width=5.0, stroke_linejoin="round")


def _folded(svg: Svg, fill: str, x: float, y: float, w: float, top: float, front: float) -> list[str]:
    """One folded cloth: its top face, the front where the fold turns under (the same fabric in the
    shade of the fold), a soft light along the fold's edge, drawn from (x, y) at the top-left."""
    r = 10.0
    fold = front / 2
    top_face = (f"M{num(x + r)},{num(y)} L{num(x + w - r)},{num(y)} Q{num(x + w)},{num(y)} {num(x + w)},{num(y + r)} "
                f"L{num(x + w)},{num(y + top)} L{num(x)},{num(y + top)} L{num(x)},{num(y + r)} Q{num(x)},{num(y)} {num(x + r)},{num(y)} Z")
    front_face = (f"M{num(x)},{num(y + top)} L{num(x + w)},{num(y + top)} L{num(x + w)},{num(y + top + front - fold)} "
                  f"Q{num(x + w)},{num(y + top + front)} {num(x + w - fold)},{num(y + top + front)} "
                  f"L{num(x + fold)},{num(y + top + front)} Q{num(x)},{num(y + top + front)} {num(x)},{num(y + top + front - fold)} Z")
    outline = (f"M{num(x + r)},{num(y)} L{num(x + w - r)},{num(y)} Q{num(x + w)},{num(y)} {num(x + w)},{num(y + r)} "
               f"L{num(x + w)},{num(y + top + front - fold)} Q{num(x + w)},{num(y + top + front)} {num(x + w - fold)},{num(y + top + front)} "
               f"L{num(x + fold)},{num(y + top + front)} Q{num(x)},{num(y + top + front)} {num(x)},{num(y + top + front - fold)} "
               f"L{num(x)},{num(y + r)} Q{num(x)},{num(y)} {num(x + r)},{num(y)} Z")
    return [
        path(outline, fill="none", **OUT),
        path(top_face, fill=fill),
        path(front_face, fill=fill),
        path(front_face, fill=INK, fill_opacity=0.28),
        path(f"M{num(x + 4)},{num(y + top + 2)} L{num(x + w - 4)},{num(y + top + 2)}", stroke=WHITE, stroke_width=3.0,
             stroke_opacity=0.45, stroke_linecap="round"),
        path(f"M{num(x + 10)},{num(y + 8)} L{num(x + w * 0.45)},{num(y + 8)}", stroke=WHITE, stroke_width=4.0,
             stroke_opacity=0.3, stroke_linecap="round"),
    ]


def icon(name: str) -> Svg:
    swatch, _, content, _ = covers.by_name()[name]
    svg = Svg(SIZE, SIZE)
    glow = svg.radial([(0, shade(swatch, 0.34)), (1, shade(swatch, 0.24))], cx=0.5, cy=0.4, r=0.6)
    shadow = svg.shadow(blur=3, dy=4, opacity=0.3)
    fill = svg.pattern(content, TILE, scale=PATTERN_SCALE)
    stack = _folded(svg, fill, 30, 104, 132, 30, 26) + _folded(svg, fill, 44, 50, 112, 34, 24)
    svg.add(circle(96, 96, 84, fill=glow), circle(96, 96, 84, fill="none", stroke=WHITE, stroke_width=4.0, stroke_opacity=0.5),
            f'<g filter="{shadow}">' + "".join(stack) + "</g>")
    return svg


def sprites():
    return [("Skins", name, icon(name), None) for name, _, _, _, _ in covers.COVERS]


def catalogue():
    return {
        "about": "Skins in store order: each is a table cover (Sprites/Covers tile, Materials/Covers material) and its store icon, 192 x 192.",
        "skins": covers.catalogue(),
    }
