#!/usr/bin/python3
"""Writes the layout of the bulk field-change dialog,
Resources/xrc/bulkchange/bulkchange.xrc.

The dialog "BulkChange" holds the scroll area "m_scrolledWindow" whose
sizer (a two-column grid) holds one row per field: a tick box, then a panel
with the field's controls. The dialog finds the rows by their position in
that sizer and the controls by their names, so the order of ROWS and the
names below are what the code relies on. The alarms panel's own sizer has
one item before the place where the add-alarm button and the alarm rows go.

Run again after changing the table; the file is committed beside the script.
"""
import os
from xml.sax.saxutils import escape

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resources", "xrc", "bulkchange",
                   "bulkchange.xrc")

UNITS = ("minutes", "hours", "days", "months", "years")


class Writer:
    def __init__(self):
        self.lines = []
        self.depth = 0

    def line(self, value):
        self.lines.append("  " * self.depth + value)

    def open(self, cls, name=None):
        self.line('<object class="%s"%s>' % (cls, ' name="%s"' % name if name else ""))
        self.depth += 1

    def close(self):
        self.depth -= 1
        self.line("</object>")

    def props(self, **values):
        for key, value in values.items():
            if value is not None:
                self.line("<%s>%s</%s>" % (key, escape(str(value)), key))

    def content(self, items):
        self.line("<content>")
        self.depth += 1
        for item in items:
            self.props(item=item)
        self.depth -= 1
        self.line("</content>")


def item(w, cls, name, flag="wxALL|wxALIGN_CENTER_VERTICAL", border=3, option=None, choices=None, **values):
    """A control in the current sizer."""
    w.open("sizeritem")
    w.props(option=option, flag=flag, border=border)
    w.open(cls, name)
    if choices is not None:
        w.content(choices)
        if cls == "wxChoice":
            w.props(selection=0)
    w.props(**values)
    w.close()
    w.close()


def box(w, orient, flag="wxEXPAND", border=0):
    w.open("sizeritem")
    w.props(flag=flag, border=border)
    w.open("wxBoxSizer")
    w.props(orient=orient)


def end_box(w):
    w.close()
    w.close()


DATE = "wxDP_DROPDOWN|wxDP_SHOWCENTURY"


def time_row(w, which):
    """The start or end row: absolute, relative or removed."""
    box(w, "wxHORIZONTAL")
    item(w, "wxRadioButton", "m_radio%sAbsolute" % which, label="Set to", style="wxRB_GROUP", value=1)
    item(w, "wxDatePickerCtrl", "m_datePicker%s" % which, style=DATE)
    item(w, "wxComboBox", "m_comboBox%sTimeHours" % which, style="wxCB_DROPDOWN", size="90,-1")
    end_box(w)
    box(w, "wxHORIZONTAL")
    item(w, "wxRadioButton", "m_radio%sRelative" % which, label="Move by")
    # Spin controls take their own width: GTK puts its - and + buttons
    # beside the number, and a width set here cut them off.
    item(w, "wxSpinCtrl", "m_spinCtrl%s" % which, min=-100000, max=100000, value=0)
    item(w, "wxChoice", "m_choice%s" % which, choices=UNITS)
    item(w, "wxRadioButton", "m_radio%sRemove" % which, label="Remove")
    end_box(w)


def alarms(w):
    # In a vertical sizer: no vertical alignment (the toolkit complains).
    item(w, "wxStaticText", "m_labelAlarms", flag="wxALL", label="The items' alarms are replaced by these:")


def recurrence(w):
    box(w, "wxHORIZONTAL")
    item(w, "wxCheckBox", "m_checkBoxRepeatEvery", label="Repeat every")
    item(w, "wxSpinCtrl", "m_spinCtrlInterval", min=1, max=999, value=1)
    item(w, "wxChoice", "m_choiceRecurrence", choices=("days", "weeks", "months", "years"))
    end_box(w)
    box(w, "wxHORIZONTAL")
    item(w, "wxRadioButton", "m_radioButtonForever", label="Forever", style="wxRB_GROUP", value=1)
    item(w, "wxRadioButton", "m_radioButtonNumber", label="Times:")
    item(w, "wxSpinCtrl", "m_spinCtrlNumber", min=1, max=9999, value=1)
    item(w, "wxRadioButton", "m_radioButtonUntil", label="Until:")
    item(w, "wxDatePickerCtrl", "m_datePickerUntil", style=DATE)
    end_box(w)


