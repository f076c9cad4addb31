#!/usr/bin/env python3
"""The 30 level scenes, each the garment of its row in assets/Art/garments.json (row i is level i + 1):
one roll (Templates/Roll) per piece, in the piece's fabric (Materials/Fabrics/<Name>), its sheet the
piece's rectangle on the work surface (tools/levels_layout.py), so the pieces overlap as the garment's
do. A roll lists in HigherClothes every later piece of the garment whose rectangle shares area with its
own. Each level also places the shared rig (Templates/LevelRig) with its paper moved and sized to lie
under the garment but under no roll, and the camera (Templates/LevelCamera).

Every roll lies along an edge of its rectangle whose middle no higher piece covers, so a press at the
rolled roll always meets it. The level table's clothAmount of the 30 levels is written as the number of
pieces: every piece is needed.

    tools/make_level_scenes.py [--check] [ASSETS_DIR]     (default: the repository's assets/)

With --check it writes nothing and fails naming each file that differs from what it would write.

A rerun writes the same files byte for byte.
"""
import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from levels_layout import (CELL, EDGE_ORDER, KINDS, TEACHING, edge_segment, rects_overlap,  # noqa: E402
                           roll_pose, segment_in_rect)

LEVELS = 30
# The rolls' height: a flat sheet there rests on the solver's surface (its height 0.002, the paper's
# top, plus half the cloth's thickness of 0.005), so a spread sheet neither drops nor sinks into the paper.
ROLL_HEIGHT = 0.0045
# The middle of a roll's edge that no higher piece may cover, and the room kept around rolls.
ROLL_MIDDLE = 0.4
PAPER_MARGIN = 2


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


def paper_rect(pieces, edges):
    """The garment's bounds less a margin, cut back so that no roll (with room around it) lies on it."""
    x0 = min(r[0] for _, _, r in pieces) + PAPER_MARGIN
    z0 = min(r[1] for _, _, r in pieces) + PAPER_MARGIN
    x1 = max(r[2] for _, _, r in pieces) - PAPER_MARGIN
    z1 = max(r[3] for _, _, r in pieces) - PAPER_MARGIN
    paper = [x0, z0, x1, z1]
    for (_, _, rect), edge in zip(pieces, edges):
        (ax, az), (bx, bz) = edge_segment(rect, edge)
        lo = (min(ax, bx) - 3, min(az, bz) - 3, max(ax, bx) + 3, max(az, bz) + 3)
        if not rects_overlap(paper, lo):
            continue
        cuts = [(lo[2], paper[1], paper[2], paper[3]), (paper[0], paper[1], lo[0], paper[3]),
                (paper[0], lo[3], paper[2], paper[3]), (paper[0], paper[1], paper[2], lo[1])]
        cuts = [c for c in cuts if c[2] > c[0] and c[3] > c[1]]
        paper = list(max(cuts, key=lambda c: (c[2] - c[0]) * (c[3] - c[1])))
    if paper[2] - paper[0] < 4 or paper[3] - paper[1] < 4:
        raise SystemExit("level layout: the paper left beside the rolls is too small: %s" % paper)
    return paper


def number(value):
    text = "%.4f" % value
    text = text.rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def level_document(level, garment):
    pieces = garment_pieces(level, garment)
    edges = choose_edges(pieces)
    rolls = []
    for i, ((name, fabric, rect), edge) in enumerate(zip(pieces, edges)):
        ox, oz, yaw, width, length = roll_pose(rect, edge)
        higher = [other for other, _, r in pieces[i + 1:] if rects_overlap(rect, r)]
        roll_fields = {"path": "", "component": "ClothRoll", "length": length, "width": width,
                       "HigherClothes": [{"ref": "../" + h} for h in higher]}
        rolls.append({
            "template": "Templates/Roll", "name": name,
            "transform": {"pos": [number(ox * CELL), number(ROLL_HEIGHT), number(oz * CELL)], "rot": [0, yaw, 0]},
            "override": [
                roll_fields,
                {"path": "", "component": "ClothMeshCreate", "length": length, "width": width},
                {"path": "", "component": "MeshRenderer", "materials": ["Materials/Fabrics/" + fabric]},
            ],
        })
    px0, pz0, px1, pz1 = paper_rect(pieces, edges)
    size = [number((px1 - px0) * CELL), "0.002", number((pz1 - pz0) * CELL)]
    rig = {"template": "Templates/LevelRig", "name": "Level%d" % level, "override": [
        {"path": "Paper", "transform": {"pos": [number((px0 + px1) / 2 * CELL), "0.001", number((pz0 + pz1) / 2 * CELL)]}},
        {"path": "Paper", "component": "MeshHolder", "mesh": {"shape": "Box", "size": size}},
        {"path": "Paper", "component": "BoxCollider", "size": size},
    ]}
    return {"roots": [rig, {"template": "Templates/LevelCamera"}, {"name": "Rolls", "children": rolls}]}


def dump(value, indent=0):
    """JSON with one roll (or one root) a few lines, as a person would write it."""
    pad = "  " * indent
    if isinstance(value, dict):
        if "template" in value and "override" in value:
            head = ", ".join('"%s": %s' % (k, compact(value[k])) for k in ("template", "name", "transform") if k in value)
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


def outputs(root):
    """{path: text} of every file the generator writes."""
    with open(os.path.join(root, "Art", "garments.json")) as f:
        garments = json.load(f)["garments"]
    table_path = os.path.join(root, "GameData", "AllLevelsInfo.json")
    with open(table_path) as f:
        table_lines = f.read().split("\n")
    row = 0
    for i, line in enumerate(table_lines):
        if '"targetSprite"' not in line:
            continue
        if row < LEVELS:
            garment = garments[row]
            sprite = json.loads(line.strip().rstrip(","))["targetSprite"]
            if sprite != garment["sprite"]:
                raise SystemExit("%s: row %d names %s, but level %d is %s" % (table_path, row, sprite, row + 1, garment["sprite"]))
            table_lines[i] = re.sub(r'"clothAmount": \d+', '"clothAmount": %d' % len(garment["pieces"]), line)
        row += 1
    files = {table_path: "\n".join(table_lines)}
    json.loads(files[table_path])
    for index in range(LEVELS):
        doc = level_document(index + 1, garments[index])
        text = '{ "roots": [\n' + ",\n".join("    " + dump(r, 2) for r in doc["roots"]) + "\n] }\n"
        json.loads(text)  # what is written must parse
        files[os.path.join(root, "Scenes", "%d.json" % (index + 1))] = text
    return files


def main():
    args = [a for a in sys.argv[1:] if a != "--check"]
    check = "--check" in sys.argv[1:]
    root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
    stale = []
    for path, text in outputs(root).items():
        if check:
            with open(path) as f:
                if f.read() != text:
                    stale.append(path)
            continue
        with open(path, "w") as f:
            f.write(text)
    for path in stale:
        print("%s differs from what tools/make_level_scenes.py writes" % path)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
