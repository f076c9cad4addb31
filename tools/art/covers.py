"""Table covers: the fabrics a skin lays over the tailor's work table in every level and over the shop
counter. Each is a 256 x 256 tile that wraps seamlessly (made with the fabric patterns of
fabrics.py), with a material of its own (assets/Materials/Covers/<Name>.json) that the game puts on
the work surface and the counter cloth. Covers are calmer than the cloth the player spreads: their
patterns are tone on tone, so the pieces lying on them stay easy to tell apart. The list order is
the skin order of the store (the skin table "Data/SkinData" names each cover by index); skin 0 is
the green baize every player owns."""

from __future__ import annotations

from fabrics import TILE, corduroy, denim, dots, floral, gingham, herringbone, houndstooth, plaid, plain, stripes

# (name, the colour a swatch of it shows where no picture fits, pattern words, tile, shine)
COVERS = [
    ("Baize", "#3F7D5C", "green baize", plain("#3F7D5C"), 0.05),
    ("Denim", "#34507D", "indigo denim", denim("#34507D", "#6F89B5", "#1F3253", seed=41), 0.12),
    ("Linen", "#C9B187", "flax linen", plain("#C9B187"), 0.08),
    ("Rose", "#C76F7E", "rose with tone-on-tone flowers",
     floral("#C76F7E", ["#D68797", "#B95F6F", "#DB97A4"], "#E7A9B4", "#B05866", seed=7), 0.08),
    ("Mint", "#8FCCB0", "mint gingham", gingham("#B5E0CC", "#58A884"), 0.08),
    ("Sunflower", "#DDA52E", "sunflower with dots", dots("#DDA52E", "#EFC45E", radius=8), 0.08),
    ("Plum", "#6E3A6E", "plum corduroy", corduroy("#6E3A6E", "#8A4F8A", "#4E264E"), 0.14),
    ("Coral", "#E5735B", "coral stripes", stripes("#E5735B", "#EE8E77", period=32, width=14), 0.08),
    ("Sky", "#86B9E0", "sky ticking", stripes("#86B9E0", "#A3CCEC", thin="#76A9D2", period=64, width=12), 0.08),
    ("Olive", "#6F7A3A", "olive tweed", herringbone("#6F7A3A", "#8E9A50", "#4F5827"), 0.06),
    ("Charcoal", "#3B3E46", "charcoal houndstooth", houndstooth("#40434C", "#30323A"), 0.08),
    ("Lavender", "#A38DCF", "lavender with dots", dots("#A38DCF", "#B8A6DD", radius=6), 0.08),
    ("Crimson", "#9E2433", "crimson tartan",
     plaid("#9E2433", [(0, 36, "#6B1421", 0.5), (60, 8, "#C24252", 0.6), (100, 3, "#E2AE4A", 0.7)]), 0.1),
]


def by_name():
    return {name: (swatch, words, content, shine) for name, swatch, words, content, shine in COVERS}


def tile(name: str) -> str:
    return by_name()[name][2]


def sprites():
    from svgkit import Svg

    out = []
    for name, _, _, content, _ in COVERS:
        svg = Svg(TILE, TILE)
        svg.add(content)
        out.append(("Covers", name, svg, None))
    return out


def materials():
    """Materials/Covers/<name>.json: the cover's tile as a texture. One-sided: a cover lies face up."""
    return {f"Materials/Covers/{name}.json": {"texture": f"Sprites/Covers/{name}", "specular": shine}
            for name, _, _, _, shine in COVERS}


def catalogue():
    return [{"index": i, "name": name, "looks": words, "color": swatch, "material": f"Materials/Covers/{name}",
             "tile": f"Sprites/Covers/{name}", "icon": f"Sprites/Skins/{name}"}
            for i, (name, swatch, words, _, _) in enumerate(COVERS)]
