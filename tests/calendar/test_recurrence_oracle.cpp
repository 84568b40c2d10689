// Occurrences of a table of recurrence rules, compared with python3-dateutil's
// rrule as an independent implementation of RFC 5545: the expansions and
// stepping the store works with, and what its day queries answer day by day
// in the local zone of each case, on days of 23 and 25 hours too.

#include "CalendarManager.h"
#include "StoreTestSupport.h"
#include "TimeConverter.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <libical/ical.h>

#include <spawn.h>
#include <sys/wait.h>

#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// Compares the recurrence code with python3-dateutil: tables of series are written out as text
// rows, a Python script expands them, and its output lines are matched with the rows by position.
// RunOracle and RunDayOracle write the rows and parse the lines, both through RunPython. The first
// test checks stepping, windows, nearest dates and end times of CCalendarManager, the second asks
// a store about each local day of a window. Times travel as seconds since 1970, and local dates
// depend on the process zone, so a zone has to be set before rows are written or answers compared.
extern char** environ;

namespace
{

// How DTSTART (and EXDATE, RDATE) are written.
enum Kind
{
    FLOATING, // local clock time
    UTC,      // trailing Z
    ZONED,    // TZID parameter
    DATE,     // all-day
};

// A row of the first table. The fields go to Python joined by '|', one row a line, so no value may
// hold that character or a line break. The rule may be several rules joined by '&', or empty for a
// series made of DTSTART and RDATEs.
struct Case
{
    const char* name;
    Kind kind;
    const char* zone;       // TZID as written (ZONED only)
    const char* oracleZone; // zone name for dateutil
    const char* start;
    const char* rule;
    const char* exdates; // comma-separated, same form as start
    const char* rdates;
    // The window is half open: an occurrence at midnight of windowStart counts, one at midnight of
    // windowEnd does not.
    const char* windowStart; // local date YYYYMMDD
    const char* windowEnd;
};

const char* const NY = "America/New_York";
const char* const BERLIN = "Europe/Berlin";
const char* const SYDNEY = "Australia/Sydney";

// Some rows sit on an edge. In "daily until inclusive zoned" UNTIL is 14:00 UTC on 15 March 2024,
// which is 10:00 in New York after the change of 10 March, so the occurrence of the 15th still
// counts. In "daily into gap" 02:30 on 31 March does not exist in Berlin; with the offset before
// the gap it is 01:30 UTC, which reads as 03:30.
const Case c_Cases[] = {
    // DAILY
    {"daily count", FLOATING, "", "", "20240101T090000", "FREQ=DAILY;COUNT=10", "", "", "20231201",
     "20240301"},
    {"daily interval far", FLOATING, "", "", "20240101T090000", "FREQ=DAILY;INTERVAL=3", "", "", "20250301",
     "20250415"},
    {"daily byday zoned dst", ZONED, NY, NY, "20240304T100000", "FREQ=DAILY;BYDAY=MO,WE,FR", "", "",
     "20240301", "20240405"},
    {"daily bymonth until", FLOATING, "", "", "20240201T090000",
     "FREQ=DAILY;BYMONTH=2,3;UNTIL=20250315T090000", "", "", "20240101", "20260101"},
    {"daily bymonthday allday", DATE, "", "", "20240101", "FREQ=DAILY;BYMONTHDAY=1,15,-1;COUNT=12", "", "",
     "20231201", "20250101"},
    {"daily utc exdate rdate", UTC, "", "", "20240301T230000Z", "FREQ=DAILY;INTERVAL=2;COUNT=8",
     "20240305T230000Z,20240309T230000Z", "20240320T120000Z", "20240201", "20240501"},
    {"daily until inclusive zoned", ZONED, NY, NY, "20240308T100000", "FREQ=DAILY;UNTIL=20240315T140000Z", "",
     "", "20240301", "20240401"},
    {"daily floating local dst", FLOATING, "", "", "20240329T100000", "FREQ=DAILY;COUNT=5", "", "",
     "20240301", "20240501"},
    {"daily bysetpos", FLOATING, "", "", "20240101T090000", "FREQ=DAILY;BYHOUR=9,18;BYSETPOS=2;COUNT=4", "",
     "", "20231201", "20240301"},
    // WEEKLY
    {"weekly two days count", FLOATING, "", "", "20240102T080000", "FREQ=WEEKLY;BYDAY=TU,TH;COUNT=7", "", "",
     "20231201", "20240301"},
    {"weekly interval zoned dst", ZONED, BERLIN, BERLIN, "20240101T100000",
     "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE", "", "", "20240315", "20240501"},
    {"weekly wkst sunday", FLOATING, "", "", "20240107T100000", "FREQ=WEEKLY;INTERVAL=2;BYDAY=SU,TU;WKST=SU",
     "", "", "20240101", "20240301"},
    {"weekly wkst monday", FLOATING, "", "", "20240107T100000", "FREQ=WEEKLY;INTERVAL=2;BYDAY=SU,TU;WKST=MO",
     "", "", "20240101", "20240301"},
    {"weekly allday until", DATE, "", "", "20240105", "FREQ=WEEKLY;UNTIL=20240301", "", "", "20240101",
     "20240401"},
    {"weekly bymonth zoned", ZONED, NY, NY, "20240104T183000", "FREQ=WEEKLY;BYDAY=TH;BYMONTH=1,7", "", "",
     "20240101", "20251231"},
    {"weekly bysetpos", FLOATING, "", "", "20240105T090000",
     "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1;COUNT=6", "", "", "20240101", "20240401"},
    {"weekly exdate rdate", FLOATING, "", "", "20240101T090000", "FREQ=WEEKLY;BYDAY=MO",
     "20240108T090000,20240122T090000", "20240103T120000", "20231201", "20240215"},
    {"weekly prefixed tzid", ZONED, "/citadel.org/20190914_1/Europe/Berlin", BERLIN, "20240320T073000",
     "FREQ=WEEKLY;COUNT=5", "", "", "20240301", "20240501"},
    // MONTHLY
    {"monthly 31st", FLOATING, "", "", "20240131T100000", "FREQ=MONTHLY;COUNT=6", "", "", "20240101",
     "20250101"},
    {"monthly several monthdays", FLOATING, "", "", "20240115T100000", "FREQ=MONTHLY;BYMONTHDAY=1,15,-1", "",
     "", "20240101", "20240601"},
    {"monthly last friday zoned", ZONED, BERLIN, BERLIN, "20240126T190000", "FREQ=MONTHLY;BYDAY=-1FR", "", "",
     "20240101", "20250101"},
    {"monthly first and last weekday", FLOATING, "", "", "20240101T090000",
     "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=1,-1;COUNT=10", "", "", "20231201", "20250101"},
    {"monthly second and fourth monday", FLOATING, "", "", "20240108T090000",
     "FREQ=MONTHLY;INTERVAL=2;BYDAY=2MO,4MO", "", "", "20240101", "20260101"},
    {"monthly fifth monday", FLOATING, "", "", "20240129T090000", "FREQ=MONTHLY;BYDAY=5MO", "", "",
     "20240101", "20260101"},
    {"monthly friday 13th allday", DATE, "", "", "20240913", "FREQ=MONTHLY;BYDAY=FR;BYMONTHDAY=13", "", "",
     "20240901", "20300101"},
    {"monthly several weekdays", FLOATING, "", "", "20240102T090000", "FREQ=MONTHLY;BYDAY=TU,TH;COUNT=9", "",
     "", "20231201", "20240401"},
    {"monthly bymonth", FLOATING, "", "", "20240110T090000", "FREQ=MONTHLY;BYMONTH=1,4,7,10;BYMONTHDAY=10",
     "", "", "20240101", "20260101"},
    {"monthly zoned southern dst", ZONED, SYDNEY, SYDNEY, "20240105T090000",
     "FREQ=MONTHLY;BYMONTHDAY=5;UNTIL=20241231T000000Z", "", "", "20240101", "20250601"},
    {"monthly second weekend day", FLOATING, "", "", "20240107T090000",
     "FREQ=MONTHLY;BYDAY=SA,SU;BYSETPOS=2;COUNT=5", "", "", "20240101", "20250101"},
    {"monthly last day allday", DATE, "", "", "20240131", "FREQ=MONTHLY;BYMONTHDAY=-1;COUNT=6", "", "",
     "20240101", "20250101"},
    {"monthly second last wednesday", FLOATING, "", "", "20240117T090000",
     "FREQ=MONTHLY;INTERVAL=2;BYDAY=-2WE", "", "", "20250101", "20260101"},
    // YEARLY
    {"yearly leap day allday", DATE, "", "", "20240229", "FREQ=YEARLY;COUNT=3", "", "", "20240101",
     "20400101"},
    {"yearly second sunday of may", FLOATING, "", "", "20240512T100000", "FREQ=YEARLY;BYMONTH=5;BYDAY=2SU",
     "", "", "20240101", "20310101"},
    {"yearly twentieth monday", FLOATING, "", "", "20240513T090000", "FREQ=YEARLY;BYDAY=20MO", "", "",
     "20240101", "20290101"},
    {"yearly byweekno", FLOATING, "", "", "20240513T090000", "FREQ=YEARLY;BYWEEKNO=20;BYDAY=MO", "", "",
     "20240101", "20290101"},
    {"yearly byyearday", FLOATING, "", "", "20240101T090000", "FREQ=YEARLY;BYYEARDAY=1,100,-1;COUNT=7", "",
     "", "20231201", "20270101"},
    {"yearly interval first friday", FLOATING, "", "", "20240301T090000",
     "FREQ=YEARLY;INTERVAL=2;BYMONTH=3;BYDAY=1FR;COUNT=4", "", "", "20240101", "20350101"},
    {"yearly thanksgiving zoned until", ZONED, NY, NY, "20241128T120000",
     "FREQ=YEARLY;BYMONTH=11;BYDAY=4TH;UNTIL=20291231T000000Z", "", "", "20240101", "20320101"},
    {"yearly last monday of march", FLOATING, "", "", "20240325T090000",
     "FREQ=YEARLY;BYMONTH=3;BYDAY=MO;BYSETPOS=-1", "", "", "20240101", "20300101"},
    {"yearly allday exdate rdate", DATE, "", "", "20241225", "FREQ=YEARLY", "20261225", "20270101",
     "20240101", "20300101"},
    {"yearly first and last week", FLOATING, "", "", "20240101T090000",
     "FREQ=YEARLY;BYWEEKNO=1,-1;BYDAY=MO,FR;COUNT=8", "", "", "20231201", "20280101"},
    {"yearly far window", FLOATING, "", "", "19990704T120000", "FREQ=YEARLY;BYMONTH=7;BYMONTHDAY=4", "", "",
     "20240101", "20270101"},
    // Shorter than a day
    {"hourly across gap", ZONED, NY, NY, "20240309T220000", "FREQ=HOURLY;INTERVAL=3;COUNT=10", "", "",
     "20240301", "20240401"},
    {"hourly byhour byday", FLOATING, "", "", "20240101T090000", "FREQ=HOURLY;BYHOUR=9,12,17;BYDAY=MO,TU", "",
     "", "20240101", "20240115"},
    {"minutely interval", UTC, "", "", "20240101T090000Z", "FREQ=MINUTELY;INTERVAL=15;COUNT=8", "", "",
     "20231201", "20240201"},
    {"minutely byhour", FLOATING, "", "", "20240101T090000", "FREQ=MINUTELY;BYHOUR=9;BYMINUTE=0,30;COUNT=6",
     "", "", "20231201", "20240201"},
    {"secondly interval", FLOATING, "", "", "20240101T090000", "FREQ=SECONDLY;INTERVAL=30;COUNT=5", "", "",
     "20231201", "20240201"},
    // Daylight-saving changes at the occurrence's own clock time
    {"daily into gap", ZONED, BERLIN, BERLIN, "20240330T023000", "FREQ=DAILY;COUNT=3", "", "", "20240301",
     "20240501"},
    {"daily zoned across autumn change", ZONED, NY, NY, "20241101T083000", "FREQ=DAILY;COUNT=5", "", "",
     "20241001", "20241201"},
    {"daily into repeated hour", ZONED, NY, NY, "20241102T013000", "FREQ=DAILY;COUNT=3", "", "", "20241001",
     "20241201"},
    {"hourly bysetpos", FLOATING, "", "", "20240101T100000",
     "FREQ=HOURLY;INTERVAL=2;BYMINUTE=0,20,40;BYSETPOS=-1;COUNT=4", "", "", "20231201", "20240201"},
    {"yearly monthday without month", FLOATING, "", "", "20240131T100000",
     "FREQ=YEARLY;BYMONTHDAY=-1;COUNT=14", "", "", "20240101", "20260101"},
    {"daily negative monthday far", FLOATING, "", "", "20240131T100000", "FREQ=DAILY;BYMONTHDAY=-1,-2", "",
     "", "20250101", "20250601"},
    {"weekly bysetpos far", ZONED, BERLIN, BERLIN, "20240103T100000", "FREQ=WEEKLY;BYDAY=MO,WE,FR;BYSETPOS=2",
     "", "", "20250301", "20250501"},
    // RDATE without RRULE: DTSTART and the dates
    {"rdate only", FLOATING, "", "", "20240105T090000", "", "", "20240110T090000,20240301T143000", "20231201",
     "20240401"},
    {"rdate only allday exdate", DATE, "", "", "20240105", "", "20240105", "20240110,20240301", "20231201",
     "20240401"},
    {"rdate only zoned", ZONED, NY, NY, "20240305T090000", "", "", "20240312T090000,20241105T090000", "20240301",
     "20241201"},
    // Several RRULEs: their union (rules are separated by "&" here)
    {"two rules", FLOATING, "", "", "20240101T090000",
     "FREQ=WEEKLY;BYDAY=MO;COUNT=4&FREQ=MONTHLY;BYMONTHDAY=1,15;COUNT=5", "", "", "20231201", "20240601"},
    {"two rules overlapping", FLOATING, "", "", "20240101T090000",
     "FREQ=DAILY;INTERVAL=2;COUNT=6&FREQ=DAILY;INTERVAL=3;COUNT=5", "20240107T090000", "", "20231201",
     "20240301"},
    {"two rules one endless", ZONED, BERLIN, BERLIN, "20240102T100000",
     "FREQ=WEEKLY;BYDAY=TU&FREQ=MONTHLY;BYDAY=1TH;COUNT=3", "", "", "20240301", "20240501"},
    // BYSETPOS in a first period where DTSTART is not the first member
    {"daily bysetpos start at second hour", FLOATING, "", "", "20240101T180000",
     "FREQ=DAILY;BYHOUR=9,18;BYSETPOS=2;COUNT=4", "", "", "20231201", "20240301"},
    {"hourly bysetpos start at second minute", FLOATING, "", "", "20240101T102000",
     "FREQ=HOURLY;BYMINUTE=0,20,40;BYSETPOS=2;COUNT=4", "", "", "20231201", "20240201"},
    // BYWEEKNO under every week start
    {"weekno 1 starting in december", FLOATING, "", "", "20191230T090000", "FREQ=YEARLY;BYWEEKNO=1;BYDAY=MO",
     "", "", "20191201", "20300101"},
    {"weekno 53 monday weeks", FLOATING, "", "", "20201231T090000", "FREQ=YEARLY;BYWEEKNO=53;BYDAY=TH", "",
     "", "20200101", "20400101"},
    {"weekno 53 sunday weeks", FLOATING, "", "", "20201231T090000",
     "FREQ=YEARLY;BYWEEKNO=53;BYDAY=TH;WKST=SU", "", "", "20200101", "20400101"},
    {"weekno last week sunday weeks", FLOATING, "", "", "20201227T090000",
     "FREQ=YEARLY;BYWEEKNO=-1;BYDAY=MO,SU;WKST=SU", "", "", "20201201", "20300101"},
    {"weekno whole week", FLOATING, "", "", "20200511T090000", "FREQ=YEARLY;BYWEEKNO=20", "", "", "20200101",
     "20230101"},
    {"weekno interval count", DATE, "", "", "20200106", "FREQ=YEARLY;INTERVAL=2;BYWEEKNO=2,-2;BYDAY=MO;COUNT=6",
     "", "", "20200101", "20320101"},
    {"weekno bysetpos", FLOATING, "", "", "20200105T090000",
     "FREQ=YEARLY;BYWEEKNO=1,53;BYDAY=FR,SA,SU;BYSETPOS=-1", "", "", "20200101", "20300101"},
    {"weekno thursday weeks zoned", ZONED, BERLIN, BERLIN, "20210101T120000",
     "FREQ=YEARLY;BYWEEKNO=1;BYDAY=FR,SA;WKST=TH", "", "", "20201201", "20280101"},
};

// Gives what follows the property name, such as ";TZID=Europe/Berlin:20240101T100000" or
// ":20240301T230000Z". Floating and UTC times share the default branch, because the trailing Z is
// already part of the value in the table.
std::string Stamp(const Case& c, const std::string& value)
{
    switch (c.kind)
    {
    case ZONED:
        return std::string(";TZID=") + c.zone + ":" + value;
    case DATE:
        return ";VALUE=DATE:" + value;
    default:
        return ":" + value;
    }
}

std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, ','))
    {
        if (!part.empty())
            parts.push_back(part);
    }
    return parts;
}

