#!/usr/bin/python3
"""Draws the menu icons into Resources/res/icons/ and the pictures of the
dialogs' search field into Resources/res/

Menu icons are 16 x 16 pixels with alpha, drawn at four times the size and
scaled down so that the edges are smooth. Run again after changing a
drawing; the PNG files are committed beside the script. Each entry of ICONS
names a file and the function that draws it.
"""
import math
import os

from PIL import Image, ImageDraw

SIZE = 16
SCALE = 4
BIG = SIZE * SCALE

RES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resources", "res")
ICONS = os.path.join(RES, "icons")

INK = (52, 58, 70, 255)
BLUE = (52, 112, 196, 255)
LIGHT_BLUE = (170, 204, 240, 255)
GREEN = (46, 150, 70, 255)
RED = (196, 48, 48, 255)
PAPER = (250, 250, 250, 255)
GREY = (150, 156, 166, 255)
YELLOW = (240, 190, 40, 255)


def px(value):
    """A coordinate of the 16-pixel grid on the large canvas."""
    return int(round(value * SCALE))


def canvas():
    image = Image.new("RGBA", (BIG, BIG), (0, 0, 0, 0))
    return image, ImageDraw.Draw(image)


def save(image, name):
    image.resize((SIZE, SIZE), Image.LANCZOS).save(os.path.join(ICONS, name), optimize=True)


def box(draw, x0, y0, x1, y1, fill, outline=INK, width=1.0, radius=1.0):
    draw.rounded_rectangle((px(x0), px(y0), px(x1), px(y1)), radius=px(radius), fill=fill, outline=outline,
                           width=px(width))


def line(draw, points, fill=INK, width=1.5):
    draw.line([(px(x), px(y)) for x, y in points], fill=fill, width=px(width), joint="curve")


def disc(draw, cx, cy, r, fill, outline=None, width=1.0):
    draw.ellipse((px(cx - r), px(cy - r), px(cx + r), px(cy + r)), fill=fill, outline=outline, width=px(width))


def plus(draw, cx, cy, r, fill):
    line(draw, [(cx - r, cy), (cx + r, cy)], fill, 2)
    line(draw, [(cx, cy - r), (cx, cy + r)], fill, 2)


def minus(draw, cx, cy, r, fill):
    line(draw, [(cx - r, cy), (cx + r, cy)], fill, 2)


def cross_mark(draw, cx, cy, r, fill, width=2.2):
    line(draw, [(cx - r, cy - r), (cx + r, cy + r)], fill, width)
    line(draw, [(cx - r, cy + r), (cx + r, cy - r)], fill, width)


def calendar_page(draw, header=BLUE):
    """A calendar sheet: a coloured header with two rings and a white page."""
    box(draw, 1.5, 2.5, 14.5, 14.5, PAPER)
    draw.rectangle((px(2), px(3), px(14), px(6)), fill=header)
    for x in (5, 11):
        line(draw, [(x, 1), (x, 4)], INK, 1.2)


def window(draw, fill=LIGHT_BLUE):
    box(draw, 1.5, 2.5, 14.5, 13.5, PAPER)
    draw.rectangle((px(2), px(3), px(14), px(5.5)), fill=fill)


def draw_information():
    image, draw = canvas()
    disc(draw, 8, 8, 6.8, BLUE)
    disc(draw, 8, 4.8, 1.1, PAPER)
    line(draw, [(8, 7.2), (8, 12)], PAPER, 2)
    return image


def draw_help():
    image, draw = canvas()
    disc(draw, 8, 8, 6.8, BLUE)
    draw.arc((px(5.2), px(3.6), px(10.8), px(9)), start=200, end=360 + 60, fill=PAPER, width=px(1.8))
    line(draw, [(9.6, 8.2), (8, 9.4), (8, 10.2)], PAPER, 1.8)
    disc(draw, 8, 12.2, 1.0, PAPER)
    return image


def draw_add():
    image, draw = canvas()
    disc(draw, 8, 8, 6.8, GREEN)
    plus(draw, 8, 8, 3.8, PAPER)
    return image


