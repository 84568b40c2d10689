#!/usr/bin/env python3
"""Fails when a test that uses the shared X display does not hold its lock.

Tests labelled "gui" map windows and read the screen of the one Xvfb server
that the suite shares; while one of them runs, no other may. CTest keeps
them apart only through the resource lock "x_display", which vt_test sets;
a program registered by hand must set it too.

Usage: display_locks.py CTEST BUILD_FOLDER
"""
import json
import subprocess
import sys


def main():
    ctest, build = sys.argv[1:3]
    listing = subprocess.run([ctest, "--test-dir", build, "--show-only=json-v1"],
                             check=True, capture_output=True, text=True).stdout
    display, unlocked = 0, []
    for test in json.loads(listing)["tests"]:
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        if "gui" not in (properties.get("LABELS") or []):
            continue
        display += 1
        if "x_display" not in (properties.get("RESOURCE_LOCK") or []):
            unlocked.append(test["name"])
    if display == 0:
        print("no test is labelled gui: the listing was not read")
        return 1
    for name in unlocked:
        print(f"{name} uses the display without the resource lock x_display")
    print(f"{display} display tests, {len(unlocked)} without the lock")
    return 1 if unlocked else 0


if __name__ == "__main__":
    sys.exit(main())
