#!/usr/bin/python3
"""Draws the pictures of the two default skins into Resources/skins/.

Duskline4 is made for desktops that show windows with per-pixel alpha: dark,
translucent panels with soft edges. Prismatica is made for desktops without
that: opaque panels whose corners are either fully drawn or fully empty, so
that a window shape cut at an alpha threshold looks clean.

Every picture that a window shows is drawn twice: at its own size and, as
"<name>-2x.png", at twice that size for large font scales (the skins choose
the picture by "#SCALE#"). The tray icons are strips of 31 frames, frame n
showing day n of the month.

Every picture is drawn at four times its size and scaled down, for smooth
edges. Run again after changing a drawing; the PNG files are committed
beside the skins' skin.xml files.
"""
import os
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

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


def save_both(draw, skin, name):
    """The picture at its size and at twice its size ("name-2x.png")."""
    save(draw(1), skin, name + ".png")
    save(draw(2), skin, name + "-2x.png")


def font(size):
    for name in ("LiberationSans-Bold.ttf", "DejaVuSans-Bold.ttf"):
        try:
            return ImageFont.truetype(name, size)
        except OSError:
            pass
    return ImageFont.load_default()


def panel(size, radius, fill, border, shadow=None, border_width=1, k=1):
    """A rounded panel; a nine-part image (the skin gives its margins)."""
    size, radius, border_width = size * k, radius * k, border_width * k
    image, draw = big(size, size)
    inset = 0
    if shadow:
        # A soft shadow around the panel, inside the picture's edge.
        inset = 4 * k * SCALE
        mask = Image.new("L", image.size, 0)
        ImageDraw.Draw(mask).rounded_rectangle(
            (inset, inset + k * SCALE, image.size[0] - inset, image.size[1] - inset + k * SCALE),
            radius=radius * SCALE, fill=shadow)
        mask = mask.filter(ImageFilter.GaussianBlur(3 * k * SCALE))
        image.paste((0, 0, 0, 255), (0, 0), mask)
        draw = ImageDraw.Draw(image)
    box = (inset, inset, image.size[0] - inset - 1, image.size[1] - inset - 1)
    draw.rounded_rectangle(box, radius=radius * SCALE, fill=border)
    w = border_width * SCALE
    draw.rounded_rectangle((box[0] + w, box[1] + w, box[2] - w, box[3] - w), radius=(radius - border_width) * SCALE,
                           fill=fill)
    return small(image, size, size)


def four_frames(frame):
    """The tooltip's background: one frame per side of the pointer that the
    tooltip opens to (above right, above left, below right, below left);
    here the same panel four times."""
    strip = Image.new("RGBA", (frame.width * 4, frame.height), (0, 0, 0, 0))
    for index in range(4):
        strip.paste(frame, (index * frame.width, 0))
    return strip


def chevron(size, pointing_left, colour):
    image, draw = big(size, size)
    s = size * SCALE
    if pointing_left:
        points = [(s * 0.62, s * 0.25), (s * 0.38, s * 0.5), (s * 0.62, s * 0.75)]
    else:
        points = [(s * 0.38, s * 0.25), (s * 0.62, s * 0.5), (s * 0.38, s * 0.75)]
    draw.line(points, fill=colour, width=int(s * 0.11), joint="curve")
    return small(image, size, size)


def plus(size, colour):
    image, draw = big(size, size)
    s = size * SCALE
    w = int(s * 0.11)
    draw.line([(s * 0.5, s * 0.27), (s * 0.5, s * 0.73)], fill=colour, width=w)
    draw.line([(s * 0.27, s * 0.5), (s * 0.73, s * 0.5)], fill=colour, width=w)
    return small(image, size, size)


def cross(size, colour):
    image, draw = big(size, size)
    s = size * SCALE
    w = int(s * 0.1)
    draw.line([(s * 0.32, s * 0.32), (s * 0.68, s * 0.68)], fill=colour, width=w)
    draw.line([(s * 0.32, s * 0.68), (s * 0.68, s * 0.32)], fill=colour, width=w)
    return small(image, size, size)