def draw_application():
    image, draw = canvas()
    window(draw)
    return image


def draw_application_add():
    image, draw = canvas()
    window(draw)
    disc(draw, 11.5, 11.5, 3.8, GREEN)
    plus(draw, 11.5, 11.5, 2.2, PAPER)
    return image


def draw_application_delete():
    image, draw = canvas()
    window(draw)
    disc(draw, 11.5, 11.5, 3.8, RED)
    minus(draw, 11.5, 11.5, 2.2, PAPER)
    return image


def draw_date():
    image, draw = canvas()
    calendar_page(draw)
    for y in (8.5, 11.5):
        for x in (4.5, 8, 11.5):
            draw.rectangle((px(x - 1), px(y - 0.8), px(x + 1), px(y + 0.8)), fill=GREY)
    return image


def draw_calendar_view_month():
    image, draw = canvas()
    calendar_page(draw, GREEN)
    for y in (7, 9.5, 12):
        line(draw, [(3, y), (13, y)], GREY, 0.8)
    for x in (5.5, 8, 10.5):
        line(draw, [(x, 7), (x, 13.5)], GREY, 0.8)
    return image


def draw_arrow_refresh():
    image, draw = canvas()
    draw.arc((px(2.5), px(2.5), px(13.5), px(13.5)), start=30, end=300, fill=GREEN, width=px(2.2))
    draw.polygon([(px(10), px(1.5)), (px(15), px(4.5)), (px(10.5), px(7.5))], fill=GREEN)
    return image


def draw_options():
    image, draw = canvas()
    disc(draw, 8, 8, 6, GREY)
    for angle in range(0, 360, 45):
        import math
        dx = math.cos(math.radians(angle)) * 6.6
        dy = math.sin(math.radians(angle)) * 6.6
        disc(draw, 8 + dx, 8 + dy, 1.5, GREY)
    disc(draw, 8, 8, 2.4, PAPER)
    return image


def draw_table():
    image, draw = canvas()
    box(draw, 1.5, 2.5, 14.5, 13.5, PAPER)
    draw.rectangle((px(2), px(3), px(14), px(5.5)), fill=BLUE)
    for y in (8, 10.5):
        line(draw, [(2, y), (14, y)], GREY, 0.8)
    line(draw, [(6, 5.5), (6, 13)], GREY, 0.8)
    return image


def draw_script():
    image, draw = canvas()
    box(draw, 2.5, 1.5, 13.5, 14.5, PAPER, radius=0.6)
    for y in (4.5, 7, 9.5, 12):
        line(draw, [(4.5, y), (11.5, y)], GREY, 1.0)
    return image


def draw_cross():
    image, draw = canvas()
    disc(draw, 8, 8, 6.8, RED)
    cross_mark(draw, 8, 8, 3, PAPER)
    return image


def draw_house():
    image, draw = canvas()
    draw.polygon([(px(8), px(1.5)), (px(15), px(8)), (px(1), px(8))], fill=RED)
    box(draw, 3.5, 7.5, 12.5, 14.5, PAPER, radius=0.3)
    draw.rectangle((px(6.8), px(10), px(9.2), px(14)), fill=INK)
    return image


def arrow_sheet(right, double):
    image, draw = canvas()
    calendar_page(draw)
    tips = [(11.5, 10.5)] if not double else [(9, 10.5), (13, 10.5)]
    for tip_x, tip_y in tips:
        sign = 1 if right else -1
        x = tip_x if right else 16 - tip_x
        draw.polygon([(px(x), px(tip_y)), (px(x - sign * 3.5), px(tip_y - 3)), (px(x - sign * 3.5), px(tip_y + 3))],
                     fill=INK)
    return image


def date_number(month):
    """A sheet with the month's number drawn in thin strokes."""
    image, draw = canvas()
    calendar_page(draw)
    digits = str(month)
    width = 3.2 * len(digits) + 0.8 * (len(digits) - 1)
    x = 8 - width / 2
    for digit in digits:
        seven_segment(draw, x, 7.5, 3.2, 6, digit)
        x += 4.0
    return image


