"""The UI kit: pressable nine-slice buttons (a face over a darker lip, so they look raised), panels with
soft shadows, capsule toggles and round buttons, the slider's track, fill and handle, page points,
the store's cells and the coin counter's pill. Every sprite that stretches says its border."""

from __future__ import annotations

from palette import CREAM, GLOSS_OPACITY, INK, RIM_OPACITY, WHITE, button_colours, shade
from svgkit import Svg, circle, rounded_rect

# A sprite: (group, name, Svg, border or None). Border: dict(left, bottom, right, top) in pixels.


def _border(left, bottom, right, top):
    return {"left": left, "bottom": bottom, "right": right, "top": top}


def button(colours) -> tuple[Svg, dict]:
    """160 x 168: a rounded face over a lip 14 px deep, with a soft shadow under both."""
    w, h = 160, 168
    margin, lip, radius = 10, 14, 36
    face_h = h - margin - 16 - lip  # the shadow needs 16 px below
    svg = Svg(w, h)
    shadow = svg.shadow(blur=4, dy=4, opacity=0.30)
    body_w = w - 2 * margin
    face = svg.vgradient([(0, colours["top"]), (0.45, colours["face"]), (1, colours["face"])])
    svg.add(
        f'<g filter="{shadow}">'
        + rounded_rect(margin, margin, body_w, face_h + lip, radius, fill=colours["lip"])
        + "</g>",
        rounded_rect(margin, margin, body_w, face_h + lip, radius, fill="none", stroke=colours["rim"], stroke_width=2.0, stroke_opacity=0.6),
        rounded_rect(margin, margin, body_w, face_h, radius, fill=face),
        # A soft gloss across the top, kept inside the top border so it never stretches.
        rounded_rect(margin + 12, margin + 6, body_w - 24, 30, 15, fill=WHITE, fill_opacity=GLOSS_OPACITY),
        rounded_rect(margin + 1, margin + 1, body_w - 2, face_h - 2, radius - 1, fill="none", stroke=WHITE, stroke_width=2.0, stroke_opacity=RIM_OPACITY),
    )
    top = margin + radius + 6
    bottom = 16 + lip + radius + 4
    side = margin + radius + 4
    return svg, _border(side, bottom, side, top)


def round_button(colours) -> Svg:
    """A round button 152 x 160 (diameter 136 and a 10 px lip) for icon toggles: gear, sound, vibrate."""
    w, h = 152, 164
    d, lip = 136, 10
    cx, cy = w / 2, 8 + d / 2
    svg = Svg(w, h)
    shadow = svg.shadow(blur=3.5, dy=4, opacity=0.30)
    face = svg.vgradient([(0, colours["top"]), (0.5, colours["face"]), (1, colours["face"])])
    svg.add(
        f'<g filter="{shadow}">' + circle(cx, cy + lip, d / 2, fill=colours["lip"]) + "</g>",
        circle(cx, cy, d / 2, fill=face),
        f'<ellipse cx="{cx}" cy="{cy - d * 0.28}" rx="{d * 0.32}" ry="{d * 0.13}" fill="{WHITE}" fill-opacity="{GLOSS_OPACITY}"/>',
        circle(cx, cy, d / 2 - 1.5, fill="none", stroke=WHITE, stroke_width=2.0, stroke_opacity=RIM_OPACITY),
    )
    return svg


def panel(fill: str, edge: str, radius: int, shadow_blur: float, shadow_dy: float, size: int = 220) -> tuple[Svg, dict]:
    margin = int(shadow_blur * 2.5 + shadow_dy)
    svg = Svg(size, size)
    shadow = svg.shadow(blur=shadow_blur, dy=shadow_dy, opacity=0.28)
    inner = size - 2 * margin
    svg.add(
        f'<g filter="{shadow}">' + rounded_rect(margin, margin, inner, inner, radius, fill=fill) + "</g>",
        rounded_rect(margin + 2, margin + 2, inner - 4, inner - 4, radius - 2, fill="none", stroke=edge, stroke_width=4.0),
    )
    b = margin + radius + 4
    return svg, _border(b, b, b, b)


