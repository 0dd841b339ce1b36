#!/usr/bin/python3
"""Draws the ripper's pictures into resources/Kestrun/pics: PNG buttons (normal, _Over,
_Down), BMP glyph strips (normal and disabled, magenta is transparent), leds, the menu
and tray image lists and the about picture. Plain Python, no imaging library."""

import math
import os

import pics_canvas
from pics_canvas import *

pics_canvas.OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "Kestrun", "pics")

# Tool bar and log viewer buttons.
png_button("BtnScanCD", lambda c: (disc(c, 13, 13, 12), c.circle(22, 22, 6, DARK), c.circle(22, 22, 4, (200, 230, 255, 255)),
                                   c.line(26, 26, 31, 31, 3, DARK)))
png_button("BtnCdInfo", lambda c: (disc(c, 13, 13, 12), down_arrow(c, 23, 14, 17, BLUE)))
png_button("BtnRipCD", lambda c: (disc(c, 13, 16, 12), right_arrow(c, 15, 21, 16, GREEN)))
png_button("BtnProcessCD", lambda c: (disc(c, 14, 14, 13), c.polygon([(22, 12), (30, 12), (25, 20), (30, 20), (19, 31),
                                                                       (22, 22), (18, 22)], ORANGE)))
png_button("BtnImpostazioni", lambda c: (gear(c, 16, 16, 14, (110, 115, 130, 255)), c.circle(16, 16, 3, WHITE)))
png_button("BtnSalva", lambda c: (c.rect(3, 3, 21, 21, BLUE), c.rect(7, 3, 17, 9, WHITE), c.rect(6, 13, 18, 21, (230, 230, 230, 255))), 24)
png_button("BtnConferma", lambda c: check_mark(c, 3, 3, 18, GREEN, 4), 24)
png_button("BtnAnnulla", lambda c: (c.line(5, 5, 19, 19, 4, RED), c.line(19, 5, 5, 19, 4, RED)), 24)

# Glyph strips of the speed buttons.
glyph("BtnPlay", lambda c: c.polygon([(4, 2), (14, 8), (4, 14)], GREEN))
glyph("BtnPause", lambda c: (c.rect(3, 2, 6.5, 14, BLUE), c.rect(9.5, 2, 13, 14, BLUE)))
glyph("BtnStop", lambda c: c.rect(3, 3, 13, 13, RED))
glyph("BtnPrev", lambda c: (c.rect(2, 3, 4, 13, BLUE), c.polygon([(14, 3), (5, 8), (14, 13)], BLUE)))
glyph("BtnNext", lambda c: (c.rect(12, 3, 14, 13, BLUE), c.polygon([(2, 3), (11, 8), (2, 13)], BLUE)))
glyph("BtnEject", lambda c: (c.polygon([(8, 2), (14, 9), (2, 9)], DARK), c.rect(2, 11, 14, 13.5, DARK)))
glyph("BtnCancel", lambda c: (c.line(3, 3, 13, 13, 3, RED), c.line(13, 3, 3, 13, 3, RED)))
glyph("BtnLog", lambda c: (c.rect(3, 1, 13, 15, DARK), c.rect(4, 2, 12, 14, WHITE),
                           [c.rect(5, y, 11, y + 1, BLUE) for y in (4, 7, 10)]))
glyph("BtnCheck", lambda c: (c.rect(1, 1, 15, 15, DARK), c.rect(2, 2, 14, 14, WHITE), check_mark(c, 3, 3, 10, GREEN, 2.5)))

# Glyph strips of the print preview's buttons.


def printer(c):
    c.rect(4, 1, 12, 6, WHITE)
    c.rect(4, 1, 12, 1.8, DARK)
    c.rect(1, 6, 15, 12, DARK)
    c.rect(2, 7, 14, 11, SILVER)
    c.circle(12.5, 8.5, 0.9, GREEN)
    c.rect(4, 10, 12, 15, WHITE)
    for y in (11.5, 13.5):
        c.rect(5, y, 11, y + 0.8, DARK)


def magnifier(c, sign=None):
    c.circle(6.5, 6.5, 5.5, DARK, hole=4.2)
    c.circle(6.5, 6.5, 4.2, (220, 235, 255, 255))
    c.line(10.5, 10.5, 15, 15, 2.6, DARK)
    if sign:
        c.rect(4, 6, 9, 7, BLUE)
    if sign == "+":
        c.rect(6, 4, 7, 9, BLUE)
    if sign == "=":
        c.rect(4, 4, 9, 5, BLUE)
        c.rect(4, 8, 9, 9, BLUE)


def page(c, x0=2, x1=12):
    c.rect(x0, 1, x1, 15, DARK)
    c.rect(x0 + 1, 2, x1 - 1, 14, WHITE)


def magnifier_small(c):
    c.circle(11, 10, 3.5, DARK, hole=2.4)
    c.circle(11, 10, 2.4, (220, 235, 255, 255))
    c.line(13.5, 12.5, 15.5, 15, 2, DARK)