// Builds the VEVENT of a row as text and lets libical parse it. There is no DTEND, so timed
// occurrences have no length and all-day ones last a day, which the end time check relies on. The
// caller owns the component and frees it.
icalcomponent* MakeEvent(const Case& c)
{
    std::string text = "BEGIN:VEVENT\r\nUID:oracle\r\nDTSTART" + Stamp(c, c.start) + "\r\n";
    std::stringstream rules(c.rule);
    std::string rule;
    // An empty rule makes getline fail at once, so an RDATE series gets no RRULE line, while "A&B"
    // gives two.
    while (std::getline(rules, rule, '&'))
        text += "RRULE:" + rule + "\r\n";
    for (const std::string& x : Split(c.exdates))
        text += "EXDATE" + Stamp(c, x) + "\r\n";
    for (const std::string& r : Split(c.rdates))
        text += "RDATE" + Stamp(c, r) + "\r\n";
    text += "END:VEVENT\r\n";
    return icalcomponent_new_from_string(text.c_str());
}

// Midnight of a date in the process zone: "20240301" with Berlin set is 23:00 UTC on 29 February.
// Midnight has to exist in that zone on that date; LocalDayStart covers days that skip it.
time_t LocalMidnight(const char* yyyymmdd)
{
    struct tm tm = {};
    sscanf(yyyymmdd, "%4d%2d%2d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday);
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    // Lets mktime work out whether summer time applies on the date; the zero from the initializer
    // would claim winter time and move summer dates by an hour.
    tm.tm_isdst = -1;
    return mktime(&tm);
}

// What both oracles share: the values of a table row, and the series of a
// row as dateutil's rruleset.
const char* const c_OracleCommon = R"PY(
import os, sys, time
from datetime import datetime, timezone
from dateutil import tz
from dateutil.rrule import rrulestr, rruleset

def parse(text, kind, zone):
    if kind == 'DATE':
        return datetime.strptime(text, '%Y%m%d')
    d = datetime.strptime(text.rstrip('Z'), '%Y%m%dT%H%M%S')
    if kind == 'UTC':
        return d.replace(tzinfo=timezone.utc)
    if kind == 'ZONED':
        return d.replace(tzinfo=tz.gettz(zone))
    return d

def epoch(d):
    if d.tzinfo is None:
        return int(time.mktime(d.timetuple()))
    # A clock time in a daylight-saving gap takes the offset before the gap.
    return int(tz.resolve_imaginary(d).timestamp())

def moment(seconds, aware):
    if aware:
        return datetime.fromtimestamp(seconds, tz=timezone.utc)
    return datetime.fromtimestamp(seconds)

def series(kind, zone, start, rule, exdates, rdates):
    s = parse(start, kind, zone)
    rs = rruleset()
    rules = [r for r in rule.split('&') if r]
    for r in rules:
        rs.rrule(rrulestr(r, dtstart=s))
    if not rules:
        # RDATE alone: DTSTART is the first instance of the set.
        rs.rdate(s)
    for x in filter(None, exdates.split(',')):
        rs.exdate(parse(x, kind, zone))
    for r in filter(None, rdates.split(',')):
        rs.rdate(parse(r, kind, zone))
    return rs, s.tzinfo is not None, rules
)PY";

