#!/usr/bin/python3
"""Draws Resources/res/resize-area.png, the picture a skin window shows
instead of its items while the user drags its size.

The window draws it over its whole area as a nine-part picture with
two-pixel margins: the two-pixel frame stays sharp at the window's edges
and the translucent middle is repeated over the rest. Run again after
changing the drawing; the PNG file is committed.
"""
import os
import sys

from PIL import Image

SIZE = 16
MARGIN = 2
FRAME = (255, 255, 255, 230)
FRAME_SHADE = (40, 60, 90, 230)
FILL = (70, 120, 200, 110)
TARGET = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resources", "res", "resize-area.png")


def main():
    image = Image.new("RGBA", (SIZE, SIZE), FILL)
    pixels = image.load()
    for y in range(SIZE):
        for x in range(SIZE):
            edge = min(x, y, SIZE - 1 - x, SIZE - 1 - y)
            if edge == 0:
                pixels[x, y] = FRAME_SHADE
            elif edge < MARGIN:
                pixels[x, y] = FRAME
    image.save(TARGET, optimize=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
