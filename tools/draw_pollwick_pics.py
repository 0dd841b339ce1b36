#!/usr/bin/python3
"""Draws the player's pictures into resources/Pollwick/pics: the menu image list by item tag,
the tray icon and the program's icon. Plain Python, no imaging library."""

import os

import pics_canvas
from pics_canvas import *

pics_canvas.OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "Pollwick", "pics")
os.makedirs(pics_canvas.OUT, exist_ok=True)


def note(c, color, k=1):
    """The note of the tray icon, k times as large."""
    c.circle(5 * k, 12 * k, 3 * k, color)
    c.circle(12 * k, 10.5 * k, 3 * k, color)
    c.rect(7 * k, 2 * k, 8.2 * k, 12 * k, color)
    c.rect(14 * k, 1 * k, 15.2 * k, 10.5 * k, color)
    c.polygon([(7 * k, 2 * k), (15.2 * k, 0.5 * k), (15.2 * k, 3 * k), (7 * k, 4.5 * k)], color)


# By tag: play, previous, next, pause, stop, add, hide, exit, colours, options, volume,
# checked entry (and recorder), rip CD, playlist.
images = [
    icon(lambda c: c.polygon([(4, 2), (14, 8), (4, 14)], GREEN)),
    icon(lambda c: (c.rect(2, 3, 4, 13, BLUE), c.polygon([(14, 3), (5, 8), (14, 13)], BLUE))),
    icon(lambda c: (c.rect(12, 3, 14, 13, BLUE), c.polygon([(2, 3), (11, 8), (2, 13)], BLUE))),
    icon(lambda c: (c.rect(3, 2, 6.5, 14, BLUE), c.rect(9.5, 2, 13, 14, BLUE))),
    icon(lambda c: c.rect(3, 3, 13, 13, RED)),
    icon(lambda c: (c.rect(6.5, 2, 9.5, 14, GREEN), c.rect(2, 6.5, 14, 9.5, GREEN))),
    icon(lambda c: (c.rect(2, 3, 14, 13, DARK), c.rect(3, 4, 13, 12, WHITE), c.rect(4, 10, 9, 11.5, BLUE))),
    icon(lambda c: (c.rect(2, 2, 9, 14, DARK), c.rect(3, 3, 8, 13, (240, 230, 200, 255)), right_arrow(c, 7, 8, 8, RED))),
    icon(lambda c: (c.circle(5, 6, 3.5, RED), c.circle(11, 6, 3.5, GREEN), c.circle(8, 11, 3.5, BLUE))),
    icon(lambda c: (gear(c, 8, 8, 7, (110, 115, 130, 255)), c.circle(8, 8, 2, WHITE))),
    icon(lambda c: (c.rect(2, 6, 5, 10, DARK), c.polygon([(5, 6), (10, 2), (10, 14), (5, 10)], DARK),
                    c.line(12, 5, 14, 3, 1.2, BLUE), c.line(12, 11, 14, 13, 1.2, BLUE))),
    icon(lambda c: check_mark(c, 2, 2, 12, GREEN, 2.5)),
    icon(lambda c: (disc(c, 7, 8, 6.5), right_arrow(c, 7, 11, 9, GREEN))),
    icon(lambda c: (c.rect(2, 2, 14, 14, DARK), c.rect(3, 3, 13, 13, WHITE),
                    [c.rect(5, y, 11, y + 1, BLUE) for y in (5, 8, 11)])),
]
save_png(strip(images), "Images")

tray = Canvas(16, 16)
note(tray, BLUE)
save_png(tray, "TrayIcon")

# The program's icon in the desktop's menus and file managers.
program = Canvas(48, 48)
note(program, BLUE, 3)
save_png(program, "Pollwick")
