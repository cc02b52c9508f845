#!/usr/bin/env python3
"""Writes the flight recorder's test fixtures into brenvalda_ops/tests/fixtures/flight:

- terrain_10_543_363.png: one elevation tile of zoom 10 (RGB heights, h = R*256 + G + B/256 - 32768),
  terrain rising evenly to the north;
- mission.nmea: a rescue mission at 1 Hz as a GPS receiver writes it (RMC and GGA per second):
  engines running on a hospital's roof pad, taxi across it, hover, take-off from the roof, a
  hoist in a hover, landing at the base;
- mission.json: when the helicopter really lifted off and touched down, and when the hoist went
  down and up.

Run it again after changing the mission; the output is the same for the same script.
"""
import json
import math
import os
import struct
import zlib
from datetime import datetime, timedelta, timezone

OUT = os.path.join(os.path.dirname(__file__), "..", "brenvalda_ops", "tests", "fixtures", "flight")
ZOOM, COL, ROW, SIZE = 10, 543, 363, 256
START = datetime(2024, 5, 1, 8, 0, 0, tzinfo=timezone.utc)

BASE = (46.1000, 11.1200)
HOSPITAL = (46.1800, 11.1000)
HOIST = (46.2200, 11.2000)
ROOF_M = 40  # the hospital's helipad above the ground
ANTENNA_M = 1.5


def tile_xy(lat, lon):
    n = 1 << ZOOM
    x = (lon + 180) / 360 * n
    r = math.radians(lat)
    y = (1 - math.log(math.tan(r) + 1 / math.cos(r)) / math.pi) / 2 * n
    return (x - COL) * SIZE, (y - ROW) * SIZE


def terrain_at_pixel(px, py):
    return 180.0 + 3.0 * (SIZE - 1 - py)


def terrain(lat, lon):
    px, py = tile_xy(lat, lon)
    return terrain_at_pixel(px, py)


