#!/usr/bin/python3
"""Draws the event and task editors' own pictures into Resources/res/.

speaker.png      16 x 16  the sound of an alarm row
add-alarm.png    24 x 24  the add-alarm button: a bell with a plus
add-alarm-dark.png        the same for dark mode (light ink)
link-closed.png  16 x 40  start and end linked: a closed chain
link-open.png    16 x 40  start and end apart: the chain open
remove.png       16 x 16  removes an attachment, closes the editor's tip

Drawn at four times the size and scaled down so that the edges are smooth.
Run again after changing a drawing; the PNG files are committed beside the
script.
"""
import os

from PIL import Image, ImageDraw

SCALE = 4
RES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resources", "res")

INK = (52, 58, 70, 255)
LIGHT_INK = (214, 218, 226, 255)
BLUE = (52, 112, 196, 255)
GREEN = (46, 150, 70, 255)
GREY = (150, 156, 166, 255)
PAPER = (250, 250, 250, 255)
YELLOW = (240, 190, 40, 255)


def canvas(width, height):
    image = Image.new("RGBA", (width * SCALE, height * SCALE), (0, 0, 0, 0))
    return image, ImageDraw.Draw(image)


def px(value):
    return int(round(value * SCALE))


def save(image, name):
    width, height = image.size
    image.resize((width // SCALE, height // SCALE), Image.LANCZOS).save(os.path.join(RES, name), optimize=True)


def line(draw, points, fill, width):
    draw.line([(px(x), px(y)) for x, y in points], fill=fill, width=px(width), joint="curve")


def disc(draw, cx, cy, r, fill):
    draw.ellipse((px(cx - r), px(cy - r), px(cx + r), px(cy + r)), fill=fill)


def speaker():
    image, draw = canvas(16, 16)
    draw.polygon([(px(2), px(6)), (px(5), px(6)), (px(9), px(2.5)), (px(9), px(13.5)), (px(5), px(10)),
                  (px(2), px(10))], fill=INK)
    for radius in (2.5, 5):
        draw.arc((px(9 - radius), px(8 - radius), px(9 + radius), px(8 + radius)), start=-50, end=50, fill=INK,
                 width=px(1.2))
    return image


def add_alarm(ink):
    image, draw = canvas(24, 24)
    # The bell: a dome on a flared rim, the clapper below.
    draw.pieslice((px(4), px(3), px(16), px(17)), start=180, end=360, fill=YELLOW, outline=ink, width=px(1.2))
    draw.polygon([(px(4), px(10)), (px(16), px(10)), (px(18), px(16)), (px(2), px(16))], fill=YELLOW)
    line(draw, [(4, 10), (2, 16), (18, 16), (16, 10)], ink, 1.2)
    disc(draw, 10, 18, 1.8, ink)
    disc(draw, 10, 2.8, 1.2, ink)
    disc(draw, 17.5, 17.5, 5.5, GREEN)
    line(draw, [(14.5, 17.5), (20.5, 17.5)], PAPER, 2)
    line(draw, [(17.5, 14.5), (17.5, 20.5)], PAPER, 2)
    return image


def chain_link(draw, top, ink):
    draw.rounded_rectangle((px(4.5), px(top), px(11.5), px(top + 13)), radius=px(3.5), outline=ink, width=px(2))


def link(closed):
    image, draw = canvas(16, 40)
    if closed:
        # Two links seen from the front, the one joining them from the side.
        chain_link(draw, 3, BLUE)
        chain_link(draw, 24, BLUE)
        draw.rounded_rectangle((px(6.8), px(11), px(9.2), px(29)), radius=px(1.2), fill=BLUE)
    else:
        chain_link(draw, 2, GREY)
        chain_link(draw, 25, GREY)
        for y in (17.5, 22.5):
            line(draw, [(8, y - 1.5), (8, y + 1.5)], GREY, 1.2)
    return image


def remove():
    image, draw = canvas(16, 16)
    disc(draw, 8, 8, 6.5, GREY)
    for a, b in (((5.2, 5.2), (10.8, 10.8)), ((5.2, 10.8), (10.8, 5.2))):
        line(draw, [a, b], PAPER, 1.8)
    return image


def main():
    save(speaker(), "speaker.png")
    save(add_alarm(INK), "add-alarm.png")
    save(add_alarm(LIGHT_INK), "add-alarm-dark.png")
    save(link(True), "link-closed.png")
    save(link(False), "link-open.png")
    save(remove(), "remove.png")


if __name__ == "__main__":
    main()
