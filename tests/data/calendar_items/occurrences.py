#!/usr/bin/python3
"""Lists the occurrences of the events of an iCalendar file that start in a
range, as another program reads them: python3-icalendar parses the file,
python3-dateutil expands RRULE (minus EXDATE, plus RDATE); an overridden
occurrence (an event with RECURRENCE-ID) stands in for the occurrence of its
series that it names.

usage: occurrences.py FILE FIRST LAST ZONE
FIRST and LAST are days (YYYY-MM-DD, LAST included); the occurrences are
printed sorted, one a line, as "YYYY-MM-DD HH:MM SUMMARY" in the zone ZONE
("YYYY-MM-DD SUMMARY" for all-day ones).
"""
import sys
from datetime import date, datetime, time, timedelta
from zoneinfo import ZoneInfo

import icalendar
from dateutil.rrule import rruleset, rrulestr


def normal(value):
    """A date-time in a zone of the standard library: pytz zones, which some
    icalendar versions hand out, keep one UTC offset through a series."""
    if isinstance(value, datetime) and value.tzinfo is not None and hasattr(value.tzinfo, "zone"):
        return value.replace(tzinfo=None).replace(tzinfo=ZoneInfo(value.tzinfo.zone))
    return value


def times(prop):
    """The dates of a DATE or DATE-TIME list property (one or several lines)."""
    if prop is None:
        return []
    lines = prop if isinstance(prop, list) else [prop]
    return [normal(d.dt) for line in lines for d in line.dts]


def main():
    path, first, last, zone = sys.argv[1:5]
    zone = ZoneInfo(zone)
    first = date.fromisoformat(first)
    last = date.fromisoformat(last)
    with open(path, "rb") as f:
        calendar = icalendar.Calendar.from_ical(f.read())
    lines = []
    # The occurrences each series' overrides take away, by UID.
    overridden = {}
    for event in calendar.walk("VEVENT"):
        if "RECURRENCE-ID" in event:
            overridden.setdefault(str(event["UID"]), []).append(normal(event.decoded("RECURRENCE-ID")))
    for event in calendar.walk("VEVENT"):
        start = normal(event.decoded("DTSTART"))
        all_day = not isinstance(start, datetime)
        if all_day:
            anchor = datetime.combine(start, time())
        elif start.tzinfo is None:
            anchor = start.replace(tzinfo=zone)
        else:
            anchor = start
        found = rruleset()
        if "RRULE" in event and "RECURRENCE-ID" not in event:
            found.rrule(rrulestr(event["RRULE"].to_ical().decode(), dtstart=anchor))
        else:
            found.rdate(anchor)
        for extra in times(event.get("RDATE")):
            if all_day:
                found.rdate(datetime.combine(extra, time()))
            else:
                found.rdate(extra if extra.tzinfo else extra.replace(tzinfo=zone))
        gones = times(event.get("EXDATE"))
        if "RECURRENCE-ID" not in event:
            gones += overridden.get(str(event["UID"]), [])
        for gone in gones:
            if isinstance(gone, datetime):
                found.exdate(gone if gone.tzinfo or all_day else gone.replace(tzinfo=zone))
            else:
                found.exdate(datetime.combine(gone, time()) if all_day else datetime.combine(gone, time(), zone))
        summary = str(event.get("SUMMARY", ""))
        low = datetime.combine(first, time()) if all_day else datetime.combine(first, time(), zone)
        high = low + timedelta(days=(last - first).days + 1)
        for occurrence in found.between(low, high, inc=True):
            if occurrence >= high:
                continue
            if all_day:
                lines.append("%s %s" % (occurrence.date().isoformat(), summary))
            else:
                local = occurrence.astimezone(zone)
                lines.append("%s %s" % (local.strftime("%Y-%m-%d %H:%M"), summary))
    for line in sorted(lines):
        print(line)


if __name__ == "__main__":
    main()
