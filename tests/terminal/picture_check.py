#!/usr/bin/env python3
"""Checks what a terminal shows against a screenshot of the raster, scaled by the terminal
picture's rule: each scaled pixel takes the highest colour index of the raster pixels that fall in
it (floor(i * 640 / width) to floor((i + 1) * 640 / width), at least one), placed as the largest
picture in whole cells that is 4:3 within half a cell, centred.

  picture_check.py pane RASTER.rgb PANE.txt COLUMNS ROWS
      PANE.txt is `tmux capture-pane -e -p`: half blocks in truecolour, two pixels a cell.
  picture_check.py COLOURS RASTER.rgb CAPTURE.rgb WIDTH HEIGHT COLUMNS ROWS CELL_W CELL_H
      CAPTURE.rgb is the terminal window's pixels (WIDTH x HEIGHT, no border); COLOURS is exact
      (kitty images) or sixel: sixel colours are percentages, so 0x55 and 0xAA arrive as 84 and
      171 in xterm.

RASTER.rgb is the 640 x 350 screenshot as 8-bit RGB (convert shot.png -depth 8 rgb:-)."""
import re
import sys

PALETTE_VALUES = [0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                  0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F]


def palette_rgb(index):
    v = PALETTE_VALUES[index]
    def channel(bright, dim):
        return ((v >> bright) & 1) * 0xAA + ((v >> dim) & 1) * 0x55
    return (channel(2, 5), channel(1, 4), channel(0, 3))


PALETTE = [palette_rgb(i) for i in range(16)]
INDEX = {rgb: i for i, rgb in enumerate(PALETTE)}


def read_raster(path):
    data = open(path, 'rb').read()
    assert len(data) == 640 * 350 * 3, f'{path}: {len(data)} bytes, not 640 x 350 RGB'
    return [[INDEX[tuple(data[(y * 640 + x) * 3:(y * 640 + x) * 3 + 3])] for x in range(640)]
            for y in range(350)]


def spans(source, target):
    out = []
    for i in range(target):
        first = i * source // target
        out.append((first, max((i + 1) * source // target, first + 1)))
    return out


def scaled(raster, width, height):
    columns = spans(640, width)
    rows = spans(350, height)
    return [[max(raster[y][x] for y in range(*rows[j]) for x in range(*columns[i]))
             for i in range(width)] for j in range(height)]


def layout(columns, rows, cell_w, cell_h, usable_rows):
    """The most rows whose 4:3 width is at most half a cell over the width, and the columns
    nearest that width."""
    pr = max(1, min(usable_rows, (2 * columns + 1) * cell_w * 3 // (8 * cell_h)))
    pc = max(1, min(columns, (pr * cell_h * 8 + 3 * cell_w) // (6 * cell_w)))
    return (columns - pc) // 2, (usable_rows - pr) // 2, pc, pr


def parse_pane(path):
    """Each cell's (upper, lower) colour, by (column, row); cells with no colour are left out."""
    cells = {}
    fg = bg = None  # tmux writes a colour once, and it holds over the lines that follow
    for row, line in enumerate(open(path, encoding='utf-8').read().split('\n')):
        column = 0
        for token in re.findall(r'\x1b\[[0-9;]*m|.', line):
            if token.startswith('\x1b['):
                numbers = [int(n) if n else 0 for n in token[2:-1].split(';')]
                i = 0
                while i < len(numbers):
                    n = numbers[i]
                    if n in (38, 48) and numbers[i + 1] == 2:
                        rgb = tuple(numbers[i + 2:i + 5])
                        if n == 38:
                            fg = rgb
                        else:
                            bg = rgb
                        i += 5
                        continue
                    if n == 0:
                        fg = bg = None
                    elif n == 39:
                        fg = None
                    elif n == 49:
                        bg = None
                    i += 1
                continue
            if token == '\u2580':
                cells[(column, row)] = (fg, bg)
            elif token == '\u2584':
                cells[(column, row)] = (bg, fg)
            elif token == '\u2588':
                cells[(column, row)] = (fg, fg)
            elif bg is not None:
                cells[(column, row)] = (bg, bg)
            column += 1
    return cells


def check_pane(raster_path, pane_path, columns, rows):
    raster = read_raster(raster_path)
    left, top, pc, pr = layout(columns, rows, 8, 16, rows)
    picture = scaled(raster, pc, pr * 2)
    cells = parse_pane(pane_path)
    wrong = []
    lit = 0
    for r in range(pr):
        for c in range(pc):
            expected = (PALETTE[picture[r * 2][c]], PALETTE[picture[r * 2 + 1][c]])
            if expected != ((0, 0, 0), (0, 0, 0)):
                lit += 1
            got = cells.get((left + c, top + r))
            if got != expected:
                wrong.append(f'cell {left + c},{top + r}: {got}, expected {expected}')
    seed = [(c, r) for r in range(pr) for c in range(pc)
            if 15 in (picture[r * 2][c], picture[r * 2 + 1][c])]
    return wrong, lit, seed, (left, top, pc, pr)


def sixel_shown(rgb):
    return tuple((round(v * 100 / 255) * 255 + 50) // 100 for v in rgb)


def check_image(shown, raster_path, capture_path, width, height, columns, rows, cell_w, cell_h):
    raster = read_raster(raster_path)
    data = open(capture_path, 'rb').read()
    assert len(data) == width * height * 3, 'capture size'
    left, top, pc, pr = layout(columns, rows, cell_w, cell_h, rows - 1)
    pw, ph = pc * cell_w, pr * cell_h
    picture = scaled(raster, pw, ph)
    wrong = []
    lit = 0
    seed = 0
    for y in range(ph):
        for x in range(pw):
            index = picture[y][x]
            X, Y = left * cell_w + x, top * cell_h + y
            got = tuple(data[(Y * width + X) * 3:(Y * width + X) * 3 + 3])
            expected = shown(PALETTE[index])
            if index != 0:
                lit += 1
            if index == 15 and got == (255, 255, 255):
                seed += 1
            if got != expected and len(wrong) < 20:
                wrong.append(f'pixel {X},{Y}: {got}, expected {expected} (colour {index})')
    return wrong, lit, seed


def main():
    if sys.argv[1] == 'pane':
        wrong, lit, seed, where = check_pane(sys.argv[2], sys.argv[3], int(sys.argv[4]),
                                             int(sys.argv[5]))
        print(f'picture at {where}: {lit} lit cells, seed in {seed}, {len(wrong)} wrong')
        for line in wrong[:20]:
            print(line)
        # A walker's trail can wipe out the seed point (its last slot plots black), so the seed
        # is checked only where the screenshot still has it.
        sys.exit(0 if not wrong and lit > len(seed) else 1)
    if sys.argv[1] in ('sixel', 'exact'):
        shown = sixel_shown if sys.argv[1] == 'sixel' else (lambda rgb: rgb)
        wrong, lit, seed = check_image(shown, sys.argv[2], sys.argv[3], *map(int, sys.argv[4:10]))
        print(f'{lit} lit pixels, {seed} seed pixels in white, {len(wrong)} wrong')
        for line in wrong:
            print(line)
        sys.exit(0 if not wrong and lit > seed else 1)  # the seed, where it stands, is among them
    sys.exit(__doc__)


if __name__ == '__main__':
    main()