SEGMENTS = {
    "0": "abcdef", "1": "bc", "2": "abged", "3": "abgcd", "4": "fgbc",
    "5": "afgcd", "6": "afgedc", "7": "abc", "8": "abcdefg", "9": "abcdfg",
}


def seven_segment(draw, x, y, w, h, digit):
    mid = y + h / 2
    points = {
        "a": [(x, y), (x + w, y)],
        "b": [(x + w, y), (x + w, mid)],
        "c": [(x + w, mid), (x + w, y + h)],
        "d": [(x, y + h), (x + w, y + h)],
        "e": [(x, mid), (x, y + h)],
        "f": [(x, y), (x, mid)],
        "g": [(x, mid), (x + w, mid)],
    }
    for segment in SEGMENTS[digit]:
        line(draw, points[segment], INK, 1.1)


def draw_calendar_add():
    image, draw = canvas()
    calendar_page(draw)
    disc(draw, 11.5, 11.5, 3.8, GREEN)
    plus(draw, 11.5, 11.5, 2.2, PAPER)
    return image


def draw_calendar_delete():
    image, draw = canvas()
    calendar_page(draw)
    disc(draw, 11.5, 11.5, 3.8, RED)
    minus(draw, 11.5, 11.5, 2.2, PAPER)
    return image


def draw_pencil():
    image, draw = canvas()
    # A pencil lying from the bottom left to the top right: the tip, the
    # painted body and the eraser.
    draw.polygon([(px(1.5), px(14.5)), (px(2.6), px(10.6)), (px(5.4), px(13.4))], fill=(236, 206, 160, 255))
    draw.polygon([(px(1.5), px(14.5)), (px(2.0), px(12.7)), (px(3.3), px(14.0))], fill=INK)
    draw.polygon([(px(2.6), px(10.6)), (px(10.8), px(2.4)), (px(13.6), px(5.2)), (px(5.4), px(13.4))], fill=YELLOW,
                 outline=INK)
    draw.polygon([(px(10.8), px(2.4)), (px(12.2), px(1.0)), (px(15.0), px(3.8)), (px(13.6), px(5.2))],
                 fill=(222, 120, 130, 255), outline=INK)
    return image


def draw_move():
    image, draw = canvas()
    # Move to the next day: a day sheet and an arrow leaving it to the right.
    box(draw, 1.5, 3.5, 9.5, 13.5, PAPER)
    draw.rectangle((px(2), px(4), px(9), px(6)), fill=BLUE)
    line(draw, [(5, 9.5), (12, 9.5)], GREEN, 2.2)
    draw.polygon([(px(15.2), px(9.5)), (px(11), px(5.6)), (px(11), px(13.4))], fill=GREEN)
    return image


def draw_accept():
    image, draw = canvas()
    disc(draw, 8, 8, 6.8, GREEN)
    line(draw, [(4.6, 8.2), (7.0, 10.8), (11.6, 5.4)], PAPER, 2.2)
    return image


def bin_can(draw):
    """A waste bin: the lid with its handle and the ribbed can."""
    box(draw, 2.5, 3.2, 13.5, 5.2, GREY, radius=0.6)
    line(draw, [(6.5, 3.2), (6.5, 1.8), (9.5, 1.8), (9.5, 3.2)], INK, 1.0)
    draw.polygon([(px(3.6), px(5.6)), (px(12.4), px(5.6)), (px(11.6), px(14.6)), (px(4.4), px(14.6))], fill=PAPER,
                 outline=INK)
    for x in (6.2, 8, 9.8):
        line(draw, [(x, 7.2), (x, 13)], GREY, 0.9)


def draw_delete():
    image, draw = canvas()
    bin_can(draw)
    return image


def draw_delete_all():
    image, draw = canvas()
    bin_can(draw)
    disc(draw, 11.5, 11.5, 3.8, RED)
    cross_mark(draw, 11.5, 11.5, 1.7, PAPER, 1.6)
    return image


