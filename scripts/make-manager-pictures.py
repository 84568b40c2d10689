#!/usr/bin/python3
"""Draws the manager window's pictures into Resources/res/

- the tool buttons: "toolbutton-<name>-normal.png" and "-hover.png" (32 x 32,
  a grey glyph that turns blue under the mouse), with "-dark" variants whose
  glyphs are light for dark mode;
- the list's row pictures (16 x 16 icons of status, priority, alarm, URL,
  attachment and recurrence), the two ends of a category capsule and the
  small arrow that marks a row with a description. The list inverts these
  in dark mode unless a "-dark" variant exists: the coloured icons have one
  (the same picture, so their colours keep their meaning); the grey ones
  and the capsule ends, whose inverted grey is the dark capsule colour, are
  inverted.

Everything is drawn at four times the size and scaled down so that edges
are smooth. Run again after changing a drawing; the PNG files are committed
beside the script, and the same script makes the same bytes again.
"""
import math
import os

from PIL import Image, ImageDraw

SCALE = 4
RES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resources", "res")

GREY = (96, 102, 112, 255)
LIGHT = (214, 218, 226, 255)
BLUE = (44, 110, 200, 255)
LIGHT_BLUE = (120, 172, 240, 255)
GREEN = (46, 150, 70, 255)
RED = (200, 52, 52, 255)
ORANGE = (236, 150, 40, 255)
PAPER = (252, 252, 252, 255)
INK = (60, 66, 78, 255)
CAPSULE = (131, 144, 158, 255)


class Pen:
    """Draws on a canvas of size x size pixels, given in picture pixels."""

    def __init__(self, size, colour):
        self.size = size
        self.image = Image.new("RGBA", (size * SCALE, size * SCALE), (0, 0, 0, 0))
        self.draw = ImageDraw.Draw(self.image)
        self.colour = colour

    def p(self, value):
        return int(round(value * SCALE))

    def line(self, points, width=2.0, colour=None):
        self.draw.line([(self.p(x), self.p(y)) for x, y in points], fill=colour or self.colour,
                       width=self.p(width), joint="curve")

    def disc(self, cx, cy, r, colour=None, outline=None, width=1.0):
        self.draw.ellipse((self.p(cx - r), self.p(cy - r), self.p(cx + r), self.p(cy + r)),
                          fill=colour or self.colour, outline=outline, width=self.p(width))

    def ring(self, cx, cy, r, width=2.0, colour=None):
        self.draw.ellipse((self.p(cx - r), self.p(cy - r), self.p(cx + r), self.p(cy + r)),
                          outline=colour or self.colour, width=self.p(width))

    def arc(self, cx, cy, r, start, end, width=2.0, colour=None):
        self.draw.arc((self.p(cx - r), self.p(cy - r), self.p(cx + r), self.p(cy + r)), start=start, end=end,
                      fill=colour or self.colour, width=self.p(width))

    def box(self, x0, y0, x1, y1, radius=1.0, fill=None, outline=None, width=2.0):
        self.draw.rounded_rectangle((self.p(x0), self.p(y0), self.p(x1), self.p(y1)), radius=self.p(radius),
                                    fill=fill, outline=outline, width=self.p(width))

    def polygon(self, points, colour=None):
        self.draw.polygon([(self.p(x), self.p(y)) for x, y in points], fill=colour or self.colour)

    def save(self, name, size=None, dark=False):
        """dark: also as the dark variant, so that the list shows the
        colours as drawn instead of inverting them."""
        width, height = size or (self.size, self.size)
        crop = self.image.crop((0, 0, width * SCALE, height * SCALE))
        picture = crop.resize((width, height), Image.LANCZOS)
        picture.save(os.path.join(RES, name), optimize=True)
        if dark:
            picture.save(os.path.join(RES, name.replace(".png", "-dark.png")), optimize=True)


# ---- tool buttons (32 x 32) ----

def glyph_original(pen):
    # The first of a row of sheets.
    for i, x in enumerate((18, 12)):
        pen.box(x, 6 + i * 0, x + 10, 26, radius=1.5, outline=pen.colour, width=1.6)
    pen.box(4, 6, 16, 26, radius=1.5, fill=pen.colour)
    pen.line([(7, 12), (13, 12)], 1.6, PAPER)
    pen.line([(7, 16), (13, 16)], 1.6, PAPER)


def glyph_current(pen):
    # A clock face: the occurrence nearest now.
    pen.ring(16, 16, 11, 2.4)
    pen.line([(16, 9), (16, 16), (21, 19)], 2.4)


