#!/usr/bin/python3
"""Cuts the time-zone selector's zone layers out of Resources/res/timezones.png
into Resources/res/zones/, so that the program never reads the whole stack:

zones/layer-NN.png  layer NN (from 00) of the stack, a picture of the size of
                    one layer (a third of the world map); the selector reads
                    a layer when the mouse first lies over it.
zones/index.png     one grey pixel per pixel of a layer: 0 where no layer's
                    alpha is above 10, else 1 + the first layer whose alpha
                    there is above 10 (the layer under the mouse). Read with
                    the world map.

The layer height is the world map's (worldmap.png) height divided by 3, as
the program has it. Run again after changing timezones.png (make-world-map.py
runs it); the files come out byte for byte the same from the same picture.

Needs: python3-pil.
"""
import os
import sys

from PIL import Image

RES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resources", "res")
# Alpha above which a pixel belongs to its layer.
LAYER_ALPHA = 10


def cut(res=RES):
    with Image.open(os.path.join(res, "worldmap.png")) as world:
        layer_height = world.size[1] // 3
    stack = Image.open(os.path.join(res, "timezones.png")).convert("RGBA")
    width, height = stack.size
    layers = (height + layer_height - 1) // layer_height
    if layers > 255:
        sys.exit("timezones.png holds %d layers: the index takes 255 at most" % layers)
    folder = os.path.join(res, "zones")
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(folder):
        if name.startswith("layer-") and name.endswith(".png"):
            os.remove(os.path.join(folder, name))

    alpha = stack.getchannel("A").tobytes()
    index = bytearray(width * layer_height)
    for layer in range(layers):
        top = layer * layer_height
        rows = min(layer_height, height - top)
        # A last layer cut short by the stack's end is filled up with
        # transparent rows, as the program's hover test sees it.
        piece = Image.new("RGBA", (width, layer_height), (0, 0, 0, 0))
        piece.paste(stack.crop((0, top, width, top + rows)), (0, 0))
        piece.save(os.path.join(folder, "layer-%02d.png" % layer), optimize=True)
        for y in range(rows):
            row = (top + y) * width
            for x in range(width):
                at = y * width + x
                if index[at] == 0 and alpha[row + x] > LAYER_ALPHA:
                    index[at] = layer + 1
    Image.frombytes("L", (width, layer_height), bytes(index)).save(os.path.join(folder, "index.png"),
                                                                   optimize=True)
    return layers


def main():
    print("%d zone layers cut" % cut())


if __name__ == "__main__":
    main()