def draw_time():
    image, draw = canvas()
    disc(draw, 8, 8, 6.6, PAPER, INK, 1.2)
    for angle in range(0, 360, 90):
        import math
        x = 8 + math.cos(math.radians(angle)) * 5.2
        y = 8 + math.sin(math.radians(angle)) * 5.2
        disc(draw, x, y, 0.6, GREY)
    line(draw, [(8, 8), (8, 3.8)], INK, 1.4)
    line(draw, [(8, 8), (11, 9.8)], BLUE, 1.4)
    return image


def skin_sheet(draw, band):
    """A skin: a sheet with a coloured title band and two swatches."""
    box(draw, 1.5, 2.5, 14.5, 13.5, PAPER)
    draw.rectangle((px(2), px(3), px(14), px(6)), fill=band)
    disc(draw, 5.5, 10, 2, BLUE)
    disc(draw, 10.5, 10, 2, YELLOW)


def draw_skin_xml():
    image, draw = canvas()
    skin_sheet(draw, GREEN)
    return image


def draw_skin_ini():
    image, draw = canvas()
    skin_sheet(draw, GREY)
    return image


def draw_clock():
    image, draw = canvas()
    disc(draw, 8, 8.5, 6, PAPER, INK, 1.2)
    line(draw, [(8, 8.5), (8, 5)], INK, 1.3)
    line(draw, [(8, 8.5), (10.5, 10)], RED, 1.3)
    line(draw, [(2.5, 3.5), (4.5, 1.8)], INK, 1.4)
    line(draw, [(13.5, 3.5), (11.5, 1.8)], INK, 1.4)
    return image


def draw_comment():
    image, draw = canvas()
    box(draw, 1.5, 2, 14.5, 11, LIGHT_BLUE, radius=2.5)
    draw.polygon([(px(4), px(10.5)), (px(7.5), px(10.5)), (px(3.5), px(14.5))], fill=LIGHT_BLUE, outline=INK)
    for y in (5, 7.8):
        line(draw, [(4, y), (12, y)], INK, 0.9)
    return image


def draw_calendar_view_day():
    image, draw = canvas()
    calendar_page(draw)
    for y in (8, 10.5, 13):
        line(draw, [(3.5, y), (12.5, y)], BLUE, 1.2)
    return image


def draw_application_filtered():
    image, draw = canvas()
    window(draw)
    draw.polygon([(px(8.5), px(8.5)), (px(15), px(8.5)), (px(12.5), px(11.5)), (px(12.5), px(15)),
                  (px(11), px(15)), (px(11), px(11.5))], fill=YELLOW, outline=INK)
    return image


def draw_folder():
    image, draw = canvas()
    box(draw, 1.5, 3, 7, 6, YELLOW, radius=0.8)
    box(draw, 1.5, 4.5, 14.5, 13.5, YELLOW, radius=0.8)
    line(draw, [(2, 6.5), (14, 6.5)], INK, 0.8)
    return image


def skins_arrow(right, enabled_colour=BLUE):
    """The add and remove buttons of the skins page: a bold arrow."""
    image, draw = canvas()
    points = [(2, 6), (8.5, 6), (8.5, 2.5), (14.5, 8), (8.5, 13.5), (8.5, 10), (2, 10)]
    if not right:
        points = [(16 - x, y) for x, y in points]
    draw.polygon([(px(x), px(y)) for x, y in points], fill=enabled_colour, outline=INK)
    return image


def tree_box(sign):
    """The box of a tree row's expander, with a plus or a minus."""
    image, draw = canvas()
    box(draw, 2.5, 2.5, 13.5, 13.5, PAPER, GREY, 1.2, 1.5)
    line(draw, [(5, 8), (11, 8)], BLUE, 1.8)
    if sign == "+":
        line(draw, [(8, 5), (8, 11)], BLUE, 1.8)
    return image


