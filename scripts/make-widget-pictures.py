#!/usr/bin/python3
"""Draws the pictures of the dialogs' picture buttons and the time-zone pin
into Resources/res/.

Side bars (the editor, the manager and the options dialog):
  button-settings-bg-normal.png   150 x 104 background of a page button; the
                                  side bar repeats it from the top, so it is
                                  the same in every row
  button-settings-bg-top.png      the same for the button below the selected
                                  one: a shadow along its top joins the tab
  button-settings-smallbg-*.png   32 x 32 background of the small icon-only
                                  buttons (help, reset)
  button-<dialog>-<page>-normal.png and -hover.png
                                  100 x 48 icons, drawn at (25, 15) on a page
                                  button; the glyph sits in the middle, so
                                  that it is centred over the label
  button-settings-help-*.png, button-settings-reset-*.png
                                  32 x 32 icons of the small buttons
Each of these has a "-dark" variant that the program takes in dark mode.

Search fields: search-clear-normal.png and -hover.png, 16 x 16 (no dark
variant: the program inverts it together with the search field).

Time-zone map: target.png (and target-dark.png), the 17 x 17 pin whose
middle pixel marks the chosen city.

Shapes are drawn at four times their size and scaled down so that the edges
are smooth. Run again after changing a drawing; the PNG files are committed
beside the script and come out byte for byte the same.
"""
import math
import os

from PIL import Image, ImageDraw

RES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resources", "res")
SCALE = 4

BAR_WIDTH = 150
BAR_HEIGHT = 104
ICON_WIDTH = 100
ICON_HEIGHT = 48
SMALL = 32

# Colours of each look: light and dark.
LOOKS = {
    "": {
        "bar_left": (233, 236, 242),
        "bar_right": (212, 218, 228),
        "bar_edge": (186, 193, 206),
        "shadow": (60, 70, 90),
        "small_face": (244, 246, 250),
        "small_edge": (178, 186, 200),
        "normal": (96, 106, 122, 255),
        "hover": (36, 108, 200, 255),
        "hover_fill": (200, 222, 250, 255),
    },
    "-dark": {
        "bar_left": (52, 56, 64),
        "bar_right": (40, 43, 50),
        "bar_edge": (24, 26, 30),
        "shadow": (0, 0, 0),
        "small_face": (62, 66, 76),
        "small_edge": (30, 32, 38),
        "normal": (168, 176, 190, 255),
        "hover": (120, 176, 255, 255),
        "hover_fill": (44, 70, 110, 255),
    },
}


def save(image, name):
    image.save(os.path.join(RES, name), optimize=True)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(len(a)))


# ---- backgrounds ----

def bar_background(look, top):
    image = Image.new("RGBA", (BAR_WIDTH, BAR_HEIGHT))
    for x in range(BAR_WIDTH):
        colour = mix(look["bar_left"], look["bar_right"], x / (BAR_WIDTH - 1))
        if x == BAR_WIDTH - 1:
            colour = look["bar_edge"]
        for y in range(BAR_HEIGHT):
            image.putpixel((x, y), colour + (255,))
    if top:
        # The selected tab above casts a short shadow on this button.
        shadow = Image.new("RGBA", (BAR_WIDTH, BAR_HEIGHT), (0, 0, 0, 0))
        for y in range(8):
            alpha = int(round(90 * (1 - y / 8) ** 2))
            for x in range(BAR_WIDTH):
                shadow.putpixel((x, y), look["shadow"] + (alpha,))
        image.alpha_composite(shadow)
    return image


def small_background(look, top):
    big = Image.new("RGBA", (SMALL * SCALE, SMALL * SCALE), (0, 0, 0, 0))
    draw = ImageDraw.Draw(big)
    inset = 1 * SCALE
    draw.rounded_rectangle((inset, inset, SMALL * SCALE - 1 - inset, SMALL * SCALE - 1 - inset), radius=6 * SCALE,
                           fill=look["small_face"] + (255,), outline=look["small_edge"] + (255,), width=SCALE)
    if top:
        draw.line((8 * SCALE, 2 * SCALE, (SMALL - 8) * SCALE, 2 * SCALE), fill=look["shadow"] + (70,), width=SCALE)
    return big.resize((SMALL, SMALL), Image.LANCZOS)


# ---- glyphs, drawn on a 48-unit square ----

