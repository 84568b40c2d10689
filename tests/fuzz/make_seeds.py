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


LUA = [
    b"""local d, m, y = Vantorelle_GetDisplayDate()
Vantorelle_SetDisplayDate(1, (m + 1) % 12, y)
Vantorelle_Log(string.format('%d-%d-%d', d, m, y))
Vantorelle_CreateTimer(10, function(context) Vantorelle_Redraw(1) return false end, 'ctx')
Vantorelle_SetEventHandler(function(p, c) Vantorelle_Log(tostring(p and p.calendar)) end, 1004, '')
Vantorelle_RegisterMenuItems({'One', sub = {'Two', '---', 'Three|CHECKED:1'}}, function(key) chosen = key end)
local key = Vantorelle_ShowMenu(-1, -1, {'A|DISABLED:0', [10] = 'ten', more = {'x'}})
""",
    b"""local v = Vantorelle_GetVariable('Fuzz', 'size')
Vantorelle_SetVariable('Fuzz', 'size', '16')
Vantorelle_SetElementValue('Fuzz', 'red', 'color', '1,2,3,4')
local c = Vantorelle_GetElementValue('Fuzz', 'plain', 'size')
local info = Vantorelle_GetSkinInfo('Fuzz')
Vantorelle_SetOption('GlobalSettings', 'MaxAlarmWidth', '300')
local o = Vantorelle_GetOption('GlobalSettings', 'MaxAlarmWidth')
local s = Vantorelle_ConvertString('abc', 'UTF-8', 'ISO-8859-1')
local h = Vantorelle_Md5('text')
local t = Vantorelle_GetString('Yes')
local l = Vantorelle_GetLocale()
""",
    b"""local uid = Vantorelle_CreateComponent('Work', 'BEGIN:VEVENT\r\nUID:x\r\nSUMMARY:s\r\nDTSTART:20300101T100000Z\r\nEND:VEVENT\r\n')
for _, item in ipairs(Vantorelle_ListAllComponents() or {}) do Vantorelle_GetComponent(item) end
Vantorelle_QuickAdd('lunch tomorrow at 12')
Vantorelle_FlushComponents()
Vantorelle_SetTaskStatus('x', 'COMPLETED', 100)
Vantorelle_CollapseTask('x') Vantorelle_ExpandTask('x')
local a = Vantorelle_IsTaskCollapsed('x')
for _, c in ipairs(Vantorelle_GetCalendars() or {}) do Vantorelle_IsCalendarEnabled(c) end
Vantorelle_EnableCalendar('Work', 1)
Vantorelle_SnoozeAlarm('x', 300, true)
Vantorelle_DismissAlarm('')
""",
    b"""Vantorelle_ShowWindow('Main') Vantorelle_HideWindow('Fuzz::Main.2')
local w, h = Vantorelle_GetWindowSize('Main')
Vantorelle_SetWindowPosition('Alarm', 10, 20)
Vantorelle_SetItemValue('Main', 'x', 'text', 'v')
Vantorelle_ChangeScheduleDate(7, 'Main')
Vantorelle_OpenDialog('Event', 'Main')
Vantorelle_Message('hello', 4 + 2048)
Vantorelle_Execute('https://example.org//a')
Vantorelle_Version() Vantorelle_Refresh() Vantorelle_QuitApplication()
local co = coroutine.wrap(function() for i = 1, 3 do coroutine.yield(i) end end)
while co() do end
""",
    b"""local loop = {'first'} loop.again = loop
local deep = {'leaf'} for i = 1, 40 do deep = {'x', sub = deep} end
Vantorelle_RegisterMenuItems(loop, function(key) end)
Vantorelle_ShowMenu(-1, -1, deep)
Vantorelle_SetDisplayDate(1, 0, -5000000) Vantorelle_SetDisplayDate(1e300, 0/0, 2030)
Vantorelle_SnoozeAlarm('x', 1e300) Vantorelle_SnoozeAlarm('x', 0/0)
Vantorelle_Message('styles', -1)
Vantorelle_SetWindowSize('Main', 40000, 40000)
debug.sethook(function() end, 'l')
Vantorelle_CreateTimer(1, function() while true do end end)
local ok = pcall(function() while true do end end)
""",
]

INI = [
    b"""[Vantorelle]
Author=Fuzz
[Background]
BackgroundBitmapName=background.png
BackgroundMode=2
[Days]
DaysEnable=1
DaysX=40
DaysY=72
DaysW=175
DaysH=120
DaysAlign=18
DaysRasterizer=BITMAP
DaysBitmapName=badge.png
DaysNumOfComponents=31
DaysFont=-12/0/0/0/400/0/0/0/0/0/0/0/0/Liberation Sans
[Today]
TodayEnable=1
TodayFont=-12/0/0/0/700/0/0/0/0/0/0/0/0/Liberation Sans
[Month]
MonthEnable=1
MonthX=16
MonthY=10
MonthFont=-16/0/0/0/700/0/0/0/0/0/0/0/0/Liberation Sans
[Event]
EventEnable=1
EventBitmapName=badge.png
EventNumOfComponents=2
[ToolTip]
ToolTipFont=-11/0/0/0/400/0/0/0/0/0/0/0/0/Liberation Sans
ToolTipBGColor=C0F0FF
[MessageBox]
MessageBoxBitmapName=alarm.png
MessageBoxBitmapMargins=10,10,10,10
MessageBoxFont=-12/0/0/0/700/0/0/0/0/0/0/0/0/Liberation Sans
[EventList]
EventListBitmapName=eventlist.png
EventListBitmapMargins=12,12,12,12
EventListW=200
EventListFont=-11/0/0/0/400/0/0/0/0/0/0/0/0/Liberation Sans
[Todo]
TodoBitmapName=todo.png
TodoW=200
TodoFont=-11/0/0/0/400/0/0/0/0/0/0/0/0/Liberation Sans
[Time1]
X=-14
Y=12
Font=-12/0/0/0/400/0/0/0/0/0/0/0/0/Liberation Sans
Format=%H:%M
[Button1]
X=-32
Y=-30
BitmapName=next.png
Command=!VantorelleShowNext 2
[Image1]
X=190
Y=44
BitmapName=badge.png
[Profile1]
Name=Work
EventBitmapName=badge.png
EventIconName=next.png
EventListFontColor=40C0FF
""",
    b"""[Vantorelle]
BackgroundBitmapName=background.png
DaysEnable=1
DaysW=100
DaysH=80
WeekdaysEnable=1
WeekdayNames=SuMoTuWeThFrSa
YearEnable=1
EventListW=150
TodoW=150
MessageBoxFont=-12/0/0/0/400/0/0/0/0/0/0/0/0/Liberation Sans
[Time2]
Window=1
Rasterizer=BITMAP
BitmapName=badge.png
NumOfComponents=10
""",
    b"""[Vantorelle]
BackgroundBitmapName=background.png
DaysEnable=1
DaysW=99999
DaysH=-5
DaysRasterizer=BITMAP
DaysBitmapName=badge.png
DaysNumOfComponents=2000000000
MonthEnable=1
MonthFont=-2000000000/0/0/0/99999/0/0/0/0/0/0/0/0/Liberation Sans
EventListW=40000
TodoW=2147483647
""",
]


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
    seeds["fuzz_lua_script"] = LUA
    seeds["fuzz_skin_ini"] = INI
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
