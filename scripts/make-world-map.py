#!/usr/bin/python3
"""Draws the time-zone selector's world map and its zone layers into
Resources/res/.

worldmap.png       1800 x 900, the world in the projection the selector
                   places its cities with: Miller's cylindrical projection,
                   the equator 64 pixels below the middle, shifted 30 pixels
                   to the left with wrap-around, H/pi pixels per unit of the
                   Miller ordinate. Opaque.
worldmap-dark.png  the same in the colours of the dark appearance.
worldmap-small.png, worldmap-small-dark.png
                   the maps at a third of their size (each pixel the mean
                   of a 3 x 3 block), shown zoomed out; made here so that
                   the selector's first opening does not scale the map.
timezones.png      the zone layers: 600 x 300 each (the map at a third of
                   its size), stacked top to bottom. One layer per standard
                   UTC offset, in ascending order. A land pixel belongs to
                   the zone of the nearest built-in zone's city (great-circle
                   distance); the layer of that zone's standard offset (the
                   smaller of its offsets on 15 January and 15 July 2024)
                   holds it, in a translucent highlight colour (alpha above
                   10), with a stronger edge where the layer's area ends. Sea
                   belongs to no layer. The program reads it cut apart into
                   zones/ (make-zone-layers.py, run at the end).

Sources:
- Coastlines: GSHHG (Global Self-consistent, Hierarchical, High-resolution
  Geography, P. Wessel and W. H. F. Smith), low resolution, as Debian's
  package gmt-gshhg-low ships it; licensed under the GNU LGPL 3 or later.
  GMT's grdlandmask turns it into a land and water grid of 0.05 degrees
  (lakes count as water).
- Cities and offsets: the system's time-zone data (Debian's tzdata):
  zone.tab, the list and order of zones that libical reads as its built-in
  zones, with their coordinates; offsets through Python's zoneinfo.

Needs: python3-pil, gmt and gmt-gshhg-low. Run again after changing a
drawing; the PNG files are committed beside the script and come out byte for
byte the same from the same GSHHG and tzdata versions.
"""
import datetime
import math
import os
import shutil
import subprocess
import sys
import tempfile
import zoneinfo

from PIL import Image

RES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resources", "res")
ZONE_TAB = "/usr/share/zoneinfo/zone.tab"

WIDTH = 1800
HEIGHT = 900
SCALE = 1.0
# The projection's stored constants, as the program has them.
PI = 3.141592
QUARTER_PI = 0.785398
HALF_PI = 1.570796

GRID_STEP = 0.05
GRID_COLUMNS = 7200
GRID_ROWS = 3600
SAMPLES = 3  # per pixel and direction

LOOKS = {
    "worldmap.png": {"sea": (170, 204, 228), "land": (236, 230, 212), "coast": (118, 140, 160)},
    "worldmap-dark.png": {"sea": (24, 36, 52), "land": (66, 74, 70), "coast": (112, 128, 122)},
}
LAYER_FILL = (255, 140, 20, 110)
LAYER_EDGE = (230, 90, 0, 220)


def land_grid():
    """The land mask (1 land, 0 water) of GRID_ROWS rows from 90 N down,
    each of GRID_COLUMNS columns from 180 W east, as bytes."""
    if not shutil.which("gmt"):
        sys.exit("gmt is missing: apt-get install gmt gmt-gshhg-low")
    folder = tempfile.mkdtemp()
    try:
        grid = os.path.join(folder, "land.nc")
        # Run in the temporary folder, where GMT leaves its history file.
        subprocess.run(["gmt", "grdlandmask", "-R-180/180/-90/90", "-I%g" % GRID_STEP, "-r", "-Dl",
                        "-N0/1/0/1/0", "-G" + grid], check=True, cwd=folder)
        data = subprocess.run(["gmt", "grd2xyz", grid, "-ZTLc"], check=True, capture_output=True,
                              cwd=folder).stdout
    finally:
        shutil.rmtree(folder)
    if len(data) != GRID_COLUMNS * GRID_ROWS:
        sys.exit("unexpected land grid size %d" % len(data))
    return data


def longitude_of(x):
    """The longitude shown at a horizontal map position (inverse of the
    program's x = u * W + W - 30 s, modulo W)."""
    u = ((x + 30 * SCALE) % WIDTH) / WIDTH
    return u * 360 - 180


def latitude_of(y):
    """The latitude shown at a vertical map position (inverse of the
    program's y = 64 s - v / pi * H)."""
    v = (64 * SCALE - y) * PI / HEIGHT
    miller = v + HALF_PI
    return (math.atan(math.exp(miller / 1.25)) - QUARTER_PI) / 0.4 * 180 / PI