def png(width, height, pixel):
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(pixel(x, y))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def encode(h):
    v = h + 32768
    r = int(v // 256)
    g = int(v - r * 256)
    b = int(round((v - r * 256 - g) * 256))
    return bytes((r, g, min(b, 255)))


def destination(lat, lon, bearing, metres):
    R = 6371000.0
    d = metres / R
    b = math.radians(bearing)
    p1, l1 = math.radians(lat), math.radians(lon)
    p2 = math.asin(math.sin(p1) * math.cos(d) + math.cos(p1) * math.sin(d) * math.cos(b))
    l2 = l1 + math.atan2(math.sin(b) * math.sin(d) * math.cos(p1), math.cos(d) - math.sin(p1) * math.sin(p2))
    return math.degrees(p2), math.degrees(l2)


def bearing_to(a, b):
    p1, p2 = math.radians(a[0]), math.radians(b[0])
    dl = math.radians(b[1] - a[1])
    y = math.sin(dl) * math.cos(p2)
    x = math.cos(p1) * math.sin(p2) - math.sin(p1) * math.cos(p2) * math.cos(dl)
    return (math.degrees(math.atan2(y, x)) + 360) % 360


def distance(a, b):
    p1, p2 = math.radians(a[0]), math.radians(b[0])
    dp, dl = p2 - p1, math.radians(b[1] - a[1])
    h = math.sin(dp / 2) ** 2 + math.cos(p1) * math.cos(p2) * math.sin(dl / 2) ** 2
    return 2 * 6371000.0 * math.asin(math.sqrt(h))


class Mission:
    def __init__(self):
        self.fixes = []  # (seconds, lat, lon, alt, knots, course)
        self.t = 0
        self.lat, self.lon = BASE
        self.alt = terrain(*BASE) + ANTENNA_M
        self.course = 0.0
        self.events = {}

    def hold(self, seconds, knots=0.0):
        for _ in range(seconds):
            self.emit(knots)

    def emit(self, knots):
        self.fixes.append((self.t, self.lat, self.lon, self.alt, knots, self.course))
        self.t += 1

    def taxi(self, seconds, knots, course):
        self.course = course
        for _ in range(seconds):
            self.lat, self.lon = destination(self.lat, self.lon, course, knots * 0.514444)
            self.emit(knots)

    def fly(self, target, cruise_agl, land_alt):
        """Lift off, climb and speed up, cruise, slow down and descend onto land_alt at target."""
        self.course = bearing_to((self.lat, self.lon), target)
        knots = 0.0
        # Climb out at 5 m/s, 2 kt more every second, up to 110 kt.
        while True:
            ground = terrain(self.lat, self.lon)
            if self.alt - ground >= cruise_agl and knots >= 110:
                break
            knots = min(110.0, knots + 2)
            self.alt = min(ground + cruise_agl, self.alt + 5)
            self.step(target, knots)
        # Cruise until 1500 m out, then slow down and descend evenly.
        while distance((self.lat, self.lon), target) > 1500:
            self.alt = terrain(self.lat, self.lon) + cruise_agl
            self.step(target, 110)
        steps = 0
        start_alt = self.alt
        while True:
            left = distance((self.lat, self.lon), target)
            if left < 20:
                break
            knots = max(4.0, min(110.0, left / 1500 * 110))
            steps += 1
            self.alt = land_alt + (start_alt - land_alt) * min(1.0, left / 1500)
            self.step(target, knots)
        self.lat, self.lon = target
        self.alt = land_alt
        self.emit(0.0)

    def step(self, target, knots):
        self.course = bearing_to((self.lat, self.lon), target)
        self.lat, self.lon = destination(self.lat, self.lon, self.course, knots * 0.514444)
        self.emit(knots)

    def hover_at(self, target, agl):
        """Slow down into a hover agl metres above the ground at target."""
        start_alt = self.alt
        while True:
            left = distance((self.lat, self.lon), target)
            if left < 15:
                break
            knots = max(3.0, min(110.0, left / 1500 * 110))
            hover_alt = terrain(*target) + agl
            self.alt = hover_alt + (start_alt - hover_alt) * min(1.0, left / 1500)
            self.step(target, knots)
        self.lat, self.lon = target
        self.alt = terrain(*target) + agl


def nmea(body):
    checksum = 0
    for c in body:
        checksum ^= ord(c)
    return "$%s*%02X\r\n" % (body, checksum)


def lat_text(lat):
    d = int(abs(lat))
    return "%02d%07.4f,%s" % (d, (abs(lat) - d) * 60, "N" if lat >= 0 else "S")


def lon_text(lon):
    d = int(abs(lon))
    return "%03d%07.4f,%s" % (d, (abs(lon) - d) * 60, "E" if lon >= 0 else "W")


def sentences(seconds, lat, lon, alt, knots, course):
    at = START + timedelta(seconds=seconds)
    hms = at.strftime("%H%M%S") + ".00"
    dmy = at.strftime("%d%m%y")
    rmc = "GPRMC,%s,A,%s,%s,%.1f,%.1f,%s,,,A" % (hms, lat_text(lat), lon_text(lon), knots, course, dmy)
    gga = "GPGGA,%s,%s,%s,1,10,0.8,%.1f,M,47.0,M,," % (hms, lat_text(lat), lon_text(lon), alt)
    return nmea(gga) + nmea(rmc)


def main():
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "terrain_%d_%d_%d.png" % (ZOOM, COL, ROW)), "wb") as f:
        f.write(png(SIZE, SIZE, lambda x, y: encode(terrain_at_pixel(x, y))))

    m = Mission()
    roof = terrain(*HOSPITAL) + ROOF_M + ANTENNA_M
    m.lat, m.lon = HOSPITAL
    m.alt = roof
    m.hold(60)                      # engines running on the hospital's roof pad
    m.taxi(15, 2, 90)               # ground taxi across the pad
    m.alt += 3
    m.hold(30, 1)                   # hover at 3 m
    m.events["takeoff"] = m.t
    # Towards the hoist site: climb, cruise and come to a 30 m hover.
    m.course = bearing_to((m.lat, m.lon), HOIST)
    knots = 0.0
    while m.alt - terrain(m.lat, m.lon) < 250 or knots < 100:
        knots = min(100.0, knots + 2)
        m.alt = min(terrain(m.lat, m.lon) + 250, m.alt + 5)
        m.step(HOIST, knots)
    while distance((m.lat, m.lon), HOIST) > 1500:
        m.alt = terrain(m.lat, m.lon) + 250
        m.step(HOIST, 100)
    m.hover_at(HOIST, 30)
    m.events["hoistDown"] = m.t + 10
    m.events["hoistUp"] = m.t + 140
    m.hold(150)                     # hoist down and up, hovering
    base_ground = terrain(*BASE) + ANTENNA_M
    m.fly(BASE, 300, base_ground)
    m.events["landing"] = m.t - 1
    m.hold(180)                     # rotors running down
    m.hold(1)

    with open(os.path.join(OUT, "mission.nmea"), "w", newline="") as f:
        for fix in m.fixes:
            f.write(sentences(*fix))
    events = {k: (START + timedelta(seconds=v)).strftime("%Y-%m-%dT%H:%M:%SZ") for k, v in m.events.items()}
    events["seconds"] = len(m.fixes)
    with open(os.path.join(OUT, "mission.json"), "w") as f:
        json.dump(events, f, indent=1, sort_keys=True)
        f.write("\n")


if __name__ == "__main__":
    main()
