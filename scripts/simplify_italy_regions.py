#!/usr/bin/env python3
"""Simplifies the outlines of the twenty Italian regions once, for the built-in region table.

Input: the regions' GeoJSON (one feature per region, WGS 84 longitude/latitude, properties
"reg_istat_code_num" and "reg_name"). Output: JSON {"source": ..., "regions": [{"number": n,
"rings": [[lat, lon, lat, lon, ...], ...]}, ...]}, rings as closed outlines without the repeated
first vertex, four decimals (about 10 m), latitude first.

Usage: simplify_italy_regions.py limits_IT_regions.geojson brenvalda_core/assets/regions/italy_regions.json
"""

import json
import math
import sys

SOURCE = "Administrative limits: ISTAT, via Openpolis, CC BY 4.0"
# Largest distance of a dropped vertex from the simplified outline, in metres.
TOLERANCE_M = 250.0
# Islands smaller than this (in square kilometres) are left out; points on them still find
# their region through the nearest outline vertex within 8 km.
MIN_RING_KM2 = 1.0
METRES_PER_DEGREE = 111_195.0


def to_metres(ring, lat0):
    kx = METRES_PER_DEGREE * math.cos(math.radians(lat0))
    return [((lon) * kx, lat * METRES_PER_DEGREE) for lon, lat in ring]


def segment_distance(p, a, b):
    (px, py), (ax, ay), (bx, by) = p, a, b
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    if length2 == 0:
        return math.hypot(px - ax, py - ay)
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length2))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def douglas_peucker(points, first, last, tolerance, keep):
    # Iterative, as outlines run to thousands of vertices.
    stack = [(first, last)]
    while stack:
        i, j = stack.pop()
        worst, index = 0.0, -1
        for k in range(i + 1, j):
            d = segment_distance(points[k], points[i], points[j])
            if d > worst:
                worst, index = d, k
        if index >= 0 and worst > tolerance:
            keep[index] = True
            stack.append((i, index))
            stack.append((index, j))


def area_km2(metres):
    s = 0.0
    for (x1, y1), (x2, y2) in zip(metres, metres[1:] + metres[:1]):
        s += x1 * y2 - x2 * y1
    return abs(s) / 2 / 1e6


def simplify_ring(ring):
    if len(ring) > 1 and ring[0] == ring[-1]:
        ring = ring[:-1]
    if len(ring) < 3:
        return None
    lat0 = sum(lat for _, lat in ring) / len(ring)
    metres = to_metres(ring, lat0)
    if area_km2(metres) < MIN_RING_KM2:
        return None
    # A closed ring is split at its first vertex and the vertex farthest from it.
    far = max(range(len(metres)), key=lambda k: math.hypot(metres[k][0] - metres[0][0], metres[k][1] - metres[0][1]))
    closed = metres + [metres[0]]
    keep = [False] * len(closed)
    keep[0] = keep[far] = keep[-1] = True
    douglas_peucker(closed, 0, far, TOLERANCE_M, keep)
    douglas_peucker(closed, far, len(closed) - 1, TOLERANCE_M, keep)
    out = []
    for k in range(len(ring)):
        if keep[k]:
            lon, lat = ring[k]
            vertex = [round(lat, 4), round(lon, 4)]
            if not out or out[-2:] != vertex:
                out.extend(vertex)
    return out if len(out) >= 6 else None


def polygons_of(geometry):
    if geometry["type"] == "Polygon":
        return [geometry["coordinates"]]
    if geometry["type"] == "MultiPolygon":
        return geometry["coordinates"]
    raise ValueError("unexpected geometry " + geometry["type"])


def main(source_path, target_path):
    with open(source_path, encoding="utf-8") as f:
        collection = json.load(f)
    regions = []
    for feature in collection["features"]:
        number = int(feature["properties"]["reg_istat_code_num"])
        rings = []
        # Outer rings only: the regions have no holes that matter at this scale (San Marino and
        # the Vatican lie inside, and a point there finds the surrounding region by its vertices).
        for polygon in polygons_of(feature["geometry"]):
            simplified = simplify_ring([tuple(p[:2]) for p in polygon[0]])
            if simplified:
                rings.append(simplified)
        rings.sort(key=len, reverse=True)
        regions.append({"number": number, "name": feature["properties"]["reg_name"], "rings": rings})
    regions.sort(key=lambda r: r["number"])
    if [r["number"] for r in regions] != list(range(1, 21)):
        raise SystemExit("expected the regions 1 to 20")
    with open(target_path, "w", encoding="utf-8") as f:
        json.dump({"source": SOURCE, "regions": regions}, f, ensure_ascii=False, separators=(",", ":"))
        f.write("\n")
    points = sum(len(ring) // 2 for r in regions for ring in r["rings"])
    print(f"{len(regions)} regions, {sum(len(r['rings']) for r in regions)} rings, {points} points")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    main(sys.argv[1], sys.argv[2])