def button_strip(size, pointing_left, looks, glyph=None):
    """Three frames side by side: normal, pressed, hover. The glyph is a
    chevron pointing left or right, or the one given."""
    strip = Image.new("RGBA", (size * 3, size), (0, 0, 0, 0))
    for index, (background, colour) in enumerate(looks):
        frame = Image.new("RGBA", (size, size), (0, 0, 0, 0))
        if background:
            back, draw = big(size, size)
            draw.ellipse((0, 0, size * SCALE - 1, size * SCALE - 1), fill=background)
            frame = small(back, size, size)
        frame.alpha_composite(glyph(size, colour) if glyph else chevron(size, pointing_left, colour))
        strip.paste(frame, (index * size, 0))
    return strip


def disc(size, fill, ring=None, k=1):
    size = size * k
    image, draw = big(size, size)
    s = size * SCALE
    draw.ellipse((0, 0, s - 1, s - 1), fill=ring or fill)
    if ring:
        w = int(1.5 * k * SCALE)
        draw.ellipse((w, w, s - 1 - w, s - 1 - w), fill=fill)
    return small(image, size, size)


def box(width, height, radius, fill, border=None, stripe=None, k=1):
    """A rounded box, optionally with a border and a coloured stripe on its
    left side: schedule events, scroll bars, progress bars."""
    width, height, radius = width * k, height * k, radius * k
    image, draw = big(width, height)
    rect = (0, 0, width * SCALE - 1, height * SCALE - 1)
    draw.rounded_rectangle(rect, radius=radius * SCALE, fill=border or fill)
    if border:
        w = k * SCALE
        draw.rounded_rectangle((w, w, rect[2] - w, rect[3] - w), radius=max(0, radius - k) * SCALE, fill=fill)
    if stripe:
        mask = Image.new("L", image.size, 0)
        ImageDraw.Draw(mask).rounded_rectangle(rect, radius=radius * SCALE, fill=255)
        band = Image.new("L", image.size, 0)
        ImageDraw.Draw(band).rectangle((0, 0, 3 * k * SCALE - 1, rect[3]), fill=255)
        image.paste(stripe, (0, 0), ImageChops.multiply(mask, band))
    return small(image, width, height)


def line(width, colour, k=1):
    """A horizontal line one pixel high that fades out at both ends."""
    width = width * k
    image = Image.new("RGBA", (width, k), (0, 0, 0, 0))
    for x in range(width):
        edge = min(x + 1, width - x) / (width / 4)
        alpha = int(colour[3] * min(1.0, edge))
        for y in range(k):
            image.putpixel((x, y), colour[:3] + (alpha,))
    return image


def checkbox(done, border, fill, tick, k=1):
    """A task's box: empty while the task is open, ticked when it is done."""
    size = 14 * k
    image, draw = big(size, size)
    s = size * SCALE
    pad = 2 * k * SCALE
    draw.rounded_rectangle((pad, pad, s - 1 - pad, s - 1 - pad), radius=2 * k * SCALE, fill=border)
    w = k * SCALE + SCALE // 2
    draw.rounded_rectangle((pad + w, pad + w, s - 1 - pad - w, s - 1 - pad - w), radius=k * SCALE, fill=fill)
    if done:
        draw.line([(s * 0.3, s * 0.5), (s * 0.45, s * 0.66), (s * 0.74, s * 0.32)], fill=tick,
                  width=int(s * 0.12), joint="curve")
    return small(image, size, size)


def tray_strip(frame):
    """31 frames of 32 x 32 side by side, frame n for day n."""
    strip = Image.new("RGBA", (32 * 31, 32), (0, 0, 0, 0))
    for day in range(1, 32):
        strip.paste(frame(day), ((day - 1) * 32, 0))
    return strip


