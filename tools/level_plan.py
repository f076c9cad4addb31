"""The plan of one level, shared by the scene generator, the paper pattern generator and the checker:
the garment's pieces (bottom first) with their rectangles, the edge each roll lies along, and the paper.

Rectangles are in cells of 0.05 m, (x0, z0, x1, z1), as in levels_layout.py.

The paper is two rectangles. The sheet is what the player sees: the garment's bounds and a margin, so
every piece's outline lies whole on it (tools/make_patterns.py draws them there). The part that takes a
press (its collider) is the sheet cut back from every roll, with room around it, because a press on a
roll that also met the paper would both spread the roll and make the camera look at the paper.
"""
from levels_layout import EDGE_ORDER, KINDS, TEACHING, edge_segment, rects_overlap, segment_in_rect

# The middle of a roll's edge that no higher piece may cover.
ROLL_MIDDLE = 0.4
# Paper shown beyond the garment on every side, in cells.
SHEET_MARGIN = 2
# Room kept between a roll and the paper's pressable part, in cells.
ROLL_ROOM = 3


class LevelPlan:
    """pieces: [(name, fabric, rect)] bottom first; edges: the roll edge of each piece; sheet and hit:
    the paper's seen and pressable rectangles."""

    def __init__(self, level, garment):
        self.level = level
        self.kind = garment["garment"]
        self.pieces = garment_pieces(level, garment)
        self.edges = choose_edges(self.pieces)
        self.sheet = paper_sheet(self.pieces)
        self.hit = paper_hit(self.sheet, self.pieces, self.edges)

    def higher(self, index):
        """The names of the pieces above piece `index`: later ones whose rectangles share area with it."""
        rect = self.pieces[index][2]
        return [name for name, _, r in self.pieces[index + 1:] if rects_overlap(rect, r)]


def garment_pieces(level, garment):
    """[(name, fabric, rect)] bottom first."""
    rects = TEACHING.get(level, KINDS[garment["garment"]])
    return [(p["name"], p["fabric"].split("/")[-1], rects[p["name"]]) for p in garment["pieces"]]


def seg_box(seg):
    (ax, az), (bx, bz) = seg
    return (min(ax, bx), min(az, bz), max(ax, bx), max(az, bz))


def choose_edges(pieces):
    """The edge each roll lies along: its middle under no higher piece, off every other roll; one lying
    outside every other piece preferred."""
    chosen = []
    for i, (name, _, rect) in enumerate(pieces):
        higher = [r for _, _, r in pieces[i + 1:]]
        others = [r for j, (_, _, r) in enumerate(pieces) if j != i]
        best = None
        for edge in EDGE_ORDER:
            middle = edge_segment(rect, edge, ROLL_MIDDLE)
            if any(segment_in_rect(middle, r, 0.9) for r in higher):
                continue
            whole = edge_segment(rect, edge)
            if any(segment_in_rect(whole, seg_box(edge_segment(pieces[j][2], e)), 1.0) for j, e in enumerate(chosen)):
                continue
            outside = not any(segment_in_rect(whole, r) for r in others)
            if best is None or (outside and not best[1]):
                best = (edge, outside)
        if best is None:
            raise SystemExit("level layout: piece %s has no edge free of higher pieces" % name)
        chosen.append(best[0])
    return chosen


def paper_sheet(pieces):
    """The garment's bounds and the margin."""
    return (min(r[0] for _, _, r in pieces) - SHEET_MARGIN, min(r[1] for _, _, r in pieces) - SHEET_MARGIN,
            max(r[2] for _, _, r in pieces) + SHEET_MARGIN, max(r[3] for _, _, r in pieces) + SHEET_MARGIN)


def roll_zone(rect, edge):
    """Where the roll lying along the edge sits, with the room kept around it."""
    x0, z0, x1, z1 = seg_box(edge_segment(rect, edge))
    return (x0 - ROLL_ROOM, z0 - ROLL_ROOM, x1 + ROLL_ROOM, z1 + ROLL_ROOM)


def paper_hit(sheet, pieces, edges):
    """The sheet cut back, roll by roll, to the largest part that no roll (with its room) lies on."""
    paper = list(sheet)
    for (_, _, rect), edge in zip(pieces, edges):
        lo = roll_zone(rect, edge)
        if not rects_overlap(paper, lo):
            continue
        cuts = [(lo[2], paper[1], paper[2], paper[3]), (paper[0], paper[1], lo[0], paper[3]),
                (paper[0], lo[3], paper[2], paper[3]), (paper[0], paper[1], paper[2], lo[1])]
        cuts = [c for c in cuts if c[2] > c[0] and c[3] > c[1]]
        paper = list(max(cuts, key=lambda c: (c[2] - c[0]) * (c[3] - c[1])))
    if paper[2] - paper[0] < 4 or paper[3] - paper[1] < 4:
        raise SystemExit("level layout: the paper left beside the rolls is too small: %s" % paper)
    return tuple(paper)
