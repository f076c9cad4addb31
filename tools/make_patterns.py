#!/usr/bin/env python3
"""The paper patterns: one texture per level, printed on the level's paper, that shows where each piece
of the garment goes and which lies under which, so a player who presses the paper for the close look
can work out the order.

Drawn from the level's plan (tools/level_plan.py, the same rectangles the scene generator lays the
rolls out by), at each piece's real place on the paper, bottom piece first:
  - a faint wash of the piece's fabric colour (the mean colour of its tile), so a higher piece's wash
    lies over the lower ones as its cloth will;
  - its cutting lines dashed where nothing lies over them, and dotted and faded where a higher piece
    hides them;
  - on top of everything, a badge per piece where it shows (not under a higher piece, off the rolls
    unless the piece is no wider than its roll): its number in the order the pieces go on (1 the
    bottom), a swatch of its fabric, and a pointer the way its roll unrolls.
The paper itself is pattern paper: cream with a dot every 10 cm.

Each level gets assets/Patterns/Level<N>.png (the SVG is written to a scratch folder and rendered with
rsvg-convert, as tools/art does), its material assets/Materials/Paper/Level<N>.json, and a line in
assets/Patterns/outlines.json: the paper's sheet and each piece's outline and badge in metres on the
work surface, which the game's tests compare with where the spread cloth really settles.

    tools/make_patterns.py [--check] [--svg DIR] [ASSETS_DIR]   (default: the repository's assets/)

With --check it renders into a scratch folder, writes nothing, and fails naming each file that differs
from the committed one (or is left over); --svg DIR keeps the SVG sources there. A rerun writes the
same files byte for byte (for the same librsvg).
"""
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "art"))
import pngread  # noqa: E402
from level_plan import LevelPlan, roll_zone  # noqa: E402
from levels_layout import CELL  # noqa: E402

LEVELS = 30
# Texels per cell (5 cm): the close look shows about 27 screen pixels a cell at 540 x 960.
PX = 24

PAPER = "#F6F0DF"
PAPER_EDGE = "#DCCFAE"
GRID_DOT = "#D5C7A4"
INK = "#2E3450"
BADGE = "#FFFFFF"
WASH_OPACITY = 0.3
WASH_LIGHTNESS = 0.42  # relative luminance, 0 black to 1 white
HIDDEN_OPACITY = 0.5
CUT_WIDTH = 3.5
CUT_DASH = "14 8"
HIDDEN_WIDTH = 3.0
HIDDEN_DASH = "0.1 7"

# The badge, in cells: its radius, the fabric swatch's radius and offset, the pointer's reach.
BADGE_R = 1.0
SWATCH_R = 0.5
SWATCH_AT = (0.85, -0.85)
POINTER_TIP = 1.65
POINTER_HALF = 0.38
BADGE_GAP = 3.0  # between two badges' centres
# Beyond a roll's room (level_plan.ROLL_ROOM from its edge): a rolled roll is about 2.6 cells deep, so
# the badge's centre keeps its radius and a little more clear of that.
ROLL_CLEAR = 0.5

# The way each roll unrolls across its piece (x, z), by the edge it lies along.
UNROLLS = {"S": (0, 1), "N": (0, -1), "W": (1, 0), "E": (-1, 0)}

# Stroked digits in a 6 x 10 box (y down), round caps: font-free, so the texture never depends on the
# fonts of the machine that renders it.
DIGITS = {
    1: "M1.4,2 L3.4,0.3 L3.4,9.7",
    2: "M0.7,2.6 C0.7,1 1.8,0.3 3,0.3 C4.4,0.3 5.4,1.2 5.4,2.6 C5.4,4.6 3.2,6.2 0.6,9.7 L5.6,9.7",
    3: "M0.8,1.2 C1.5,0.6 2.2,0.3 3.1,0.3 C4.5,0.3 5.3,1.2 5.3,2.4 C5.3,3.8 4.3,4.8 2.6,4.8 "
       "C4.5,4.8 5.6,5.8 5.6,7.3 C5.6,8.8 4.5,9.7 3,9.7 C2,9.7 1.2,9.4 0.5,8.8",
    4: "M4.3,9.7 L4.3,0.3 L0.4,6.8 L5.7,6.8",
    5: "M5.2,0.3 L1.3,0.3 L0.9,4.4 C1.6,3.9 2.3,3.7 3.1,3.7 C4.7,3.7 5.6,4.9 5.6,6.7 C5.6,8.5 4.5,9.7 2.9,9.7 "
       "C1.9,9.7 1.1,9.4 0.5,8.8",
    6: "M4.9,0.8 C4.4,0.5 3.8,0.3 3.1,0.3 C1.4,0.3 0.4,2.2 0.4,5.4 C0.4,8.3 1.4,9.7 3.1,9.7 "
       "C4.6,9.7 5.6,8.6 5.6,6.9 C5.6,5.2 4.6,4.2 3.1,4.2 C1.9,4.2 1,4.9 0.4,6",
}


