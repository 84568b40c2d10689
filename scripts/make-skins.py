#!/usr/bin/python3
"""Draws the pictures of the two default skins into Resources/skins/.

Duskline4 is made for desktops that show windows with per-pixel alpha: dark,
translucent panels with soft edges. Prismatica is made for desktops without
that: opaque panels whose corners are either fully drawn or fully empty, so
that a window shape cut at an alpha threshold looks clean.

Every picture is drawn at four times its size and scaled down, for smooth
edges. Run again after changing a drawing; the PNG files are committed
beside the skins' skin.xml files.
"""
import os
import sys

from PIL import Image, ImageDraw, ImageFilter

SCALE = 4
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resources", "skins")


def big(width, height):
    image = Image.new("RGBA", (width * SCALE, height * SCALE), (0, 0, 0, 0))
    return image, ImageDraw.Draw(image)


def small(image, width, height):
    return image.resize((width, height), Image.LANCZOS)


def hard_edges(image):
    """Alpha either 0 or 255: for windows whose shape is cut at a threshold."""
    alpha = image.getchannel("A").point(lambda a: 255 if a >= 128 else 0)
    image.putalpha(alpha)
    return image


def save(image, skin, name):
    folder = os.path.join(ROOT, skin)
    os.makedirs(folder, exist_ok=True)
    image.save(os.path.join(folder, name), optimize=True)


def panel(size, radius, fill, border, shadow=None, border_width=1):
    """A rounded panel; a nine-part image (the skin gives its margins)."""
    image, draw = big(size, size)
    inset = 0
    if shadow:
        # A soft shadow around the panel, inside the picture's edge.
        inset = 4 * SCALE
        mask = Image.new("L", image.size, 0)
        ImageDraw.Draw(mask).rounded_rectangle(
            (inset, inset + SCALE, image.size[0] - inset, image.size[1] - inset + SCALE),
            radius=radius * SCALE, fill=shadow)
        mask = mask.filter(ImageFilter.GaussianBlur(3 * SCALE))
        image.paste((0, 0, 0, 255), (0, 0), mask)
        draw = ImageDraw.Draw(image)
    box = (inset, inset, image.size[0] - inset - 1, image.size[1] - inset - 1)
    draw.rounded_rectangle(box, radius=radius * SCALE, fill=border)
    w = border_width * SCALE
    draw.rounded_rectangle((box[0] + w, box[1] + w, box[2] - w, box[3] - w), radius=(radius - border_width) * SCALE,
                           fill=fill)
    return small(image, size, size)


def chevron(size, pointing_left, colour):
    image, draw = big(size, size)
    s = size * SCALE
    if pointing_left:
        points = [(s * 0.62, s * 0.25), (s * 0.38, s * 0.5), (s * 0.62, s * 0.75)]
    else:
        points = [(s * 0.38, s * 0.25), (s * 0.62, s * 0.5), (s * 0.38, s * 0.75)]
    draw.line(points, fill=colour, width=int(s * 0.11), joint="curve")
    return small(image, size, size)


def button_strip(size, pointing_left, looks):
    """Three frames side by side: normal, pressed, hover."""
    strip = Image.new("RGBA", (size * 3, size), (0, 0, 0, 0))
    for index, (background, colour) in enumerate(looks):
        frame = Image.new("RGBA", (size, size), (0, 0, 0, 0))
        if background:
            back, draw = big(size, size)
            draw.ellipse((0, 0, size * SCALE - 1, size * SCALE - 1), fill=background)
            frame = small(back, size, size)
        frame.alpha_composite(chevron(size, pointing_left, colour))
        strip.paste(frame, (index * size, 0))
    return strip


def disc(size, fill, ring=None):
    image, draw = big(size, size)
    s = size * SCALE
    draw.ellipse((0, 0, s - 1, s - 1), fill=ring or fill)
    if ring:
        w = int(1.5 * SCALE)
        draw.ellipse((w, w, s - 1 - w, s - 1 - w), fill=fill)
    return small(image, size, size)


def duskline4():
    save(panel(64, 12, (22, 24, 34, 214), (255, 255, 255, 46), shadow=150), "Duskline4", "panel.png")
    looks = [(None, (200, 206, 225, 200)), ((255, 255, 255, 40), (255, 255, 255, 255)),
             ((255, 255, 255, 24), (255, 255, 255, 255))]
    save(button_strip(20, True, looks), "Duskline4", "button-prev.png")
    save(button_strip(20, False, looks), "Duskline4", "button-next.png")
    save(disc(28, (92, 150, 255, 235)), "Duskline4", "today.png")
    save(disc(28, (255, 255, 255, 0), ring=(92, 150, 255, 200)), "Duskline4", "event.png")


def prismatica():
    save(hard_edges(panel(64, 8, (246, 247, 251, 255), (168, 174, 192, 255))), "Prismatica", "panel.png")
    looks = [(None, (70, 76, 96, 255)), ((214, 220, 238, 255), (30, 34, 48, 255)),
             ((228, 232, 246, 255), (30, 34, 48, 255))]
    save(hard_edges(button_strip(20, True, looks)), "Prismatica", "button-prev.png")
    save(hard_edges(button_strip(20, False, looks)), "Prismatica", "button-next.png")
    save(disc(28, (74, 110, 230, 255)), "Prismatica", "today.png")
    save(disc(28, (255, 255, 255, 0), ring=(232, 96, 120, 255)), "Prismatica", "event.png")


def main():
    duskline4()
    prismatica()
    return 0


if __name__ == "__main__":
    sys.exit(main())
