"""Skin icons for the store, 192 x 192: the tailor's tools in colourways (thread spools, scissors,
thimbles, pin cushions, sewing buttons), each on a soft coloured disc so the store's white cells
have something to hold. The catalogue (assets/Art/skins.json) gives them in store order, skin 0
first (the one every player owns)."""

from __future__ import annotations

from palette import INK, WHITE, shade
from svgkit import Svg, circle, num, path, polar, rounded_rect

SIZE = 192
OUT = dict(stroke=INK, stroke_width=6.0, stroke_linejoin="round", paint_order="stroke")


def _base(svg: Svg, disc: str) -> list[str]:
    glow = svg.radial([(0, shade(disc, 0.10)), (1, disc)], cx=0.5, cy=0.4, r=0.6)
    return [circle(96, 96, 84, fill=glow), circle(96, 96, 84, fill="none", stroke=WHITE, stroke_width=4.0, stroke_opacity=0.5)]


def spool(thread: str, wood: str) -> list[str]:
    items = [rounded_rect(56, 40, 80, 16, 6, fill=wood, **OUT), rounded_rect(56, 136, 80, 16, 6, fill=wood, **OUT)]
    items.append(rounded_rect(66, 54, 60, 84, 8, fill=thread, **OUT))
    for y in range(62, 132, 10):
        items.append(path(f"M68,{y} Q96,{y + 6} 124,{y}", fill="none", stroke=shade(thread, -0.12), stroke_width=3.0))
    items.append(path("M124,110 Q150,120 142,150", fill="none", stroke=thread, stroke_width=5.0, stroke_linecap="round"))
    items.append(rounded_rect(72, 60, 10, 70, 5, fill=WHITE, fill_opacity=0.35))
    return items


def scissors(blade: str, handle: str) -> list[str]:
    items = [
        path("M96,100 L58,30 L70,26 L100,92 Z", fill=blade, **OUT),
        path("M96,100 L134,30 L122,26 L92,92 Z", fill=shade(blade, -0.08), **OUT),
        circle(70, 132, 22, fill="none", stroke=INK, stroke_width=20.0),
        circle(122, 132, 22, fill="none", stroke=INK, stroke_width=20.0),
        circle(70, 132, 22, fill="none", stroke=handle, stroke_width=10.0),
        circle(122, 132, 22, fill="none", stroke=handle, stroke_width=10.0),
        path("M90,104 L80,116 M102,104 L112,116", stroke=INK, stroke_width=12.0, stroke_linecap="round"),
        path("M90,104 L80,116 M102,104 L112,116", stroke=handle, stroke_width=6.0, stroke_linecap="round"),
        circle(96, 100, 7, fill="#C9D1DE", **OUT),
    ]
    return items


def thimble(metal: str, band: str) -> list[str]:
    items = [path("M62,148 L70,64 Q96,28 122,64 L130,148 Z", fill=metal, **OUT)]
    for row, y in enumerate(range(70, 134, 12)):
        for k in range(5):
            x = 76 + k * 10 + (5 if row % 2 else 0)
            if 70 + (y - 64) * 0.1 < x < 122 - (y - 64) * 0.1:
                items.append(circle(x, y, 2.6, fill=shade(metal, -0.18)))
    items += [rounded_rect(56, 136, 80, 20, 8, fill=band, **OUT), rounded_rect(78, 56, 10, 70, 5, fill=WHITE, fill_opacity=0.35)]
    return items


