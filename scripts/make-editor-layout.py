#!/usr/bin/python3
"""Writes the editors' dialog layout, Resources/xrc/editors/editors.xrc.

The layout holds the frame "Editor" with its menu bar and the panels
"CommonPanel" (the "General" page), "AdditionalPanel" (the "Additional"
page) and "RecurrencePanel". Every customisable field exists on both pages,
with id N on the first and N + 1000 on the second: both pages are written
from one table here, so that they cannot drift apart. Controls carry their
numeric ids as names (the resource loader reads a numeric name as the id).

Rules the editor's code relies on:
- A page's own sizer is a vertical box whose first item is a vertical box
  whose first item is the page's grid-bag sizer.
- In the grid, the first item of every row stands in column 0, and a
  field's label is the window created right before the field.
- The description and the add-alarm button sit in panels of their own (the
  editor shows and hides those panels with the fields).
- The category box is the last item of its sizer (the editor replaces it).
- The weekday boxes share one sizer, the monthly choices another.

Run again after changing the table; the file is committed beside the script.
"""
import os
from xml.sax.saxutils import escape

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resources", "xrc", "editors", "editors.xrc")


def text(tag, value):
    return "<%s>%s</%s>" % (tag, escape(value), tag)


class Writer:
    def __init__(self):
        self.lines = []
        self.depth = 0

    def open(self, cls, name=None, **attrs):
        extra = "".join(' %s="%s"' % (k, v) for k, v in attrs.items())
        if name is None:
            self.line('<object class="%s"%s>' % (cls, extra))
        else:
            self.line('<object class="%s" name="%s"%s>' % (cls, name, extra))
        self.depth += 1

    def close(self):
        self.depth -= 1
        self.line("</object>")

    def line(self, value):
        self.lines.append("  " * self.depth + value)

    def props(self, **values):
        for key, value in values.items():
            if value is None:
                continue
            self.line(text(key, str(value)))


def content(w, items):
    """The entries of a choice or combo box."""
    w.line("<content>")
    w.depth += 1
    for item in items:
        w.line(text("item", item))
    w.depth -= 1
    w.line("</content>")


def control(w, cls, name, **values):
    w.open(cls, name)
    w.props(**values)
    w.close()


def gb_item(w, row, col, span=(1, 1), flag="wxALIGN_CENTER_VERTICAL", border=0):
    w.open("sizeritem")
    w.props(cellpos="%d,%d" % (row, col), cellspan="%d,%d" % span, flag=flag, border=border if border else None)


def label(w, row, value):
    cell(w, row, 0, "wxStaticText", "wxID_ANY", flag="wxALIGN_RIGHT|wxALIGN_CENTER_VERTICAL|wxLEFT", border=4,
         label=value)


def placed(w, cls, name, flag="wxALL", border=4, option=None, **values):
    """A control as an item of a box sizer."""
    w.open("sizeritem")
    w.props(option=option, flag=flag, border=border if border else None)
    control(w, cls, name, **values)
    w.close()


def cell(w, row, col, cls, name, span=(1, 1), flag="wxALIGN_CENTER_VERTICAL", border=0, **values):
    """A control in a cell of the page's grid."""
    gb_item(w, row, col, span, flag, border)
    control(w, cls, name, **values)
    w.close()


def choices(w, row, name, items, style):
    """A combo box of the task's fields with its entries, beside its label."""
    gb_item(w, row, 1, (1, 2), "wxEXPAND|wxALIGN_CENTER_VERTICAL")
    w.open("wxComboBox", name)
    w.props(style=style)
    content(w, items)
    w.close()
    w.close()