def text(name, multiline=False):
    def write(w):
        if multiline:
            item(w, "wxTextCtrl", name, flag="wxALL|wxEXPAND", option=1, style="wxTE_MULTILINE", size="-1,60")
        else:
            item(w, "wxTextCtrl", name, flag="wxALL|wxEXPAND", option=1)
    return write


def choice(name, entries):
    return lambda w: item(w, "wxChoice", name, choices=entries)


def status(w):
    item(w, "wxChoice", "m_choiceStatus", choices=("None", "Needs Action", "In Process", "Completed", "Cancelled"))
    item(w, "wxStaticText", "m_labelProgress", label="Progress:")
    item(w, "wxComboBox", "m_comboBoxProgress", choices=["%d %%" % p for p in range(0, 101, 10)],
         style="wxCB_DROPDOWN", size="90,-1", value="0 %")


# (tick box label, orientation of the panel's sizer, what the panel holds),
# in the order of the rows.
ROWS = [
    ("Type:", "wxHORIZONTAL", choice("m_choiceType", ("Event", "Task"))),
    ("Summary:", "wxHORIZONTAL", text("m_textCtrlSummary")),
    ("Location:", "wxHORIZONTAL", text("m_textCtrlLocation")),
    ("URL:", "wxHORIZONTAL", text("m_textCtrlUrl")),
    ("Sensitivity:", "wxHORIZONTAL", choice("m_choiceClass", ("None", "Private", "Public"))),
    ("Time type:", "wxHORIZONTAL", choice("m_choiceTimeType", ("With time", "All day"))),
    ("Start time:", "wxVERTICAL", lambda w: time_row(w, "Start")),
    ("End time:", "wxVERTICAL", lambda w: time_row(w, "End")),
    ("Calendar:", "wxHORIZONTAL",
     lambda w: item(w, "wxCheckBox", "m_checkBoxShowInCalendar", label="Show in calendar")),
    ("Priority:", "wxHORIZONTAL", choice("m_choicePriority", ("None", "Low", "Medium", "High"))),
    ("Status:", "wxHORIZONTAL", status),
    ("Busy:", "wxHORIZONTAL", choice("m_choiceFreeBusy", ("Free", "Busy"))),
    ("Description:", "wxHORIZONTAL", text("m_textCtrlDescription", True)),
    ("Alarms:", "wxVERTICAL", alarms),
    ("Categories:", "wxHORIZONTAL",
     lambda w: item(w, "wxBitmapComboBox", "m_comboBoxCategories", flag="wxALL|wxEXPAND", option=1)),
    ("Recurrence:", "wxVERTICAL", recurrence),
]


def main():
    w = Writer()
    w.line('<?xml version="1.0" encoding="UTF-8"?>')
    w.line("<!-- Written by scripts/make-bulkchange-layout.py: change the script, not this file. -->")
    w.line('<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">')
    w.depth += 1
    w.open("wxDialog", "BulkChange")
    w.props(title="Change Fields", style="wxDEFAULT_DIALOG_STYLE|wxRESIZE_BORDER")
    w.open("wxBoxSizer")
    w.props(orient="wxVERTICAL")
    w.open("sizeritem")
    w.props(option=1, flag="wxEXPAND|wxALL", border=5)
    w.open("wxScrolledWindow", "m_scrolledWindow")
    w.props(style="wxVSCROLL")
    w.open("wxFlexGridSizer")
    w.props(cols=2, vgap=4, hgap=6, growablecols=1)
    for number, (label, orient, fill) in enumerate(ROWS):
        item(w, "wxCheckBox", "m_checkBoxRow%d" % number, flag="wxALL|wxALIGN_TOP", border=6, label=label)
        w.open("sizeritem")
        w.props(flag="wxEXPAND")
        w.open("wxPanel", "m_panelRow%d" % number)
        w.open("wxBoxSizer")
        w.props(orient=orient)
        fill(w)
        w.close()
        w.close()
        w.close()
    w.close()  # grid
    w.close()  # scrolled window
    w.close()  # sizeritem
    w.open("sizeritem")
    w.props(flag="wxEXPAND|wxALL", border=8)
    w.open("wxStdDialogButtonSizer")
    for button in ("wxID_OK", "wxID_CANCEL"):
        w.open("button")
        w.open("wxButton", button)
        w.close()
        w.close()
    w.close()
    w.close()
    w.close()  # dialog sizer
    w.close()  # dialog
    w.depth -= 1
    w.line("</resource>")
    with open(OUT, "w", encoding="utf-8") as out:
        out.write("\n".join(w.lines) + "\n")


if __name__ == "__main__":
    main()
