#!/usr/bin/python3
"""Writes the first inputs of every fuzz target into <corpus>/<target>/.

The fuzzers start from these small, valid inputs of each format and change
them; nothing here is needed by the program or its tests.
"""
import io
import os
import sys
import zipfile

SKIN = b"""<?xml version="1.0" encoding="UTF-8"?>
<skin version="1.0">
  <info><version>1.0</version><author>Fuzz</author><comment>a\\nb</comment></info>
  <variables>
    <variable name="size" default="12" values="8,12,16" type="number"/>
    <variable name="mode" default="dark" window="Main"/>
  </variables>
  <themes><theme name="size" default="16"/></themes>
  <group>
    <elements><bitmap id="bg" file="bg.png"/><font id="f" face="Arial" size="%size%"/></elements>
    <colors><color id="text" rgba="1,2,3,255"/></colors>
  </group>
  <include file="part.xml"/>
  <languages><language name="Suomi"/></languages>
  <scripts><script file="main.lua"/></scripts>
  <window id="Main" default="1" x="10+%size%*2" y="(4-1)^2" w="{%mode%==dark?100:200}" h="1,2,3">
    <window id="Inner"/>
  </window>
  <tooltip id="t"/><alarm/><today/><trayicon element="f"/>
</skin>
"""

SEEDS = {
    "fuzz_math_parser": [
        b"1+2*3", b"(4-2)^3", b"-5%3", b"10/0", b"1e308*10", b"((((1))))", b"2^0.5", b"-(-(-1))", b"7.5/2",
    ],
    "fuzz_quickadd": [
        b"lunch with Ann tomorrow at 12:30 for 1 hour @cafe #Private",
        b"task call Bob !1", b"meeting 10-12-2024", b"dentist 5 march 2030", b"gym every 2 weeks for 10 times",
        b"#work #home [Home Calendar] @office", b"see https://example.com/a?b=1 later",
        b"night shift 22:00-6:00", b"far off 30.12.3000", b"work from 9am to 5PM",
    ],
    "fuzz_settings_file": [
        b"[GlobalSettings]\nMaxAlarmWidth=321\nShowTrayIcon=0\n[Calendars]\nCount=1\nCalendar1=Work\n",
        b"[Dismissed]\nuid-1=20250101T090000\n[Collapsed]\na=1\n[dismissed]\nuid-2=x\r=y\n",
        b"; comment\n[Templates/Event/quickadd]\nSummary=Lunch\nAlarmTime=10;20\n[Variables/Blue/Main]\nsize=12\n",
        b"\xef\xbb\xbf[A/B/../C]\nk\\=v=1\n =x\n[unclosed\n",
    ],
    "fuzz_skin_document": [
        SKIN,
        b"<windows><window id=\"P\"/><include file=\"part.xml\"/></windows>",
        b"<!DOCTYPE skin [<!ENTITY e \"<a/>\">]><skin version=\"1\">&e;<window id=\"A\"/></skin>",
    ],
    "fuzz_calendar_file": [
        b"BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Fuzz//EN\r\n"
        b"BEGIN:VEVENT\r\nUID:a\r\nDTSTART:20250310T100000Z\r\nDTEND:20250310T110000Z\r\nSUMMARY:one\r\n"
        b"END:VEVENT\r\nEND:VCALENDAR\r\n",
        b"BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VTIMEZONE\nTZID:Europe/Berlin\nBEGIN:STANDARD\n"
        b"DTSTART:19701025T030000\nTZOFFSETFROM:+0200\nTZOFFSETTO:+0100\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\n"
        b"END:STANDARD\nEND:VTIMEZONE\nBEGIN:VEVENT\nUID:s\nDTSTART;TZID=Europe/Berlin:20250301T090000\n"
        b"RRULE:FREQ=WEEKLY;COUNT=5\nEXDATE;TZID=Europe/Berlin:20250308T090000\nEND:VEVENT\n"
        b"BEGIN:VEVENT\nUID:s\nRECURRENCE-ID;TZID=Europe/Berlin:20250315T090000\nDTSTART;TZID=Europe/Berlin:"
        b"20250315T100000\nEND:VEVENT\nBEGIN:VTODO\nUID:t\nDUE;VALUE=DATE:20250320\nSUMMARY:task\n"
        b" folded\nEND:VTODO\nEND:VCALENDAR\n",
        b"\xef\xbb\xbfBEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:x\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"
        b"BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:y\r\nEND:VTODO\r\nEND:VCALENDAR\r\n",
    ],
}


def package(files, folder="", method=zipfile.ZIP_DEFLATED):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", method) as z:
        if folder:
            z.writestr(folder, b"")
        for name, data in files:
            z.writestr(folder + name, data)
    return out.getvalue()


def main():
    corpus = sys.argv[1]
    seeds = dict(SEEDS)
    seeds["fuzz_state_file"] = SEEDS["fuzz_settings_file"]
    seeds["fuzz_calendar_text"] = SEEDS["fuzz_calendar_file"]
    files = [("skin.xml", SKIN), ("part.xml", b"<p><window id=\"Part\"/></p>"), ("main.lua", b"x = 1"),
             ("Blue.addon.xml", b"<skin version=\"1\"><window id=\"Extra\"/></skin>")]
    seeds["fuzz_package"] = [package(files), package(files, "Blue/"), package(files, "", zipfile.ZIP_STORED)]
    for target, inputs in seeds.items():
        folder = os.path.join(corpus, target)
        os.makedirs(folder, exist_ok=True)
        for i, data in enumerate(inputs):
            with open(os.path.join(folder, "seed-%d" % i), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
