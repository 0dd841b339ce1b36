"""What the scripts that draw the programs' pictures share: an anti-aliased RGBA canvas,
PNG and BMP writers, strips and a few common shapes. Plain Python, no imaging library."""

import math
import os
import struct
import zlib

# The folder the pictures go to; each drawing script sets it.
OUT = None
SS = 4  # supersampling per axis


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[(0, 0, 0, 0)] * w for _ in range(h)]

    def blend(self, x, y, color, cover):
        if cover <= 0 or not (0 <= x < self.w and 0 <= y < self.h):
            return
        r, g, b, a = color
        a = a * cover
        dr, dg, db, da = self.px[y][x]
        out_a = a + da * (1 - a / 255.0)
        if out_a <= 0:
            return
        mix = lambda s, d: (s * a + d * da * (1 - a / 255.0)) / out_a
        self.px[y][x] = (int(mix(r, dr)), int(mix(g, dg)), int(mix(b, db)), int(out_a))

    def shape(self, inside, color):
        """Fills every pixel by the share of its sub-samples for which inside(x, y) holds."""
        for y in range(self.h):
            for x in range(self.w):
                hits = 0
                for sy in range(SS):
                    for sx in range(SS):
                        if inside(x + (sx + 0.5) / SS, y + (sy + 0.5) / SS):
                            hits += 1
                self.blend(x, y, color, hits / (SS * SS))

    def circle(self, cx, cy, r, color, hole=0.0):
        self.shape(lambda x, y: hole * hole <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r, color)

    def rect(self, x0, y0, x1, y1, color):
        self.shape(lambda x, y: x0 <= x <= x1 and y0 <= y <= y1, color)

    def polygon(self, points, color):
        def inside(x, y):
            n, c = len(points), False
            for i in range(n):
                (xa, ya), (xb, yb) = points[i], points[(i + 1) % n]
                if (ya > y) != (yb > y) and x < (xb - xa) * (y - ya) / (yb - ya) + xa:
                    c = not c
            return c
        self.shape(inside, color)

    def line(self, x0, y0, x1, y1, width, color):
        def inside(x, y):
            dx, dy = x1 - x0, y1 - y0
            t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
            return (x - x0 - t * dx) ** 2 + (y - y0 - t * dy) ** 2 <= (width / 2) ** 2
        self.shape(inside, color)

    def mapped(self, f):
        out = Canvas(self.w, self.h)
        out.px = [[f(p) for p in row] for row in self.px]
        return out

    def shifted(self, dx, dy):
        out = Canvas(self.w, self.h)
        for y in range(self.h):
            for x in range(self.w):
                if 0 <= x - dx < self.w and 0 <= y - dy < self.h:
                    out.px[y][x] = self.px[y - dy][x - dx]
        return out


def save_png(canvas, name):
    raw = b"".join(b"\0" + b"".join(struct.pack("4B", *p) for p in row) for row in canvas.px)
    chunk = lambda tag, data: struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", canvas.w, canvas.h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(os.path.join(OUT, name + ".png"), "wb") as f:
        f.write(data)


def save_bmp(canvas, name, background=(255, 0, 255), face=(236, 236, 236)):
    """24-bit BMP on a magenta background, which the glyph loader makes transparent. Half
    covered edge pixels are mixed with a button face rather than magenta, so no pink fringe
    shows."""
    row_size = (canvas.w * 3 + 3) & ~3
    rows = []
    for row in reversed(canvas.px):
        line = b""
        for r, g, b, a in row:
            k = a / 255.0
            mix = [int(c * k + f * (1 - k)) if a >= 96 else bg for c, f, bg in zip((r, g, b), face, background)]
            line += struct.pack("3B", mix[2], mix[1], mix[0])
        rows.append(line + b"\0" * (row_size - len(line)))
    pixels = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, canvas.w, canvas.h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(os.path.join(OUT, name + ".bmp"), "wb") as f:
        f.write(header + info + pixels)


def strip(canvases):
    out = Canvas(sum(c.w for c in canvases), canvases[0].h)
    left = 0
    for c in canvases:
        for y in range(c.h):
            out.px[y][left:left + c.w] = c.px[y]
        left += c.w
    return out


def brighter(c, amount=40):
    return c.mapped(lambda p: (min(255, p[0] + amount), min(255, p[1] + amount), min(255, p[2] + amount), p[3]))


def grey(c):
    def g(p):
        v = int(0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2])
        v = 128 + (v - 128) // 3
        return (v, v, v, p[3])
    return c.mapped(g)


SILVER = (200, 205, 215, 255)
RIM = (120, 125, 140, 255)
BLUE = (40, 100, 200, 255)
GREEN = (40, 160, 60, 255)
RED = (200, 40, 40, 255)
ORANGE = (235, 140, 20, 255)
DARK = (50, 55, 65, 255)
YELLOW = (235, 200, 30, 255)
WHITE = (255, 255, 255, 255)


def disc(c, cx, cy, r):
    c.circle(cx, cy, r, RIM)
    c.circle(cx, cy, r - 1, SILVER)
    c.circle(cx, cy, r * 0.45, (170, 200, 235, 255))
    c.circle(cx, cy, r * 0.18, WHITE)


def right_arrow(c, x, y, size, color):
    c.polygon([(x, y - size * 0.25), (x + size * 0.5, y - size * 0.25), (x + size * 0.5, y - size * 0.5),
               (x + size, y), (x + size * 0.5, y + size * 0.5), (x + size * 0.5, y + size * 0.25),
               (x, y + size * 0.25)], color)


def down_arrow(c, x, y, size, color):
    c.polygon([(x - size * 0.25, y), (x + size * 0.25, y), (x + size * 0.25, y + size * 0.5),
               (x + size * 0.5, y + size * 0.5), (x, y + size), (x - size * 0.5, y + size * 0.5),
               (x - size * 0.25, y + size * 0.5)], color)


def gear(c, cx, cy, r, color):
    teeth = 8

    def inside(x, y):
        dx, dy = x - cx, y - cy
        d = math.hypot(dx, dy)
        angle = math.atan2(dy, dx) % (2 * math.pi / teeth)
        outer = r if angle < math.pi / teeth else r * 0.78
        return r * 0.32 <= d <= outer
    c.shape(inside, color)


def check_mark(c, x, y, s, color, width):
    c.line(x, y + s * 0.5, x + s * 0.35, y + s * 0.85, width, color)
    c.line(x + s * 0.35, y + s * 0.85, x + s, y + s * 0.1, width, color)


def png_button(name, draw, size=32):
    c = Canvas(size, size)
    draw(c)
    save_png(c, name)
    save_png(brighter(c), name + "_Over")
    save_png(c.shifted(1, 1).mapped(lambda p: (p[0] * 4 // 5, p[1] * 4 // 5, p[2] * 4 // 5, p[3])), name + "_Down")


def glyph(name, draw, size=16):
    c = Canvas(size, size)
    draw(c)
    save_bmp(strip([c, grey(c)]), name)


def icon(draw, size=16):
    c = Canvas(size, size)
    draw(c)
    return c
