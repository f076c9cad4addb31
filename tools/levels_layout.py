"""The garments' layouts on the work surface, shared by the level scene generator and the level checker.

A piece is an axis-aligned rectangle in cells of 0.05 m, (x0, z0, x1, z1), x to the player's right and
z away from the player (the garment's neck at +z). Pieces of one garment are listed bottom first, as in
assets/Art/garments.json: a later piece lies over an earlier one where their rectangles share area.
The first three levels teach: their pieces meet edge to edge and no order matters.
"""
import math

CELL = 0.05

# Per garment kind: piece name -> rectangle (cells).
KINDS = {
    "Scarf": {"Band": (-14, -5, 10, 5), "Stripes": (4, -6, 8, 6), "Fringe": (8, -7, 14, 7)},
    "Apron": {"Ties": (-16, 3, 16, 6), "Apron": (-9, -12, 9, 9), "Strap": (-3, 7, 3, 17),
              "Pocket": (-5, -10, 5, -4), "Trim": (-10, -14, 10, -11)},
    "Skirt": {"Skirt": (-10, -10, 10, 10), "Waistband": (-7, 8, 7, 12), "Frill": (-8, -13, 8, -8),
              "Pocket": (4, -4, 10, 2)},
    "TShirt": {"Sleeves": (-16, 3, 16, 8), "Body": (-9, -11, 9, 10), "Collar": (-4, 8, 4, 13),
               "Pocket": (4, -11, 9, -5)},
    "Shorts": {"Legs": (-10, -8, 10, 8), "Waistband": (-11, 6, 11, 10), "Cuffs": (-12, -11, 12, -6),
               "Pockets": (5, -2, 10, 4)},
    "Dress": {"Skirt": (-11, -14, 11, 0), "Bodice": (-7, -3, 7, 11), "Sleeves": (-15, 8, 15, 12),
              "Belt": (-9, -3, 9, 0), "Bow": (-3, -6, 3, 1), "Collar": (-4, 10, 4, 14)},
    "Trousers": {"Legs": (-10, -14, 10, 8), "Waistband": (-11, 6, 11, 10), "Pockets": (4, 0, 10, 6),
                 "Cuffs": (-11, -16, 11, -11), "Belt": (-12, 7, 12, 9)},
    "Vest": {"Back": (-9, -11, 9, 11), "Fronts": (-10, -12, 10, 8), "Pockets": (3, -9, 10, -4),
             "Buttons": (-1, -12, 1, 6)},
    "Overalls": {"Legs": (-10, -14, 10, 2), "Bib": (-6, 0, 6, 10), "Straps": (-7, 8, 7, 16),
                 "Pocket": (-3, 2, 3, 7), "Cuffs": (-11, -16, 11, -11)},
    "Jacket": {"Sleeves": (-17, 2, 17, 8), "Body": (-10, -12, 10, 10), "Lapels": (-4, 0, 4, 12),
               "Pockets": (4, -10, 10, -5), "Elbows": (-16, 3, -11, 7)},
    "Shirt": {"Sleeves": (-17, 4, 17, 9), "Body": (-10, -13, 10, 10), "Placket": (-1, -13, 1, 8),
              "Collar": (-5, 7, 5, 13), "Pocket": (3, 0, 8, 6), "Cuffs": (-18, 2, -14, 10)},
    "Hoodie": {"Hood": (-6, 6, 6, 16), "Sleeves": (-17, 1, 17, 7), "Body": (-10, -12, 10, 9),
               "Pocket": (-6, -8, 6, -2), "Cuffs": (-18, 0, -14, 8), "Band": (-11, -14, 11, -10)},
    "Coat": {"Sleeves": (-17, 3, 17, 9), "Body": (-11, -16, 11, 11), "Collar": (-6, 8, 6, 14),
             "Belt": (-9, -3, 9, 0), "Pockets": (4, -12, 11, -6), "Buttons": (-1, -16, 1, 8)},
}

# The teaching levels: pieces side by side, meeting at a seam, so any order finishes them. The apron's
# pocket is the full-width pocket band along its hem; the skirt's is the band of hip pockets under its
# waistband.
TEACHING = {
    1: {"Band": (-14, -5, 6, 5), "Stripes": (6, -5, 12, 5)},
    2: {"Apron": (-9, -6, 9, 12), "Pocket": (-9, -12, 9, -6)},
    3: {"Skirt": (-10, -10, 10, 4), "Waistband": (-10, 8, 10, 11), "Pocket": (-10, 4, 10, 8)},
}

# Edges a roll may lie along: the roll unrolls away from it across the rectangle.
#   S: along z0, unrolls to +z (yaw 0)   N: along z1, to -z (yaw 180)
#   W: along x0, unrolls to +x (yaw 90)  E: along x1, to -x (yaw -90)
EDGE_ORDER = ("S", "N", "W", "E")


def rects_overlap(a, b):
    """Shared area (touching edges is not overlap)."""
    return min(a[2], b[2]) > max(a[0], b[0]) and min(a[3], b[3]) > max(a[1], b[1])


def edge_segment(rect, edge, part=1.0):
    """The edge as ((x, z), (x, z)), keeping the middle `part` of it."""
    x0, z0, x1, z1 = rect
    if edge in ("S", "N"):
        z = z0 if edge == "S" else z1
        m, h = (x0 + x1) / 2, (x1 - x0) * part / 2
        return (m - h, z), (m + h, z)
    x = x0 if edge == "W" else x1
    m, h = (z0 + z1) / 2, (z1 - z0) * part / 2
    return (x, m - h), (x, m + h)


def segment_in_rect(seg, rect, margin=0.0):
    """Whether any point of the segment lies in the rectangle grown by margin (open interior)."""
    (ax, az), (bx, bz) = seg
    x0, z0, x1, z1 = rect[0] - margin, rect[1] - margin, rect[2] + margin, rect[3] + margin
    return min(ax, bx) < x1 and max(ax, bx) > x0 and min(az, bz) < z1 and max(az, bz) > z0


def roll_pose(rect, edge):
    """(origin x, origin z, yaw degrees, width cells, length cells) of the roll lying along the edge."""
    x0, z0, x1, z1 = rect
    if edge == "S":
        return x0, z0, 0, x1 - x0, z1 - z0
    if edge == "N":
        return x1, z1, 180, x1 - x0, z1 - z0
    if edge == "W":
        return x0, z1, 90, z1 - z0, x1 - x0
    return x1, z0, -90, z1 - z0, x1 - x0


def footprint(ox, oz, yaw, width, length):
    """The spread sheet's rectangle (cells) from a roll's pose: local +z forward, local +x across."""
    a = math.radians(yaw)
    fx, fz = round(math.sin(a), 9), round(math.cos(a), 9)
    rx, rz = round(math.cos(a), 9), round(-math.sin(a), 9)
    xs = [ox, ox + rx * width, ox + rx * width + fx * length, ox + fx * length]
    zs = [oz, oz + rz * width, oz + rz * width + fz * length, oz + fz * length]
    return (min(xs), min(zs), max(xs), max(zs))