def num(value):
    text = "%.2f" % value
    text = text.rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def metres(value):
    text = ("%.4f" % (value * CELL)).rstrip("0").rstrip(".")
    return float("0" if text in ("-0", "") else text)


# --- geometry, in cells -------------------------------------------------------------------------

def covered(interval, cuts):
    """Splits interval (a, b) into [(a, b, hidden)] by the union of the cut intervals."""
    a, b = interval
    marks = sorted({a, b} | {v for c in cuts for v in c if a < v < b})
    pieces = []
    for lo, hi in zip(marks, marks[1:]):
        mid = (lo + hi) / 2
        hidden = any(c0 < mid < c1 for c0, c1 in cuts)
        if pieces and pieces[-1][2] == hidden:
            pieces[-1] = (pieces[-1][0], hi, hidden)
        else:
            pieces.append((lo, hi, hidden))
    return pieces


def outline_segments(rect, higher):
    """[((x, z), (x, z), hidden)]: the rectangle's four edges, split where a higher piece lies over them."""
    x0, z0, x1, z1 = rect
    out = []
    for z in (z0, z1):
        cuts = [(max(x0, h[0]), min(x1, h[2])) for h in higher if h[1] < z < h[3] and h[0] < x1 and h[2] > x0]
        out += [((a, z), (b, z), hid) for a, b, hid in covered((x0, x1), cuts)]
    for x in (x0, x1):
        cuts = [(max(z0, h[1]), min(z1, h[3])) for h in higher if h[0] < x < h[2] and h[1] < z1 and h[3] > z0]
        out += [((x, a), (x, b), hid) for a, b, hid in covered((z0, z1), cuts)]
    return out


def inside(point, rect, grow=0.0):
    x, z = point
    return rect[0] - grow < x < rect[2] + grow and rect[1] - grow < z < rect[3] + grow


def distance_to_rect(point, rect):
    x, z = point
    dx = max(rect[0] - x, 0, x - rect[2])
    dz = max(rect[1] - z, 0, z - rect[3])
    return math.hypot(dx, dz)


# The ways a badge may be placed, tried in turn until one finds room: (keep off the rolls, keep this far
# inside the piece, keep the centre this far outside every higher piece; negative: it may lie that far
# inside one). Strict first; then the badge may cover a little of a higher piece, its centre on the
# piece's thin visible strip or just over the edge of what covers it; only then may it lie by a roll.
BADGE_TRIES = ((True, 1.0, BADGE_R), (True, 0.5, 0.0), (True, 0.5, -1.5), (False, 0.5, 0.0))


def place_badges(plan):
    """The badge centre of each piece: where the piece shows, away from its edges, the rolls and the other
    badges; the most room wins, then the farthest from the rolls, then the nearest the piece's middle.
    Steps of half a cell."""
    zones = [roll_zone(rect, edge) for (_, _, rect), edge in zip(plan.pieces, plan.edges)]
    placed = []
    for i, (name, _, rect) in enumerate(plan.pieces):
        higher = [r for _, _, r in plan.pieces[i + 1:] if r[0] < rect[2] and r[2] > rect[0] and r[1] < rect[3] and r[3] > rect[1]]
        centre = ((rect[0] + rect[2]) / 2, (rect[1] + rect[3]) / 2)
        best = None
        for avoid_rolls, inset, over in BADGE_TRIES:
            for sx in range(int((rect[2] - rect[0]) * 2) + 1):
                for sz in range(int((rect[3] - rect[1]) * 2) + 1):
                    p = (rect[0] + sx / 2, rect[1] + sz / 2)
                    room = min(p[0] - rect[0], rect[2] - p[0], p[1] - rect[1], rect[3] - p[1])
                    if room < inset:
                        continue
                    if any(inside(p, h, over) for h in higher):
                        continue
                    if avoid_rolls and any(inside(p, z, ROLL_CLEAR) for z in zones):
                        continue
                    if any(math.hypot(p[0] - q[0], p[1] - q[1]) < BADGE_GAP for q in placed):
                        continue
                    room = min([room] + [distance_to_rect(p, h) for h in higher if not inside(p, h)])
                    from_rolls = min(distance_to_rect(p, z) for z in zones)
                    score = (min(room, 3.0), min(from_rolls, 4.0), -math.hypot(p[0] - centre[0], p[1] - centre[1]))
                    if best is None or score > best[0]:
                        best = (score, p)
            if best is not None:
                break
        if best is None:
            raise SystemExit("paper pattern: level %d: no room for the badge of %s" % (plan.level, name))
        placed.append(best[1])
    return placed