def pin_cushion(cushion: str, pins: list[str]) -> list[str]:
    items = []
    for i, colour in enumerate(pins * 2):
        angle = -150 + i * 20
        x1, y1 = polar(96, 104, 36, angle)
        x2, y2 = polar(96, 104, 64, angle)
        items.append(path(f"M{num(x1)},{num(y1)} L{num(x2)},{num(y2)}", stroke="#8A93A6", stroke_width=3.0))
        items.append(circle(x2, y2, 7, fill=colour, stroke=INK, stroke_width=3.0))
    items += [
        rounded_rect(52, 118, 88, 36, 10, fill="#B7865E", **OUT),
        f'<ellipse cx="96" cy="108" rx="52" ry="34" fill="{cushion}" stroke="{INK}" stroke-width="6" paint-order="stroke"/>',
        path("M60,100 Q96,84 132,100", fill="none", stroke=shade(cushion, -0.14), stroke_width=3.0),
        path("M96,76 L96,140", fill="none", stroke=shade(cushion, -0.14), stroke_width=3.0),
        f'<ellipse cx="78" cy="94" rx="14" ry="7" fill="{WHITE}" fill-opacity="0.35"/>',
    ]
    return items


def sewing_button(face: str, holes: int) -> list[str]:
    items = [circle(96, 96, 58, fill=face, **OUT), circle(96, 96, 46, fill="none", stroke=shade(face, -0.14), stroke_width=5.0)]
    positions = [(84, 84), (108, 84), (84, 108), (108, 108)] if holes == 4 else [(84, 96), (108, 96)]
    for x, y in positions:
        items.append(circle(x, y, 7, fill=shade(face, -0.3)))
    thread = "M84,84 L108,108 M108,84 L84,108" if holes == 4 else "M84,96 L108,96"
    items.append(path(thread, stroke=WHITE, stroke_width=4.0, stroke_linecap="round", stroke_opacity=0.9))
    items.append(path("M60,80 A40,40 0 0 1 84,54", fill="none", stroke=WHITE, stroke_width=6.0, stroke_linecap="round", stroke_opacity=0.5))
    return items


SKINS = [
    ("SpoolRed", "#FFD7D2", lambda: spool("#E0474C", "#D9A46C")),
    ("ScissorsSilver", "#D8E6F5", lambda: scissors("#E4EAF2", "#E0474C")),
    ("ThimbleGold", "#FFF0C2", lambda: thimble("#FFC53D", "#E08A2A")),
    ("PinCushionTomato", "#FFE0D0", lambda: pin_cushion("#F05454", ["#3D7BD9", "#FFC53D", "#3CC46A"])),
    ("ButtonBlue", "#D5E8FB", lambda: sewing_button("#3D7BD9", 4)),
    ("SpoolBlue", "#D5E8FB", lambda: spool("#3D7BD9", "#C28E5C")),
    ("ScissorsGold", "#FFF0C2", lambda: scissors("#FFD45C", "#2F4A7A")),
    ("ThimbleSilver", "#E3E8F0", lambda: thimble("#C9D1DE", "#8E4F8C")),
    ("PinCushionMint", "#D8F5E8", lambda: pin_cushion("#4DB07A", ["#F05454", "#FFFFFF", "#FFC53D"])),
    ("ButtonPink", "#FFE0EA", lambda: sewing_button("#FF6F91", 2)),
    ("SpoolGreen", "#DDF3E3", lambda: spool("#3CA860", "#D9A46C")),
    ("ScissorsPink", "#FFE0EA", lambda: scissors("#E4EAF2", "#FF6F91")),
    ("ThimbleRose", "#FFE0EA", lambda: thimble("#F2A0B4", "#C8343C")),
    ("PinCushionPlum", "#EDDDF2", lambda: pin_cushion("#8E4F8C", ["#FFE066", "#9BE0C4", "#FFFFFF"])),
    ("ButtonGold", "#FFF0C2", lambda: sewing_button("#F2A93B", 4)),
]


def sprites():
    out = []
    for name, disc, make in SKINS:
        svg = Svg(SIZE, SIZE)
        shadow = svg.shadow(blur=3, dy=4, opacity=0.3)
        items = _base(svg, disc) + [f'<g filter="{shadow}">' + "".join(make()) + "</g>"]
        svg.add(*items)
        out.append(("Skins", name, svg, None))
    return out


def catalogue():
    return {
        "about": "Skin icons for the store, 192 x 192, in store order; index is the skin's index.",
        "skins": [{"index": i, "icon": f"Sprites/Skins/{name}"} for i, (name, _, _) in enumerate(SKINS)],
    }