def draw_arrange():
    image, draw = canvas()
    # Sort order: bars getting shorter and an arrow pointing down.
    for y, length in ((3.5, 8), (7.5, 6), (11.5, 4)):
        line(draw, [(1.5, y), (1.5 + length, y)], INK, 1.8)
    line(draw, [(12.5, 2), (12.5, 11)], BLUE, 1.8)
    draw.polygon([(px(12.5), px(15)), (px(9.5), px(10.5)), (px(15.5), px(10.5))], fill=BLUE)
    return image


def floppy(draw):
    """A floppy disk: the body, the metal shutter and the label."""
    box(draw, 1.5, 1.5, 14.5, 14.5, BLUE, radius=1.2)
    draw.rectangle((px(4.5), px(1.5), px(11), px(6)), fill=GREY)
    draw.rectangle((px(8.6), px(2.4), px(10), px(5.2)), fill=INK)
    box(draw, 3.5, 8.5, 12.5, 14.5, PAPER, outline=None, radius=0.4)
    for y in (10.5, 12.5):
        line(draw, [(5, y), (11, y)], GREY, 0.8)


def draw_disk():
    image, draw = canvas()
    floppy(draw)
    return image


def draw_disk_add():
    image, draw = canvas()
    floppy(draw)
    disc(draw, 11.5, 11.5, 3.8, GREEN)
    plus(draw, 11.5, 11.5, 2.2, PAPER)
    return image


def draw_printer():
    image, draw = canvas()
    box(draw, 4.5, 1.5, 11.5, 6.5, PAPER, radius=0.3)
    box(draw, 1.5, 5.5, 14.5, 11.5, GREY, radius=1.2)
    disc(draw, 12.3, 7.6, 0.7, GREEN)
    box(draw, 4.5, 9.5, 11.5, 14.5, PAPER, radius=0.3)
    for y in (11.3, 13):
        line(draw, [(6, y), (10, y)], INK, 0.7)
    return image


def draw_tick():
    image, draw = canvas()
    line(draw, [(2.5, 8.5), (6.2, 12.5), (13.5, 3.5)], GREEN, 2.6)
    return image


ICONS_TABLE = [
    ("information.png", draw_information),
    ("help.png", draw_help),
    ("add.png", draw_add),
    ("application.png", draw_application),
    ("application_add.png", draw_application_add),
    ("application_delete.png", draw_application_delete),
    ("date.png", draw_date),
    ("calendar_view_month.png", draw_calendar_view_month),
    ("calendar_add.png", draw_calendar_add),
    ("calendar_delete.png", draw_calendar_delete),
    ("arrow_refresh.png", draw_arrow_refresh),
    ("options.png", draw_options),
    ("table.png", draw_table),
    ("script.png", draw_script),
    ("cross.png", draw_cross),
    ("house.png", draw_house),
    ("date_next_month.png", lambda: arrow_sheet(True, False)),
    ("date_prev_month.png", lambda: arrow_sheet(False, False)),
    ("date_next_year.png", lambda: arrow_sheet(True, True)),
    ("date_prev_year.png", lambda: arrow_sheet(False, True)),
    ("pencil.png", draw_pencil),
    ("move.png", draw_move),
    ("accept.png", draw_accept),
    ("delete.png", draw_delete),
    ("delete_all.png", draw_delete_all),
    ("disk.png", draw_disk),
    ("disk_add.png", draw_disk_add),
    ("printer.png", draw_printer),
    ("tick.png", draw_tick),
    ("time.png", draw_time),
    ("expand.png", lambda: tree_box("+")),
    ("collapse.png", lambda: tree_box("-")),
    ("arrange.png", draw_arrange),
    ("skin-xml.png", draw_skin_xml),
    ("skin-ini.png", draw_skin_ini),
    ("clock.png", draw_clock),
    ("comment.png", draw_comment),
    ("calendar_view_day.png", draw_calendar_view_day),
    ("application_filtered.png", draw_application_filtered),
    ("folder.png", draw_folder),
] + [("date_%d.png" % month, (lambda m: lambda: date_number(m))(month)) for month in range(1, 13)]


# ---- the manager's menus ----