glyph("BtnStampa", printer)
glyph("BtnImpostaStampa", lambda c: (printer(c), gear(c, 11.5, 11.5, 4.5, BLUE), c.circle(11.5, 11.5, 1.2, WHITE)))
glyph("BtnEsportaStampa", lambda c: (page(c), [c.rect(4, y, 10, y + 0.8, BLUE) for y in (4, 6.5, 9)], right_arrow(c, 7, 12, 9, GREEN)))
glyph("BtnZoomIn", lambda c: magnifier(c, "+"))
glyph("BtnNormalZoom", lambda c: magnifier(c, "="))
glyph("BtnZoomOut", lambda c: magnifier(c, "-"))
glyph("BtnPaginaPrecedente", lambda c: c.polygon([(12, 2), (4, 8), (12, 14)], BLUE))
glyph("BtnPaginaSuccessiva", lambda c: c.polygon([(4, 2), (12, 8), (4, 14)], BLUE))
glyph("BtnCercaTesto", lambda c: (page(c, 1, 11), [c.rect(3, y, 9, y + 0.8, DARK) for y in (4, 6.5, 9, 11.5)], magnifier_small(c)))
glyph("BtnChiudiPagina", lambda c: (c.line(3, 3, 13, 13, 3, RED), c.line(13, 3, 3, 13, 3, RED)))

# Leds of the status line.
for name, color in (("LedGreen", (30, 200, 60, 255)), ("LedYellow", (240, 200, 20, 255)), ("LedRed", (220, 30, 30, 255))):
    c = Canvas(14, 14)
    c.circle(7, 7, 6.5, DARK)
    c.circle(7, 7, 5.5, color)
    c.circle(5.5, 5.5, 1.8, (255, 255, 255, 170))
    save_png(c, name)

# Menu pictures by item tag - 1: play, pause, stop, next, previous, eject, scan, titles,
# rip selected, rip whole CD, exit, author, help.
menu = [
    icon(lambda c: c.polygon([(4, 2), (14, 8), (4, 14)], GREEN)),
    icon(lambda c: (c.rect(3, 2, 6.5, 14, BLUE), c.rect(9.5, 2, 13, 14, BLUE))),
    icon(lambda c: c.rect(3, 3, 13, 13, RED)),
    icon(lambda c: (c.rect(12, 3, 14, 13, BLUE), c.polygon([(2, 3), (11, 8), (2, 13)], BLUE))),
    icon(lambda c: (c.rect(2, 3, 4, 13, BLUE), c.polygon([(14, 3), (5, 8), (14, 13)], BLUE))),
    icon(lambda c: (c.polygon([(8, 2), (14, 9), (2, 9)], DARK), c.rect(2, 11, 14, 13.5, DARK))),
    icon(lambda c: (disc(c, 7, 7, 6.5), c.line(11, 11, 15, 15, 2.5, DARK))),
    icon(lambda c: (disc(c, 7, 7, 6.5), down_arrow(c, 12, 6, 9, BLUE))),
    icon(lambda c: (disc(c, 7, 8, 6.5), right_arrow(c, 7, 11, 9, GREEN))),
    icon(lambda c: (disc(c, 7, 7, 6.5), c.polygon([(11, 6), (15, 6), (13, 10), (15, 10), (10, 16), (11.5, 11), (9.5, 11)], ORANGE))),
    icon(lambda c: (c.rect(2, 2, 9, 14, DARK), c.rect(3, 3, 8, 13, (240, 230, 200, 255)), right_arrow(c, 7, 8, 8, RED))),
    icon(lambda c: (c.circle(8, 5, 3.5, BLUE), c.polygon([(2, 15), (3, 10), (13, 10), (14, 15)], BLUE))),
    icon(lambda c: (c.circle(8, 8, 7, BLUE), c.line(6, 5.5, 8.5, 4.5, 2, WHITE), c.line(8.5, 4.5, 9.5, 7, 2, WHITE),
                    c.line(9.5, 7, 8, 9, 2, WHITE), c.rect(7, 11, 9, 13, WHITE))),
]
save_png(strip(menu), "MenuPicList")

# Tray animation: a disc whose highlight turns; frame 0 is the resting picture.
frames = []
for i in range(4):
    c = Canvas(16, 16)
    disc(c, 8, 8, 7.5)
    a = i * math.pi / 2
    c.line(8 + 2 * math.cos(a), 8 + 2 * math.sin(a), 8 + 6.5 * math.cos(a), 8 + 6.5 * math.sin(a), 2, ORANGE)
    frames.append(c)
save_png(strip(frames), "TrayList")

# The about box's picture.
about = Canvas(64, 64)
disc(about, 30, 32, 27)
right_arrow(about, 34, 44, 28, GREEN)
save_png(about, "About")