// Writes one line a row, "window|last|after". between with inc=True takes in both ends, so the
// second filter drops an occurrence at the window's end. Listing the whole set works just for a
// finite series; an endless one gets '-' as its last. With no rules Python's all() is true, so an
// RDATE series counts as finite. The moments are aware or naive like the series, since Python
// cannot order one kind against the other.
const char* const c_Oracle = R"PY(
out = open(sys.argv[2], 'w')
for line in open(sys.argv[1]):
    kind, zone, start, rule, exdates, rdates, w0, w1, targets = line.rstrip('\n').split('|')
    rs, aware, rules = series(kind, zone, start, rule, exdates, rdates)
    w0, w1 = int(w0), int(w1)
    window = [epoch(d) for d in rs.between(moment(w0, aware), moment(w1, aware), inc=True)]
    window = [e for e in window if w0 <= e < w1]
    finite = all('COUNT=' in r or 'UNTIL=' in r for r in rules)
    last = epoch(list(rs)[-1]) if finite else '-'
    after = []
    for t in filter(None, targets.split(',')):
        d = rs.after(moment(int(t), aware), inc=True)
        after.append(str(epoch(d)) if d is not None else '-')
    out.write(' '.join(map(str, window)) + '|' + str(last) + '|' + ','.join(after) + '\n')