ORANGE = (236, 132, 32, 255)


def page(draw, x0=3.5, y0=1.5, x1=12.5, y1=14.5):
    """A sheet of paper with a folded corner and three text lines."""
    draw.polygon([(px(x0), px(y0)), (px(x1 - 3), px(y0)), (px(x1), px(y0 + 3)), (px(x1), px(y1)), (px(x0), px(y1))],
                 fill=PAPER, outline=INK, width=px(1))
    line(draw, [(x1 - 3, y0), (x1 - 3, y0 + 3), (x1, y0 + 3)], INK, 0.8)
    for y in (y0 + 5.5, y0 + 7.5, y0 + 9.5):
        if y < y1 - 1:
            line(draw, [(x0 + 1.8, y), (x1 - 1.8, y)], GREY, 0.8)


def arrow(draw, points, colour, head):
    """A line through the points with a filled head at the last one."""
    line(draw, points, colour, 2.0)
    draw.polygon([(px(x), px(y)) for x, y in head], fill=colour)


def draw_import():
    image, draw = canvas()
    page(draw, 5.5, 1.5, 14.5, 14.5)
    arrow(draw, [(0.8, 8), (7, 8)], GREEN, [(10.2, 8), (6.4, 4.6), (6.4, 11.4)])
    return image


def draw_export():
    image, draw = canvas()
    page(draw, 1.5, 1.5, 10.5, 14.5)
    arrow(draw, [(6.5, 8), (12, 8)], BLUE, [(15.4, 8), (11.6, 4.6), (11.6, 11.4)])
    return image


def archive_box(draw):
    box(draw, 1.5, 5.5, 14.5, 14.5, YELLOW, radius=0.8)
    box(draw, 0.8, 2.5, 15.2, 5.8, YELLOW, radius=0.8)
    line(draw, [(6, 8.2), (10, 8.2)], INK, 1.2)


def draw_backup():
    image, draw = canvas()
    archive_box(draw)
    arrow(draw, [(8, 0.5), (8, 8)], GREEN, [(8, 12.2), (4.8, 8.6), (11.2, 8.6)])
    return image


def draw_restore():
    image, draw = canvas()
    archive_box(draw)
    arrow(draw, [(8, 12.5), (8, 5)], BLUE, [(8, 0.8), (4.8, 4.4), (11.2, 4.4)])
    return image


def draw_page_white_copy():
    image, draw = canvas()
    page(draw, 1.5, 1.5, 10.5, 11.5)
    page(draw, 5.5, 4.5, 14.5, 14.5)
    return image


def draw_page_white_move():
    image, draw = canvas()
    page(draw, 1.5, 1.5, 10.5, 14.5)
    arrow(draw, [(7, 10.5), (12, 10.5)], GREEN, [(15.5, 10.5), (11.8, 7.2), (11.8, 13.8)])
    return image


def draw_asterisk_orange():
    image, draw = canvas()
    for angle in (0, 60, 120):
        dx = 6.2 * math.cos(math.radians(angle + 90))
        dy = 6.2 * math.sin(math.radians(angle + 90))
        line(draw, [(8 - dx, 8 - dy), (8 + dx, 8 + dy)], ORANGE, 3.0)
    disc(draw, 8, 8, 1.6, ORANGE)
    return image


def selection_rows(draw, ticked):
    """Three list rows; the ticked ones carry a blue mark and a blue bar."""
    for i, y in enumerate((3, 8, 13)):
        on = ticked[i]
        box(draw, 1.5, y - 1.8, 5.1, y + 1.8, LIGHT_BLUE if on else PAPER, radius=0.6, width=0.8)
        if on:
            line(draw, [(2.3, y), (3.2, y + 1), (4.5, y - 1.2)], BLUE, 1.0)
        line(draw, [(7, y), (14.5, y)], BLUE if on else GREY, 1.6)


def draw_select_all():
    image, draw = canvas()
    selection_rows(draw, (True, True, True))
    return image


def draw_select_none():
    image, draw = canvas()
    selection_rows(draw, (False, False, False))
    return image


