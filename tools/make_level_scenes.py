#!/usr/bin/env python3
"""The 30 level scenes, each the garment of its row in assets/Art/garments.json (row i is level i + 1):
one roll (Templates/Roll) per piece, in the piece's fabric (Materials/Fabrics/<Name>), its sheet the
piece's rectangle on the work surface (tools/levels_layout.py), so the pieces overlap as the garment's
do. A roll lists in HigherClothes every later piece of the garment whose rectangle shares area with its
own. Each level also places the shared rig (Templates/LevelRig) with its paper (tools/level_plan.py):
a sheet under the whole garment printed with the level's pattern (Materials/Paper/Level<N>, made by
tools/make_patterns.py), whose collider, the part a press looks at, lies under no roll; and the camera
(Templates/LevelCamera).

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
from level_plan import LevelPlan  # noqa: E402
from levels_layout import CELL, roll_pose  # noqa: E402

LEVELS = 30
# The rolls' height: a flat sheet there rests on the solver's surface (its height 0.002, the paper's
# top, plus half the cloth's thickness of 0.005), so a spread sheet neither drops nor sinks into the paper.
ROLL_HEIGHT = 0.0045


def paper_material(level):
    """The paper of the level, printed with its pattern (tools/make_patterns.py)."""
    return "Materials/Paper/Level%d" % level


def number(value):
    text = "%.4f" % value
    text = text.rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def level_document(level, garment):
    plan = LevelPlan(level, garment)
    rolls = []
    for i, ((name, fabric, rect), edge) in enumerate(zip(plan.pieces, plan.edges)):
        ox, oz, yaw, width, length = roll_pose(rect, edge)
        roll_fields = {"path": "", "component": "ClothRoll", "length": length, "width": width,
                       "HigherClothes": [{"ref": "../" + h} for h in plan.higher(i)]}
        rolls.append({
            "template": "Templates/Roll", "name": name,
            "transform": {"pos": [number(ox * CELL), number(ROLL_HEIGHT), number(oz * CELL)], "rot": [0, yaw, 0]},
            "override": [
                roll_fields,
                {"path": "", "component": "ClothMeshCreate", "length": length, "width": width},
                {"path": "", "component": "MeshRenderer", "materials": ["Materials/Fabrics/" + fabric]},
            ],
        })
    # The paper object sits at the sheet's centre; its collider is the pressable part, off the rolls.
    sx0, sz0, sx1, sz1 = plan.sheet
    hx0, hz0, hx1, hz1 = plan.hit
    cx, cz = (sx0 + sx1) / 2, (sz0 + sz1) / 2
    sheet_size = [number((sx1 - sx0) * CELL), "0.002", number((sz1 - sz0) * CELL)]
    hit_size = [number((hx1 - hx0) * CELL), "0.002", number((hz1 - hz0) * CELL)]
    hit_centre = [number(((hx0 + hx1) / 2 - cx) * CELL), "0", number(((hz0 + hz1) / 2 - cz) * CELL)]
    rig = {"template": "Templates/LevelRig", "name": "Level%d" % level, "override": [
        {"path": "Paper", "transform": {"pos": [number(cx * CELL), "0.001", number(cz * CELL)]}},
        {"path": "Paper", "component": "MeshHolder", "mesh": {"shape": "Box", "size": sheet_size}},
        {"path": "Paper", "component": "MeshRenderer", "materials": [paper_material(level)]},
        {"path": "Paper", "component": "BoxCollider", "center": hit_centre, "size": hit_size},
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