out.close()
)PY";

// One parsed output line, in seconds since 1970. The -1 is also what Seconds gives for an invalid
// date, so both sides can be compared as plain numbers.
struct Expected
{
    std::vector<long long> window;
    long long last = -1;          // -1: endless
    std::vector<long long> after; // -1: none
};

// The words must match those that parse in the shared Python part compares with; a word it does
// not know would be read as a floating time.
const char* KindName(Kind kind)
{
    switch (kind)
    {
    case UTC:
        return "UTC";
    case ZONED:
        return "ZONED";
    case DATE:
        return "DATE";
    default:
        return "FLOATING";
    }
}

// Turns the script's '-' into -1. Other text must begin with a number, as std::stoll throws when
// it finds none.
long long ToNumber(const std::string& text)
{
    return text == "-" ? -1 : std::stoll(text);
}

// Moments to ask the nearest occurrence for. They are counted in days of 86400 seconds, so the
// clock time may shift by an hour: from 1 January 2024 in Berlin they are 11 January 07:00, 19
// July 14:17 and 3 January 2027 00:00. RunOracle and the test both call this and must do so in the
// same zone.
std::vector<time_t> Targets(const Case& c)
{
    const time_t w0 = LocalMidnight(c.windowStart);
    return {w0 + 10 * 86400 + 7 * 3600, w0 + 200 * 86400 + 13 * 3600 + 17 * 60, w0 + 3 * 366 * 86400};
}