def draw_select_toggle():
    image, draw = canvas()
    selection_rows(draw, (True, False, True))
    return image


def draw_select_dupes():
    image, draw = canvas()
    selection_rows(draw, (True, True, False))
    disc(draw, 12.5, 12.5, 3.2, ORANGE)
    line(draw, [(11.3, 12.5), (13.7, 12.5)], PAPER, 1.0)
    line(draw, [(11.3, 11.2), (13.7, 11.2)], PAPER, 1.0)
    return image


def draw_zoom():
    """A magnifying glass: the manager's filter entries."""
    image, draw = canvas()
    line(draw, [(9.6, 9.6), (14, 14)], INK, 2.6)
    disc(draw, 6.5, 6.5, 4.8, LIGHT_BLUE, INK, 1.4)
    line(draw, [(4.4, 5.6), (5.6, 4.4)], PAPER, 1.0)
    return image


MANAGER_ICONS = [
    ("import.png", draw_import),
    ("export.png", draw_export),
    ("backup.png", draw_backup),
    ("restore.png", draw_restore),
    ("page_white_copy.png", draw_page_white_copy),
    ("page_white_move.png", draw_page_white_move),
    ("asterisk_orange.png", draw_asterisk_orange),
    ("select-all.png", draw_select_all),
    ("select-none.png", draw_select_none),
    ("select-toggle.png", draw_select_toggle),
    ("select-dupes.png", draw_select_dupes),
    ("zoom.png", draw_zoom),
]


def vertical_gradient(width, height, top, bottom):
    image = Image.new("RGBA", (width, height))
    for y in range(height):
        t = y / max(1, height - 1)
        colour = tuple(int(round(top[i] + (bottom[i] - top[i]) * t)) for i in range(4))
        for x in range(width):
            image.putpixel((x, y), colour)
    return image


def strips():
    """The search field's three pieces (32 pixels high: a rounded start, a
    centre to repeat and a rounded end). The side bars' pictures are drawn
    with the picture buttons (make-widget-pictures.py)."""
    height = 32
    field = vertical_gradient(BIG, height * SCALE, (255, 255, 255, 255), (240, 242, 246, 255))
    edge = (170, 176, 188, 255)
    mask = Image.new("L", (BIG, height * SCALE), 0)
    ImageDraw.Draw(mask).rounded_rectangle((px(1), px(4), BIG + px(40), px(28)), radius=px(12), fill=255)
    border = Image.new("RGBA", (BIG, height * SCALE), (0, 0, 0, 0))
    ImageDraw.Draw(border).rounded_rectangle((px(1), px(4), BIG + px(40), px(28)), radius=px(12), outline=edge,
                                             width=px(1))
    left = Image.new("RGBA", (BIG, height * SCALE), (0, 0, 0, 0))
    left.paste(field, (0, 0), mask)
    left.alpha_composite(border)
    left = left.resize((16, height), Image.LANCZOS)
    left.save(os.path.join(RES, "search-background-left.png"), optimize=True)
    left.transpose(Image.FLIP_LEFT_RIGHT).save(os.path.join(RES, "search-background-right.png"), optimize=True)

    centre = Image.new("RGBA", (4, height), (0, 0, 0, 0))
    column = vertical_gradient(1, 24, (255, 255, 255, 255), (240, 242, 246, 255))
    for x in range(4):
        centre.paste(column, (x, 4))
        centre.putpixel((x, 4), edge)
        centre.putpixel((x, 27), edge)
    centre.save(os.path.join(RES, "search-background-center.png"), optimize=True)


def main():
    os.makedirs(ICONS, exist_ok=True)
    for name, draw in ICONS_TABLE + MANAGER_ICONS:
        save(draw(), name)
    strips()
    for name, right in (("arrow-right.png", True), ("arrow-left.png", False)):
        skins_arrow(right).resize((SIZE, SIZE), Image.LANCZOS).save(os.path.join(RES, name), optimize=True)


if __name__ == "__main__":
    main()
