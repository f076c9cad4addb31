#!/usr/bin/env python3
"""Makes the game's 2D art: writes every sprite's SVG source into assets/Art/src/<Group>/<Name>.svg,
renders it with rsvg-convert into assets/Sprites/<Group>/<Name>.png, and records the nine-slice
border of a stretching sprite beside it in <Name>.sprite.json ({"border": {left, bottom, right,
top}} in pixels; the engine reads it when it loads the sprite). It also writes the catalogues the
level and store builders choose from (assets/Art/garments.json, skins.json, fabrics.json) and a
material per fabric for the cloth sheets (assets/Materials/Fabrics/<Name>.json) and per table cover,
the skins' cloth on the work table and the counter (assets/Materials/Covers/<Name>.json).

  tools/art/generate.py            write sources, sprites and catalogues into assets/
  tools/art/generate.py --check    render everything into a scratch folder and compare it byte for
                                   byte with what is committed; exit 1 naming each difference
  tools/art/generate.py --out DIR  write into DIR instead of assets/

The same sources always give the same bytes: numbers are written with fixed decimals, the only
randomness is a seeded generator of our own, and rsvg-convert writes no time stamps. Standard
library only."""

from __future__ import annotations

import argparse
import concurrent.futures
import filecmp
import json
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

# The tools run from the source tree (the tests run them too): no bytecode caches left beside them.
sys.dont_write_bytecode = True

sys.path.insert(0, str(Path(__file__).resolve().parent))

import covers  # noqa: E402
import fabrics  # noqa: E402
import garments  # noqa: E402
import icons  # noqa: E402
import skins  # noqa: E402
import ui_sprites  # noqa: E402
import misc_sprites  # noqa: E402
import palette  # noqa: E402
import pngread  # noqa: E402

REPO = Path(__file__).resolve().parents[2]
# The material folders the generator owns: one material per fabric tile, one per table cover.
MATERIAL_FOLDERS = ("Fabrics", "Covers")


def all_sprites():
    out = []
    out += ui_sprites.sprites()
    out += icons.sprites()
    out += misc_sprites.sprites()
    out += fabrics.sprites()
    out += covers.sprites()
    out += garments.sprites()
    out += skins.sprites()
    names = set()
    for group, name, _, _ in out:
        key = f"{group}/{name}"
        if key in names:
            raise SystemExit(f"generate.py: two sprites are called {key}")
        names.add(key)
    return out


def json_text(value) -> str:
    return json.dumps(value, indent=2, sort_keys=False) + "\n"


