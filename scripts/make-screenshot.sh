#!/usr/bin/env bash
# Takes the README's picture from the real program: a private X server with
# a plain wallpaper, a new settings folder whose calendar holds a few events
# of the current month, the default skin's windows as the first start places
# them, and a picture of the part of the screen they cover.
#
#   scripts/make-screenshot.sh [Prismatica|Duskline4] [output.png]
#
# Duskline4 is the skin of composited desktops: the script then runs a
# compositor (picom) on the private server. Needs a built program
# (make build).
set -euo pipefail
cd "$(dirname "$0")/.."
skin="${1:-Prismatica}"
output="$(readlink -m "${2:-docs/screenshot-${skin,,}.png}")"
program="${VANTORELLE_PROGRAM:-$PWD/build/bin/vantorelle}"
[ -x "$program" ] || { echo "Build the program first (make build)." >&2; exit 1; }

work="$(mktemp -d)"
cleanup() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
  [ -n "${compositor:-}" ] && kill "$compositor" 2>/dev/null || true
  [ -n "${wallpaper:-}" ] && kill "$wallpaper" 2>/dev/null || true
  [ -n "${server:-}" ] && kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

display=":$((90 + RANDOM % 100))"
# The screen of `make run`: the default windows stack down its middle.
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
export DISPLAY="$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
convert -size 1920x1080 gradient:'#5d7a8c'-'#1f2d3a' "$work/wallpaper.png"
# The wallpaper: a window of the screen's size, mapped before the program's.
display -geometry +0+0 -immutable "$work/wallpaper.png" &
wallpaper=$!
sleep 1
if [ "$skin" = "Duskline4" ]; then
  picom --config /dev/null --backend xrender --no-fading-openclose >/dev/null 2>&1 &
  compositor=$!
  sleep 1
fi

# A calendar of this month: a morning meeting today, a two-day trip, a
# weekly class, an all-day holiday, and tasks for the task list.
mkdir -p "$work/settings" "$work/runtime"
chmod 700 "$work/runtime"
/usr/bin/python3 - "$work/settings/Default.ics" <<'PY'
import sys
from datetime import date, timedelta
today = date.today()
first = today.replace(day=1)
def day(n):
    return first + timedelta(days=n - 1)
def stamp(d, hour):
    return d.strftime("%Y%m%d") + "T%02d0000" % hour
events = [
    ("meeting", "Team meeting", stamp(today, 9), stamp(today, 10), None),
    ("trip", "Trip to the coast", day(8).strftime("%Y%m%d"), day(10).strftime("%Y%m%d"), "date"),
    ("class", "Pottery class", stamp(day(3), 18), stamp(day(3), 20), "FREQ=WEEKLY;COUNT=4"),
    ("holiday", "Holiday", day(21).strftime("%Y%m%d"), day(22).strftime("%Y%m%d"), "date"),
]
lines = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Vantorelle//Screenshot//EN"]
for uid, summary, start, end, extra in events:
    lines += ["BEGIN:VEVENT", "UID:%s@screenshot.vantorelle" % uid, "DTSTAMP:20240101T000000Z"]
    if extra == "date":
        lines += ["DTSTART;VALUE=DATE:" + start, "DTEND;VALUE=DATE:" + end]
    else:
        lines += ["DTSTART:" + start, "DTEND:" + end]
        if extra:
            lines.append("RRULE:" + extra)
    lines += ["SUMMARY:" + summary, "END:VEVENT"]
tasks = [
    ("letters", "Answer the letters", "DUE:" + stamp(today, 17), "PRIORITY:1"),
    ("bulbs", "Plant the bulbs", "DUE;VALUE=DATE:" + (today + timedelta(days=3)).strftime("%Y%m%d"),
     "PERCENT-COMPLETE:40"),
    ("tickets", "Buy the concert tickets", None, None),
]
for uid, summary, due, extra in tasks:
    lines += ["BEGIN:VTODO", "UID:%s@screenshot.vantorelle" % uid, "DTSTAMP:20240101T000000Z",
              "SUMMARY:" + summary]
    lines += [line for line in (due, extra) if line]
    lines.append("END:VTODO")
lines.append("END:VCALENDAR")
open(sys.argv[1], "w").write("\r\n".join(lines) + "\r\n")
PY

XDG_RUNTIME_DIR="$work/runtime" "$program" --config "$work/settings" >/dev/null 2>&1 &
app=$!
# The windows appear, the calendar is read (the log says so), merged on the
# next tick and drawn.
for _ in $(seq 100); do
  [ "$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | wc -l)" -ge 2 ] && break
  sleep 0.1
done
for _ in $(seq 300); do
  grep -q "Read .* VEVENTs" "$work/settings/vantorelle2.log" 2>/dev/null && break
  sleep 0.1
done
sleep 3

# The rectangle that holds every visible window, with a margin.
read -r left top right bottom < <(
  for w in $(xdotool search --onlyvisible --pid "$app"); do
    xwininfo -id "$w" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
                             /Width:/{w=$2} /Height:/{h=$2} END{print x, y, x+w, y+h}'
  done | awk 'NR==1{l=$1;t=$2;r=$3;b=$4} {if($1<l)l=$1; if($2<t)t=$2; if($3>r)r=$3; if($4>b)b=$4}
              END{m=24; print l-m, t-m, r+m, b+m}')
mkdir -p "$(dirname "$output")"
# What the screen shows, read from the root window (a compositor blends
# there; "xwd -root" would put windows of another visual together itself,
# and wrongly where they overlap).
import -window root -crop "$((right - left))x$((bottom - top))+$left+$top" +repage "$output"
echo "Wrote $output"
