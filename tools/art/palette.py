"""The game's colours and the contrast arithmetic behind them (relative luminance and contrast ratio
as the web's accessibility guidelines define them). Button and ribbon faces are not picked by eye:
each takes its hue and saturation and the lightest lightness at which white text still has at least
MIN_WHITE_TEXT_CONTRAST against the lightest pixel of the face as drawn: the lifted top of its
gradient under the white gloss and rim. A caption can sit anywhere on the face and stay readable,
with no tint laid over the sprite afterwards."""

from __future__ import annotations

import colorsys

INK = "#2B2D42"  # outlines and dark text
WHITE = "#FFFFFF"
CREAM = "#FFF7E8"
MIN_WHITE_TEXT_CONTRAST = 4.6  # a little above 4.5 so antialiased edges and rounding cannot drop below it


def hex_to_rgb(colour: str):
    colour = colour.lstrip("#")
    return tuple(int(colour[i : i + 2], 16) / 255.0 for i in (0, 2, 4))


def rgb_to_hex(rgb) -> str:
    return "#" + "".join(f"{max(0, min(255, round(c * 255))):02X}" for c in rgb)


def _linear(c: float) -> float:
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def luminance(colour) -> float:
    r, g, b = hex_to_rgb(colour) if isinstance(colour, str) else colour
    return 0.2126 * _linear(r) + 0.7152 * _linear(g) + 0.0722 * _linear(b)


def contrast(a, b) -> float:
    la, lb = luminance(a), luminance(b)
    hi, lo = max(la, lb), min(la, lb)
    return (hi + 0.05) / (lo + 0.05)


def hls(h: float, l: float, s: float) -> str:
    return rgb_to_hex(colorsys.hls_to_rgb(h / 360.0, l, s))


def shade(colour: str, amount: float) -> str:
    """Lighter (amount > 0) or darker (amount < 0) in HLS lightness, hue and saturation kept."""
    h, l, s = colorsys.rgb_to_hls(*hex_to_rgb(colour))
    return rgb_to_hex(colorsys.hls_to_rgb(h, max(0.0, min(1.0, l + amount)), s))


# What a face is drawn with over its base colour: the top of its gradient is this much lighter, and
# the gloss band and the thin rim lay white over it at these opacities (the rim is the stronger one).
TOP_LIFT = 0.03
GLOSS_OPACITY = 0.08
RIM_OPACITY = 0.08


def mix(colour: str, over: str, amount: float) -> str:
    """colour with `over` painted on it at opacity amount, as the renderer blends."""
    a, b = hex_to_rgb(colour), hex_to_rgb(over)
    return rgb_to_hex(tuple(x + (y - x) * amount for x, y in zip(a, b)))


def lightest_on_face(face: str) -> str:
    """The lightest colour anywhere on a face drawn from this base: the lifted top under the rim."""
    return mix(shade(face, TOP_LIFT), WHITE, max(GLOSS_OPACITY, RIM_OPACITY))


def readable_face(hue: float, saturation: float) -> str:
    """The lightest base of this hue and saturation whose whole drawn face keeps white text at the minimum."""
    low, high = 0.0, 1.0
    for _ in range(40):
        mid = (low + high) / 2
        if contrast(lightest_on_face(hls(hue, mid, saturation)), WHITE) >= MIN_WHITE_TEXT_CONTRAST:
            low = mid
        else:
            high = mid
    return hls(hue, low, saturation)


def face_colours(hue: float, saturation: float) -> dict:
    """A readable face with its lifted top, the darker lip under it and the rim around both."""
    face = readable_face(hue, saturation)
    return {"face": face, "top": shade(face, TOP_LIFT), "lip": shade(face, -0.13), "rim": shade(face, -0.22)}


# Button colours: (name, hue, saturation). Faces come out of readable_face.
BUTTON_HUES = [
    ("Green", 140.0, 0.62),
    ("Blue", 212.0, 0.78),
    ("Orange", 26.0, 0.95),
    ("Purple", 266.0, 0.62),
    ("Grey", 220.0, 0.10),
]


# The title ribbon's red band.
RIBBON_HUE = (356.0, 0.70)


def button_colours():
    return {name: face_colours(hue, sat) for name, hue, sat in BUTTON_HUES}


def ribbon_colours():
    return face_colours(*RIBBON_HUE)
