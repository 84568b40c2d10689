#!/usr/bin/python3
"""Reads a calendar file whose lines are UTF-8 or in one legacy code page,
as a program that knows the code page would: each unfolded content line is
decoded as UTF-8 when it is, else in that code page; python3-icalendar then
parses the text. Prints "UID|NAME|value" for the SUMMARY, LOCATION and
DESCRIPTION of every VEVENT, sorted.

usage: legacy_lines.py FILE CODEC
"""
import re
import sys

import icalendar


def main():
    path, codec = sys.argv[1:3]
    with open(path, "rb") as f:
        raw = f.read()
    lines = []
    for line in re.sub(rb"\r?\n[ \t]", b"", raw).splitlines():
        try:
            lines.append(line.decode("utf-8"))
        except UnicodeDecodeError:
            lines.append(line.decode(codec))
    calendar = icalendar.Calendar.from_ical("\r\n".join(lines) + "\r\n")
    out = []
    for event in calendar.walk("VEVENT"):
        for name in ("SUMMARY", "LOCATION", "DESCRIPTION"):
            if name in event:
                out.append("%s|%s|%s" % (event["UID"], name, event[name]))
    for line in sorted(out):
        print(line)


main()
