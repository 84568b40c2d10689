#!/usr/bin/python3
"""Makes the tray icon's status overlays and the default alarm sound.

Resources/res/offline.png  12 x 12 badge drawn in the tray icon's bottom-left
                           corner while a calendar is offline.
Resources/res/sync.png     12 x 48: four 12 x 12 frames of a turning arrow,
                           stacked top to bottom, shown in turn while a
                           calendar synchronizes.
Resources/sounds/alarm.wav a short two-tone chime, 16-bit mono PCM.

Pictures are drawn at four times their size and scaled down so that the edges
are smooth. Run again after changing a drawing; the outputs are committed
beside the script.
"""
import math
import os
import struct
import wave

from PIL import Image, ImageDraw

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resources")
SIZE = 12
SCALE = 4
BIG = SIZE * SCALE


def offline():
    image = Image.new("RGBA", (BIG, BIG), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.ellipse((0, 0, BIG - 1, BIG - 1), fill=(90, 20, 20, 255))
    draw.ellipse((SCALE, SCALE, BIG - 1 - SCALE, BIG - 1 - SCALE), fill=(215, 45, 40, 255))
    bar = BIG // 2
    draw.rectangle((3 * SCALE, bar - SCALE, BIG - 3 * SCALE, bar + SCALE), fill=(255, 255, 255, 255))
    return image.resize((SIZE, SIZE), Image.LANCZOS)


def sync_frame(turn):
    image = Image.new("RGBA", (BIG, BIG), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.ellipse((0, 0, BIG - 1, BIG - 1), fill=(25, 70, 140, 255))
    start = turn * 90
    margin = 3 * SCALE
    box = (margin, margin, BIG - 1 - margin, BIG - 1 - margin)
    draw.arc(box, start, start + 270, fill=(255, 255, 255, 255), width=int(1.5 * SCALE))
    # The arrow head at the end of the arc.
    radius = (BIG - 2 * margin) / 2
    centre = BIG / 2
    end = math.radians(start + 270)
    tip = (centre + radius * math.cos(end), centre + radius * math.sin(end))
    along = end + math.pi / 2
    head = 2.5 * SCALE
    points = [
        (tip[0] + head * math.cos(along), tip[1] + head * math.sin(along)),
        (tip[0] + head * math.cos(end), tip[1] + head * math.sin(end)),
        (tip[0] - head * math.cos(end), tip[1] - head * math.sin(end)),
    ]
    draw.polygon(points, fill=(255, 255, 255, 255))
    return image.resize((SIZE, SIZE), Image.LANCZOS)


def sync():
    strip = Image.new("RGBA", (SIZE, 4 * SIZE), (0, 0, 0, 0))
    for turn in range(4):
        strip.paste(sync_frame(turn), (0, turn * SIZE))
    return strip


def chime(path):
    rate = 22050
    tones = [(880.0, 0.35), (660.0, 0.35), (880.0, 0.35), (660.0, 0.6)]
    samples = []
    for frequency, length in tones:
        count = int(rate * length)
        for i in range(count):
            t = i / rate
            # A soft start and a bell-like fall.
            envelope = min(1.0, i / (0.01 * rate)) * math.exp(-4.0 * t)
            value = envelope * (0.7 * math.sin(2 * math.pi * frequency * t) +
                                0.3 * math.sin(4 * math.pi * frequency * t))
            samples.append(int(max(-1.0, min(1.0, value)) * 20000))
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(b"".join(struct.pack("<h", s) for s in samples))


def main():
    os.makedirs(os.path.join(ROOT, "res"), exist_ok=True)
    os.makedirs(os.path.join(ROOT, "sounds"), exist_ok=True)
    offline().save(os.path.join(ROOT, "res", "offline.png"))
    sync().save(os.path.join(ROOT, "res", "sync.png"))
    chime(os.path.join(ROOT, "sounds", "alarm.wav"))


if __name__ == "__main__":
    main()
