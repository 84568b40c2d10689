#!/usr/bin/python3
"""Draws the developer sample picture SampleFiles/Months-English.png: the
twelve month names on coloured tiles with a transparent margin, which the
control window's rotation timing turns 200 times."""
import os
from PIL import Image, ImageDraw, ImageFont

MONTHS = ["January", "February", "March", "April", "May", "June", "July",
          "August", "September", "October", "November", "December"]


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    width, height = 480, 320
    picture = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    draw = ImageDraw.Draw(picture)
    try:
        font = ImageFont.truetype("DejaVuSans.ttf", 18)
    except OSError:
        font = ImageFont.load_default()
    columns, rows = 3, 4
    tile_w, tile_h = (width - 40) // columns, (height - 40) // rows
    for index, name in enumerate(MONTHS):
        col, row = index % columns, index // columns
        x, y = 20 + col * tile_w, 20 + row * tile_h
        hue = index * 30
        colour = tuple(int(128 + 100 * c) for c in (
            ((hue + 0) % 360) / 360.0, ((hue + 120) % 360) / 360.0, ((hue + 240) % 360) / 360.0))
        draw.rounded_rectangle([x + 3, y + 3, x + tile_w - 3, y + tile_h - 3], radius=8,
                               fill=colour + (200,))
        draw.text((x + 12, y + tile_h // 2 - 10), name, fill=(20, 20, 20, 255), font=font)
    target = os.path.join(root, "SampleFiles")
    os.makedirs(target, exist_ok=True)
    picture.save(os.path.join(target, "Months-English.png"))


if __name__ == "__main__":
    main()
