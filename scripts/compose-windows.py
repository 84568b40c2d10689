#!/usr/bin/python3
"""Lays window pictures taken with xwd (32-bit windows keep their alpha)
over a wallpaper, as a compositor blends them, and writes the part of the
screen between left, top, right and bottom.

    compose-windows.py wallpaper.png output.png left top right bottom \
        window.xwd x y [window.xwd x y ...]

Windows come bottom first. A 32-bit window's pixels are premultiplied by
their alpha (the X convention for windows with an alpha channel); windows
of other depths are opaque."""
import struct
import sys

from PIL import Image


def read_xwd(path):
    data = open(path, "rb").read()
    header = struct.unpack(">25I", data[:100])
    header_size, depth, width, height = header[0], header[3], header[4], header[5]
    byte_order, bits_per_pixel, bytes_per_line, colours = header[7], header[11], header[12], header[19]
    if bits_per_pixel != 32:
        sys.exit("%s: %d bits per pixel are not read here" % (path, bits_per_pixel))
    pixels = data[header_size + colours * 12:]
    order = "<" if byte_order == 0 else ">"
    image = Image.new("RGBA", (width, height))
    out = image.load()
    for y in range(height):
        row = pixels[y * bytes_per_line:y * bytes_per_line + width * 4]
        for x, (value,) in enumerate(struct.iter_unpack(order + "I", row)):
            red, green, blue = (value >> 16) & 255, (value >> 8) & 255, value & 255
            alpha = (value >> 24) & 255 if depth == 32 else 255
            if 0 < alpha < 255:
                red, green, blue = (min(255, c * 255 // alpha) for c in (red, green, blue))
            out[x, y] = (red, green, blue, alpha)
    return image


def main(argv):
    wallpaper, output = argv[1], argv[2]
    left, top, right, bottom = (int(v) for v in argv[3:7])
    screen = Image.open(wallpaper).convert("RGBA")
    layers = argv[7:]
    for i in range(0, len(layers), 3):
        window = read_xwd(layers[i])
        screen.alpha_composite(window, (int(layers[i + 1]), int(layers[i + 2])))
    screen.crop((left, top, right, bottom)).convert("RGB").save(output)


if __name__ == "__main__":
    main(sys.argv)
