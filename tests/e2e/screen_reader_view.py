#!/usr/bin/python3
"""What a screen reader finds of one program through AT-SPI.

Usage: screen_reader_view.py PID [SECONDS]

Waits up to SECONDS (default 20) for the application of process PID to show a
window on the accessibility bus, then prints as JSON a list of every control
in its showing windows, the windows themselves included:

  {"kind": "window" or "control", "window": title, "role": AT-SPI role name, "name": ..., "description": ...,
   "value": current value or null, "minimum": ..., "maximum": ...,
   "x": ..., "y": ..., "width": ..., "height": ... (screen coordinates),
   "path": the names and roles from the window down, "parent": the name of
   the control's nearest named container}

Only controls that show are listed: what a screen reader reads and a person
can reach. A combo box counts as one control; the rows of its popup are its
values.
"""

import json
import sys
import time

import pyatspi

WINDOW_ROLES = {"frame", "dialog", "window", "filler", "alert"}
CONTROL_ROLES = {
    "push button", "toggle button", "check box", "radio button", "combo box",
    "text", "entry", "password text", "spin button", "slider", "scroll bar",
    "progress bar", "level bar", "list", "list box", "list item", "table",
    "table cell", "tree", "tree item", "menu item", "page tab", "link",
}


def showing(accessible):
    try:
        return accessible.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def value_of(accessible):
    try:
        value = accessible.queryValue()
        return value.currentValue, value.minimumValue, value.maximumValue
    except NotImplementedError:
        return None, None, None
    except Exception:
        return None, None, None


def extents_of(accessible):
    try:
        box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return box.x, box.y, box.width, box.height
    except Exception:
        return 0, 0, 0, 0


def describe(accessible, window, path, container):
    value, minimum, maximum = value_of(accessible)
    x, y, width, height = extents_of(accessible)
    return {
        "window": window,
        "role": accessible.getRoleName(),
        "name": accessible.name or "",
        "description": accessible.description or "",
        "value": value, "minimum": minimum, "maximum": maximum,
        "x": x, "y": y, "width": width, "height": height,
        "path": path,
        "parent": container,
    }


def walk(accessible, window, path, container, found):
    for index in range(accessible.childCount):
        child = accessible.getChildAtIndex(index)
        if child is None or not showing(child):
            continue
        role = child.getRoleName()
        step = path + [f"{role} '{child.name or ''}'"]
        if role in CONTROL_ROLES:
            found.append(dict(describe(child, window, " > ".join(step), container), kind="control"))
        if role == "combo box":
            continue
        inner = container
        if role in CONTROL_ROLES and child.name:
            inner = child.name
        walk(child, window, step, inner, found)


def application_of(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        application = desktop.getChildAtIndex(index)
        try:
            if application is not None and application.get_process_id() == pid:
                return application
        except Exception:
            continue
    return None


def main():
    pid = int(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 20
    deadline = time.monotonic() + seconds
    while True:
        application = application_of(pid)
        windows = []
        if application is not None:
            windows = [w for w in (application.getChildAtIndex(i) for i in range(application.childCount))
                       if w is not None and showing(w)]
        if windows or time.monotonic() > deadline:
            break
        time.sleep(0.1)
    if application is None:
        print(f"no application of process {pid} on the accessibility bus", file=sys.stderr)
        return 1
    found = []
    for window in windows:
        title = window.name or ""
        entry = describe(window, title, f"{window.getRoleName()} '{title}'", "")
        entry["kind"] = "window"
        found.append(entry)
        walk(window, title, [entry["path"]], title, found)
    json.dump(found, sys.stdout, ensure_ascii=False, indent=1)
    print()
    return 0


if __name__ == "__main__":
    sys.exit(main())
