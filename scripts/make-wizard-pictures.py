#!/usr/bin/python3
"""Draws the pictures of the new-calendar wizard and the Calendars page.

  Resources/res/wizard.png      116 x 260 side picture of the wizard: a
                                calendar sheet with a plus over a soft
                                blue gradient
  Resources/res/arrow-up.png    16 x 16 arrows of the Calendars page's Up
  Resources/res/arrow-down.png  and Down buttons (the program fades them
                                itself for the disabled look)
  Resources/throbber.gif        24 x 24 busy animation of the wizard's
                                action, 12 frames of a turning ring of dots;
                                a plain file beside resources.zrc

Shapes are drawn at four times their size and scaled down so that the edges
are smooth. Run again after changing a drawing; the files are committed
beside the script and come out byte for byte the same.
"""
import math
import os

from PIL import Image, ImageDraw

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resources")
RES = os.path.join(ROOT, "res")
SCALE = 4


def smooth(picture, size):
    return picture.resize(size, Image.LANCZOS)


def wizard():
    width, height = 116, 260
    big = Image.new("RGBA", (width * SCALE, height * SCALE))
    draw = ImageDraw.Draw(big)
    top, bottom = (58, 112, 186), (164, 200, 240)
    for y in range(height * SCALE):
        t = y / (height * SCALE - 1)
        colour = tuple(round(a + (b - a) * t) for a, b in zip(top, bottom)) + (255,)
        draw.line([(0, y), (width * SCALE, y)], fill=colour)
    s = SCALE
    # The sheet: a white page with a red band, two rings and a grid of days.
    x0, y0, x1, y1 = 18 * s, 70 * s, 98 * s, 160 * s
    draw.rounded_rectangle([x0 + 3 * s, y0 + 4 * s, x1 + 3 * s, y1 + 4 * s], 6 * s, fill=(20, 40, 80, 90))
    draw.rounded_rectangle([x0, y0, x1, y1], 6 * s, fill=(255, 255, 255, 255), outline=(40, 60, 100, 255),
                           width=2 * s)
    draw.rounded_rectangle([x0, y0, x1, y0 + 20 * s], 6 * s, fill=(206, 64, 60, 255))
    draw.rectangle([x0, y0 + 12 * s, x1, y0 + 20 * s], fill=(206, 64, 60, 255))
    for rx in (36, 80):
        draw.rounded_rectangle([rx * s - 3 * s, y0 - 8 * s, rx * s + 3 * s, y0 + 8 * s], 3 * s,
                               fill=(90, 96, 110, 255))
    for row in range(4):
        for column in range(5):
            cx = x0 + (10 + column * 15) * s
            cy = y0 + (32 + row * 15) * s
            draw.rectangle([cx - 4 * s, cy - 4 * s, cx + 4 * s, cy + 4 * s], fill=(196, 206, 222, 255))
    # The plus in a green disc at the sheet's corner.
    cx, cy, r = x1 - 2 * s, y1 - 2 * s, 16 * s
    draw.ellipse([cx - r, cy - r, cx + r, cy + r], fill=(46, 160, 84, 255), outline=(255, 255, 255, 255),
                 width=3 * s)
    arm, thick = 9 * s, 3 * s
    draw.rectangle([cx - arm, cy - thick, cx + arm, cy + thick], fill=(255, 255, 255, 255))
    draw.rectangle([cx - thick, cy - arm, cx + thick, cy + arm], fill=(255, 255, 255, 255))
    smooth(big, (width, height)).convert("RGB").save(os.path.join(RES, "wizard.png"), optimize=True)


def arrow(name, up):
    size = 16
    big = Image.new("RGBA", (size * SCALE, size * SCALE), (0, 0, 0, 0))
    draw = ImageDraw.Draw(big)
    s = SCALE
    colour = (52, 84, 140, 255)
    if up:
        head = [(8 * s, 2 * s), (14 * s, 9 * s), (2 * s, 9 * s)]
        stem = [6 * s, 8 * s, 10 * s, 14 * s]
    else:
        head = [(8 * s, 14 * s), (14 * s, 7 * s), (2 * s, 7 * s)]
        stem = [6 * s, 2 * s, 10 * s, 8 * s]
    draw.polygon(head, fill=colour)
    draw.rectangle(stem, fill=colour)
    smooth(big, (size, size)).save(os.path.join(RES, name), optimize=True)


def throbber():
    size, dots, frames = 24, 12, 12
    pictures = []
    for frame in range(frames):
        big = Image.new("RGB", (size * SCALE, size * SCALE), (255, 255, 255))
        draw = ImageDraw.Draw(big)
        centre = size * SCALE / 2
        for dot in range(dots):
            # The leading dot is darkest; those behind it fade to the page.
            age = (frame - dot) % dots
            shade = round(60 + 180 * age / (dots - 1))
            angle = 2 * math.pi * dot / dots - math.pi / 2
            x = centre + math.cos(angle) * 8.5 * SCALE
            y = centre + math.sin(angle) * 8.5 * SCALE
            r = 1.8 * SCALE
            draw.ellipse([x - r, y - r, x + r, y + r], fill=(shade, shade, shade))
        pictures.append(smooth(big, (size, size)).convert("P", palette=Image.ADAPTIVE, colors=64))
    pictures[0].save(os.path.join(ROOT, "throbber.gif"), save_all=True, append_images=pictures[1:],
                     duration=80, loop=0, optimize=False)


if __name__ == "__main__":
    wizard()
    arrow("arrow-up.png", True)
    arrow("arrow-down.png", False)
    throbber()