def tray_day(day, back, border, band, number, band_colours=None):
    """A calendar leaf with a coloured band at its top and the day's number."""
    size = 32
    image, draw = big(size, size)
    s = size * SCALE
    pad = 2 * SCALE
    draw.rounded_rectangle((pad, pad, s - 1 - pad, s - 1 - pad), radius=6 * SCALE, fill=border)
    draw.rounded_rectangle((pad + SCALE, pad + SCALE, s - 1 - pad - SCALE, s - 1 - pad - SCALE), radius=5 * SCALE,
                           fill=back)
    top = 7 * SCALE
    if band_colours:
        # A band running from the first colour to the second.
        left, right = band_colours
        for x in range(pad, s - pad):
            t = (x - pad) / (s - 2 * pad)
            colour = tuple(int(left[i] + (right[i] - left[i]) * t) for i in range(4))
            draw.line((x, pad + SCALE, x, pad + top), fill=colour)
        mask = Image.new("L", image.size, 0)
        ImageDraw.Draw(mask).rounded_rectangle((pad, pad, s - 1 - pad, s - 1 - pad), radius=6 * SCALE, fill=255)
        clipped = Image.new("RGBA", image.size, (0, 0, 0, 0))
        clipped.paste(image, (0, 0), mask)
        image = clipped
        draw = ImageDraw.Draw(image)
    elif band:
        draw.rectangle((pad + 3 * SCALE, pad + 2 * SCALE, s - 1 - pad - 3 * SCALE, pad + 3 * SCALE), fill=band)
    text = str(day)
    face = font(int(s * 0.5))
    bbox = draw.textbbox((0, 0), text, font=face)
    x = (s - (bbox[2] - bbox[0])) / 2 - bbox[0]
    y = pad + top + (s - 2 * pad - top - (bbox[3] - bbox[1])) / 2 - bbox[1]
    draw.text((x, y), text, fill=number, font=face)
    return small(image, size, size)


def tray_ring(day, ring, inside, number):
    """The day's number inside a ring."""
    size = 32
    image, draw = big(size, size)
    s = size * SCALE
    w = int(2.5 * SCALE)
    draw.ellipse((SCALE, SCALE, s - 1 - SCALE, s - 1 - SCALE), fill=ring)
    draw.ellipse((SCALE + w, SCALE + w, s - 1 - SCALE - w, s - 1 - SCALE - w), fill=inside)
    text = str(day)
    face = font(int(s * 0.46))
    bbox = draw.textbbox((0, 0), text, font=face)
    draw.text(((s - (bbox[2] - bbox[0])) / 2 - bbox[0], (s - (bbox[3] - bbox[1])) / 2 - bbox[1]), text,
              fill=number, font=face)
    return small(image, size, size)


def duskline4():
    skin = "Duskline4"
    save_both(lambda k: panel(64, 12, (22, 24, 34, 214), (255, 255, 255, 46), shadow=150, k=k), skin, "panel")
    save_both(lambda k: four_frames(panel(64, 12, (22, 24, 34, 230), (255, 255, 255, 60), shadow=150, k=k)), skin,
              "tooltip")
    looks = [(None, (200, 206, 225, 200)), ((255, 255, 255, 40), (255, 255, 255, 255)),
             ((255, 255, 255, 24), (255, 255, 255, 255))]
    save_both(lambda k: button_strip(20 * k, True, looks), skin, "button-prev")
    save_both(lambda k: button_strip(20 * k, False, looks), skin, "button-next")
    save_both(lambda k: button_strip(20 * k, False, looks, glyph=plus), skin, "button-add")
    save_both(lambda k: button_strip(20 * k, False, looks, glyph=cross), skin, "button-dismiss")
    save_both(lambda k: disc(28, (92, 150, 255, 235), k=k), skin, "today")
    save_both(lambda k: disc(28, (255, 255, 255, 0), ring=(92, 150, 255, 200), k=k), skin, "event")
    # Schedule and day-bar events, the scroll bar, the task progress bar and
    # the line between the days of the lists.
    save_both(lambda k: box(16, 16, 4, (72, 122, 230, 150), border=(150, 190, 255, 190), k=k), skin, "eventbox")
    save_both(lambda k: box(16, 16, 4, (255, 150, 110, 120), border=(255, 178, 132, 200), k=k), skin, "holidaybox")
    save_both(lambda k: box(6, 16, 3, (255, 255, 255, 26), k=k), skin, "scrollbar")
    save_both(lambda k: box(6, 16, 3, (255, 255, 255, 110), k=k), skin, "scrollthumb")
    save_both(lambda k: box(8, 4, 2, (132, 196, 255, 200), k=k), skin, "progress")
    save_both(lambda k: line(64, (255, 255, 255, 52), k=k), skin, "separator")
    save_both(lambda k: checkbox(False, (150, 160, 190, 230), (22, 24, 34, 120), None, k=k), skin, "task-open")
    save_both(lambda k: checkbox(True, (132, 196, 255, 255), (22, 24, 34, 120), (132, 196, 255, 255), k=k), skin,
              "task-done")
    save(tray_strip(lambda day: tray_day(day, (26, 28, 40, 235), (132, 196, 255, 255), (132, 196, 255, 255),
                                         (236, 240, 250, 255))), skin, "tray-day.png")
    save(tray_strip(lambda day: tray_ring(day, (132, 196, 255, 255), (26, 28, 40, 220), (236, 240, 250, 255))), skin, "tray-ring.png")