def inset(fill: str, size: int = 120, radius: int = 28) -> tuple[Svg, dict]:
    """A sunken well inside a panel (a list's background, the settings' rows): darker top edge."""
    svg = Svg(size, size)
    svg.add(
        rounded_rect(2, 2, size - 4, size - 4, radius, fill=fill),
        rounded_rect(2, 2, size - 4, size - 4, radius, fill="none", stroke=INK, stroke_width=2.0, stroke_opacity=0.10),
        rounded_rect(4, 4, size - 8, 14, 7, fill=INK, fill_opacity=0.07),
    )
    b = radius + 6
    return svg, _border(b, b, b, b)


def pill(fill: str, opacity: float, w: int = 160, h: int = 96) -> tuple[Svg, dict]:
    """A capsule for counters on the screen (coins): dark and see-through, white text on it."""
    svg = Svg(w, h)
    r = (h - 8) / 2
    svg.add(
        rounded_rect(4, 4, w - 8, h - 8, r, fill=fill, fill_opacity=opacity),
        rounded_rect(5, 5, w - 10, h - 10, r - 1, fill="none", stroke=WHITE, stroke_width=2.0, stroke_opacity=0.18),
    )
    b = int(r) + 4
    return svg, _border(b, b, b, b)


def toggle_track(fill: str) -> tuple[Svg, dict]:
    """The switch's capsule, 176 x 96, sunken: a darker top inner edge."""
    w, h = 176, 96
    svg = Svg(w, h)
    r = (h - 8) / 2
    svg.add(
        rounded_rect(4, 4, w - 8, h - 8, r, fill=shade(fill, -0.12)),
        rounded_rect(4, 8, w - 8, h - 12, r - 2, fill=fill),
        rounded_rect(4, 4, w - 8, h - 8, r, fill="none", stroke=INK, stroke_width=2.0, stroke_opacity=0.18),
    )
    b = int(r) + 4
    return svg, _border(b, b, b, b)


def knob(ring: str | None, size: int = 88) -> Svg:
    svg = Svg(size, size)
    shadow = svg.shadow(blur=3, dy=3, opacity=0.32)
    r = size / 2 - 9
    c = size / 2
    face = svg.vgradient([(0, WHITE), (1, "#E6E9F0")])
    items = [f'<g filter="{shadow}">' + circle(c, c - 2, r, fill=face) + "</g>"]
    if ring:
        items.append(circle(c, c - 2, r * 0.45, fill=ring))
    items.append(circle(c, c - 2, r - 1, fill="none", stroke=INK, stroke_width=2.0, stroke_opacity=0.15))
    svg.add(*items)
    return svg


def slider_bar(fill: str, sunken: bool) -> tuple[Svg, dict]:
    w, h = 96, 44
    svg = Svg(w, h)
    r = (h - 4) / 2
    if sunken:
        svg.add(
            rounded_rect(2, 2, w - 4, h - 4, r, fill=INK, fill_opacity=0.35),
            rounded_rect(2, 2, w - 4, 12, 6, fill=INK, fill_opacity=0.20),
        )
    else:
        svg.add(
            rounded_rect(2, 2, w - 4, h - 4, r, fill=fill),
            rounded_rect(10, 6, w - 20, 10, 5, fill=WHITE, fill_opacity=0.30),
        )
    b = int(r) + 2
    return svg, _border(b, b, b, b)


def page_point(on: bool) -> Svg:
    size = 44
    svg = Svg(size, size)
    c = size / 2
    if on:
        shadow = svg.shadow(blur=2, dy=2, opacity=0.3)
        svg.add(f'<g filter="{shadow}">' + circle(c, c - 1, 15, fill=WHITE) + "</g>", circle(c, c - 1, 7, fill="#FFC53D"))
    else:
        svg.add(circle(c, c, 12, fill=INK, fill_opacity=0.30), circle(c, c, 11, fill="none", stroke=WHITE, stroke_width=2.0, stroke_opacity=0.6))
    return svg