def page(w, name, offset):
    """One of the two field pages; `offset` is 0 or 1000."""

    def i(n):
        return str(n + offset)

    grow = "wxEXPAND|wxALIGN_CENTER_VERTICAL"
    w.open("wxPanel", name)
    w.props(style="wxTAB_TRAVERSAL")
    w.open("wxBoxSizer")
    w.props(orient="wxVERTICAL")
    w.open("sizeritem")
    w.props(option=1, flag="wxEXPAND")
    w.open("wxBoxSizer")
    w.props(orient="wxVERTICAL")
    w.open("sizeritem")
    w.props(option=1, flag="wxEXPAND")
    w.open("wxGridBagSizer")
    w.props(vgap=6, hgap=6)

    # Summary, location, URL, sensitivity.
    label(w, 0, "Summary:")
    cell(w, 0, 1, "wxTextCtrl", i(1000), (1, 5), grow, size="320,-1")
    label(w, 1, "Location:")
    cell(w, 1, 1, "wxComboBox", i(1001), (1, 5), grow, style="wxCB_DROPDOWN")
    label(w, 2, "URL:")
    cell(w, 2, 1, "wxTextCtrl", i(1059), (1, 5), grow)
    label(w, 3, "Sensitivity:")
    gb_item(w, 3, 1, (1, 2))
    w.open("wxChoice", i(1002))
    content(w, ("None", "Private", "Public"))
    w.props(selection=0)
    w.close()
    w.close()

    # Start and end (task: due), with the task's "defined" boxes in front,
    # the link between them, the all-day, busy and show-in-calendar boxes.
    date = "wxDP_DROPDOWN|wxDP_SHOWCENTURY"
    for row, caption, defined, day, time in ((4, "Start:", 1042, 1003, 1004), (5, "End:", 1043, 1005, 1006)):
        label(w, row, caption)
        cell(w, row, 1, "wxCheckBox", i(defined), label="")
        cell(w, row, 2, "wxDatePickerCtrl", i(day), style=date)
        cell(w, row, 3, "wxComboBox", i(time), style="wxCB_DROPDOWN")
        if row == 4:
            cell(w, 4, 4, "wxButton", i(1079), (2, 1), "wxALIGN_CENTER_VERTICAL|wxALIGN_CENTER_HORIZONTAL", label="",
                 style="wxBU_EXACTFIT|wxBU_NOTEXT")
            cell(w, 4, 5, "wxCheckBox", i(1007), label="All-day event")
        else:
            cell(w, 5, 5, "wxCheckBox", i(1058), label="Busy", checked=1)
    right = "wxALIGN_RIGHT|wxALIGN_CENTER_VERTICAL|wxLEFT"
    cell(w, 6, 0, "wxStaticText", i(1075), flag=right, border=4, label="Time zone:")
    cell(w, 6, 1, "wxStaticText", i(1076), (1, 4), grow, label="")
    cell(w, 6, 5, "wxCheckBox", i(1049), label="Show in calendar")

    # The task's status, priority and progress.
    label(w, 7, "Status:")
    choices(w, 7, i(1045), ("None", "Needs Action", "In Process", "Completed", "Cancelled"), "wxCB_READONLY")
    label(w, 8, "Priority:")
    choices(w, 8, i(1046), ("None", "Low", "Medium", "High"), "wxCB_READONLY")
    cell(w, 9, 0, "wxStaticText", i(1047), flag=right, border=4, label="Progress:")
    choices(w, 9, i(1048), ["%d %%" % p for p in range(0, 101, 10)], "wxCB_DROPDOWN")

    # Alarms: the add-alarm button in a panel of its own.
    gb_item(w, 10, 0, (1, 6), "wxEXPAND")
    w.open("wxPanel", "wxID_ANY")
    w.open("wxBoxSizer")
    w.props(orient="wxVERTICAL")
    w.open("sizeritem")
    w.props(flag="wxEXPAND")
    w.open("wxBoxSizer")
    w.props(orient="wxHORIZONTAL")
    placed(w, "wxStaticText", "wxID_ANY", flag="wxALIGN_CENTER_VERTICAL|wxLEFT|wxRIGHT", border=4, label="Alarms:")
    placed(w, "wxButton", i(1064), flag="wxALIGN_CENTER_VERTICAL", border=0, label="", style="wxBU_EXACTFIT|wxBU_NOTEXT")
    w.close()
    w.close()
    w.close()
    w.close()
    w.close()

    # Attachment: the row, then the remove button in a sizer of its own
    # (the editor puts its "Add..." link in front of the button).
    cell(w, 11, 0, "wxStaticText", i(1081), flag="wxALIGN_RIGHT|wxALIGN_CENTER_VERTICAL|wxLEFT", border=4,
         label="Attachment:")
    gb_item(w, 11, 1, (1, 5), "wxEXPAND")
    w.open("wxBoxSizer")
    w.props(orient="wxHORIZONTAL")
    placed(w, "wxButton", i(1085), flag="wxALIGN_CENTER_VERTICAL|wxALL", border=5, label="", style="wxBU_EXACTFIT|wxBU_NOTEXT")
    w.close()
    w.close()

    # Description, in a panel of its own.
    gb_item(w, 12, 0, (1, 6), "wxEXPAND")
    w.open("wxPanel", "wxID_ANY")
    w.open("wxBoxSizer")
    w.props(orient="wxVERTICAL")
    placed(w, "wxStaticText", "wxID_ANY", flag="wxLEFT|wxBOTTOM", border=4, label="Description:")
    placed(w, "wxTextCtrl", i(1012), option=1, flag="wxEXPAND", border=0, style="wxTE_MULTILINE", size="-1,100")
    w.close()
    w.close()
    w.close()

    # The growable row and column follow the fields: the editor sets them
    # once it has placed the fields.
    w.close()  # grid
    w.close()  # sizeritem of the grid

    if offset == 0:
        # The calendar and the categories, in a fixed place below the grid.
        w.open("sizeritem")
        w.props(flag="wxEXPAND|wxTOP", border=8)
        w.open("wxBoxSizer")
        w.props(orient="wxHORIZONTAL")
        placed(w, "wxStaticText", "wxID_ANY", flag="wxALIGN_CENTER_VERTICAL|wxLEFT|wxRIGHT", border=4, label="Calendar:")
        placed(w, "wxComboBox", "1061", option=1, flag="wxALIGN_CENTER_VERTICAL|wxALL", border=5, style="wxCB_READONLY")
        placed(w, "wxStaticText", "wxID_ANY", flag="wxALIGN_CENTER_VERTICAL|wxLEFT|wxRIGHT", border=4, label="Category:")
        placed(w, "wxBitmapComboBox", "1067", option=1, flag="wxEXPAND|wxALL", border=5)
        w.close()
        w.close()
    w.close()  # inner box
    w.close()  # its sizeritem

    if offset == 0:
        # The main information row: icon, text, close button.
        w.open("sizeritem")
        w.props(flag="wxEXPAND|wxTOP", border=6)
        info_row(w, "1071", "1073", "1072", "1089")
        w.close()
    w.close()  # page sizer
    w.close()  # panel


