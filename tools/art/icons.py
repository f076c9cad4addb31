"""Icons, 128 x 128: bold shapes with a dark ink outline (so they read on a light panel and on a
coloured button alike) and a soft shadow. Coin, gear, store, lock, check, arrow, gift, close, retry,
sound on and off, vibrate, plus a few the panels need (plus, star, home, play)."""

from __future__ import annotations

from palette import INK, WHITE
from svgkit import Svg, circle, num, path, polar, pts, rounded_rect, star_points

SIZE = 128
OUTLINE = 9.0
GOLD = "#FFC53D"
GOLD_DARK = "#E0952A"
RED = "#F05454"
GREEN = "#3CC46A"


def _ink(**extra):
    """Fill shapes drawn with the ink outline under their fill."""
    style = dict(stroke=INK, stroke_width=OUTLINE, stroke_linejoin="round", stroke_linecap="round", paint_order="stroke")
    style.update(extra)
    return style


def _stroked(d: str, colour: str, width: float) -> list[str]:
    """A line glyph: a wide ink stroke, then the colour on top (round ends)."""
    return [
        path(d, fill="none", stroke=INK, stroke_width=width + OUTLINE * 2 - 4, stroke_linecap="round", stroke_linejoin="round"),
        path(d, fill="none", stroke=colour, stroke_width=width, stroke_linecap="round", stroke_linejoin="round"),
    ]


def _icon(items) -> Svg:
    svg = Svg(SIZE, SIZE)
    shadow = svg.shadow(blur=2.5, dy=3, opacity=0.35)
    svg.add(f'<g filter="{shadow}">' + "".join(items) + "</g>")
    return svg


def coin(size: int = SIZE) -> Svg:
    svg = Svg(size, size)
    s = size / SIZE
    c = size / 2
    shadow = svg.shadow(blur=2.5 * s, dy=3 * s, opacity=0.35)
    face = svg.radial([(0, "#FFE58A"), (0.7, GOLD), (1, GOLD_DARK)], cx=0.4, cy=0.35, r=0.7)
    star = star_points(c, c + 1 * s, 23 * s, 10 * s)
    svg.add(
        f'<g filter="{shadow}">'
        + circle(c, c, 52 * s, fill="#C97A1E", stroke=INK, stroke_width=OUTLINE * s * 0.8, paint_order="stroke")
        + circle(c, c - 3 * s, 49 * s, fill=face)
        + circle(c, c - 3 * s, 37 * s, fill="none", stroke="#E9A233", stroke_width=5 * s)
        + f'<polygon points="{pts([(x, y - 3 * s) for x, y in star])}" fill="#F4A62A" stroke="#C97A1E" stroke-width="{num(3 * s)}" stroke-linejoin="round"/>'
        + path(f"M{num(c - 34 * s)},{num(c - 22 * s)} A{num(40 * s)},{num(40 * s)} 0 0 1 {num(c + 6 * s)},{num(c - 42 * s)}",
               fill="none", stroke=WHITE, stroke_width=6 * s, stroke_linecap="round", stroke_opacity=0.7)
        + "</g>"
    )
    return svg


def gear() -> Svg:
    c = SIZE / 2
    teeth = 8
    outline = []
    for i in range(teeth):
        base = i * 360.0 / teeth
        for angle, radius in ((-16, 38), (-9, 51), (9, 51), (16, 38)):
            outline.append(polar(c, c, radius, base + angle))
    # The gear's ring and its hole as one path, the hole cut out by the even-odd rule.
    d = "M" + " L".join(f"{num(x)},{num(y)}" for x, y in outline) + " Z"
    d += f" M{num(c + 15)},{num(c)} A15,15 0 1 0 {num(c - 15)},{num(c)} A15,15 0 1 0 {num(c + 15)},{num(c)} Z"
    return _icon([path(d, fill="#DDE3EE", fill_rule="evenodd", **_ink()), circle(c, c, 27, fill="none", stroke="#B9C2D3", stroke_width=4.0)])


def store() -> Svg:
    items = [
        rounded_rect(22, 52, 84, 58, 6, fill="#FFF3DC", **_ink()),
        rounded_rect(52, 72, 26, 38, 4, fill="#8E5B3A", **_ink(stroke_width=6.0)),
        rounded_rect(30, 66, 16, 16, 3, fill="#9FD4F5", **_ink(stroke_width=5.0)),
        rounded_rect(84, 66, 14, 16, 3, fill="#9FD4F5", **_ink(stroke_width=5.0)),
    ]
    # The striped awning: five scallops, red and white.
    x0, width = 14, 100
    band = width / 5
    awning = f"M{x0},46 L{x0 + 8},20 L{x0 + width - 8},20 L{x0 + width},46"
    for i in range(5, 0, -1):
        left = x0 + (i - 1) * band
        awning += f" A{num(band / 2)},{num(band / 2.4)} 0 0 1 {num(left)},46"
    awning += " Z"
    items.append(path(awning, fill=WHITE, **_ink()))
    for i in range(5):
        if i % 2 == 0:
            left = x0 + i * band
            top_left = x0 + 8 + i * (width - 16) / 5
            top_right = x0 + 8 + (i + 1) * (width - 16) / 5
            d = (f"M{num(top_left)},20 L{num(top_right)},20 L{num(left + band)},46 "
                 f"A{num(band / 2)},{num(band / 2.4)} 0 0 1 {num(left)},46 Z")
            items.append(path(d, fill=RED))
    items.append(path(awning, fill="none", stroke=INK, stroke_width=4.0, stroke_linejoin="round"))
    return _icon(items)


