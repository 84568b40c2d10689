#!/usr/bin/python3
"""Reads a calendar file with the icalendar module and prints, one per line,
the properties the shell tests check, as "UID|NAME|value|TZID":

- dates as DATE:YYYYMMDD, UTC times as UTC:YYYYMMDDTHHMMSS, zoned times as
  their clock time with the TZID in the last field, floating times as
  FLOAT:YYYYMMDDTHHMMSS;
- RRULE as written (its parts sorted), durations as written, everything else
  as text.

Exceptions (RECURRENCE-ID) are printed under "UID+RECURRENCE-ID". Names
given after the file are printed as well; the name VALARM prints each alarm
of an item, in order, as "UID|VALARM|ACTION TRIGGER|", with " RELATED=..."
after the trigger where it names the end it counts from. CATEGORIES prints
each category of each property. A name followed by ";PARAMS" (quoted for
the shell) prints the parameters of each such property as
"UID|NAME;PARAMS|KEY=value,KEY=value|" (sorted by key).
"""
import datetime
import sys

import icalendar

NAMES = ("DTSTART", "DTEND", "DUE", "DURATION", "RRULE", "EXDATE", "LAST-MODIFIED", "COMPLETED", "STATUS",
         "PERCENT-COMPLETE", "RELATED-TO", "SUMMARY", "X-VANTORELLE-LASTALARMACK")


def when(value, params):
    if isinstance(value, datetime.datetime):
        text = value.strftime("%Y%m%dT%H%M%S")
        tzid = params.get("TZID", "")
        if tzid:
            return text, str(tzid)
        if value.tzinfo is not None and value.utcoffset() == datetime.timedelta(0):
            return "UTC:" + text, ""
        return "FLOAT:" + text, ""
    if isinstance(value, datetime.date):
        return "DATE:" + value.strftime("%Y%m%d"), ""
    return str(value), ""


def main():
    with open(sys.argv[1], "rb") as handle:
        calendar = icalendar.Calendar.from_ical(handle.read())
    for component in calendar.walk():
        if component.name not in ("VEVENT", "VTODO"):
            continue
        uid = str(component.get("UID"))
        if component.get("RECURRENCE-ID") is not None:
            uid += "+RECURRENCE-ID"
        print("%s|%s|%s|" % (uid, "KIND", component.name))
        for name in NAMES + tuple(name for name in sys.argv[2:] if name not in NAMES):
            if name.endswith(";PARAMS"):
                value = component.get(name[:-len(";PARAMS")])
                for entry in (value if isinstance(value, list) else [value]) if value is not None else []:
                    params = ",".join("%s=%s" % (key, entry.params[key]) for key in sorted(entry.params))
                    print("%s|%s|%s|" % (uid, name, params))
                continue
            value = component.get(name)
            if value is None:
                continue
            values = value if isinstance(value, list) else [value]
            for entry in values:
                if name == "CATEGORIES":
                    for category in entry.cats:
                        print("%s|%s|%s|" % (uid, name, str(category)))
                elif name == "EXDATE":
                    for date in entry.dts:
                        text, tzid = when(date.dt, entry.params)
                        print("%s|%s|%s|%s" % (uid, name, text, tzid))
                elif name == "RRULE":
                    parts = entry.to_ical().decode().split(";")
                    print("%s|%s|%s|" % (uid, name, ";".join(sorted(parts))))
                elif hasattr(entry, "dt") and name != "DURATION":
                    text, tzid = when(entry.dt, entry.params)
                    print("%s|%s|%s|%s" % (uid, name, text, tzid))
                elif name == "DURATION":
                    print("%s|%s|%s|" % (uid, name, entry.to_ical().decode()))
                else:
                    print("%s|%s|%s|" % (uid, name, str(entry)))
        if "VALARM" in sys.argv[2:]:
            for alarm in component.subcomponents:
                if alarm.name != "VALARM":
                    continue
                trigger = alarm.get("TRIGGER")
                related = trigger.params.get("RELATED") if trigger is not None else None
                print("%s|VALARM|%s %s%s|" % (uid, alarm.get("ACTION"),
                                              trigger.to_ical().decode() if trigger is not None else "",
                                              " RELATED=%s" % related if related else ""))


if __name__ == "__main__":
    main()
