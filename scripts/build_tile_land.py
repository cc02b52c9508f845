#!/usr/bin/env python3
"""Cuts the land and the country borders of the demo area out of Natural Earth, once, for the
devserver's raster tiles.

Input: "countries-10m.json" of the npm package world-atlas 2.0.2 (TopoJSON made from Natural
Earth 1:10m, public domain; the package itself is ISC). Output: JSON {"source", "licence",
"bounds": [west, south, east, north], "scale", "land": [ring, ...], "borders": [line, ...]}.
Rings and lines are flat lists alternating longitude and latitude in units of 1/scale degree,
the first pair absolute and every later pair a difference to the one before. Land rings are
clipped to the bounds; borders are the arcs two countries share.

Usage: npm pack world-atlas@2.0.2 && tar xzf world-atlas-2.0.2.tgz
       build_tile_land.py package/countries-10m.json devserver/assets/tiles/land.json
"""

import json
import sys

SOURCE = "Natural Earth 1:10m land and countries (public domain), via the npm package world-atlas 2.0.2"
LICENCE = "Natural Earth: public domain. world-atlas: ISC, Copyright 2013-2019 Michael Bostock"
BOUNDS = (2.0, 34.0, 23.0, 49.0)  # west, south, east, north
SCALE = 10000


def decode_arcs(topology):
    sx, sy = topology["transform"]["scale"]
    tx, ty = topology["transform"]["translate"]
    arcs = []
    for arc in topology["arcs"]:
        x = y = 0
        points = []
        for dx, dy in arc:
            x += dx
            y += dy
            points.append((x * sx + tx, y * sy + ty))
        arcs.append(points)
    return arcs


def ring_points(arcs, indices):
    points = []
    for index in indices:
        arc = arcs[index] if index >= 0 else list(reversed(arcs[~index]))
        points.extend(arc if not points else arc[1:])
    return points


def clip_ring(ring, bounds):
    # Sutherland-Hodgman against the four edges of the box.
    west, south, east, north = bounds
    edges = [
        (lambda p: p[0] >= west, lambda a, b: cross_x(a, b, west)),
        (lambda p: p[0] <= east, lambda a, b: cross_x(a, b, east)),
        (lambda p: p[1] >= south, lambda a, b: cross_y(a, b, south)),
        (lambda p: p[1] <= north, lambda a, b: cross_y(a, b, north)),
    ]
    out = ring
    for inside, cross in edges:
        if not out:
            break
        source, out = out, []
        for i, current in enumerate(source):
            previous = source[i - 1]
            if inside(current):
                if not inside(previous):
                    out.append(cross(previous, current))
                out.append(current)
            elif inside(previous):
                out.append(cross(previous, current))
    return out


def cross_x(a, b, x):
    t = (x - a[0]) / (b[0] - a[0])
    return (x, a[1] + t * (b[1] - a[1]))


def cross_y(a, b, y):
    t = (y - a[1]) / (b[1] - a[1])
    return (a[0] + t * (b[0] - a[0]), y)


def inside(p, bounds):
    west, south, east, north = bounds
    return west <= p[0] <= east and south <= p[1] <= north


def encode(points):
    flat, last = [], (0, 0)
    for lon, lat in points:
        q = (round(lon * SCALE), round(lat * SCALE))
        if flat and q == last:
            continue
        flat.extend((q[0] - last[0], q[1] - last[1]))
        last = q
    return flat


def polygons_of(geometry):
    if geometry["type"] == "Polygon":
        return [geometry["arcs"]]
    if geometry["type"] == "MultiPolygon":
        return geometry["arcs"]
    return []


def main(source, target):
    topology = json.load(open(source, encoding="utf-8"))
    arcs = decode_arcs(topology)
    land = []
    for geometry in topology["objects"]["land"]["geometries"]:
        for polygon in polygons_of(geometry):
            for ring in polygon:
                clipped = clip_ring(ring_points(arcs, ring), BOUNDS)
                if len(clipped) >= 3:
                    land.append(encode(clipped))
    users = {}
    for number, geometry in enumerate(topology["objects"]["countries"]["geometries"]):
        for polygon in polygons_of(geometry):
            for ring in polygon:
                for index in ring:
                    users.setdefault(index if index >= 0 else ~index, set()).add(number)
    borders = []
    for index, countries in sorted(users.items()):
        if len(countries) < 2:
            continue
        # Runs of the arc inside the box, each kept with its neighbours so it reaches the edge.
        points = arcs[index]
        run = []
        for i, p in enumerate(points):
            near = inside(p, BOUNDS) or (i > 0 and inside(points[i - 1], BOUNDS)) or (
                i + 1 < len(points) and inside(points[i + 1], BOUNDS))
            if near:
                run.append(p)
            elif run:
                if len(run) >= 2:
                    borders.append(encode(run))
                run = []
        if len(run) >= 2:
            borders.append(encode(run))
    out = {"source": SOURCE, "licence": LICENCE, "bounds": list(BOUNDS), "scale": SCALE,
           "land": land, "borders": borders}
    with open(target, "w", encoding="utf-8") as f:
        json.dump(out, f, separators=(",", ":"))
        f.write("\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