class Pen:
    def __init__(self, draw, unit, colour, fill):
        self.draw = draw
        self.unit = unit
        self.colour = colour
        self.fill = fill

    def p(self, value):
        return int(round(value * self.unit))

    def line(self, points, width=3.0):
        self.draw.line([(self.p(x), self.p(y)) for x, y in points], fill=self.colour, width=self.p(width),
                       joint="curve")
        for x, y in (points[0], points[-1]):
            self.dot(x, y, width / 2)

    def dot(self, cx, cy, r, colour=None):
        self.draw.ellipse((self.p(cx - r), self.p(cy - r), self.p(cx + r), self.p(cy + r)),
                          fill=colour or self.colour)

    def box(self, x0, y0, x1, y1, radius=3.0, width=3.0, filled=False):
        self.draw.rounded_rectangle((self.p(x0), self.p(y0), self.p(x1), self.p(y1)), radius=self.p(radius),
                                    outline=self.colour, width=self.p(width), fill=self.fill if filled else None)

    def ring(self, cx, cy, r, width=3.0, filled=False):
        self.draw.ellipse((self.p(cx - r), self.p(cy - r), self.p(cx + r), self.p(cy + r)), outline=self.colour,
                          width=self.p(width), fill=self.fill if filled else None)

    def arc(self, cx, cy, r, start, end, width=3.0):
        self.draw.arc((self.p(cx - r), self.p(cy - r), self.p(cx + r), self.p(cy + r)), start, end,
                      fill=self.colour, width=self.p(width))

    def arrow_head(self, cx, cy, angle, size=5.0):
        """A filled triangle pointing along angle (degrees, screen)."""
        a = math.radians(angle)
        tip = (cx + size * math.cos(a), cy + size * math.sin(a))
        left = (cx + size * math.cos(a + 2.4), cy + size * math.sin(a + 2.4))
        right = (cx + size * math.cos(a - 2.4), cy + size * math.sin(a - 2.4))
        self.draw.polygon([(self.p(x), self.p(y)) for x, y in (tip, left, right)], fill=self.colour)


def glyph_general(pen):
    # Three sliders.
    for y, knob in ((12, 30), (24, 16), (36, 26)):
        pen.line([(7, y), (41, y)], 3)
        pen.dot(knob, y, 5.5)
        pen.dot(knob, y, 2.5, pen.fill)


def glyph_additional(pen):
    pen.box(9, 5, 35, 43, 3, 3, True)
    for y in (14, 21, 28):
        pen.line([(15, y), (29, y)], 2.5)
    pen.dot(35, 36, 9)
    # The plus is cut out of the disc.
    hole = Pen(pen.draw, pen.unit, (0, 0, 0, 0), pen.fill)
    hole.line([(35, 31.5), (35, 40.5)], 2.5)
    hole.line([(30.5, 36), (39.5, 36)], 2.5)


def glyph_recurrence(pen):
    pen.arc(24, 24, 15, 200, 330, 3.5)
    pen.arc(24, 24, 15, 20, 150, 3.5)
    pen.arrow_head(24 + 15 * math.cos(math.radians(330)), 24 + 15 * math.sin(math.radians(330)), 60, 6)
    pen.arrow_head(24 + 15 * math.cos(math.radians(150)), 24 + 15 * math.sin(math.radians(150)), 240, 6)


def calendar_page(pen):
    pen.box(6, 9, 42, 42, 4, 3, True)
    pen.line([(6, 17), (42, 17)], 3)
    pen.line([(15, 5), (15, 12)], 3)
    pen.line([(33, 5), (33, 12)], 3)


def glyph_calendars(pen):
    calendar_page(pen)
    for row in range(3):
        for column in range(4):
            pen.dot(12.5 + column * 7.7, 24 + row * 6.5, 2)


def glyph_events(pen):
    calendar_page(pen)
    pen.ring(24, 30, 8, 2.5)
    pen.line([(24, 30), (24, 25)], 2.5)
    pen.line([(24, 30), (28, 32)], 2.5)


def glyph_tasks(pen):
    for y in (10, 24, 38):
        pen.box(5, y - 5, 15, y + 5, 2, 2.5, True)
        pen.line([(21, y), (43, y)], 3)
    pen.line([(7, 10), (10, 13), (16, 5)], 2.5)
    pen.line([(7, 24), (10, 27), (16, 19)], 2.5)


def glyph_skins(pen):
    # A painter's palette.
    pen.draw.ellipse((pen.p(5), pen.p(8), pen.p(43), pen.p(40)), outline=pen.colour, width=pen.p(3), fill=pen.fill)
    pen.dot(30, 30, 4.5, (0, 0, 0, 0))
    pen.ring(30, 30, 4.5, 2.5)
    for cx, cy in ((15, 18), (24, 14), (33, 18), (13, 27)):
        pen.dot(cx, cy, 3)


def glyph_advanced(pen):
    # A cog.
    cx, cy = 24, 24
    points = []
    teeth = 8
    for i in range(teeth * 4):
        angle = 2 * math.pi * i / (teeth * 4)
        r = 18 if (i % 4) in (0, 1) else 13.5
        points.append((cx + r * math.cos(angle), cy + r * math.sin(angle)))
    pen.draw.polygon([(pen.p(x), pen.p(y)) for x, y in points], fill=pen.colour)
    pen.dot(cx, cy, 9, pen.fill)
    pen.ring(cx, cy, 5, 3)


