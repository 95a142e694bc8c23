#!/usr/bin/env python3
"""Checks a capture of the screensaver's picture in a window or on a screen of WIDTH x HEIGHT.

  picture.py FILE.rgb WIDTH HEIGHT [--square] [--walker]

FILE.rgb holds the capture as 8-bit RGB. The picture must lie where the window's layout puts it
(4:3, or square pixels with --square, as large as fits, centred): black all around it, and its
own corners black (drawn, not the window's background). The seed point, raster pixel (199, 175),
must be white at its place (in a picture at least 640 wide, where no raster pixel can fall between
two output pixels). With --walker, a yellow walker head must be there (in such a picture too),
and every coloured pixel inside the circle the walkers are wiped out beyond. Prints what it found; exits 1 on the first
failure."""
import sys

COLUMNS, ROWS = 640, 350
# The world window, x from -99 to 219 across and y from -99 to 100 up, and the circle of radius
# 100 around the seed at world (0, 0): in raster pixels, an ellipse.
PER_X, PER_Y = COLUMNS / 318, ROWS / 199
SEED_X, SEED_Y = 99 * PER_X, 100 * PER_Y


def layout(width, height, square):
    shape_w, shape_h = COLUMNS, (ROWS if square else 480)
    if width * shape_h <= height * shape_w:
        w, h = width, (width * shape_h * 2 + shape_w) // (shape_w * 2)
    else:
        w, h = (height * shape_w * 2 + shape_h) // (shape_h * 2), height
    w, h = max(w, 1), max(h, 1)
    return (width - w) // 2, (height - h) // 2, w, h


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def centroid(points):
    return (sum(p[0] for p in points) / len(points), sum(p[1] for p in points) / len(points))


def main():
    args = sys.argv[1:]
    path, width, height = args[0], int(args[1]), int(args[2])
    square = "--square" in args
    walker = "--walker" in args
    data = open(path, "rb").read()
    if len(data) != width * height * 3:
        fail(f"the capture has {len(data)} bytes, not {width} x {height} x 3")
    px, py, pw, ph = layout(width, height, square)

    whites, yellows, colours = [], [], []
    for y in range(height):
        row = data[y * width * 3:(y + 1) * width * 3]
        if not row.strip(b"\0"):
            continue
        inside_row = py <= y < py + ph
        for x in range(width):
            r, g, b = row[3 * x], row[3 * x + 1], row[3 * x + 2]
            if r == g == b == 0:
                continue
            if not (inside_row and px <= x < px + pw):
                fail(f"pixel ({x}, {y}) is #{r:02X}{g:02X}{b:02X} outside the picture at "
                     f"{pw}x{ph}+{px}+{py}")
            if abs(r - g) < 8 and abs(g - b) < 8 and r >= 0x40:
                whites.append((x, y))
            else:
                colours.append((x, y))
                if r >= 0x80 and g >= 0x80 and b * 2 < r:
                    yellows.append((x, y))
    for x, y in ((px, py), (px + pw - 1, py), (px, py + ph - 1), (px + pw - 1, py + ph - 1)):
        if data[3 * (y * width + x):3 * (y * width + x) + 3] != b"\0\0\0":
            fail(f"the picture's corner ({x}, {y}) is not black: the picture is not drawn there")
    print(f"picture at {pw}x{ph}+{px}+{py} in {width}x{height}, black around it")

    sx, sy = pw / COLUMNS, ph / ROWS
    seed = (px + 199.5 * sx - 0.5, py + 175.5 * sy - 0.5)
    # The seed's pixels: a walker's trail can wipe it out, but then no white stays elsewhere.
    seeds = [p for p in whites if abs(p[0] - seed[0]) <= sx + 1 and abs(p[1] - seed[1]) <= sy + 1]
    if len(seeds) != len(whites):
        stray = [p for p in whites if p not in seeds][:3]
        fail(f"white pixels away from the seed at ({seed[0]:.1f}, {seed[1]:.1f}): {stray}")
    if pw >= COLUMNS and not seeds:
        fail(f"no seed point at ({seed[0]:.1f}, {seed[1]:.1f})")
    if seeds:
        cx, cy = centroid(seeds)
        print(f"seed point at ({cx:.1f}, {cy:.1f}), expected ({seed[0]:.1f}, {seed[1]:.1f})")

    if walker:
        # Smaller, a raster pixel can fall between two output pixels, as the seed can.
        if not yellows and pw >= COLUMNS:
            fail("no yellow walker head")
        # A pixel's centre in raster pixels; the filter spreads a raster pixel by one output pixel.
        margin = 1 + 2 / min(pw, ph) * ROWS
        for x, y in colours:
            column, row = (x + 0.5 - px) / sx, (y + 0.5 - py) / sy
            dx, dy = (column - SEED_X) / (100 * PER_X), (row - SEED_Y) / (100 * PER_Y)
            if (dx * dx + dy * dy) ** 0.5 > 1 + margin / (100 * PER_Y):
                fail(f"a coloured pixel at ({x}, {y}), raster ({column:.1f}, {row:.1f}), lies "
                     "outside the walkers' circle")
        if yellows:
            cx, cy = centroid(yellows)
            print(f"walker head at raster ({(cx + 0.5 - px) / sx:.1f}, "
                  f"{(cy + 0.5 - py) / sy:.1f})")
        print(f"{len(colours)} coloured pixels, all within the walkers' circle")

main()