# --- the picture ---------------------------------------------------------------------------------

class Picture:
    def __init__(self, plan):
        self.plan = plan
        sx0, sz0, sx1, sz1 = plan.sheet
        self.width = (sx1 - sx0) * PX
        self.height = (sz1 - sz0) * PX
        self.items = []
        self.defs = []

    def xy(self, point):
        """Pixels of a point on the work surface (cells): x to the right, +z (the garment's neck) up."""
        return (point[0] - self.plan.sheet[0]) * PX, (self.plan.sheet[3] - point[1]) * PX

    def text(self):
        head = ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
                'width="%d" height="%d" viewBox="0 0 %d %d">' % (self.width, self.height, self.width, self.height))
        return "\n".join([head, "<defs>"] + self.defs + ["</defs>"] + self.items + ["</svg>", ""])


def fabric_colour(assets, fabric, cache):
    """The mean colour of the fabric's tile, #RRGGBB."""
    if fabric not in cache:
        width, height, rows = pngread.read(os.path.join(assets, "Sprites", "Fabrics", fabric + ".png"))
        totals = [0, 0, 0]
        weight = 0
        for row in rows:
            for r, g, b, a in row:
                totals[0] += r * a
                totals[1] += g * a
                totals[2] += b * a
                weight += a
        cache[fabric] = "#%02X%02X%02X" % tuple(round(t / max(weight, 1)) for t in totals)
    return cache[fabric]


def luminance(rgb):
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def wash_colour(mean):
    """The fabric's colour, lightened toward white until it is at least as light as WASH_LIGHTNESS, so a
    black or denim piece tints the paper instead of greying it."""
    rgb = tuple(int(mean[i:i + 2], 16) for i in (1, 3, 5))
    for step in range(21):
        t = step / 20
        mixed = tuple(round(c + (255 - c) * t) for c in rgb)
        if luminance(mixed) >= WASH_LIGHTNESS:
            break
    return "#%02X%02X%02X" % mixed


def draw_paper(pic):
    pic.items.append('<rect x="0" y="0" width="%d" height="%d" fill="%s"/>' % (pic.width, pic.height, PAPER))
    sx0, sz0, sx1, sz1 = pic.plan.sheet
    dots = []
    for x in range(sx0 + 1, sx1):
        for z in range(sz0 + 1, sz1):
            if x % 2 == 0 and z % 2 == 0:
                px, py = pic.xy((x, z))
                dots.append("M%s,%s h0" % (num(px), num(py)))
    pic.items.append('<path d="%s" stroke="%s" stroke-width="3" stroke-linecap="round" fill="none"/>'
                     % (" ".join(dots), GRID_DOT))
    pic.items.append('<rect x="2" y="2" width="%d" height="%d" fill="none" stroke="%s" stroke-width="4"/>'
                     % (pic.width - 4, pic.height - 4, PAPER_EDGE))


def draw_piece(pic, index, colour):
    plan = pic.plan
    rect = plan.pieces[index][2]
    higher = [r for _, _, r in plan.pieces[index + 1:]]
    (ax, ay), (bx, by) = pic.xy((rect[0], rect[3])), pic.xy((rect[2], rect[1]))
    pic.items.append('<rect x="%s" y="%s" width="%s" height="%s" fill="%s" fill-opacity="%s"/>'
                     % (num(ax), num(ay), num(bx - ax), num(by - ay), colour, num(WASH_OPACITY)))
    hidden, shown = [], []
    for a, b, is_hidden in outline_segments(rect, higher):
        (x0, y0), (x1, y1) = pic.xy(a), pic.xy(b)
        (hidden if is_hidden else shown).append("M%s,%s L%s,%s" % (num(x0), num(y0), num(x1), num(y1)))
    if hidden:
        pic.items.append('<path d="%s" fill="none" stroke="%s" stroke-opacity="%s" stroke-width="%s" '
                         'stroke-linecap="round" stroke-dasharray="%s"/>'
                         % (" ".join(hidden), INK, num(HIDDEN_OPACITY), num(HIDDEN_WIDTH), HIDDEN_DASH))
    pic.items.append('<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-dasharray="%s"/>'
                     % (" ".join(shown), INK, num(CUT_WIDTH), CUT_DASH))


