#!/usr/bin/python3
"""Draws the built-in pictures every skin has (Resources/res):

trayicon-mac.png    31 frames of 22 x 22 side by side: the menu-bar icon,
                    a calendar leaf showing the day of the month (frame n is
                    day n).
trayicon-large.png  31 frames of 32 x 32 side by side: the same leaf for the
                    tray icon.
globe.png           3 frames of 14 x 14: the link button of list rows and
                    schedule boxes (normal, under the mouse, pressed).
schedule-drag-area.png  8 x 8 frame (2-pixel margins) of the box that
                    shows where a dragged schedule event lands.
list-drag-start.png 16 x 16 frame (5-pixel margins) around a dragged task.
list-drag-target.png 24 x 4 insertion bar (12-pixel head, 2-pixel end)
                    where a dragged task is dropped.
transparent.png     16 x 16, every pixel fully transparent: the picture of
                    buttons that must not be seen (the dismiss area over an
                    INI skin's alarm window).

Pictures are drawn at four times their size and scaled down so that edges
are smooth. Run again after changing a drawing; the outputs are committed.
"""
import os

from PIL import Image, ImageDraw, ImageFont

RES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resources", "res")
SCALE = 4
ACCENT = (66, 104, 214, 255)


def font(size):
    for name in ("DejaVuSans-Bold.ttf", "LiberationSans-Bold.ttf"):
        try:
            return ImageFont.truetype(name, size)
        except OSError:
            pass
    return ImageFont.load_default()


def leaf(size, day):
    big = size * SCALE
    image = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    pad = big // 16
    radius = big // 6
    draw.rounded_rectangle((pad, pad, big - 1 - pad, big - 1 - pad), radius=radius, fill=(250, 250, 252, 255),
                           outline=(60, 64, 80, 255), width=max(SCALE, big // 22))
    band = big // 4
    draw.rounded_rectangle((pad, pad, big - 1 - pad, pad + band), radius=radius, fill=ACCENT)
    draw.rectangle((pad, pad + band // 2, big - 1 - pad, pad + band), fill=ACCENT)
    text = str(day)
    face = font(int(big * 0.5))
    box = draw.textbbox((0, 0), text, font=face)
    x = (big - (box[2] - box[0])) / 2 - box[0]
    y = pad + band + (big - pad - band - (box[3] - box[1])) / 2 - box[1]
    draw.text((x, y), text, fill=(40, 44, 60, 255), font=face)
    return image.resize((size, size), Image.LANCZOS)


def strip(frames):
    width = sum(f.width for f in frames)
    image = Image.new("RGBA", (width, frames[0].height), (0, 0, 0, 0))
    x = 0
    for frame in frames:
        image.paste(frame, (x, 0))
        x += frame.width
    return image


def globe(state):
    size = 14
    big = size * SCALE
    image = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    colour = [(70, 110, 200, 255), (40, 140, 240, 255), (30, 70, 150, 255)][state]
    line = SCALE + 1
    draw.ellipse((SCALE, SCALE, big - 1 - SCALE, big - 1 - SCALE), outline=colour, width=line)
    draw.ellipse((big * 0.33, SCALE, big * 0.67, big - 1 - SCALE), outline=colour, width=line)
    draw.line((SCALE, big / 2, big - 1 - SCALE, big / 2), fill=colour, width=line)
    return image.resize((size, size), Image.LANCZOS)


def frame(size, border, fill):
    image = Image.new("RGBA", (size, size), fill)
    draw = ImageDraw.Draw(image)
    draw.rectangle((0, 0, size - 1, size - 1), outline=border)
    return image


def insertion_bar():
    image = Image.new("RGBA", (24, 4), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.polygon([(0, 0), (6, 1), (6, 2), (0, 3)], fill=ACCENT)
    draw.rectangle((6, 1, 23, 2), fill=ACCENT)
    return image


def main():
    strip([leaf(22, day) for day in range(1, 32)]).save(os.path.join(RES, "trayicon-mac.png"))
    strip([leaf(32, day) for day in range(1, 32)]).save(os.path.join(RES, "trayicon-large.png"))
    strip([globe(state) for state in range(3)]).save(os.path.join(RES, "globe.png"))
    frame(8, (66, 104, 214, 230), (66, 104, 214, 70)).save(os.path.join(RES, "schedule-drag-area.png"))
    frame(16, (66, 104, 214, 255), (66, 104, 214, 40)).save(os.path.join(RES, "list-drag-start.png"))
    insertion_bar().save(os.path.join(RES, "list-drag-target.png"))
    Image.new("RGBA", (16, 16), (0, 0, 0, 0)).save(os.path.join(RES, "transparent.png"))


if __name__ == "__main__":
    main()
