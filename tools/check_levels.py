#!/usr/bin/env python3
"""The level checker: for each of the 30 level scenes, what makes it playable, and one table row.

Read from the files: the level's rolls (their pose, sheet size, fabric, HigherClothes) and the level
table's row. Checked:
  - the scene parses; every roll is a placed Templates/Roll whose ClothRoll and ClothMeshCreate agree
    on the sheet and whose fabric material exists; the paper's material exists and is printed with a
    texture that exists (its pattern); the table row names the garment sprite, which exists;
  - overlaps and HigherClothes agree: two rolls whose spread sheets share area list one another one
    way, two that do not list nothing; every reference names a roll of the level;
  - the layering has no cycle; clothAmount is at most the number of rolls;
  - a press order finishes the level under the game's rule (a spread joins the open list; a press on
    an open roll takes it back off when no roll opened at or after it overlaps it; the level is done
    when clothAmount rolls lie open and none lies under one opened before it): the shortest one, and
    the longest of the shortest ways on after a wrong first press (the roll-backs a hasty player pays);
  - with --tailor BINARY: the real program, headless, starts the level, presses every roll at the
    screen point of its collider centre in the shortest order, and the level completes: no error
    line, every press a spread, none a look at the paper.

    tools/check_levels.py [--assets DIR] [--tailor BINARY]

Prints one row per level and exits 1 when any level fails, naming the level and the reason.
"""
import argparse
import concurrent.futures
import json
import os
import subprocess
import sys
import tempfile
from collections import deque

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from levels_layout import CELL, footprint, rects_overlap  # noqa: E402

LEVELS = 30


class LevelFault(Exception):
    pass


def load_level(assets, level):
    path = os.path.join(assets, "Scenes", "%d.json" % level)
    try:
        with open(path) as f:
            doc = json.load(f)
    except (OSError, ValueError) as e:
        raise LevelFault("%s: %s" % (path, e))
    roots = doc.get("roots", [])
    rolls_root = [r for r in roots if r.get("name") == "Rolls"]
    if not rolls_root:
        raise LevelFault("%s: no root object \"Rolls\"" % path)
    rigs = [r for r in roots if r.get("template") == "Templates/LevelRig"]
    if not rigs:
        raise LevelFault("%s: the level does not place Templates/LevelRig" % path)
    check_paper(assets, path, rigs[0])
    rolls = []
    for child in rolls_root[0].get("children", []):
        name = child.get("name")
        if child.get("template") != "Templates/Roll":
            raise LevelFault("%s: roll %s is not a placed Templates/Roll" % (path, name))
        parts = {o.get("component"): o for o in child.get("override", [])}
        roll, sheet, look = parts.get("ClothRoll"), parts.get("ClothMeshCreate"), parts.get("MeshRenderer")
        if roll is None or sheet is None or look is None:
            raise LevelFault("%s: roll %s lacks a ClothRoll, ClothMeshCreate or MeshRenderer override" % (path, name))
        if (roll["length"], roll["width"]) != (sheet["length"], sheet["width"]):
            raise LevelFault("%s: roll %s: ClothRoll %dx%d, sheet %dx%d" % (path, name, roll["width"], roll["length"],
                                                                            sheet["width"], sheet["length"]))
        for material in look["materials"]:
            if not os.path.exists(os.path.join(assets, material + ".json")):
                raise LevelFault("%s: roll %s: no material %s" % (path, name, material))
        pos, rot = child["transform"]["pos"], child["transform"]["rot"]
        # Positions are written to 0.1 mm; the rectangle in cells, to a millionth of one.
        rect = tuple(round(v, 6) for v in footprint(pos[0] / CELL, pos[2] / CELL, rot[1], roll["width"], roll["length"]))
        higher = []
        for ref in roll.get("HigherClothes", []):
            target = ref.get("ref", "")
            if not target.startswith("../"):
                raise LevelFault("%s: roll %s: HigherClothes entry %s is not a sibling roll" % (path, name, target))
            higher.append(target[3:])
        rolls.append({"name": name, "rect": rect, "higher": higher})
    names = [r["name"] for r in rolls]
    if len(set(names)) != len(names):
        raise LevelFault("%s: two rolls share a name" % path)
    for r in rolls:
        for h in r["higher"]:
            if h not in names:
                raise LevelFault("%s: roll %s lists %s, which is no roll of the level" % (path, r["name"], h))
    return rolls