def draw_badge(pic, index, at, fabric_file):
    plan = pic.plan
    edge = plan.edges[index]
    cx, cy = pic.xy(at)
    r = BADGE_R * PX
    # The pointer: a triangle past the rim, the way the roll unrolls (z up on the picture).
    dx, dz = UNROLLS[edge]
    ux, uy = dx, -dz
    tip = (cx + ux * POINTER_TIP * PX, cy + uy * POINTER_TIP * PX)
    base = (cx + ux * (BADGE_R - 0.1) * PX, cy + uy * (BADGE_R - 0.1) * PX)
    side = (-uy * POINTER_HALF * PX, ux * POINTER_HALF * PX)
    pic.items.append('<path d="M%s,%s L%s,%s L%s,%s Z" fill="%s" stroke="%s" stroke-width="2" stroke-linejoin="round"/>'
                     % (num(tip[0]), num(tip[1]), num(base[0] + side[0]), num(base[1] + side[1]),
                        num(base[0] - side[0]), num(base[1] - side[1]), INK, INK))
    pic.items.append('<circle cx="%s" cy="%s" r="%s" fill="%s" stroke="%s" stroke-width="3"/>'
                     % (num(cx), num(cy), num(r), BADGE, INK))
    # The number, 1.15 cells tall, centred.
    scale = 1.15 * PX / 10
    pic.items.append('<path d="%s" transform="translate(%s,%s) scale(%s)" fill="none" stroke="%s" stroke-width="%s" '
                     'stroke-linecap="round" stroke-linejoin="round"/>'
                     % (DIGITS[index + 1], num(cx - 3 * scale), num(cy - 5 * scale), num(scale), INK, num(3.8 / scale)))
    # The fabric swatch: the tile, clipped to a disc at the badge's lower right.
    sx, sy = cx + SWATCH_AT[0] * PX, cy - SWATCH_AT[1] * PX
    sr = SWATCH_R * PX
    clip = "swatch%d" % (index + 1)
    pic.defs.append('<clipPath id="%s"><circle cx="%s" cy="%s" r="%s"/></clipPath>' % (clip, num(sx), num(sy), num(sr)))
    tile = 4 * sr
    pic.items.append('<image x="%s" y="%s" width="%s" height="%s" xlink:href="%s" clip-path="url(#%s)"/>'
                     % (num(sx - tile / 2), num(sy - tile / 2), num(tile), num(tile), fabric_file, clip))
    pic.items.append('<circle cx="%s" cy="%s" r="%s" fill="none" stroke="%s" stroke-width="2.5"/>'
                     % (num(sx), num(sy), num(sr), INK))


def pattern(plan, assets, cache):
    """(svg text, the fabric tiles it refers to, the outlines record)."""
    pic = Picture(plan)
    draw_paper(pic)
    for i, (_, fabric, _) in enumerate(plan.pieces):
        draw_piece(pic, i, wash_colour(fabric_colour(assets, fabric, cache)))
    badges = place_badges(plan)
    tiles = []
    for i, (_, fabric, _) in enumerate(plan.pieces):
        draw_badge(pic, i, badges[i], "fabrics/%s.png" % fabric)
        tiles.append(fabric)
    record = {
        "level": plan.level,
        "texture": texture_path(plan.level),
        "material": "Materials/Paper/Level%d" % plan.level,
        "size": [pic.width, pic.height],
        "sheet": [metres(v) for v in plan.sheet],
        "hit": [metres(v) for v in plan.hit],
        "pieces": [{"name": name, "number": i + 1, "rect": [metres(v) for v in rect],
                    "badge": [metres(v) for v in badges[i]]}
                   for i, (name, _, rect) in enumerate(plan.pieces)],
    }
    return pic.text(), sorted(set(tiles)), record


def texture_path(level):
    return "Patterns/Level%d" % level


def render(svg_file, png_file):
    result = subprocess.run(["rsvg-convert", "--format=png", "-o", png_file, svg_file], capture_output=True, text=True)
    if result.returncode != 0:
        raise SystemExit("%s: rsvg-convert failed: %s" % (svg_file, result.stderr.strip()))


def material_text(level):
    # The pattern is printed on the paper: the texture carries the paper's colour, and paper hardly shines.
    return json.dumps({"texture": texture_path(level), "specular": 0.05}, indent=2) + "\n"