// Runs the oracle `body` (after the shared part) on the rows, a line each:
// its output lines, none where python3 with dateutil did not run.
std::vector<std::string> RunPython(const TempFolder& folder, const char* body, const std::string& rows)
{
    const std::string script = folder.File("oracle.py").ToStdString();
    const std::string input = folder.File("rows.txt").ToStdString();
    const std::string output = folder.File("oracle-output.txt").ToStdString();
    // Each stream is a temporary that is closed at the end of its statement, so both files are
    // written out before Python starts.
    std::ofstream(script) << c_OracleCommon << body;
    std::ofstream(input) << rows;
    // The script finds its input in sys.argv[1] and its output in sys.argv[2], and the list must
    // end with a null pointer. The strings above have to stay alive while these pointers are in
    // use.
    const char* argv[] = {"/usr/bin/python3", script.c_str(), input.c_str(), output.c_str(), nullptr};
    pid_t pid = 0;
    // posix_spawn returns zero on success and an error number otherwise. The child gets the
    // current environment, so a TZ variable set in this process also governs how the first script
    // reads floating times.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        return {};
    int status = 0;
    waitpid(pid, &status, 0);
    // A missing dateutil ends the script with a nonzero status through the failed import. The
    // empty result then fails the size checks of the tests instead of passing with nothing
    // compared.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    std::vector<std::string> lines;
    std::ifstream file(output);
    std::string line;
    while (std::getline(file, line))
        lines.push_back(line);
    return lines;
}

// Runs the oracle once for the whole table.
std::vector<Expected> RunOracle(const TempFolder& folder)
{
    std::stringstream rows;
    for (const Case& c : c_Cases)
    {
        std::string targets;
        for (time_t t : Targets(c))
            targets += std::to_string(t) + ",";
        // The order and number of these nine fields must match the names the script unpacks each
        // line into. The targets end in a comma, and the script drops the empty part after it.
        rows << KindName(c.kind) << '|' << c.oracleZone << '|' << c.start << '|' << c.rule << '|' << c.exdates
             << '|' << c.rdates << '|' << LocalMidnight(c.windowStart) << '|' << LocalMidnight(c.windowEnd) << '|'
             << targets << '\n';
    }
    std::vector<Expected> result;
    for (const std::string& line : RunPython(folder, c_Oracle, rows.str()))
    {
        // Two daily starts from 1 January 2024 09:00 in Berlin, with a window from December 2023,
        // would come as "1704096000 1704182400|1704182400|1704096000,-,-": the window, the last
        // start and the answers for the three targets. An empty window leaves the first field
        // empty, and the entry is still added so that positions stay aligned.
        std::stringstream fields(line);
        std::string window, last, after;
        std::getline(fields, window, '|');
        std::getline(fields, last, '|');
        std::getline(fields, after, '|');
        Expected e;
        std::stringstream w(window);
        long long value = 0;
        while (w >> value)
            e.window.push_back(value);
        e.last = ToNumber(last);
        for (const std::string& a : Split(after))
            e.after.push_back(ToNumber(a));
        result.push_back(e);
    }
    return result;
}

// DTSTART as a date-time, worked out here from the text.
wxDateTime StartOf(icalcomponent* event)
{
    icalproperty* p = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    icaltimetype t = icalproperty_get_dtstart(p);
    if (t.is_date)
        return wxDateTime(t.day, wxDateTime::Month(t.month - 1), t.year);
    if (icaltime_is_utc(t))
        return wxDateTime(static_cast<time_t>(icaltime_as_timet(t)));
    if (icalparameter* tzid = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER))
    {
        std::string name = icalparameter_get_tzid(tzid);
        // Keeps the last two parts of the name, so a prefixed TZID ending in /Europe/Berlin
        // becomes Europe/Berlin. For the plain name the second search finds nothing, and npos + 1
        // wraps to 0, which keeps it whole. A zone name of three parts would lose its first.
        name = name.substr(name.rfind('/', name.rfind('/') - 1) + 1);
        return wxDateTime(static_cast<time_t>(
            icaltime_as_timet_with_zone(t, icaltimezone_get_builtin_timezone(name.c_str()))));
    }
    return wxDateTime(t.day, wxDateTime::Month(t.month - 1), t.year, t.hour, t.minute, t.second);
}

long long Seconds(const wxDateTime& time)
{
    return time.IsValid() ? static_cast<long long>(time.GetTicks()) : -1;
}

TEST(RecurrenceOracle, TableMatchesDateutil)
{
    // Has to come before RunOracle: the window bounds and targets are local times, and the
    // floating rows are read in this zone on both sides.
    ScopedTimeZone zone("Europe/Berlin");
    CTimeConverter::Initialize();
    TempFolder folder;
    const std::vector<Expected> expected = RunOracle(folder);
    // Row i and answer i are paired by index below, so the counts must agree before the loop
    // starts.
    ASSERT_EQ(expected.size(), sizeof(c_Cases) / sizeof(c_Cases[0])) << "python3 with dateutil did not run";
    ASSERT_GE(expected.size(), 70u);

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const Case& c = c_Cases[i];
        SCOPED_TRACE(c.name);
        icalcomponent* event = MakeEvent(c);
        ASSERT_NE(event, nullptr);
        icalrecurrencetype rule;
        // Has to succeed for rows without an RRULE too, where the series consists of DTSTART and
        // its RDATEs.
        ASSERT_TRUE(CCalendarManager::GetOwnRule(event, rule));
        const wxDateTime start = StartOf(event);
        const bool allDay = c.kind == DATE;
        const wxDateTime w0(static_cast<time_t>(LocalMidnight(c.windowStart)));
        const wxDateTime w1(static_cast<time_t>(LocalMidnight(c.windowEnd)));

        // Stepping from the nearest occurrence, as the day test and alarms do.
        std::vector<long long> stepped;
        wxDateTime occurrence = CCalendarManager::CalculateNearestDate(event, rule, start, w0);
        // The cap of 2000 ends the loop should a step fail to move forward; the lists then differ
        // and the row fails.
        while (occurrence.IsValid() && occurrence < w1 && stepped.size() < 2000)
        {
            stepped.push_back(Seconds(occurrence));
            // Each step starts from the previous answer, while the weekday and the all-day flag
            // describe the series and stay the same throughout.
            occurrence =
                CCalendarManager::CalculateNextDate(event, rule, occurrence, start.GetWeekDay(), allDay);
        }
        EXPECT_EQ(stepped, expected[i].window);

        std::vector<wxDateTime> range;
        EXPECT_TRUE(CCalendarManager::CalculateOccurrences(event, rule, start, w0, w1, range));
        std::vector<long long> ranged;
        for (const wxDateTime& t : range)
            ranged.push_back(Seconds(t));
        EXPECT_EQ(ranged, expected[i].window);

        const std::vector<time_t> targets = Targets(c);
        ASSERT_EQ(expected[i].after.size(), targets.size());
        for (size_t t = 0; t < targets.size(); ++t)
        {
            // The nearest date is the first occurrence not yet over, while the script's after()
            // gives the first start at or after the target. Without a length the two agree. An
            // all-day row must have no occurrence running at a target, or the nearest date would
            // be that earlier midnight and the script's answer a later start.
            const wxDateTime nearest =
                CCalendarManager::CalculateNearestDate(event, rule, start, wxDateTime(targets[t]));
            EXPECT_EQ(Seconds(nearest), expected[i].after[t]) << "target " << targets[t];
        }

        // Events without DTEND last no time, all-day ones one day.
        const wxDateTime end = CCalendarManager::CalculateEndTime(event, nullptr);
        // A negative last marks an endless series, whose end has to be invalid. All-day rows add
        // one calendar day, which keeps the end at midnight across a clock change; timed rows end
        // when their last occurrence starts.
        if (expected[i].last < 0)
            EXPECT_FALSE(end.IsValid());
        else if (allDay)
            EXPECT_EQ(Seconds(end),
                      Seconds(wxDateTime(static_cast<time_t>(expected[i].last)) + wxDateSpan::Day()));
        else
            EXPECT_EQ(Seconds(end), expected[i].last);
        icalcomponent_free(event);
    }
}