def check_paper(assets, path, rig):
    """The paper is printed with a pattern: its material exists and names a texture that exists."""
    looks = [o for o in rig.get("override", []) if o.get("path") == "Paper" and o.get("component") == "MeshRenderer"]
    if not looks:
        raise LevelFault("%s: the paper keeps the rig's plain material: no pattern" % path)
    for material in looks[0].get("materials", []):
        file = os.path.join(assets, material + ".json")
        try:
            with open(file) as f:
                texture = json.load(f).get("texture")
        except (OSError, ValueError) as e:
            raise LevelFault("%s: the paper's material %s: %s" % (path, material, e))
        if not texture or not os.path.exists(os.path.join(assets, texture + ".png")):
            raise LevelFault("%s: the paper's material %s names no texture that exists (%s)" % (path, material, texture))


def check_layering(level, rolls):
    """The number of overlapping pairs; faults when HigherClothes disagree with the rectangles or loop."""
    overlaps = 0
    for i, a in enumerate(rolls):
        for b in rolls[i + 1:]:
            over = rects_overlap(a["rect"], b["rect"])
            listed = (b["name"] in a["higher"]) + (a["name"] in b["higher"])
            if over and listed != 1:
                raise LevelFault("level %d: %s and %s overlap but %s" % (level, a["name"], b["name"],
                                 "neither lists the other" if listed == 0 else "each lists the other"))
            if not over and listed:
                raise LevelFault("level %d: %s and %s do not overlap but one lists the other" % (level, a["name"], b["name"]))
            overlaps += over
    # A cycle: Kahn's order leaves rolls behind.
    below = {r["name"]: 0 for r in rolls}
    for r in rolls:
        for h in r["higher"]:
            below[h] += 1
    ready = [n for n, c in below.items() if c == 0]
    seen = 0
    by_name = {r["name"]: r for r in rolls}
    while ready:
        n = ready.pop()
        seen += 1
        for h in by_name[n]["higher"]:
            below[h] -= 1
            if below[h] == 0:
                ready.append(h)
    if seen != len(rolls):
        raise LevelFault("level %d: the layering has a cycle" % level)
    return overlaps


def lists(by_name, a, b):
    return b in by_name[a]["higher"]


def finished(by_name, opened, amount):
    return len(opened) >= amount and not any(lists(by_name, opened[i], opened[j])
                                             for i in range(len(opened)) for j in range(i))


def moves(by_name, opened):
    """(pressed roll, open list after) for every press the rule allows."""
    for name in by_name:
        if name not in opened:
            yield name, opened + (name,)
            continue
        p = opened.index(name)
        if not any(lists(by_name, o, name) or lists(by_name, name, o) for o in opened[p:]):
            yield name, opened[:p] + opened[p + 1:]


def shortest(by_name, amount, start=()):
    """The fewest presses from the open list `start` to the finish, and that order; the finish is
    tested at the end of each spread only."""
    queue, back = deque([start]), {start: None}
    while queue:
        state = queue.popleft()
        for pressed, after in moves(by_name, state):
            if after in back:
                continue
            back[after] = (state, pressed)
            if len(after) > len(state) and finished(by_name, after, amount):
                order = []
                at = after
                while back[at] is not None:
                    at, p = back[at]
                    order.append(p)
                return len(order), order[::-1]
            queue.append(after)
    return None, None