def prismatica():
    skin = "Prismatica"
    save_both(lambda k: hard_edges(panel(64, 8, (246, 247, 251, 255), (168, 174, 192, 255), k=k)), skin, "panel")
    save_both(lambda k: four_frames(hard_edges(panel(64, 1, (255, 253, 240, 255), (168, 174, 192, 255), k=k))), skin,
              "tooltip")
    looks = [(None, (70, 76, 96, 255)), ((214, 220, 238, 255), (30, 34, 48, 255)),
             ((228, 232, 246, 255), (30, 34, 48, 255))]
    save_both(lambda k: hard_edges(button_strip(20 * k, True, looks)), skin, "button-prev")
    save_both(lambda k: hard_edges(button_strip(20 * k, False, looks)), skin, "button-next")
    save_both(lambda k: hard_edges(button_strip(20 * k, False, looks, glyph=plus)), skin, "button-add")
    save_both(lambda k: hard_edges(button_strip(20 * k, False, looks, glyph=cross)), skin, "button-dismiss")
    save_both(lambda k: disc(28, (74, 110, 230, 255), k=k), skin, "today")
    save_both(lambda k: disc(28, (255, 255, 255, 0), ring=(232, 96, 120, 255), k=k), skin, "event")
    save_both(lambda k: hard_edges(box(16, 16, 3, (226, 232, 252, 255), border=(150, 166, 226, 255),
                                       stripe=(64, 96, 214, 255), k=k)), skin, "eventbox")
    save_both(lambda k: hard_edges(box(16, 16, 3, (255, 230, 236, 255), border=(232, 150, 170, 255),
                                       stripe=(214, 72, 100, 255), k=k)), skin, "holidaybox")
    save_both(lambda k: hard_edges(box(8, 16, 4, (232, 234, 242, 255), k=k)), skin, "scrollbar")
    save_both(lambda k: hard_edges(box(8, 16, 4, (168, 174, 192, 255), k=k)), skin, "scrollthumb")
    save_both(lambda k: hard_edges(box(8, 4, 2, (96, 128, 255, 255), k=k)), skin, "progress")
    save_both(lambda k: line(64, (206, 210, 224, 255), k=k), skin, "separator")
    save_both(lambda k: checkbox(False, (120, 126, 148, 255), (255, 255, 255, 255), None, k=k), skin, "task-open")
    save_both(lambda k: checkbox(True, (64, 96, 214, 255), (64, 96, 214, 255), (255, 255, 255, 255), k=k), skin,
              "task-done")
    save(tray_strip(lambda day: tray_day(day, (250, 250, 252, 255), (120, 126, 148, 255), None, (38, 42, 56, 255),
                                         band_colours=((255, 96, 128, 255), (96, 128, 255, 255)))),
         skin, "tray-day.png")
    save(tray_strip(lambda day: tray_ring(day, (64, 96, 214, 255), (250, 250, 252, 255), (38, 42, 56, 255))), skin, "tray-ring.png")


def main():
    duskline4()
    prismatica()
    return 0


if __name__ == "__main__":
    sys.exit(main())
