#!/usr/bin/env python3
"""Makes the floor map f0.json (the JSON form ovbundle packs) from the drawn layout f0-layout.json.

    make-floormap.py LAYOUT OUT

scripts/pack-demo.sh runs it on a copy of this folder before packing, so the source tree keeps only
the layout. Every cell is half a unit; the map's row y is the layout's row counted from the south.
"""
import json
import sys

WALKABLE, LADDER, CHANNEL, WALL = 1, 4, 8, 128


def bounds(cells):
    xs = [x for x, _ in cells]
    ys = [y for _, y in cells]
    return min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1


def main(layout_path, out_path):
    layout = json.load(open(layout_path, encoding="utf-8"))
    rows = list(reversed(layout["rows"]))  # south first: the map's row y
    size_y = len(rows)
    size_x = len(rows[0])
    channels = layout.get("channels", {})
    ladders = layout.get("ladders", {})
    masks, cells = [], {}
    for y, row in enumerate(rows):
        if len(row) != size_x:
            sys.exit("%s: row %d from the south has %d cells, not %d" % (layout_path, y, len(row), size_x))
        for x, c in enumerate(row):
            if c == ".":
                mask = WALKABLE
            elif c == "#":
                mask = WALL
            elif c in channels:
                mask = WALKABLE | CHANNEL
            elif c in ladders:
                mask = WALKABLE | LADDER
            else:
                sys.exit("%s: unknown cell %r at x %d, row %d from the south" % (layout_path, c, x, y))
            masks.append(mask)
            cells.setdefault(c, []).append((x, y))
    map_channels = []
    for letter, ch in sorted(channels.items(), key=lambda kv: kv[1]["designID"]):
        if letter not in cells:
            sys.exit("%s: channel %r has no cells" % (layout_path, letter))
        x, y, w, h = bounds(cells[letter])
        map_channels.append({"designID": ch["designID"], "worldX": x, "worldY": y, "sizeX": w, "sizeY": h,
                             "channelDefOpen": 1 if ch.get("open") else 0, "channelFunction": ch.get("function", 0)})
    map_ladders = []
    for letter, ld in sorted(ladders.items(), key=lambda kv: kv[1]["designID"]):
        if letter not in cells:
            sys.exit("%s: ladder %r has no cells" % (layout_path, letter))
        x, y, w, h = bounds(cells[letter])
        map_ladders.append({"designID": ld["designID"], "lowX": x, "lowY": y, "highX": x + w - 1,
                            "highY": y + h - 1, "defOpen": 1 if ld.get("open") else 0})
    floor = {"mapSizeX": size_x, "mapSizeY": size_y, "mapMaskTables": masks,
             "mapHeightTables": [float(layout.get("height", 0.0))] * (size_x * size_y),
             "mapChannels": map_channels or None, "mapCarriers": None, "mapLadders": map_ladders or None}
    with open(out_path, "w", encoding="utf-8") as f:
        json.dump(floor, f)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