def glyph_help(pen):
    pen.ring(24, 24, 18, 3.5, True)
    pen.arc(24, 19, 7, 180, 400, 4)
    pen.line([(24 + 7 * math.cos(math.radians(40)), 19 + 7 * math.sin(math.radians(40))), (24, 27), (24, 29)], 4)
    pen.dot(24, 35.5, 2.8)


def glyph_reset(pen):
    # An arrow turning back to where it started.
    pen.arc(24, 25, 15, 320, 600, 4)
    end = math.radians(600)
    pen.arrow_head(24 + 15 * math.cos(end), 25 + 15 * math.sin(end), 600 + 90, 8)
    pen.dot(24, 25, 4)


def icon(glyph, colour, fill, width, height, glyph_size):
    """The glyph at glyph_size pixels, centred on a transparent width x
    height picture."""
    big = glyph_size * SCALE
    image = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    glyph(Pen(ImageDraw.Draw(image), big / 48.0, colour, fill))
    image = image.resize((glyph_size, glyph_size), Image.LANCZOS)
    canvas = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    canvas.paste(image, ((width - glyph_size) // 2, (height - glyph_size) // 2))
    return canvas


PAGE_ICONS = [
    ("button-editor-general", glyph_general),
    ("button-editor-additional", glyph_additional),
    ("button-editor-recurrence", glyph_recurrence),
    ("button-settings-general", glyph_general),
    ("button-settings-calendars", glyph_calendars),
    ("button-settings-skins", glyph_skins),
    ("button-settings-advanced", glyph_advanced),
    ("button-manager-events", glyph_events),
    ("button-manager-tasks", glyph_tasks),
]
SMALL_ICONS = [
    ("button-settings-help", glyph_help),
    ("button-settings-reset", glyph_reset),
]


def search_clear(hover):
    big = 16 * SCALE
    image = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    face = (120, 126, 138, 255) if not hover else (200, 60, 60, 255)
    draw.ellipse((SCALE, SCALE, big - 1 - SCALE, big - 1 - SCALE), fill=face)
    for a, b in (((5, 5), (11, 11)), ((11, 5), (5, 11))):
        draw.line((a[0] * SCALE, a[1] * SCALE, b[0] * SCALE, b[1] * SCALE), fill=(255, 255, 255, 255),
                  width=int(1.8 * SCALE))
    return image.resize((16, 16), Image.LANCZOS)


def target():
    size = 17
    big = size * SCALE
    image = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    centre = big / 2

    def ring(r, width, colour):
        draw.ellipse((centre - r, centre - r, centre + r, centre + r), outline=colour, width=int(width))

    white = (255, 255, 255, 255)
    red = (214, 30, 36, 255)
    ring(7.6 * SCALE, 3.4 * SCALE, white)
    ring(7.0 * SCALE, 2.2 * SCALE, red)
    draw.ellipse((centre - 2.6 * SCALE, centre - 2.6 * SCALE, centre + 2.6 * SCALE, centre + 2.6 * SCALE), fill=white)
    draw.ellipse((centre - 1.8 * SCALE, centre - 1.8 * SCALE, centre + 1.8 * SCALE, centre + 1.8 * SCALE), fill=red)
    return image.resize((size, size), Image.LANCZOS)


def main():
    for suffix, look in LOOKS.items():
        save(bar_background(look, False), "button-settings-bg-normal%s.png" % suffix)
        save(bar_background(look, True), "button-settings-bg-top%s.png" % suffix)
        save(small_background(look, False), "button-settings-smallbg-normal%s.png" % suffix)
        save(small_background(look, True), "button-settings-smallbg-top%s.png" % suffix)
        for name, glyph in PAGE_ICONS:
            save(icon(glyph, look["normal"], (0, 0, 0, 0), ICON_WIDTH, ICON_HEIGHT, 40),
                 "%s-normal%s.png" % (name, suffix))
            save(icon(glyph, look["hover"], look["hover_fill"], ICON_WIDTH, ICON_HEIGHT, 40),
                 "%s-hover%s.png" % (name, suffix))
        for name, glyph in SMALL_ICONS:
            save(icon(glyph, look["normal"], (0, 0, 0, 0), SMALL, SMALL, 22), "%s-normal%s.png" % (name, suffix))
            save(icon(glyph, look["hover"], look["hover_fill"], SMALL, SMALL, 22), "%s-hover%s.png" % (name, suffix))
    save(search_clear(False), "search-clear-normal.png")
    save(search_clear(True), "search-clear-hover.png")
    save(target(), "target.png")
    save(target(), "target-dark.png")


if __name__ == "__main__":
    main()
