#!/usr/bin/python3
"""Reads a calendar file with the icalendar module and prints one line per
property of every VTODO that the task list's drop tests check, sorted:
"UID|NAME|value". Times are printed as UTC:YYYYMMDDTHHMMSS (UTC), as
YYYYMMDDTHHMMSS;TZID (zoned) or FLOAT:YYYYMMDDTHHMMSS, dates as DATE:YYYYMMDD,
DURATION as written; CATEGORIES as one
comma-joined list of every CATEGORIES property."""
import datetime
import sys

import icalendar

NAMES = ("CATEGORIES", "DUE", "DTSTART", "DURATION", "LAST-MODIFIED", "RELATED-TO", "LOCATION", "PRIORITY", "STATUS",
         "X-VANTORELLE-TASK-POSITION", "X-VANTORELLE-TASK-PREVIOUS", "X-VANTORELLE-LASTALARMACK", "X-MOZ-LASTACK")


def when(prop):
    value = prop.dt
    if isinstance(value, datetime.datetime):
        text = value.strftime("%Y%m%dT%H%M%S")
        tzid = prop.params.get("TZID", "")
        if tzid:
            return text + ";" + str(tzid)
        if value.tzinfo is not None and value.utcoffset() == datetime.timedelta(0):
            return "UTC:" + text
        return "FLOAT:" + text
    return "DATE:" + value.strftime("%Y%m%d")


def text(name, prop):
    if name == "DURATION":
        return prop.to_ical().decode()
    if name == "CATEGORIES":
        props = prop if isinstance(prop, list) else [prop]
        return ",".join(str(c) for p in props for c in p.cats)
    if hasattr(prop, "dt"):
        return when(prop)
    if isinstance(prop, list):
        return ",".join(str(p) for p in prop)
    return str(prop)


def main():
    with open(sys.argv[1], "rb") as handle:
        calendar = icalendar.Calendar.from_ical(handle.read())
    lines = []
    for component in calendar.walk("VTODO"):
        uid = str(component.get("UID"))
        for name in NAMES:
            if name in component:
                lines.append("%s|%s|%s" % (uid, name, text(name, component[name])))
    for line in sorted(lines):
        print(line)


main()
