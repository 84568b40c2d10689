#!/usr/bin/python3
"""Draws the pictures of the INI test skin "Harbour" (tests/data/skin-ini/Harbour):
the calendar, event list, task list and message box backgrounds, the two
month buttons (three states side by side) and a small badge. Run from the
repository's root; the outputs are committed beside the skin's INI file."""

import os

from PIL import Image, ImageDraw

FOLDER = os.path.join("tests", "data", "skin-ini", "Harbour")


def panel(name, size, fill, border, radius=12):
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle((0, 0, size[0] - 1, size[1] - 1), radius=radius, fill=fill, outline=border, width=2)
    image.save(os.path.join(FOLDER, name))


def arrow_strip(name, pointing_right):
    # Normal, pressed and hover, 18 x 18 each.
    states = [(200, 210, 230, 255), (120, 200, 255, 255), (255, 255, 255, 255)]
    image = Image.new("RGBA", (18 * 3, 18), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    for index, colour in enumerate(states):
        left = index * 18
        draw.ellipse((left + 1, 1, left + 16, 16), outline=colour, width=2)
        if pointing_right:
            points = [(left + 7, 5), (left + 12, 9), (left + 7, 13)]
        else:
            points = [(left + 11, 5), (left + 6, 9), (left + 11, 13)]
        draw.polygon(points, fill=colour)
    image.save(os.path.join(FOLDER, name))


def badge(name):
    image = Image.new("RGBA", (22, 22), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.ellipse((1, 1, 20, 20), fill=(240, 180, 60, 255), outline=(120, 70, 10, 255), width=2)
    draw.line((6, 11, 10, 15, 16, 6), fill=(60, 30, 0, 255), width=3)
    image.save(os.path.join(FOLDER, name))


def main():
    os.makedirs(FOLDER, exist_ok=True)
    panel("background.png", (230, 210), (22, 40, 72, 235), (110, 150, 210, 255))
    panel("eventlist.png", (200, 120), (20, 70, 80, 230), (90, 190, 200, 255))
    panel("todo.png", (200, 120), (70, 30, 80, 230), (190, 120, 210, 255))
    panel("alarm.png", (220, 70), (90, 30, 30, 240), (230, 120, 110, 255), radius=8)
    arrow_strip("next.png", True)
    arrow_strip("prev.png", False)
    badge("badge.png")


if __name__ == "__main__":
    main()