def outlines_text(records):
    lines = ['{ "about": "Each level\'s paper pattern: the sheet, the pressable part and each piece\'s outline and badge, '
             'in metres on the work surface (x0, z0, x1, z1); made by tools/make_patterns.py.",',
             '  "levels": [']
    rows = [json.dumps(r, separators=(", ", ": ")) for r in records]
    lines.append(",\n".join("    " + r for r in rows))
    lines.append("] }")
    return "\n".join(lines) + "\n"


def build(assets, out, svg_dir=None):
    """Writes every output below out (an asset folder layout); returns their relative paths."""
    if shutil.which("rsvg-convert") is None:
        raise SystemExit("make_patterns.py: rsvg-convert is missing (Debian package librsvg2-bin; scripts/setup installs it)")
    with open(os.path.join(assets, "Art", "garments.json")) as f:
        garments = json.load(f)["garments"]
    written, records, cache = [], [], {}
    with tempfile.TemporaryDirectory(prefix="tailor-patterns-") as scratch:
        os.makedirs(os.path.join(scratch, "fabrics"))
        for level in range(1, LEVELS + 1):
            plan = LevelPlan(level, garments[level - 1])
            svg, tiles, record = pattern(plan, assets, cache)
            for tile in tiles:
                target = os.path.join(scratch, "fabrics", tile + ".png")
                if not os.path.exists(target):
                    shutil.copyfile(os.path.join(assets, "Sprites", "Fabrics", tile + ".png"), target)
            svg_file = os.path.join(scratch, "Level%d.svg" % level)
            with open(svg_file, "w") as f:
                f.write(svg)
            if svg_dir:
                os.makedirs(svg_dir, exist_ok=True)
                shutil.copyfile(svg_file, os.path.join(svg_dir, "Level%d.svg" % level))
            png = os.path.join("Patterns", "Level%d.png" % level)
            os.makedirs(os.path.join(out, "Patterns"), exist_ok=True)
            render(svg_file, os.path.join(out, png))
            material = os.path.join("Materials", "Paper", "Level%d.json" % level)
            os.makedirs(os.path.join(out, "Materials", "Paper"), exist_ok=True)
            with open(os.path.join(out, material), "w") as f:
                f.write(material_text(level))
            written += [png, material]
            records.append(record)
        if svg_dir:
            shutil.copytree(os.path.join(scratch, "fabrics"), os.path.join(svg_dir, "fabrics"), dirs_exist_ok=True)
    catalogue = os.path.join("Patterns", "outlines.json")
    with open(os.path.join(out, catalogue), "w") as f:
        f.write(outlines_text(records))
    written.append(catalogue)
    return written


def leftovers(assets, written):
    """Files in the folders this tool owns that it did not write."""
    keep = set(written)
    out = []
    for folder in ("Patterns", os.path.join("Materials", "Paper")):
        full = os.path.join(assets, folder)
        if os.path.isdir(full):
            out += [os.path.join(folder, f) for f in sorted(os.listdir(full)) if os.path.join(folder, f) not in keep]
    return out


def main():
    args = sys.argv[1:]
    check = "--check" in args
    svg_dir = None
    if "--svg" in args:
        at = args.index("--svg")
        if at + 1 >= len(args):
            print("make_patterns.py: --svg needs a folder")
            return 2
        svg_dir = args[at + 1]
        del args[at:at + 2]
    rest = [a for a in args if a != "--check"]
    if any(a.startswith("-") for a in rest) or len(rest) > 1:
        print("usage: tools/make_patterns.py [--check] [--svg DIR] [ASSETS_DIR]")
        return 2
    assets = os.path.normpath(rest[0] if rest else os.path.join(HERE, "..", "assets"))
    if not check:
        written = build(assets, assets, svg_dir)
        for stale in leftovers(assets, written):
            os.remove(os.path.join(assets, stale))
        print("patterns: wrote %d files" % len(written))
        return 0
    problems = []
    with tempfile.TemporaryDirectory(prefix="tailor-patterns-check-") as fresh:
        written = build(assets, fresh, svg_dir)
        for relative in written:
            committed = os.path.join(assets, relative)
            if not os.path.exists(committed):
                problems.append("assets/%s: missing (run tools/make_patterns.py)" % relative)
                continue
            with open(committed, "rb") as a, open(os.path.join(fresh, relative), "rb") as b:
                if a.read() != b.read():
                    problems.append("assets/%s: differs from what tools/make_patterns.py makes" % relative)
        problems += ["assets/%s: not made by tools/make_patterns.py" % f for f in leftovers(assets, written)]
    for line in problems:
        print(line)
    print("patterns check: %d files compared, %d differences" % (len(written), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