def lock() -> Svg:
    items = _stroked("M42,58 L42,42 A22,22 0 0 1 86,42 L86,58", "#C9D1DE", 11.0)
    items += [
        rounded_rect(26, 54, 76, 58, 14, fill=GOLD, **_ink()),
        rounded_rect(32, 58, 64, 12, 6, fill=WHITE, fill_opacity=0.35),
        circle(64, 80, 8, fill=INK),
        path("M60,82 L68,82 L70,98 L58,98 Z", fill=INK),
    ]
    return _icon(items)


def check() -> Svg:
    return _icon(_stroked("M30,66 L54,90 L98,40", GREEN, 18.0))


def arrow() -> Svg:
    d = "M24,52 L66,52 L66,28 L106,64 L66,100 L66,76 L24,76 Z"
    return _icon([path(d, fill=WHITE, **_ink())])


def gift() -> Svg:
    items = [
        # Bow loops first, so the lid covers their ends.
        path("M64,40 C44,12 22,28 40,40 Z", fill=GOLD, **_ink(stroke_width=7.0)),
        path("M64,40 C84,12 106,28 88,40 Z", fill=GOLD, **_ink(stroke_width=7.0)),
        rounded_rect(24, 62, 80, 48, 6, fill=RED, **_ink()),
        rounded_rect(18, 40, 92, 26, 7, fill="#FF6B6B", **_ink()),
        path("M56,40 L72,40 L72,110 L56,110 Z", fill=GOLD),
        path("M56,40 L72,40 L72,110 L56,110 Z", fill="none", stroke=INK, stroke_width=3.0),
        path("M18,62 L110,62", stroke=INK, stroke_width=4.0),
        rounded_rect(24, 44, 30, 6, 3, fill=WHITE, fill_opacity=0.4),
    ]
    return _icon(items)


def close() -> Svg:
    return _icon(_stroked("M38,38 L90,90 M90,38 L38,90", WHITE, 18.0))


def retry() -> Svg:
    # Three quarters of a circle, clockwise, and an arrowhead where it ends, pointing on along it.
    c, r = 64, 34
    start = polar(c, c, r, -40)
    end = polar(c, c, r, 215)
    d = f"M{num(start[0])},{num(start[1])} A{r},{r} 0 1 1 {num(end[0])},{num(end[1])}"
    items = _stroked(d, WHITE, 15.0)
    ahead = 215 + 90  # the direction of travel at the end of a clockwise arc
    tip = polar(end[0], end[1], 20, ahead)
    left = polar(end[0], end[1], 17, ahead - 90)
    right = polar(end[0], end[1], 17, ahead + 90)
    items.append(f'<polygon points="{pts([tip, left, right])}" fill="{WHITE}" stroke="{INK}" stroke-width="{num(OUTLINE)}" stroke-linejoin="round" paint-order="stroke"/>')
    return _icon(items)


def _speaker() -> str:
    return path("M20,50 L40,50 L64,28 L64,100 L40,78 L20,78 Z", fill=WHITE, **_ink())


def sound_on() -> Svg:
    items = [_speaker()]
    items += _stroked("M78,48 A22,22 0 0 1 78,80", WHITE, 8.0)
    items += _stroked("M90,34 A40,40 0 0 1 90,94", WHITE, 8.0)
    return _icon(items)


def sound_off() -> Svg:
    items = [_speaker()]
    items += _stroked("M80,48 L106,78 M106,48 L80,78", RED, 10.0)
    return _icon(items)


def vibrate() -> Svg:
    items = [
        rounded_rect(44, 20, 40, 88, 10, fill="#DDE3EE", **_ink()),
        rounded_rect(51, 30, 26, 58, 4, fill="#7FC4F0"),
        circle(64, 97, 4, fill=INK),
    ]
    items += _stroked("M30,42 L22,52 L30,62 L22,72 L30,82", WHITE, 6.0)
    items += _stroked("M98,42 L106,52 L98,62 L106,72 L98,82", WHITE, 6.0)
    return _icon(items)


def plus() -> Svg:
    return _icon(_stroked("M64,30 L64,98 M30,64 L98,64", WHITE, 18.0))


def star() -> Svg:
    points = star_points(64, 68, 50, 22)
    return _icon([f'<polygon points="{pts(points)}" fill="{GOLD}" stroke="{INK}" stroke-width="{num(OUTLINE)}" stroke-linejoin="round" paint-order="stroke"/>',
                  path("M44,52 L58,50", stroke=WHITE, stroke_width=5.0, stroke_linecap="round", stroke_opacity=0.7)])


def home() -> Svg:
    items = [
        path("M24,64 L64,26 L104,64 L94,64 L94,104 L34,104 L34,64 Z", fill=WHITE, **_ink()),
        rounded_rect(54, 74, 20, 30, 3, fill="#8E5B3A", **_ink(stroke_width=5.0)),
    ]
    return _icon(items)


def play() -> Svg:
    return _icon([path("M44,28 L100,64 L44,100 Z", fill=WHITE, **_ink())])


def sprites():
    out = [
        ("Icons", "Coin", coin(), None),
        ("Icons", "Gear", gear(), None),
        ("Icons", "Store", store(), None),
        ("Icons", "Lock", lock(), None),
        ("Icons", "Check", check(), None),
        ("Icons", "Arrow", arrow(), None),
        ("Icons", "Gift", gift(), None),
        ("Icons", "Close", close(), None),
        ("Icons", "Retry", retry(), None),
        ("Icons", "SoundOn", sound_on(), None),
        ("Icons", "SoundOff", sound_off(), None),
        ("Icons", "Vibrate", vibrate(), None),
        ("Icons", "Plus", plus(), None),
        ("Icons", "Star", star(), None),
        ("Icons", "Home", home(), None),
        ("Icons", "Play", play(), None),
    ]
    return out