def coverage(land):
    """Per map pixel, how many of its SAMPLES x SAMPLES samples are land."""
    columns = []
    for x in range(WIDTH):
        row = []
        for i in range(SAMPLES):
            lon = longitude_of(x + (i + 0.5) / SAMPLES)
            row.append(min(GRID_COLUMNS - 1, max(0, int((lon + 180) / GRID_STEP))))
        columns.append(row)
    rows = []
    for y in range(HEIGHT):
        row = []
        for j in range(SAMPLES):
            lat = max(-89.999, min(89.999, latitude_of(y + (j + 0.5) / SAMPLES)))
            row.append(min(GRID_ROWS - 1, max(0, int((90 - lat) / GRID_STEP))) * GRID_COLUMNS)
        rows.append(row)
    result = []
    for y in range(HEIGHT):
        starts = rows[y]
        line = bytearray(WIDTH)
        for x in range(WIDTH):
            total = 0
            for c in columns[x]:
                for start in starts:
                    total += land[start + c]
            line[x] = total
        result.append(line)
    return result


def draw_map(cover, look):
    full = SAMPLES * SAMPLES
    image = Image.new("RGB", (WIDTH, HEIGHT))
    pixels = image.load()
    sea, ground, coast = look["sea"], look["land"], look["coast"]
    for y in range(HEIGHT):
        line = cover[y]
        for x in range(WIDTH):
            t = line[x] / full
            # Partly covered pixels lie on the coast and take its colour.
            edge = min(line[x], full - line[x]) * 2 / full
            colour = tuple(sea[i] + (ground[i] - sea[i]) * t for i in range(3))
            colour = tuple(int(round(colour[i] + (coast[i] - colour[i]) * edge * 0.8)) for i in range(3))
            pixels[x, y] = colour
    return image


def parse_coordinate(text, degree_digits):
    sign = -1 if text[0] == "-" else 1
    digits = text[1:]
    degrees = int(digits[:degree_digits])
    minutes = int(digits[degree_digits:degree_digits + 2])
    seconds = int(digits[degree_digits + 2:degree_digits + 4]) if len(digits) > degree_digits + 2 else 0
    return sign * (degrees + minutes / 60 + seconds / 3600)


def zones():
    """(location, latitude, longitude) of every zone, in zone.tab's order."""
    result = []
    with open(ZONE_TAB, encoding="utf-8") as table:
        for line in table:
            if line.startswith("#") or not line.strip():
                continue
            fields = line.rstrip("\n").split("\t")
            coordinates = fields[1]
            split = max(coordinates.rfind("+"), coordinates.rfind("-"))
            latitude = parse_coordinate(coordinates[:split], 2)
            longitude = parse_coordinate(coordinates[split:], 3)
            result.append((fields[2], latitude, longitude))
    return result


def standard_offset(location):
    zone = zoneinfo.ZoneInfo(location)
    offsets = [zone.utcoffset(datetime.datetime(2024, month, 15, 12)) for month in (1, 7)]
    return int(min(offsets).total_seconds())


def unit_vector(latitude, longitude):
    a = math.radians(latitude)
    b = math.radians(longitude)
    return (math.cos(a) * math.cos(b), math.cos(a) * math.sin(b), math.sin(a))


def draw_layers(cover):
    places = zones()
    offsets = sorted({standard_offset(location) for location, _, _ in places})
    layer_of_offset = {offset: index for index, offset in enumerate(offsets)}
    cities = [(unit_vector(lat, lon), layer_of_offset[standard_offset(location)]) for location, lat, lon in places]

    width = WIDTH // 3
    height = HEIGHT // 3
    full = SAMPLES * SAMPLES * 9
    # The layer of each small pixel, -1 for sea.
    layers = [[-1] * width for _ in range(height)]
    for y in range(height):
        latitude = latitude_of(3 * y + 1.5)
        for x in range(width):
            land = sum(cover[3 * y + j][3 * x + i] for j in range(3) for i in range(3))
            if land * 10 < full * 4:
                continue
            point = unit_vector(latitude, longitude_of(3 * x + 1.5))
            best = -2.0
            layer = -1
            for vector, index in cities:
                dot = point[0] * vector[0] + point[1] * vector[1] + point[2] * vector[2]
                if dot > best:
                    best = dot
                    layer = index
            layers[y][x] = layer

    image = Image.new("RGBA", (width, height * len(offsets)), (0, 0, 0, 0))
    pixels = image.load()
    for y in range(height):
        for x in range(width):
            layer = layers[y][x]
            if layer < 0:
                continue
            edge = False
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                nx = (x + dx) % width
                ny = y + dy
                if 0 <= ny < height and layers[ny][nx] != layer:
                    edge = True
            pixels[x, y + layer * height] = LAYER_EDGE if edge else LAYER_FILL
    return image, offsets


def save_small_maps():
    for name in LOOKS:
        with Image.open(os.path.join(RES, name)) as world:
            small = world.convert("RGB").reduce(3)
        small.save(os.path.join(RES, name.replace("worldmap", "worldmap-small")), optimize=True)


def main():
    cover = coverage(land_grid())
    for name, look in LOOKS.items():
        draw_map(cover, look).save(os.path.join(RES, name), optimize=True)
    save_small_maps()
    image, offsets = draw_layers(cover)
    image.save(os.path.join(RES, "timezones.png"), optimize=True)
    print("%d layers: %s" % (len(offsets), " ".join("%+g" % (offset / 3600) for offset in offsets)))
    # The program reads the layers cut apart.
    subprocess.run([sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), "make-zone-layers.py")],
                   check=True)


if __name__ == "__main__":
    main()
