#!/usr/bin/env python3
"""The 30 level scenes as playable placeholders until the content pass: each places the shared rig
(Templates/LevelRig: light, work surface, paper, solver, managers, parcel body and cover, finish
effect) and camera (Templates/LevelCamera), and the level's rolls (Templates/Roll) around the paper.

Every roll lies rolled up at an edge of the work area with its sheet reaching over the paper, so no
rolled roll lies under another roll's spread sheet. A level has as many rolls as its row of the level
table asks to spread (clothAmount), and every third level one more that it does not need. Which roll
lies above which (HigherClothes) follows from a stacking rank shuffled per level (a fixed seed), for
every pair of rolls whose sheets overlap; so each level has its own right order to spread them in.

    tools/make_level_scenes.py [ASSETS_DIR]     (default: the repository's assets/)

A rerun writes the same files byte for byte.
"""
import json
import math
import os
import random
import sys

CELL = 0.05
SEED = 1729
# The rolls' height: a flat sheet there rests on the solver's surface (its height 0.002, the paper's
# top, plus half the cloth's thickness of 0.005), so a spread sheet neither drops nor sinks into the paper.
ROLL_HEIGHT = 0.0045

# name, yaw (degrees), origin (x, z) of the sheet's row 0, width and length in cells, material.
SLOTS = [
    ("Bodice", 0, (-0.5, -0.8), 20, 26, "Denim"),
    ("Back", 180, (0.45, 0.8), 18, 24, "Linen"),
    ("LeftSleeve", 90, (-0.8, 0.45), 18, 22, "Sage"),
    ("RightSleeve", -90, (0.8, -0.45), 18, 22, "Rose"),
    ("Pocket", 45, (-0.95, -0.6), 8, 16, "Mustard"),
    ("Collar", 225, (0.95, 0.6), 8, 16, "Plum"),
]


def footprint(slot):
    """The sheet's corners on the work surface (x, z), spread flat."""
    _, yaw, (ox, oz), width, length, _ = slot
    a = math.radians(yaw)
    # A turn of the engine's convention about +y: local +z goes to (sin a, cos a), local +x to (cos a, -sin a).
    fx, fz = math.sin(a), math.cos(a)
    rx, rz = math.cos(a), -math.sin(a)
    w, l = width * CELL, length * CELL
    return [(ox, oz), (ox + rx * w, oz + rz * w), (ox + rx * w + fx * l, oz + rz * w + fz * l), (ox + fx * l, oz + fz * l)]


def overlap(p, q):
    """Whether two convex quadrilaterals share area (separating axis test; touching is not overlap)."""
    for poly in (p, q):
        for i in range(len(poly)):
            (x1, z1), (x2, z2) = poly[i], poly[(i + 1) % len(poly)]
            nx, nz = z2 - z1, x1 - x2
            pa = [nx * x + nz * z for x, z in p]
            qa = [nx * x + nz * z for x, z in q]
            if max(pa) <= min(qa) + 1e-6 or max(qa) <= min(pa) + 1e-6:
                return False
    return True


def number(value):
    text = "%.4f" % value
    text = text.rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def level_document(index, amount, rng):
    count = min(len(SLOTS), amount + (1 if index % 3 == 1 and amount < len(SLOTS) else 0))
    slots = SLOTS[:count]
    rank = list(range(count))
    rng.shuffle(rank)
    rolls = []
    for i, slot in enumerate(slots):
        name, yaw, (ox, oz), width, length, material = slot
        higher = [other[0] for j, other in enumerate(slots)
                  if j != i and rank[j] > rank[i] and overlap(footprint(slot), footprint(other))]
        roll_fields = {"path": "", "component": "ClothRoll", "length": length, "width": width,
                       "HigherClothes": [{"ref": "../" + h} for h in higher]}
        rolls.append({
            "template": "Templates/Roll", "name": name,
            "transform": {"pos": [number(ox), number(ROLL_HEIGHT), number(oz)], "rot": [0, yaw, 0]},
            "override": [
                roll_fields,
                {"path": "", "component": "ClothMeshCreate", "length": length, "width": width},
                {"path": "", "component": "MeshRenderer", "materials": ["Materials/Cloth/" + material]},
            ],
        })
    return {"roots": [
        {"template": "Templates/LevelRig", "name": "Level%d" % (index + 1)},
        {"template": "Templates/LevelCamera"},
        {"name": "Rolls", "children": rolls},
    ]}


def dump(value, indent=0):
    """JSON with one roll (or one root) a few lines, as a person would write it."""
    pad = "  " * indent
    if isinstance(value, dict):
        if "template" in value and "override" in value:
            head = ", ".join('"%s": %s' % (k, compact(value[k])) for k in ("template", "name", "transform"))
            lines = ",\n".join(pad + "    " + compact(o) for o in value["override"])
            return "{ %s,\n%s  \"override\": [\n%s ] }" % (head, pad, lines)
        if "children" in value:
            kids = ",\n".join(pad + "    " + dump(c, indent + 2) for c in value["children"])
            return '{ "name": %s,\n%s  "children": [\n%s ] }' % (json.dumps(value["name"]), pad, kids)
        return compact(value)
    return compact(value)


def compact(value):
    if isinstance(value, str) and value and (value[0].isdigit() or value[0] == "-"):
        try:
            float(value)
            return value
        except ValueError:
            pass
    if isinstance(value, dict):
        return "{ " + ", ".join('"%s": %s' % (k, compact(v)) for k, v in value.items()) + " }"
    if isinstance(value, list):
        return "[" + ", ".join(compact(v) for v in value) + "]"
    return json.dumps(value)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
    with open(os.path.join(root, "GameData", "AllLevelsInfo.json")) as f:
        table = json.load(f)["mInfos"]
    rng = random.Random(SEED)
    for index, row in enumerate(table[:30]):
        doc = level_document(index, row["clothAmount"], rng)
        text = '{ "roots": [\n' + ",\n".join("    " + dump(r, 2) for r in doc["roots"]) + "\n] }\n"
        json.loads(text)  # what is written must parse
        with open(os.path.join(root, "Scenes", "%d.json" % (index + 1)), "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