def info_row(w, panel, icon, message, close):
    w.open("wxPanel", panel)
    w.open("wxBoxSizer")
    w.props(orient="wxHORIZONTAL")
    placed(w, "wxStaticBitmap", icon, flag="wxALIGN_CENTER_VERTICAL|wxALL", border=4)
    placed(w, "wxStaticText", message, option=1, flag="wxALIGN_CENTER_VERTICAL|wxALL", border=4, label="")
    if close:
        placed(w, "wxButton", close, flag="wxALIGN_CENTER_VERTICAL|wxALL", border=2, label="", style="wxBU_EXACTFIT|wxBU_NOTEXT|wxBORDER_NONE")
    w.close()
    w.close()


def recurrence(w):
    def item(flag="wxALL", border=4, option=None):
        w.open("sizeritem")
        w.props(option=option, flag=flag, border=border)

    w.open("wxPanel", "RecurrencePanel")
    w.props(style="wxTAB_TRAVERSAL")
    w.open("wxBoxSizer")
    w.props(orient="wxVERTICAL")

    placed(w, "wxCheckBox", "1017", label="Repeat")

    item(flag="wxEXPAND|wxLEFT|wxRIGHT")
    w.open("wxBoxSizer")
    w.props(orient="wxHORIZONTAL")
    placed(w, "wxStaticText", "wxID_ANY", flag="wxALIGN_CENTER_VERTICAL|wxALL", label="Every")
    placed(w, "wxSpinCtrl", "1018", flag="wxALIGN_CENTER_VERTICAL|wxALL", value="1", min=1, max=999, size="80,-1")
    item(flag="wxALIGN_CENTER_VERTICAL|wxALL")
    w.open("wxComboBox", "1019")
    w.props(style="wxCB_READONLY")
    content(w, ("Day(s)", "Week(s)", "Month(s)", "Year(s)"))
    w.props(selection=2)
    w.close()
    w.close()
    w.close()
    w.close()

    # Weekly: the seven weekdays, Monday (1020) to Saturday (1025), Sunday (1026).
    item(flag="wxEXPAND|wxLEFT|wxRIGHT")
    w.open("wxBoxSizer")
    w.props(orient="wxHORIZONTAL")
    for n, day in enumerate(("Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun")):
        placed(w, "wxCheckBox", str(1020 + n), flag="wxALL", label=day)
    w.close()
    w.close()

    # Monthly: six ways; the editor gives them their texts.
    item(flag="wxEXPAND|wxLEFT|wxRIGHT")
    w.open("wxBoxSizer")
    w.props(orient="wxVERTICAL")
    for n in range(6):
        item(flag="wxALL", border=2)
        w.open("wxRadioButton", str(1027 + n))
        w.props(label="On the same day of the month", style="wxRB_GROUP" if n == 0 else None)
        w.close()
        w.close()
    w.close()
    w.close()

    # The end of the series.
    item(flag="wxEXPAND|wxALL")
    w.open("wxStaticBoxSizer")
    w.props(orient="wxVERTICAL", label="Range")
    item(flag="wxALL", border=2)
    w.open("wxRadioButton", "1033")
    w.props(label="No end date", style="wxRB_GROUP", value=1)
    w.close()
    w.close()
    item(flag="wxEXPAND", border=0)
    w.open("wxBoxSizer")
    w.props(orient="wxHORIZONTAL")
    placed(w, "wxRadioButton", "1034", flag="wxALIGN_CENTER_VERTICAL|wxALL", border=2, label="End after")
    placed(w, "wxSpinCtrl", "1035", flag="wxALIGN_CENTER_VERTICAL|wxALL", border=2, value="1", min=1, max=999, size="80,-1")
    placed(w, "wxStaticText", "wxID_ANY", flag="wxALIGN_CENTER_VERTICAL|wxALL", border=2, label="occurrences")
    w.close()
    w.close()
    item(flag="wxEXPAND", border=0)
    w.open("wxBoxSizer")
    w.props(orient="wxHORIZONTAL")
    placed(w, "wxRadioButton", "1036", flag="wxALIGN_CENTER_VERTICAL|wxALL", border=2, label="End by")
    placed(w, "wxDatePickerCtrl", "1037", flag="wxALIGN_CENTER_VERTICAL|wxALL", border=2, style="wxDP_DROPDOWN|wxDP_SHOWCENTURY")
    w.close()
    w.close()
    w.close()
    w.close()

    # Exceptions.
    item(flag="wxEXPAND|wxALL", option=1)
    w.open("wxStaticBoxSizer")
    w.props(orient="wxHORIZONTAL", label="Exceptions")
    placed(w, "wxListBox", "1038", flag="wxEXPAND|wxALL", option=1, style="wxLB_EXTENDED", size="-1,80")
    item(flag="wxALL")
    w.open("wxBoxSizer")
    w.props(orient="wxVERTICAL")
    placed(w, "wxDatePickerCtrl", "1039", flag="wxEXPAND|wxBOTTOM", style="wxDP_DROPDOWN|wxDP_SHOWCENTURY")
    placed(w, "wxButton", "1040", flag="wxEXPAND|wxBOTTOM", label="Add")
    placed(w, "wxButton", "1041", flag="wxEXPAND", label="Delete")
    w.close()
    w.close()
    w.close()
    w.close()

    # The recurrence information row.
    item(flag="wxEXPAND|wxALL")
    info_row(w, "1068", "1070", "1069", None)
    w.close()

    w.close()
    w.close()


def frame(w):
    w.open("wxFrame", "Editor")
    w.props(title="Event", style="wxDEFAULT_FRAME_STYLE")
    w.open("wxMenuBar", "EditorMenuBar")
    w.open("wxMenu", "FileMenu")
    w.props(label="&File")
    w.close()
    w.close()
    w.close()


def main():
    w = Writer()
    w.line('<?xml version="1.0" encoding="UTF-8"?>')
    w.line("<!-- Written by scripts/make-editor-layout.py: change the script, not this file. -->")
    w.line('<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">')
    w.depth += 1
    frame(w)
    page(w, "CommonPanel", 0)
    page(w, "AdditionalPanel", 1000)
    recurrence(w)
    w.depth -= 1
    w.line("</resource>")
    with open(OUT, "w", encoding="utf-8") as out:
        out.write("\n".join(w.lines) + "\n")


if __name__ == "__main__":
    main()
