#!/usr/bin/python3
"""Reads one item of a calendar file with the icalendar module and prints
what the editor tests compare, one fact a line:

- "RRULE|parts" (sorted), "RDATE|when" and "EXDATE|when" as read;
- "OCC|when" for the first occurrences (at most the number given as the
  third argument, default 12) of the item's RRULEs and RDATEs less its
  EXDATEs, expanded by dateutil's rrule, each in UTC as YYYYMMDDTHHMMSSZ
  (a date as YYYYMMDD);
- with a zone name as fourth argument, "CLK|when" for the same occurrences
  as the clock of that zone shows them (YYYYMMDDTHHMMSS; a floating
  occurrence as written, a date as YYYYMMDD), and "END|when" for DTEND
  (DUE of a task with DTSTART) in the same way.

A task without DTSTART is expanded from its DUE.

Usage: series_facts.py FILE UID [COUNT [ZONE]]
"""
import datetime
import sys

import icalendar
from dateutil import rrule, tz
from icalendar.windows_to_olson import WINDOWS_TO_OLSON


def utc(value):
    if isinstance(value, datetime.datetime):
        if value.tzinfo is None:
            value = value.replace(tzinfo=tz.tzlocal())
        return value.astimezone(datetime.timezone.utc).strftime("%Y%m%dT%H%M%SZ")
    return value.strftime("%Y%m%d")


def steady(value, params):
    """The time with a zone that knows its daylight saving rules (the
    icalendar module may hand out a fixed offset, with which dateutil would
    step across a change of offset in the wrong clock time)."""
    if not isinstance(value, datetime.datetime) or value.tzinfo is None:
        return value
    name = str(params.get("TZID", "")) if params is not None else ""
    # Outlook names zones as Windows does ("W. Europe Standard Time").
    zone = tz.gettz(WINDOWS_TO_OLSON.get(name, name)) if name else None
    if zone is None:
        return value
    return value.astimezone(zone)


def values(component, name):
    found = component.get(name)
    if found is None:
        return []
    return found if isinstance(found, list) else [found]


def main():
    path, uid = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 12
    shown = tz.gettz(sys.argv[4]) if len(sys.argv) > 4 else None
    with open(path, "rb") as handle:
        calendar = icalendar.Calendar.from_ical(handle.read())
    for component in calendar.walk("VEVENT") + calendar.walk("VTODO"):
        if str(component.get("UID")) != uid or component.get("RECURRENCE-ID") is not None:
            continue
        anchor = "DTSTART" if component.get("DTSTART") is not None else "DUE"
        start = steady(component.decoded(anchor), component.get(anchor).params)
        floating = isinstance(start, datetime.datetime) and start.tzinfo is None
        dated = not isinstance(start, datetime.datetime)
        if dated:
            start = datetime.datetime.combine(start, datetime.time())
        series = rrule.rruleset()
        for rule in values(component, "RRULE"):
            text = rule.to_ical().decode()
            print("RRULE|" + ";".join(sorted(text.split(";"))))
            if dated or floating:
                # UNTIL of a date or floating start is read as that kind.
                text = text.replace("Z", "")
            series.rrule(rrule.rrulestr(text, dtstart=start))
        for name, add in (("RDATE", series.rdate), ("EXDATE", series.exdate)):
            for entry in values(component, name):
                for when in entry.dts:
                    value = steady(when.dt, entry.params)
                    print("%s|%s" % (name, utc(value)))
                    if not isinstance(value, datetime.datetime):
                        value = datetime.datetime.combine(value, datetime.time())
                        if start.tzinfo is not None:
                            value = value.replace(tzinfo=start.tzinfo)
                    add(value)
        for index, when in enumerate(series):
            if index >= count:
                break
            print("OCC|" + (utc(when.date()) if dated else utc(when)))
        if shown is not None:
            for name in ("DTEND", "DUE"):
                if name == anchor or component.get(name) is None:
                    continue
                end = steady(component.decoded(name), component.get(name).params)
                if not isinstance(end, datetime.datetime):
                    print("END|" + end.strftime("%Y%m%d"))
                elif end.tzinfo is None:
                    print("END|" + end.strftime("%Y%m%dT%H%M%S"))
                else:
                    print("END|" + end.astimezone(shown).strftime("%Y%m%dT%H%M%S"))
            for index, when in enumerate(series):
                if index >= count:
                    break
                if dated:
                    print("CLK|" + when.strftime("%Y%m%d"))
                elif floating:
                    print("CLK|" + when.strftime("%Y%m%dT%H%M%S"))
                else:
                    print("CLK|" + when.astimezone(shown).strftime("%Y%m%dT%H%M%S"))


if __name__ == "__main__":
    main()