// ---- day queries ----

// A series as the store holds it, asked for each local day of a window in
// the process zone `local`: every occurrence that touches the day, and no
// other, as dateutil expands the same series.
struct DayCase
{
    const char* name;
    // In force while the row's bounds are written and again while the store is asked, since the
    // same instant can fall on different days in two zones.
    const char* local; // the process zone
    Kind kind;
    const char* zone;       // TZID as written (ZONED only)
    const char* oracleZone; // zone name for dateutil
    const char* start;
    const char* end; // DTEND in the form of start; empty for none
    const char* rule;
    const char* exdates;
    const char* rdates;
    const char* windowStart; // local date YYYYMMDD
    const char* windowEnd;
};

const char* const LORD_HOWE = "Australia/Lord_Howe";
const char* const BEIRUT = "Asia/Beirut";

// In "first sunday in the gap" 02:30 on 5 October 2025 does not exist in Sydney and becomes 03:30.
// In "first sunday utc" 14:00, 15:00 and 16:00 UTC on Saturday 4 October read as 00:00, 01:00 and
// 03:00 on Sunday. No occurrence here lasts longer than two calendar days, and the margin in
// RunDayOracle depends on that.
const DayCase c_DayCases[] = {
    // Sydney's summer time begins on the first Sunday of October (2:00 is
    // 3:00, a day of 23 hours) and ends on the first Sunday of April (a day
    // of 25 hours).
    {"weekend days floating", SYDNEY, FLOATING, "", "", "20250104T090000", "20250104T100000",
     "FREQ=MONTHLY;BYDAY=SA,SU", "", "", "20250925", "20251012"},
    {"weekend days at midnight", SYDNEY, FLOATING, "", "", "20250104T000000", "", "FREQ=MONTHLY;BYDAY=SA,SU", "",
     "", "20250925", "20251012"},
    {"weekend days zoned late", SYDNEY, ZONED, SYDNEY, SYDNEY, "20250104T233000", "20250105T003000",
     "FREQ=MONTHLY;BYDAY=SA,SU", "", "", "20250925", "20251012"},
    {"first sunday in the gap", SYDNEY, ZONED, SYDNEY, SYDNEY, "20250105T023000", "20250105T033000",
     "FREQ=MONTHLY;BYDAY=1SU", "", "", "20250901", "20251201"},
    {"first sunday all day", SYDNEY, DATE, "", "", "20250105", "20250106", "FREQ=MONTHLY;BYDAY=1SU", "", "",
     "20250901", "20251201"},
    {"weekend all day two days", SYDNEY, DATE, "", "", "20250104", "20250106", "FREQ=WEEKLY;BYDAY=SA", "", "",
     "20250925", "20251012"},
    // A weekend that holds the change lasts 47 hours: every weekend after
    // it still lasts two days.
    {"first weekend all day from the change", SYDNEY, DATE, "", "", "20251004", "20251006",
     "FREQ=MONTHLY;BYDAY=1SA", "", "", "20251001", "20260301"},
    {"weekends all day from the change", SYDNEY, DATE, "", "", "20251004", "20251006", "FREQ=WEEKLY;BYDAY=SA",
     "", "", "20251001", "20251201"},
    {"weekends all day from the 49 hour weekend", SYDNEY, DATE, "", "", "20250405", "20250407",
     "FREQ=WEEKLY;BYDAY=SA", "", "", "20250401", "20250601"},
    {"first sunday utc", SYDNEY, UTC, "", "", "20250104T140000Z", "20250104T150000Z",
     "FREQ=MONTHLY;BYDAY=1SA;BYHOUR=14,15,16", "", "", "20250901", "20251201"},
    {"weekend days around the autumn change", SYDNEY, ZONED, SYDNEY, SYDNEY, "20250104T013000",
     "20250104T043000", "FREQ=MONTHLY;BYDAY=SA,SU", "", "", "20250329", "20250413"},
    {"hourly through both changes", SYDNEY, ZONED, SYDNEY, SYDNEY, "20250405T220000", "", "FREQ=HOURLY;INTERVAL=1",
     "", "", "20250405", "20250408"},
    {"hourly through the spring gap", SYDNEY, ZONED, SYDNEY, SYDNEY, "20251004T220000", "20251004T223000",
     "FREQ=HOURLY;INTERVAL=2;COUNT=20", "", "", "20251003", "20251008"},
    // Half an hour of change at Lord Howe Island.
    {"lord howe half hour", LORD_HOWE, FLOATING, "", "", "20250104T020000", "20250104T030000",
     "FREQ=WEEKLY;BYDAY=SU", "", "", "20250925", "20251012"},
    // Beirut skips the first hour of its day of change: the day begins at
    // 1:00.
    {"beirut lost midnight", BEIRUT, FLOATING, "", "", "20250301T000000", "20250301T003000", "FREQ=DAILY", "",
     "", "20250327", "20250403"},
    {"berlin both changes", BERLIN, ZONED, NY, NY, "20250301T200000", "20250301T230000", "FREQ=DAILY", "", "",
     "20250327", "20250403"},
    {"berlin autumn", BERLIN, FLOATING, "", "", "20250101T023000", "", "FREQ=DAILY;BYHOUR=1,2,3", "", "",
     "20251024", "20251029"},
    // Several occurrences of one series on one day.
    {"two hours a day", BERLIN, FLOATING, "", "", "20250303T090000", "20250303T093000",
     "FREQ=DAILY;BYHOUR=9,17;COUNT=10", "", "", "20250301", "20250310"},
    {"hourly", BERLIN, ZONED, BERLIN, BERLIN, "20250303T080000", "20250303T083000",
     "FREQ=HOURLY;INTERVAL=3;COUNT=12", "", "", "20250301", "20250310"},
    {"rule and date on one day", NY, ZONED, NY, NY, "20250303T090000", "20250303T100000",
     "FREQ=WEEKLY;BYDAY=MO;COUNT=4", "20250317T090000", "20250310T150000,20250317T180000", "20250301",
     "20250401"},
    {"dates alone on one day", NY, FLOATING, "", "", "20250305T080000", "", "", "",
     "20250305T120000,20250305T180000,20250306T000000", "20250301", "20250310"},
    {"overnight occurrences", BERLIN, FLOATING, "", "", "20250303T200000", "20250304T020000",
     "FREQ=HOURLY;INTERVAL=12;COUNT=6", "", "", "20250301", "20250310"},
};