def glyph_upcoming(pen):
    # An arrow forward onto a sheet.
    pen.box(15, 6, 28, 26, radius=1.5, outline=pen.colour, width=2.0)
    pen.line([(3, 16), (17, 16)], 2.6)
    pen.polygon([(22, 16), (15, 10), (15, 22)])


def glyph_sort(pen):
    for y, length in ((8, 9), (14, 14), (20, 19), (26, 24)):
        pen.line([(4, y), (4 + length, y)], 2.4)
    pen.line([(26, 5), (26, 24)], 2.2)
    pen.polygon([(26, 29), (21.5, 22.5), (30.5, 22.5)])


def glyph_add(pen):
    pen.line([(16, 5), (16, 27)], 3.4)
    pen.line([(5, 16), (27, 16)], 3.4)


def glyph_edit(pen):
    pen.line([(8, 24), (24, 8)], 5.0)
    pen.polygon([(4.5, 27.5), (5.8, 21.5), (10.5, 26.2)])
    pen.line([(22, 6), (26, 10)], 1.4, PAPER)


def glyph_delete(pen):
    pen.box(8, 10, 24, 28, radius=2, outline=pen.colour, width=2.2)
    pen.line([(5, 8), (27, 8)], 2.4)
    pen.line([(13, 4.5), (19, 4.5)], 2.2)
    for x in (13, 16, 19):
        pen.line([(x, 14), (x, 24)], 1.6)


def glyph_copy(pen):
    pen.box(4, 4, 19, 22, radius=1.5, outline=pen.colour, width=2.0)
    pen.box(12, 10, 28, 28, radius=1.5, fill=pen.colour)


def glyph_move(pen):
    pen.box(4, 6, 16, 26, radius=1.5, outline=pen.colour, width=2.0)
    pen.line([(10, 16), (24, 16)], 2.8)
    pen.polygon([(29, 16), (22, 9.5), (22, 22.5)])


def glyph_change(pen):
    for angle in (0, 60, 120):
        dx = 11 * math.cos(math.radians(angle + 90))
        dy = 11 * math.sin(math.radians(angle + 90))
        pen.line([(16 - dx, 16 - dy), (16 + dx, 16 + dy)], 3.6)
    pen.disc(16, 16, 2.6)


TOOL_BUTTONS = [
    ("original", glyph_original),
    ("current", glyph_current),
    ("upcoming", glyph_upcoming),
    ("sort", glyph_sort),
    ("add", glyph_add),
    ("edit", glyph_edit),
    ("delete", glyph_delete),
    ("copy", glyph_copy),
    ("move", glyph_move),
    ("change", glyph_change),
]


def tool_buttons():
    for name, glyph in TOOL_BUTTONS:
        for suffix, colour in (("normal", GREY), ("hover", BLUE), ("normal-dark", LIGHT),
                               ("hover-dark", LIGHT_BLUE)):
            pen = Pen(32, colour)
            glyph(pen)
            pen.save("toolbutton-%s-%s.png" % (name, suffix))


# ---- row pictures (16 x 16) ----

def bell(pen, colour):
    pen.draw.chord((pen.p(3.5), pen.p(2.5), pen.p(12.5), pen.p(16)), start=180, end=360, fill=colour)
    pen.box(3.5, 8.5, 12.5, 11.5, radius=0.2, fill=colour)
    pen.box(2, 11, 14, 12.8, radius=0.9, fill=colour)
    pen.disc(8, 14, 1.5, colour)
    pen.disc(8, 2, 1.0, colour)


def icon_alarm():
    pen = Pen(16, ORANGE)
    bell(pen, ORANGE)
    pen.save("manager-icon-alarm.png", dark=True)


def icon_dismissed_alarm():
    pen = Pen(16, GREY)
    bell(pen, (150, 156, 166, 255))
    pen.line([(2, 2), (14, 14)], 1.8, RED)
    pen.save("manager-icon-dismissed-alarm.png", dark=True)


def icon_snoozed():
    pen = Pen(16, BLUE)
    bell(pen, (150, 156, 166, 255))
    pen.disc(11.5, 5, 4.5, BLUE)
    pen.line([(9.6, 3.2), (13.4, 3.2), (9.6, 6.8), (13.4, 6.8)], 1.2, PAPER)
    pen.save("manager-icon-snoozed.png", dark=True)


def icon_recurring():
    pen = Pen(16, GREEN)
    pen.arc(8, 8, 5.5, 200, 340, 2.0)
    pen.arc(8, 8, 5.5, 20, 160, 2.0)
    pen.polygon([(14.8, 9.4), (11.2, 8.2), (14.6, 5.0)])
    pen.polygon([(1.2, 6.6), (4.8, 7.8), (1.4, 11.0)])
    pen.save("manager-icon-recurring.png", dark=True)


