#!/usr/bin/env bash
# Builds and starts the program. Without a display it runs under Xvfb.
#
#   scripts/run.sh [program options]          your own settings (~/.config/.vantorelle2)
#   ICS=/path/to/calendar.ics scripts/run.sh  a try-out settings folder (build/try-settings)
#                                             whose one calendar is that file
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh

arguments=("$@")
if [ -n "${ICS:-}" ]; then
  calendar="$(readlink -f "$ICS")"
  if [ ! -f "$calendar" ]; then
    echo "No such calendar file: $ICS" >&2
    exit 1
  fi
  # A settings folder of its own, so that your settings stay as they are:
  # one calendar (the file, read and written in place, watched for outside
  # changes) and every window of the Prismatica skin, which looks the same
  # with and without a compositor. The program keeps there what it learns
  # later (window places, options).
  settings="$PWD/build/try-settings"
  mkdir -p "$settings"
  if [ ! -f "$settings/vantorelle2.ini" ] || ! grep -qxF "Filename=$calendar" "$settings/vantorelle2.ini"; then
    name="$(basename "$calendar" .ics)"
    {
      printf '[GlobalSettings]\nFirstRun=0\n'
      printf '[Calendars]\nCount=1\n[Calendars/Calendar1]\nName=%s\nPlugin=iCalendar Format\nEnabled=1\n' "$name"
      printf '[iCalendar Format/%s]\nFilename=%s\nMonitor=1\n' "$name" "$calendar"
      windows=(Alarm Tooltip TrayIcon Today Calendar Clock "Event List" Schedule "Todo List")
      printf '[ActiveSkins]\nCount=%d\n' "${#windows[@]}"
      for i in "${!windows[@]}"; do
        printf '[ActiveSkins/Window%d]\nSkin=Prismatica\nName=%s\n' "$((i + 1))" "${windows[$i]}"
      done
    } > "$settings/vantorelle2.ini"
  fi
  arguments=(--config "$settings" "${arguments[@]}")
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/bin/vantorelle "${arguments[@]}"
else
  echo "No display found: starting under Xvfb."
  exec xvfb-run -a -s "-screen 0 1920x1080x24" build/bin/vantorelle "${arguments[@]}"
fi
