"""Small helpers for writing SVG text by hand: number formatting that never changes between runs,
a document builder with a <defs> section, drop-shadow filters, gradients, and copies of a shape at
the eight neighbouring tile offsets so a pattern tile wraps seamlessly."""

from __future__ import annotations

import math


def num(value: float) -> str:
    """A coordinate as short, stable text: two decimals, no trailing zeros, never '-0'."""
    text = f"{value:.2f}".rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def pts(points) -> str:
    return " ".join(f"{num(x)},{num(y)}" for x, y in points)


def attrs(**values) -> str:
    """SVG attributes from keyword arguments: trailing '_' dropped, '_' becomes '-', None skipped."""
    parts = []
    for key, value in values.items():
        if value is None:
            continue
        name = key.rstrip("_").replace("_", "-")
        if isinstance(value, float):
            value = num(value)
        parts.append(f'{name}="{value}"')
    return " ".join(parts)


def el(tag: str, content: str = "", **values) -> str:
    head = f"<{tag} {attrs(**values)}".rstrip()
    if content:
        return f"{head}>{content}</{tag}>"
    return f"{head}/>"


class Svg:
    """One SVG document of a fixed pixel size. Definitions get stable ids in the order they are made."""

    def __init__(self, width: int, height: int):
        self.width = width
        self.height = height
        self.defs: list[str] = []
        self.body: list[str] = []
        self._ids = 0

    def new_id(self, prefix: str) -> str:
        self._ids += 1
        return f"{prefix}{self._ids}"

    def add(self, *items: str) -> "Svg":
        self.body.extend(items)
        return self

    def define(self, text: str) -> None:
        self.defs.append(text)

    def shadow(self, blur: float, dy: float, opacity: float, color: str = "#1B1530") -> str:
        """A drop-shadow filter id: the shape's silhouette, blurred and moved down, under the shape."""
        fid = self.new_id("shadow")
        self.define(
            f'<filter id="{fid}" x="-50%" y="-50%" width="200%" height="200%" color-interpolation-filters="sRGB">'
            f'<feGaussianBlur in="SourceAlpha" stdDeviation="{num(blur)}"/>'
            f'<feOffset dy="{num(dy)}" result="blurred"/>'
            f'<feFlood flood-color="{color}" flood-opacity="{num(opacity)}"/>'
            f'<feComposite in2="blurred" operator="in"/>'
            f'<feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge></filter>'
        )
        return f"url(#{fid})"

    def blur(self, amount: float) -> str:
        fid = self.new_id("blur")
        self.define(
            f'<filter id="{fid}" x="-50%" y="-50%" width="200%" height="200%" color-interpolation-filters="sRGB">'
            f'<feGaussianBlur stdDeviation="{num(amount)}"/></filter>'
        )
        return f"url(#{fid})"

    def vgradient(self, stops, y1: float = 0.0, y2: float = 1.0) -> str:
        """A top-to-bottom gradient over the shape's box: stops are (offset 0..1, colour[, opacity])."""
        gid = self.new_id("vgrad")
        self.define(f'<linearGradient id="{gid}" x1="0" y1="{num(y1)}" x2="0" y2="{num(y2)}">{_stops(stops)}</linearGradient>')
        return f"url(#{gid})"

    def radial(self, stops, cx: float = 0.5, cy: float = 0.5, r: float = 0.5, fx=None, fy=None) -> str:
        gid = self.new_id("rgrad")
        self.define(
            f'<radialGradient id="{gid}" {attrs(cx=float(cx), cy=float(cy), r=float(r), fx=fx, fy=fy)}>{_stops(stops)}</radialGradient>'
        )
        return f"url(#{gid})"

    def clip(self, content: str) -> str:
        cid = self.new_id("clip")
        self.define(f'<clipPath id="{cid}">{content}</clipPath>')
        return f"url(#{cid})"

    def pattern(self, tile_svg: str, tile: float, scale: float = 1.0, rotate: float = 0.0) -> str:
        """A fill that repeats one tile (content drawn in 0..tile) at the given scale and angle."""
        pid = self.new_id("pat")
        transform = f"scale({num(scale)})" + (f" rotate({num(rotate)})" if rotate else "")
        self.define(
            f'<pattern id="{pid}" patternUnits="userSpaceOnUse" width="{num(tile)}" height="{num(tile)}" '
            f'patternTransform="{transform}">{tile_svg}</pattern>'
        )
        return f"url(#{pid})"

    def text(self) -> str:
        defs = f"<defs>{''.join(self.defs)}</defs>" if self.defs else ""
        return (
            f'<svg xmlns="http://www.w3.org/2000/svg" width="{self.width}" height="{self.height}" '
            f'viewBox="0 0 {self.width} {self.height}">\n{defs}\n' + "\n".join(self.body) + "\n</svg>\n"
        )


def _stops(stops) -> str:
    out = []
    for stop in stops:
        offset, colour = stop[0], stop[1]
        opacity = stop[2] if len(stop) > 2 else None
        out.append(el("stop", offset=float(offset), stop_color=colour, stop_opacity=None if opacity is None else float(opacity)))
    return "".join(out)


def wrapped(make, tile: float, x: float, y: float, reach: float):
    """The shape made by make(x, y) plus its copies one tile away wherever it could cross the tile's
    edge (reach: how far the shape extends from (x, y)); drawn inside a tile clip, the tile wraps."""
    out = []
    xs = [0.0]
    ys = [0.0]
    if x - reach < 0:
        xs.append(tile)
    if x + reach > tile:
        xs.append(-tile)
    if y - reach < 0:
        ys.append(tile)
    if y + reach > tile:
        ys.append(-tile)
    for dx in xs:
        for dy in ys:
            out.append(make(x + dx, y + dy))
    return out


def rounded_rect(x: float, y: float, w: float, h: float, r: float, **style) -> str:
    r = min(r, w / 2, h / 2)
    return el("rect", x=float(x), y=float(y), width=float(w), height=float(h), rx=float(r), ry=float(r), **style)


def circle(cx: float, cy: float, r: float, **style) -> str:
    return el("circle", cx=float(cx), cy=float(cy), r=float(r), **style)


def path(d: str, **style) -> str:
    return el("path", d=d, **style)


def polar(cx: float, cy: float, r: float, degrees: float):
    a = math.radians(degrees)
    return cx + r * math.cos(a), cy + r * math.sin(a)


def star_points(cx: float, cy: float, outer: float, inner: float, count: int = 5, start: float = -90.0):
    points = []
    for i in range(count * 2):
        r = outer if i % 2 == 0 else inner
        points.append(polar(cx, cy, r, start + i * 180.0 / count))
    return points


class Lcg:
    """A tiny fixed random sequence (the constants of Numerical Recipes' LCG), so generated art never
    depends on the Python version's random module."""

    def __init__(self, seed: int):
        self.state = seed & 0xFFFFFFFF

    def next(self) -> float:
        self.state = (1664525 * self.state + 1013904223) & 0xFFFFFFFF
        return self.state / 4294967296.0

    def uniform(self, low: float, high: float) -> float:
        return low + (high - low) * self.next()