def play_in_program(tailor, assets, level, order):
    """Runs the level headless and presses its rolls in order; a fault string or None."""
    with tempfile.TemporaryDirectory(prefix="tailor-level-check") as scratch:
        script = ["wait-until view_opened table=BeginPanel timeout 5", "wait 2.5",
                  "press-ui BeginPanel/StartPanel/StartBtn", "wait-until view_opened table=GamingPanel timeout 5",
                  "wait 1"]
        for name in order:
            script += ["press-object Rolls/" + name, "wait-until play_state state=ClothSpread timeout 2",
                       "wait-until play_state timeout 5"]
        script += ["wait-until status status=Complete timeout 5", "quit"]
        with open(os.path.join(scratch, "level.script"), "w") as f:
            f.write("\n".join(script) + "\n")
        trace = os.path.join(scratch, "trace.jsonl")
        run = subprocess.run([tailor, "--headless", "--assets", assets, "--data-dir", os.path.join(scratch, "data"),
                              "--start-level", str(level - 1), "--trace", trace, "--script",
                              os.path.join(scratch, "level.script")], capture_output=True, text=True, timeout=120)
        if run.returncode != 0:
            return "the program stopped with %d: %s" % (run.returncode, (run.stderr.strip().splitlines() or [""])[-1])
        if "[error]" in run.stderr:
            return "an error line: " + next(l for l in run.stderr.splitlines() if "[error]" in l)
        events = []
        with open(trace) as f:
            events = [json.loads(line) for line in f if line.strip()]
        scenes = [e.get("scene") for e in events if e.get("event") == "scene_loaded"]
        if str(level) not in scenes:
            return "scene %d was not loaded (scenes: %s)" % (level, scenes)
        states = [e["state"] for e in events if e.get("event") == "play_state"]
        if states.count("ClothSpread") != len(order):
            return "%d of %d presses spread a roll" % (states.count("ClothSpread"), len(order))
        if "Focus" in states:
            return "a press on a roll also met the paper"
        if not any(e.get("event") == "status" and e.get("status") == "Complete" for e in events):
            return "the level did not complete"
    return None


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description="Checks every level scene and prints the level table.")
    parser.add_argument("--assets", default=os.path.normpath(os.path.join(here, "..", "assets")))
    parser.add_argument("--tailor", help="the game binary, to play each level headless")
    args = parser.parse_args()
    with open(os.path.join(args.assets, "Art", "garments.json")) as f:
        garments = json.load(f)["garments"]
    with open(os.path.join(args.assets, "GameData", "AllLevelsInfo.json")) as f:
        table = json.load(f)["mInfos"]
    rows, faults, plays = [], [], {}
    for level in range(1, LEVELS + 1):
        try:
            row = table[level - 1]
            garment = garments[level - 1]
            if row["targetSprite"] != garment["sprite"]:
                raise LevelFault("level %d: the table names %s, the garment is %s" % (level, row["targetSprite"], garment["sprite"]))
            if not os.path.exists(os.path.join(args.assets, row["targetSprite"] + ".png")):
                raise LevelFault("level %d: no sprite %s.png" % (level, row["targetSprite"]))
            rolls = load_level(args.assets, level)
            overlaps = check_layering(level, rolls)
            amount = row["clothAmount"]
            if amount > len(rolls):
                raise LevelFault("level %d: clothAmount %d, but %d rolls" % (level, amount, len(rolls)))
            by_name = {r["name"]: r for r in rolls}
            presses, order = shortest(by_name, amount)
            if presses is None:
                raise LevelFault("level %d: no press order finishes it" % level)
            hasty = max(1 + (shortest(by_name, amount, (n,))[0] or 0) for n in by_name)
            early = sum(1 for r in rolls if any(r["name"] in o["higher"] for o in rolls))
            rows.append((level, garment["garment"], len(rolls), overlaps, presses, early, hasty, order))
        except (LevelFault, KeyError, IndexError, TypeError) as e:
            faults.append(str(e) if isinstance(e, LevelFault) else "level %d: %s: %r" % (level, type(e).__name__, e))
    if args.tailor:
        with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
            futures = {pool.submit(play_in_program, args.tailor, args.assets, r[0], r[7]): r[0] for r in rows}
            for future, level in futures.items():
                plays[level] = future.result()
                if plays[level]:
                    faults.append("level %d: %s" % (level, plays[level]))
    print("| level | garment | pieces | overlaps | shortest presses | can go on too early | presses after a wrong first press | played |")
    print("|---|---|---|---|---|---|---|---|")
    for level, name, pieces, overlaps, presses, early, hasty, order in rows:
        played = "-" if not args.tailor else ("ok" if not plays.get(level) else "FAIL")
        print("| %d | %s | %d | %d | %d | %d | %d | %s |" % (level, name, pieces, overlaps, presses, early, hasty, played))
    for fault in faults:
        print("FAIL " + fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
