"""The rest of the 2D art: the big coin, the client's thought bubble, the level bar's dots, the prize
panel's shine and a title ribbon."""

from __future__ import annotations

from icons import coin
from palette import GLOSS_OPACITY, INK, WHITE, ribbon_colours
from svgkit import Svg, circle, path, polar, pts, rounded_rect


def thought_bubble() -> Svg:
    """A cloud 560 x 500 with two small puffs trailing to the lower left (toward the client's head).
    The outline is the union's: every puff's wide ink stroke first, then every puff's fill on top."""
    w, h = 560, 500
    svg = Svg(w, h)
    shadow = svg.shadow(blur=7, dy=7, opacity=0.25)
    puffs = [(280, 200, 150), (150, 230, 100), (410, 230, 105), (200, 130, 95), (360, 125, 100), (280, 300, 110),
             (170, 310, 80), (395, 310, 85)]
    tail = [(118, 418, 34), (70, 466, 20)]
    strokes = "".join(circle(x, y, r, fill=INK, stroke=INK, stroke_width=14.0) for x, y, r in puffs + tail)
    fills = "".join(circle(x, y, r, fill=WHITE) for x, y, r in puffs + tail)
    shade = "".join(circle(x, y + 10, r - 14, fill="#E9EEF6") for x, y, r in puffs[5:])
    svg.add(f'<g filter="{shadow}">{strokes}</g>', fills, shade,
            "".join(circle(x, y, r - 10, fill=WHITE) for x, y, r in puffs[:5]),
            path("M190,120 A60,60 0 0 1 250,86", fill="none", stroke="#EEF2F8", stroke_width=12.0, stroke_linecap="round"))
    return svg


def level_dot(kind: str) -> Svg:
    size = 56
    svg = Svg(size, size)
    c = size / 2
    if kind == "Done":
        svg.add(circle(c, c, 22, fill="#3CC46A", stroke=INK, stroke_width=4.0),
                path("M17,29 L25,37 L39,21", fill="none", stroke=WHITE, stroke_width=6.0, stroke_linecap="round", stroke_linejoin="round"))
    elif kind == "Current":
        shadow = svg.shadow(blur=2, dy=2, opacity=0.35)
        svg.add(f'<g filter="{shadow}">' + circle(c, c - 1, 24, fill="#FFC53D", stroke=INK, stroke_width=4.0) + "</g>",
                circle(c, c - 1, 10, fill=WHITE))
    else:
        svg.add(circle(c, c, 20, fill="#DDE3EE", stroke=INK, stroke_width=4.0, stroke_opacity=0.6))
    return svg


def shine() -> Svg:
    """Soft rays behind a prize, 512 x 512, meant to turn slowly."""
    size = 512
    svg = Svg(size, size)
    c = size / 2
    glow = svg.radial([(0, "#FFF6C8", 0.9), (0.45, "#FFE27A", 0.35), (1, "#FFE27A", 0.0)])
    rays = []
    for i in range(12):
        a = i * 30
        p1 = polar(c, c, 250, a - 7)
        p2 = polar(c, c, 250, a + 7)
        rays.append(f'<polygon points="{pts([(c, c), p1, p2])}" fill="#FFF3B0" fill-opacity="0.45"/>')
    svg.add(circle(c, c, 250, fill=glow), *rays, circle(c, c, 90, fill="#FFFBE6", fill_opacity=0.5))
    return svg


def ribbon() -> tuple[Svg, dict]:
    """A title banner 240 x 120 whose middle stretches: folded ends behind a red band."""
    w, h = 240, 120
    svg = Svg(w, h)
    shadow = svg.shadow(blur=3, dy=4, opacity=0.3)
    # The band is a readable face (palette.py): a white title reads anywhere on it, gloss included.
    colours = ribbon_colours()
    band = svg.vgradient([(0, colours["top"]), (1, colours["face"])])
    fold = colours["lip"]
    ends = (path("M8,36 L52,36 L52,96 L8,96 L24,66 Z", fill=fold, stroke=INK, stroke_width=5.0, stroke_linejoin="round") +
            path(f"M{w - 8},36 L{w - 52},36 L{w - 52},96 L{w - 8},96 L{w - 24},66 Z", fill=fold, stroke=INK, stroke_width=5.0, stroke_linejoin="round"))
    svg.add(f'<g filter="{shadow}">{ends}' + rounded_rect(30, 16, w - 60, 68, 10, fill=band, stroke=INK, stroke_width=5.0) + "</g>",
            rounded_rect(40, 22, w - 80, 12, 6, fill=WHITE, fill_opacity=GLOSS_OPACITY))
    return svg, {"left": 62, "bottom": 40, "right": 62, "top": 40}


def sprites():
    out = [
        ("UI", "Coin", coin(256), None),
        ("UI", "ThoughtBubble", thought_bubble(), None),
        ("UI", "LevelDotDone", level_dot("Done"), None),
        ("UI", "LevelDotCurrent", level_dot("Current"), None),
        ("UI", "LevelDotNext", level_dot("Next"), None),
        ("UI", "Shine", shine(), None),
    ]
    svg, border = ribbon()
    out.append(("UI", "Ribbon", svg, border))
    return out