def store_cell(selected: bool) -> tuple[Svg, dict]:
    size = 160
    svg = Svg(size, size)
    if selected:
        svg.add(
            rounded_rect(4, 4, size - 8, size - 8, 34, fill="none", stroke="#FFC53D", stroke_width=8.0),
            rounded_rect(10, 10, size - 20, size - 20, 28, fill="none", stroke=WHITE, stroke_width=3.0, stroke_opacity=0.9),
        )
    else:
        shadow = svg.shadow(blur=3, dy=4, opacity=0.22)
        svg.add(
            f'<g filter="{shadow}">' + rounded_rect(10, 8, size - 20, size - 22, 28, fill=WHITE) + "</g>",
            rounded_rect(10, 8, size - 20, size - 22, 28, fill="none", stroke="#E3D6BF", stroke_width=3.0),
        )
    b = 46
    return svg, _border(b, b, b, b)


def lock_cover() -> tuple[Svg, dict]:
    size = 160
    svg = Svg(size, size)
    svg.add(rounded_rect(10, 8, size - 20, size - 22, 28, fill=INK, fill_opacity=0.55))
    b = 46
    return svg, _border(b, b, b, b)


def progress_bar(fill: str | None) -> tuple[Svg, dict]:
    w, h = 96, 40
    svg = Svg(w, h)
    r = (h - 4) / 2
    if fill is None:
        svg.add(rounded_rect(2, 2, w - 4, h - 4, r, fill=INK, fill_opacity=0.45), rounded_rect(2, 2, w - 4, h - 4, r, fill="none", stroke=WHITE, stroke_width=2.0, stroke_opacity=0.25))
    else:
        svg.add(rounded_rect(2, 2, w - 4, h - 4, r, fill=fill), rounded_rect(10, 6, w - 20, 9, 4.5, fill=WHITE, fill_opacity=0.35))
    b = int(r) + 2
    return svg, _border(b, b, b, b)


def sprites():
    colours = button_colours()
    out = []
    for name, c in colours.items():
        svg, border = button(c)
        out.append(("UI", f"Button{name}", svg, border))
    for name, c in colours.items():
        out.append(("UI", f"Round{name}", round_button(c), None))
    svg, border = panel(CREAM, "#EADBC0", radius=44, shadow_blur=9, shadow_dy=8)
    out.append(("UI", "Panel", svg, border))
    svg, border = panel(WHITE, "#E4E8F0", radius=36, shadow_blur=6, shadow_dy=5, size=180)
    out.append(("UI", "PanelWhite", svg, border))
    svg, border = panel("#2E3856", "#404C70", radius=40, shadow_blur=9, shadow_dy=8)
    out.append(("UI", "PanelDark", svg, border))
    svg, border = inset("#F3E6CE")
    out.append(("UI", "PanelInset", svg, border))
    svg, border = pill("#1E2236", 0.78)
    out.append(("UI", "Pill", svg, border))
    svg, border = toggle_track(colours["Green"]["face"])
    out.append(("UI", "ToggleOn", svg, border))
    svg, border = toggle_track("#AEB5C2")
    out.append(("UI", "ToggleOff", svg, border))
    out.append(("UI", "ToggleKnob", knob(None), None))
    svg, border = slider_bar("", sunken=True)
    out.append(("UI", "SliderTrack", svg, border))
    svg, border = slider_bar(colours["Green"]["top"], sunken=False)
    out.append(("UI", "SliderFill", svg, border))
    out.append(("UI", "SliderHandle", knob(colours["Orange"]["top"], size=80), None))
    svg, border = progress_bar(None)
    out.append(("UI", "ProgressTrack", svg, border))
    svg, border = progress_bar("#5BD16A")
    out.append(("UI", "ProgressFill", svg, border))
    out.append(("UI", "PagePointOn", page_point(True), None))
    out.append(("UI", "PagePointOff", page_point(False), None))
    svg, border = store_cell(False)
    out.append(("UI", "StoreCell", svg, border))
    svg, border = store_cell(True)
    out.append(("UI", "StoreCellSelected", svg, border))
    svg, border = lock_cover()
    out.append(("UI", "StoreCellLocked", svg, border))
    return out