def render(svg_file: Path, png_file: Path) -> None:
    result = subprocess.run(["rsvg-convert", "--format=png", "-o", str(png_file), str(svg_file)], capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError(f"{svg_file}: rsvg-convert failed: {result.stderr.strip()}")


def write_all(root: Path, jobs: int) -> list[Path]:
    """Writes everything below root (an asset folder); returns the files written."""
    if shutil.which("rsvg-convert") is None:
        raise SystemExit("generate.py: rsvg-convert is missing (Debian package librsvg2-bin; scripts/setup installs it)")
    written: list[Path] = []
    work = []
    for group, name, svg, border in all_sprites():
        src = root / "Art" / "src" / group / f"{name}.svg"
        png = root / "Sprites" / group / f"{name}.png"
        src.parent.mkdir(parents=True, exist_ok=True)
        png.parent.mkdir(parents=True, exist_ok=True)
        src.write_text(svg.text(), encoding="utf-8")
        written += [src, png]
        sidecar = png.with_suffix(".sprite.json")
        if border is not None:
            sidecar.write_text(json_text({"border": border}), encoding="utf-8")
            written.append(sidecar)
        elif sidecar.exists():
            sidecar.unlink()
        work.append((src, png))
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for future in [pool.submit(render, s, p) for s, p in work]:
            future.result()
    # A sprite that was renamed or dropped leaves nothing behind in the folders the generator owns.
    keep = set(written)
    for group in {g for g, _, _, _ in all_sprites()}:
        for folder in (root / "Art" / "src" / group, root / "Sprites" / group):
            for file in folder.iterdir():
                if file not in keep and _generated_kind(file):
                    file.unlink()
    catalogues = {"garments.json": garments.catalogue(), "skins.json": skins.catalogue(), "fabrics.json": fabrics.catalogue()}
    for file, value in catalogues.items():
        target = root / "Art" / file
        target.write_text(json_text(value), encoding="utf-8")
        written.append(target)
    materials = {**fabrics.materials(), **covers.materials()}
    for kind in MATERIAL_FOLDERS:
        folder = root / "Materials" / kind
        folder.mkdir(parents=True, exist_ok=True)
        for file in folder.glob("*.json"):
            if file.relative_to(root).as_posix() not in materials:
                file.unlink()
    for relative, value in materials.items():
        target = root / relative
        target.write_text(json_text(value), encoding="utf-8")
        written.append(target)
    return written


def caption_contrast(root: Path) -> list[str]:
    """White captions on the rendered faces of the buttons and the title ribbon: the contrast at the
    lightest opaque pixel of each sprite (gloss, rim and the lifted top included, since a caption may
    sit anywhere on the face), which must reach the guidelines' 4.5:1. Pixels the sprite's soft edge
    or shadow leaves see-through are left out: on screen they mix with what lies behind, not with
    the caption. Answers one line per sprite."""
    lines = []
    faces = sorted((root / "Sprites" / "UI").glob("Button*.png")) + [root / "Sprites" / "UI" / "Ribbon.png"]
    for png in faces:
        width, height, rows = pngread.read(png)
        worst, where = None, None
        for y in range(height):
            for x in range(width):
                r, g, b, a = rows[y][x]
                if a != 255:
                    continue
                ratio = palette.contrast((r / 255, g / 255, b / 255), palette.WHITE)
                if worst is None or ratio < worst:
                    worst, where = ratio, (x, y, palette.rgb_to_hex((r / 255, g / 255, b / 255)))
        if worst is None:
            lines.append(f"{png.stem}: no opaque pixel TOO LOW")
            continue
        verdict = "ok" if worst >= 4.5 else "TOO LOW"
        lines.append(f"{png.stem}: lightest face pixel {where[2]} at ({where[0]}, {where[1]}), white caption {worst:.2f}:1 {verdict}")
    return lines


def check(jobs: int) -> int:
    assets = REPO / "assets"
    with tempfile.TemporaryDirectory(prefix="tailor-art-") as scratch:
        fresh = Path(scratch)
        written = write_all(fresh, jobs)
        problems = []
        for file in written:
            relative = file.relative_to(fresh)
            committed = assets / relative
            if not committed.exists():
                problems.append(f"assets/{relative}: missing (run tools/art/generate.py)")
            elif not filecmp.cmp(file, committed, shallow=False):
                problems.append(f"assets/{relative}: differs from a fresh render")
        expected = {f.relative_to(fresh) for f in written}
        for folder in ("Art/src", "Sprites", *(f"Materials/{kind}" for kind in MATERIAL_FOLDERS)):
            for file in sorted((assets / folder).rglob("*")):
                if file.is_file() and file.relative_to(assets) not in expected and _generated_kind(file):
                    problems.append(f"assets/{file.relative_to(assets)}: not made by the generator any more")
        for line in caption_contrast(fresh):
            print(line)
            if line.endswith("TOO LOW"):
                problems.append(line)
        for line in problems:
            print(line)
        print(f"art check: {len(written)} files compared, {len(problems)} differences")
        return 1 if problems else 0


def _generated_kind(file: Path) -> bool:
    return file.suffix in (".svg", ".png") or file.name.endswith(".sprite.json") or file.parent.name in MATERIAL_FOLDERS


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true", help="compare a fresh render with the committed files")
    parser.add_argument("--out", type=Path, help="asset folder to write into (default: the repository's assets/)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    args = parser.parse_args()
    if args.check:
        return check(args.jobs)
    root = args.out or REPO / "assets"
    written = write_all(root, args.jobs)
    for line in caption_contrast(root):
        print(line)
    print(f"art: wrote {len(written)} files")
    return 0


if __name__ == "__main__":
    sys.exit(main())