// Writes the starts of each row on one line, blank when there are none, so lines and rows stay
// paired. The zone differs between rows, so TZ is set and tzset called before anything is
// converted. The search reaches a day beyond both bounds and the results are then cut by their
// epoch, so a start that a gap moves is judged by where it ends up.
const char* const c_DayOracle = R"PY(
out = open(sys.argv[2], 'w')
for line in open(sys.argv[1]):
    local, kind, zone, start, rule, exdates, rdates, w0, w1 = line.rstrip('\n').split('|')
    os.environ['TZ'] = local
    time.tzset()
    rs, aware, _ = series(kind, zone, start, rule, exdates, rdates)
    w0, w1 = int(w0), int(w1)
    found = [epoch(d) for d in rs.between(moment(w0 - 86400, aware), moment(w1 + 86400, aware), inc=True)]
    out.write(' '.join(str(e) for e in found if w0 <= e < w1) + '\n')
out.close()
)PY";

// The local midnight that begins the civil day `days` after the date.
time_t LocalDayStart(const char* yyyymmdd, int days)
{
    struct tm tm = {};
    sscanf(yyyymmdd, "%4d%2d%2d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday);
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    // The day may run past the month or below 1, and mktime brings it back into range: "20250301"
    // with -2 gives day -1, which is 27 February.
    tm.tm_mday += days;
    tm.tm_isdst = -1;
    // Where midnight is skipped the day begins at the first moment after it.
    time_t noon = 0;
    {
        // mktime rewrites the struct it is given, so noon is worked out on a copy. Noon is the
        // anchor because the clock changes of these zones happen at night.
        struct tm at = tm;
        at.tm_hour = 12;
        noon = mktime(&at);
    }
    // Copied, because localtime returns a shared buffer that the calls in the loop overwrite.
    struct tm day = *localtime(&noon);
    time_t t = noon;
    // Back to the earliest second of the same civil day.
    for (time_t step = 3600; step >= 1; step /= 60)
    {
        while (true)
        {
            time_t before = t - step;
            struct tm b = *localtime(&before);
            if (b.tm_mday != day.tm_mday)
                break;
            t = before;
        }
    }
    return t;
}

// The occurrences dateutil gives in a window wider by two days on either
// side, for each case, in the case's local zone.
std::vector<std::vector<long long>> RunDayOracle(const TempFolder& folder)
{
    std::stringstream rows;
    for (const DayCase& c : c_DayCases)
    {
        // Lives for one pass of the loop, so LocalDayStart works in the zone of this row. The
        // script sets its own zone from the first field.
        ScopedTimeZone zone(c.local);
        // The field order is that of the day script, which begins with the local zone. The two
        // extra days before the window catch occurrences that begin earlier and still run into it.
        rows << c.local << '|' << KindName(c.kind) << '|' << c.oracleZone << '|' << c.start << '|' << c.rule << '|'
             << c.exdates << '|' << c.rdates << '|' << LocalDayStart(c.windowStart, -2) << '|'
             << LocalDayStart(c.windowEnd, 2) << '\n';
    }
    std::vector<std::vector<long long>> result;
    for (const std::string& line : RunPython(folder, c_DayOracle, rows.str()))
    {
        std::stringstream w(line);
        std::vector<long long> starts;
        long long value = 0;
        while (w >> value)
            starts.push_back(value);
        result.push_back(starts);
    }
    return result;
}

std::string Stamp(Kind kind, const char* zone, const std::string& value)
{
    switch (kind)
    {
    case ZONED:
        return std::string(";TZID=") + zone + ":" + value;
    case DATE:
        return ";VALUE=DATE:" + value;
    default:
        return ":" + value;
    }
}

// Builds the property lines as MakeEvent does, with a DTEND where the row has one. The test asks
// the fixture for the stored item by the name "series" given here.
std::string DayEvent(const DayCase& c)
{
    std::string body = "DTSTART" + Stamp(c.kind, c.zone, c.start) + "\r\n";
    if (*c.end)
        body += "DTEND" + Stamp(c.kind, c.zone, c.end) + "\r\n";
    std::stringstream rules(c.rule);
    std::string rule;
    while (std::getline(rules, rule, '&'))
        body += "RRULE:" + rule + "\r\n";
    for (const std::string& x : Split(c.exdates))
        body += "EXDATE" + Stamp(c.kind, c.zone, x) + "\r\n";
    for (const std::string& r : Split(c.rdates))
        body += "RDATE" + Stamp(c.kind, c.zone, r) + "\r\n";
    return Event("series", "series", body);
}

// Writes moments as local clock times with the zone's abbreviation, so a mismatch can be read and
// the two passes of a repeated hour told apart. Both texts of a comparison have to be made under
// the same process zone.
std::string Moments(const std::vector<long long>& seconds)
{
    std::string text;
    for (long long s : seconds)
    {
        const time_t t = static_cast<time_t>(s);
        char buffer[40];
        strftime(buffer, sizeof(buffer), "%Y-%m-%d %H:%M:%S %Z", localtime(&t));
        text += std::string(text.empty() ? "" : ", ") + buffer;
    }
    return text;
}

TEST(RecurrenceOracle, DayQueriesMatchDateutil)
{
    CTimeConverter::Initialize();
    TempFolder folder;
    const std::vector<std::vector<long long>> oracle = RunDayOracle(folder);
    ASSERT_EQ(oracle.size(), sizeof(c_DayCases) / sizeof(c_DayCases[0])) << "python3 with dateutil did not run";

    for (size_t i = 0; i < oracle.size(); ++i)
    {
        const DayCase& c = c_DayCases[i];
        SCOPED_TRACE(std::string(c.name) + " in " + c.local);
        // Declared before the fixture, so the store is created in the row's zone and, as locals
        // are destroyed in reverse order, is gone before the zone object is.
        ScopedTimeZone zone(c.local);
        StoreFixture f;
        ASSERT_TRUE(f.Add(DayEvent(c), {f.m_A}));
        f.Flush();
        CalendarComponent* stored = f.Stored("series");
        ASSERT_NE(stored, nullptr);
        // An occurrence lasts what DTEND says after DTSTART: exactly for
        // times, in calendar days for dates (a day without DTEND).
        icalcomponent* comp = stored->m_Component;
        // Timed occurrences use the seconds, all-day ones the days. Both stay 0 for a timed item
        // without DTEND, which makes its end equal its start.
        long long seconds = 0;
        int days = c.kind == DATE ? 1 : 0;
        if (*c.end)
        {
            const icaltimetype s = icalcomponent_get_dtstart(comp);
            const icaltimetype e = icalcomponent_get_dtend(comp);
            // Dates read this way carry no clock changes: 4 to 6 October 2025 is 172800 seconds
            // and gives 2, though that weekend lasts 47 hours in Sydney.
            if (c.kind == DATE)
                days = static_cast<int>((icaltime_as_timet(e) - icaltime_as_timet(s)) / 86400);
            else
                seconds = static_cast<long long>(icaltime_as_timet_with_zone(e, e.zone ? e.zone : nullptr) -
                                                 icaltime_as_timet_with_zone(s, s.zone ? s.zone : nullptr));
        }
        // The end of an occurrence from its start, used both to decide which days it touches and
        // to check the length the store reports.
        auto endOf = [&](long long start)
        {
            if (c.kind != DATE)
                return start + seconds;
            struct tm tm = *localtime(reinterpret_cast<const time_t*>(&start));
            // Adding to the day and letting mktime normalize keeps the end at midnight: the
            // weekend from 4 October 2025 ends on the 6th at 00:00. The summer time flag is reset
            // below because the end may have another offset than the start.
            tm.tm_mday += days;
            tm.tm_isdst = -1;
            return static_cast<long long>(mktime(&tm));
        };

        for (int n = 0;; n++)
        {
            // Days are counted by date from the window's start, as adding 86400 seconds would
            // drift off midnight after a day of 23 or 25 hours.
            const time_t dayStart = LocalDayStart(c.windowStart, n);
            if (dayStart >= LocalDayStart(c.windowEnd, 0))
                break;
            const time_t dayEnd = LocalDayStart(c.windowStart, n + 1);
            std::vector<long long> expected;
            // An occurrence belongs to a day when it begins before the day's end and ends after
            // the day's start, so one from 20:00 to 02:00 shows on two days and one ending at
            // midnight stays out of the next. The test for an equal start keeps occurrences
            // without length that fall on the day's first moment.
            for (long long start : oracle[i])
                if (start < dayEnd && (endOf(start) > dayStart || start == dayStart))
                    expected.push_back(start);
            // Asked at noon, as the views ask, or at the day's first moment:
            // every occurrence, or the first one where the item is named
            // once.
            for (const time_t asked : {dayStart + (dayEnd - dayStart) / 2, dayStart})
            {
                CDayOccurrenceArray occurrences;
                f.m_Store.GetOccurrences(occurrences, wxDateTime(asked), CCalendarManager::QUERY_EVENTS, nullptr);
                std::vector<long long> shown;
                for (const DayOccurrence& occurrence : occurrences)
                {
                    shown.push_back(Seconds(occurrence.m_Start));
                    // m_Duration is in milliseconds, hence the division. The expected length
                    // follows the calendar, so an all-day weekend across a change must report 47
                    // or 49 hours and not 48.
                    EXPECT_EQ(occurrence.m_Duration / 1000, endOf(Seconds(occurrence.m_Start)) - shown.back());
                }
                EXPECT_EQ(Moments(shown), Moments(expected)) << "day from " << Moments({dayStart});

                CComponentArray items;
                // GetComponent is expected to name the item once, with m_OccurrenceStart at the
                // first occurrence that touches the day, and to give an empty list on a day
                // without one.
                f.m_Store.GetComponent(items, wxDateTime(asked), CCalendarManager::QUERY_EVENTS, nullptr);
                shown.clear();
                for (CalendarComponent* item : items)
                    shown.push_back(Seconds(item->m_OccurrenceStart));
                // Limiting the count to the list's size keeps the range valid when no occurrence
                // is expected.
                const std::vector<long long> first(expected.begin(),
                                                   expected.begin() + std::min<size_t>(1, expected.size()));
                EXPECT_EQ(Moments(shown), Moments(first)) << "day from " << Moments({dayStart});
            }
        }
    }
}
} // namespace
