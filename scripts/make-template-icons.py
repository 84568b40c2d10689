#!/usr/bin/python3
"""Draws the icons of the editors' "Template" menu into Resources/res/icons/:
brick.png (a template), brick_add.png (save as template), brick_delete.png
(delete a template) and brick_go.png (choose the default template).

16 x 16 pixels with alpha, drawn at four times the size and scaled down so
that the edges are smooth, in the colours of the other menu icons. Run
again after changing a drawing; the PNG files are committed beside the
script.
"""
import os

from PIL import Image, ImageDraw

SIZE = 16
SCALE = 4
BIG = SIZE * SCALE

ICONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resources", "res", "icons")

INK = (52, 58, 70, 255)
BRICK = (200, 96, 56, 255)
BRICK_TOP = (232, 146, 104, 255)
MORTAR = (246, 226, 208, 255)
GREEN = (46, 150, 70, 255)
RED = (196, 48, 48, 255)
BLUE = (52, 112, 196, 255)
PAPER = (250, 250, 250, 255)


def px(value):
    return int(round(value * SCALE))


def line(draw, points, fill=INK, width=1.5):
    draw.line([(px(x), px(y)) for x, y in points], fill=fill, width=px(width), joint="curve")


def brick(draw):
    """A brick seen from the front and above: a lighter top face and the
    front face with two mortar joints."""
    draw.polygon([(px(1.5), px(6)), (px(4.5), px(3)), (px(14.5), px(3)), (px(11.5), px(6))], fill=BRICK_TOP,
                 outline=INK, width=px(0.8))
    draw.polygon([(px(11.5), px(6)), (px(14.5), px(3)), (px(14.5), px(9.5)), (px(11.5), px(12.5))], fill=BRICK,
                 outline=INK, width=px(0.8))
    draw.rectangle((px(1.5), px(6), px(11.5), px(12.5)), fill=BRICK, outline=INK, width=px(0.8))
    line(draw, [(2, 9.2), (11, 9.2)], MORTAR, 0.8)
    line(draw, [(6.5, 6.5), (6.5, 9)], MORTAR, 0.8)
    line(draw, [(4, 9.5), (4, 12)], MORTAR, 0.8)
    line(draw, [(9, 9.5), (9, 12)], MORTAR, 0.8)


def badge(draw, fill):
    draw.ellipse((px(8), px(8), px(15.6), px(15.6)), fill=fill, outline=PAPER, width=px(0.6))


def canvas():
    image = Image.new("RGBA", (BIG, BIG), (0, 0, 0, 0))
    return image, ImageDraw.Draw(image)


def draw_brick():
    image, draw = canvas()
    brick(draw)
    return image


def draw_add():
    image, draw = canvas()
    brick(draw)
    badge(draw, GREEN)
    line(draw, [(9.9, 11.8), (13.7, 11.8)], PAPER, 1.4)
    line(draw, [(11.8, 9.9), (11.8, 13.7)], PAPER, 1.4)
    return image


def draw_delete():
    image, draw = canvas()
    brick(draw)
    badge(draw, RED)
    line(draw, [(10.3, 10.3), (13.3, 13.3)], PAPER, 1.4)
    line(draw, [(10.3, 13.3), (13.3, 10.3)], PAPER, 1.4)
    return image


def draw_go():
    image, draw = canvas()
    brick(draw)
    badge(draw, BLUE)
    draw.polygon([(px(10.2), px(9.9)), (px(14), px(11.8)), (px(10.2), px(13.7))], fill=PAPER)
    return image


ICONS_TABLE = [
    ("brick.png", draw_brick),
    ("brick_add.png", draw_add),
    ("brick_delete.png", draw_delete),
    ("brick_go.png", draw_go),
]


def main():
    os.makedirs(ICONS, exist_ok=True)
    for name, draw in ICONS_TABLE:
        draw().resize((SIZE, SIZE), Image.LANCZOS).save(os.path.join(ICONS, name), optimize=True)


if __name__ == "__main__":
    main()
