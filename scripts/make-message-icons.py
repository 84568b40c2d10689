#!/usr/bin/python3
"""Draws the message box's four icons into Resources/res/.

icon-warning.png, icon-error.png, icon-question.png, icon-information.png:
32 x 32 pixels with alpha, drawn at four times the size and scaled down so
that the edges are smooth. Run again after changing a drawing; the PNG files
are committed beside the script.
"""
import os
import sys

from PIL import Image, ImageDraw

SIZE = 32
SCALE = 4
BIG = SIZE * SCALE

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resources", "res")


def canvas():
    image = Image.new("RGBA", (BIG, BIG), (0, 0, 0, 0))
    return image, ImageDraw.Draw(image)


def disc(draw, fill, outline):
    margin = 2 * SCALE
    draw.ellipse((margin, margin, BIG - margin, BIG - margin), fill=outline)
    inner = margin + SCALE * 3 // 2
    draw.ellipse((inner, inner, BIG - inner, BIG - inner), fill=fill)


def save(image, name):
    small = image.resize((SIZE, SIZE), Image.LANCZOS)
    small.save(os.path.join(ROOT, name), optimize=True)


def warning():
    image, draw = canvas()
    top = (BIG // 2, 2 * SCALE)
    left = (2 * SCALE, BIG - 4 * SCALE)
    right = (BIG - 2 * SCALE, BIG - 4 * SCALE)
    draw.polygon([top, left, right], fill=(150, 96, 0, 255))
    inset = 2 * SCALE
    draw.polygon([(top[0], top[1] + inset * 3 // 2), (left[0] + inset * 3 // 2, left[1] - inset // 2),
                  (right[0] - inset * 3 // 2, right[1] - inset // 2)], fill=(255, 196, 40, 255))
    w = 3 * SCALE // 2
    draw.rounded_rectangle((BIG // 2 - w, 11 * SCALE, BIG // 2 + w, 21 * SCALE), radius=w, fill=(40, 30, 10, 255))
    draw.ellipse((BIG // 2 - w, 23 * SCALE, BIG // 2 + w, 23 * SCALE + 2 * w), fill=(40, 30, 10, 255))
    save(image, "icon-warning.png")


def error():
    image, draw = canvas()
    disc(draw, (220, 50, 47, 255), (140, 20, 20, 255))
    width = 3 * SCALE
    a, b = 11 * SCALE, BIG - 11 * SCALE
    draw.line((a, a, b, b), fill=(255, 255, 255, 255), width=width)
    draw.line((a, b, b, a), fill=(255, 255, 255, 255), width=width)
    save(image, "icon-error.png")


def question():
    image, draw = canvas()
    disc(draw, (52, 120, 200, 255), (24, 64, 130, 255))
    white = (255, 255, 255, 255)
    width = 3 * SCALE
    box = (11 * SCALE, 8 * SCALE, BIG - 11 * SCALE, 18 * SCALE)
    draw.arc(box, start=180, end=405, fill=white, width=width)
    stem = BIG // 2
    draw.line((stem, 17 * SCALE, stem, 20 * SCALE), fill=white, width=width)
    r = 3 * SCALE // 2
    draw.ellipse((stem - r, 22 * SCALE, stem + r, 22 * SCALE + 2 * r), fill=white)
    save(image, "icon-question.png")


def information():
    image, draw = canvas()
    disc(draw, (52, 120, 200, 255), (24, 64, 130, 255))
    white = (255, 255, 255, 255)
    r = 3 * SCALE // 2
    x = BIG // 2
    draw.ellipse((x - r, 8 * SCALE, x + r, 8 * SCALE + 2 * r), fill=white)
    draw.rounded_rectangle((x - r, 13 * SCALE, x + r, 24 * SCALE), radius=SCALE // 2, fill=white)
    save(image, "icon-information.png")


def main():
    os.makedirs(ROOT, exist_ok=True)
    warning()
    error()
    question()
    information()
    return 0


if __name__ == "__main__":
    sys.exit(main())
