#!/usr/bin/python3
"""Draws the About page's pictures into Resources/res/.

logo-large.png    128 x 128, the program's logo: a calendar page with a
                  blue head, two binder rings and a grid of days, one of
                  them marked.
about-artwork.png 120 x 40, the mark of the program's artwork (its menu
                  icons and its application icon, all drawn by the scripts
                  of this folder): three overlapping discs and a brush
                  stroke.

Both have alpha and read on the light and on the dark page. They are drawn
at four times the size and scaled down so that the edges are smooth. Run
again after changing a drawing; the PNG files are committed beside the
script.
"""
import os

from PIL import Image, ImageDraw

SCALE = 4
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resources", "res")

BLUE = (52, 112, 196, 255)
DARK_BLUE = (30, 70, 140, 255)
PAPER = (250, 250, 250, 255)
LINE = (200, 206, 216, 255)
RED = (214, 64, 56, 255)
SHADOW = (0, 0, 0, 60)
RING = (90, 96, 110, 255)


def save(image, size, name):
    image.resize(size, Image.LANCZOS).save(os.path.join(ROOT, name), optimize=True)


def logo():
    size = 128
    big = size * SCALE
    image = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    s = SCALE
    draw.rounded_rectangle((14 * s, 20 * s, 120 * s, 124 * s), radius=12 * s, fill=SHADOW)
    draw.rounded_rectangle((8 * s, 14 * s, 116 * s, 118 * s), radius=12 * s, fill=PAPER, outline=DARK_BLUE,
                           width=2 * s)
    draw.rounded_rectangle((8 * s, 14 * s, 116 * s, 44 * s), radius=12 * s, fill=BLUE)
    draw.rectangle((8 * s, 32 * s, 116 * s, 44 * s), fill=BLUE)
    for x in (34, 90):
        draw.rounded_rectangle(((x - 4) * s, 6 * s, (x + 4) * s, 26 * s), radius=4 * s, fill=RING)
    # A grid of days, four columns by three rows; one is marked.
    left, top, cell = 18, 52, 22
    for row in range(3):
        for column in range(4):
            x = left + column * cell
            y = top + row * cell
            box = (x * s, y * s, (x + cell - 6) * s, (y + cell - 6) * s)
            if (row, column) == (1, 2):
                draw.ellipse(box, fill=RED)
            else:
                draw.rounded_rectangle(box, radius=3 * s, fill=LINE)
    save(image, (size, size), "logo-large.png")


def artwork():
    width, height = 120, 40
    image = Image.new("RGBA", (width * SCALE, height * SCALE), (0, 0, 0, 0))
    s = SCALE
    for index, colour in enumerate(((52, 112, 196, 190), (46, 150, 70, 190), (214, 64, 56, 190))):
        layer = Image.new("RGBA", image.size, (0, 0, 0, 0))
        x = 6 + index * 16
        ImageDraw.Draw(layer).ellipse((x * s, 6 * s, (x + 28) * s, 34 * s), fill=colour)
        image = Image.alpha_composite(image, layer)
    draw = ImageDraw.Draw(image)
    points = [(66 + i, 26 - 10 * ((i / 48.0) * (1 - i / 48.0)) * 4) for i in range(0, 49, 2)]
    draw.line([(x * s, y * s) for x, y in points], fill=(120, 128, 140, 255), width=4 * s, joint="curve")
    save(image, (width, height), "about-artwork.png")


def main():
    logo()
    artwork()


if __name__ == "__main__":
    main()