def icon_url():
    pen = Pen(16, BLUE)
    pen.ring(8, 8, 6.3, 1.4)
    pen.draw.ellipse((pen.p(5), pen.p(1.7), pen.p(11), pen.p(14.3)), outline=BLUE, width=pen.p(1.1))
    pen.line([(1.8, 8), (14.2, 8)], 1.1)
    pen.line([(3, 4.6), (13, 4.6)], 1.0)
    pen.line([(3, 11.4), (13, 11.4)], 1.0)
    pen.save("manager-icon-url.png", dark=True)


def icon_status_cancelled():
    pen = Pen(16, RED)
    pen.disc(8, 8, 6.8, RED)
    pen.line([(5, 5), (11, 11)], 2.0, PAPER)
    pen.line([(5, 11), (11, 5)], 2.0, PAPER)
    pen.save("icon-status-cancelled.png", dark=True)


def icon_status_completed():
    pen = Pen(16, GREEN)
    pen.disc(8, 8, 6.8, GREEN)
    pen.line([(4.6, 8.2), (7.0, 10.8), (11.6, 5.4)], 2.0, PAPER)
    pen.save("icon-status-completed.png", dark=True)


def icon_status_inprogress():
    pen = Pen(16, BLUE)
    pen.ring(8, 8, 6.2, 1.6)
    pen.draw.pieslice((pen.p(1.8), pen.p(1.8), pen.p(14.2), pen.p(14.2)), start=-90, end=90, fill=BLUE)
    pen.save("icon-status-inprogress.png", dark=True)


def icon_status_notstarted():
    pen = Pen(16, GREY)
    pen.ring(8, 8, 6.2, 1.6, (150, 156, 166, 255))
    pen.save("icon-status-notstarted.png")


def icon_priority_high():
    pen = Pen(16, RED)
    pen.line([(8, 13.5), (8, 6)], 2.4)
    pen.polygon([(8, 1.2), (2.8, 7.2), (13.2, 7.2)])
    pen.save("icon-priority-high.png", dark=True)


def icon_priority_medium():
    pen = Pen(16, ORANGE)
    pen.box(2, 6.5, 14, 9.5, radius=1.2, fill=ORANGE)
    pen.save("icon-priority-medium.png", dark=True)


def icon_priority_low():
    pen = Pen(16, BLUE)
    pen.line([(8, 2.5), (8, 10)], 2.4)
    pen.polygon([(8, 14.8), (2.8, 8.8), (13.2, 8.8)])
    pen.save("icon-priority-low.png", dark=True)


def icon_attachment():
    pen = Pen(16, GREY)
    # A paper clip: two nested loops.
    pen.arc(8, 4.5, 3, 180, 360, 1.4)
    pen.line([(5, 4.5), (5, 11.5)], 1.4)
    pen.line([(11, 4.5), (11, 10)], 1.4)
    pen.arc(8.5, 11.5, 3.5, 0, 180, 1.4)
    pen.line([(12, 11.5), (12, 10)], 1.4)
    pen.line([(8, 6), (8, 11)], 1.4)
    pen.save("icon-attachment.png")


def arrow_down_small():
    pen = Pen(12, GREY)
    pen.polygon([(0.5, 0.5), (8.5, 0.5), (4.5, 4.8)], (150, 156, 166, 255))
    pen.save("arrow-down-small.png", (9, 5))


def capsule_ends():
    height = 14
    pen = Pen(height, CAPSULE)
    pen.draw.pieslice((0, 0, pen.p(height) - 1, pen.p(height) - 1), start=90, end=270, fill=CAPSULE)
    pen.save("manager-category-left.png", (7, height))
    pen = Pen(height, CAPSULE)
    pen.draw.pieslice((-pen.p(7), 0, pen.p(7) - 1, pen.p(height) - 1), start=270, end=450, fill=CAPSULE)
    pen.save("manager-category-right.png", (7, height))


def row_pictures():
    for draw in (icon_alarm, icon_dismissed_alarm, icon_snoozed, icon_recurring, icon_url,
                 icon_status_cancelled, icon_status_completed, icon_status_inprogress, icon_status_notstarted,
                 icon_priority_high, icon_priority_medium, icon_priority_low, icon_attachment,
                 arrow_down_small, capsule_ends):
        draw()


def main():
    tool_buttons()
    row_pictures()


if __name__ == "__main__":
    main()
