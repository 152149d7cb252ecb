#!/usr/bin/python3
"""What a screen reader gets from a running program, through AT-SPI.

    atspi_tree.py --pid PID [--timeout S] STEP...

Finds the application of process PID on the accessibility bus (the one
AT_SPI_BUS_ADDRESS names, else the session bus's), waits for a window of it
to show, runs the steps in order and prints one JSON object:
{"app": {...}, "dumps": [[node, ...], ...], "steps": [{"step", "ok", "note"}, ...]}.

Steps:
    dump          every accessible of the application, parents first
    press:NAME    performs the first action (Press, Click, Toggle...) of the
                  node named NAME
    focus:NAME    gives the X input focus to the application's window whose
                  title is NAME (xdotool)
    key:KEYS      presses KEYS (xdotool's names) wherever the input focus is;
                  after focus:TITLE, in that window: focus:TITLE key:ctrl+l
    wait:REGEX    waits until a showing node's name matches REGEX
    sleep:SECONDS

A step that cannot be done is noted with "ok": false and the rest still run:
the caller judges what it got.
"""

import argparse
import json
import re
import subprocess
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

STATES = {
    "active": Atspi.StateType.ACTIVE,
    "checked": Atspi.StateType.CHECKED,
    "enabled": Atspi.StateType.ENABLED,
    "focusable": Atspi.StateType.FOCUSABLE,
    "focused": Atspi.StateType.FOCUSED,
    "showing": Atspi.StateType.SHOWING,
    "visible": Atspi.StateType.VISIBLE,
}
WINDOW_ROLES = {"frame", "dialog", "window", "alert"}


def safe(call, default=None):
    try:
        return call()
    except Exception:  # a node that goes while it is read answers nothing
        return default


def find_app(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(safe(desktop.get_child_count, 0)):
        app = safe(lambda i=i: desktop.get_child_at_index(i))
        if app is not None and safe(app.get_process_id) == pid:
            return app
    return None


def on_the_bus():
    desktop = Atspi.get_desktop(0)
    apps = [safe(lambda i=i: desktop.get_child_at_index(i)) for i in range(safe(desktop.get_child_count, 0))]
    return ", ".join("%s (pid %s)" % (safe(a.get_name), safe(a.get_process_id)) for a in apps if a) or "nothing"


def describe(node, path):
    states = safe(node.get_state_set)
    interfaces = safe(node.get_interfaces, [])
    entry = {
        "path": path,
        "role": safe(node.get_role_name, ""),
        "name": safe(node.get_name, "") or "",
        "description": safe(node.get_description, "") or "",
        "states": sorted(k for k, v in STATES.items() if states is not None and states.contains(v)),
        "extents": None,
        "text": None,
        "value": None,
        "actions": [],
    }
    if "Component" in interfaces:
        r = safe(lambda: Atspi.Component.get_extents(node, Atspi.CoordType.SCREEN))
        if r is not None:
            entry["extents"] = [r.x, r.y, r.width, r.height]
    if "Text" in interfaces:
        entry["text"] = safe(lambda: Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node)))
    if "Value" in interfaces:
        entry["value"] = safe(lambda: Atspi.Value.get_current_value(node))
    if "Action" in interfaces:
        with warnings.catch_warnings():
            # The toolkit leaves the localized names empty; the plain one is
            # deprecated in name only.
            warnings.simplefilter("ignore", DeprecationWarning)
            entry["actions"] = [safe(lambda i=i: Atspi.Action.get_action_name(node, i), "")
                                for i in range(safe(lambda: Atspi.Action.get_n_actions(node), 0))]
    return entry


def walk(app):
    """(node, path) for every accessible below the application, parents
    first; a path starts with the index of the node's top-level window."""
    # Names change as the clock ticks: never answer from a cache.
    app.clear_cache()
    app.set_cache_mask(Atspi.Cache.NONE)
    found, seen = [], set()

    def visit(node, path):
        key = safe(lambda: node.path)  # object paths are unique within one application
        if node is None or key in seen or len(path) > 40:
            return
        seen.add(key)
        found.append((node, path))
        for i in range(safe(node.get_child_count, 0)):
            visit(safe(lambda i=i: node.get_child_at_index(i)), path + [i])

    for w in range(safe(app.get_child_count, 0)):
        visit(safe(lambda w=w: app.get_child_at_index(w)), [w])
    return found


def showing(node):
    states = safe(node.get_state_set)
    return states is not None and states.contains(Atspi.StateType.SHOWING)


def window_shows(app):
    app.clear_cache()
    for w in range(safe(app.get_child_count, 0)):
        node = safe(lambda w=w: app.get_child_at_index(w))
        if node is not None and safe(node.get_role_name) in WINDOW_ROLES and showing(node):
            return True
    return False


def press(app, name):
    for node, path in walk(app):
        if safe(node.get_name) == name and "Action" in safe(node.get_interfaces, []):
            entry = describe(node, path)
            if entry["actions"]:
                done = safe(lambda: Atspi.Action.do_action(node, 0), False)
                return bool(done), "%s on %s %r" % (entry["actions"][0], entry["role"], name)
    return False, "no node named %r has an action" % name


def focus(pid, title):
    ids = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid),
                          "--name", "^%s$" % re.escape(title)],
                         capture_output=True, text=True, timeout=30).stdout.split()
    if not ids:
        return False, "no X window of pid %d titled %r" % (pid, title)
    done = subprocess.run(["xdotool", "windowfocus", "--sync", ids[0]], capture_output=True, timeout=30)
    return done.returncode == 0, "X window %s" % ids[0]


def key(keys):
    done = subprocess.run(["xdotool", "key", "--clearmodifiers", keys], capture_output=True, timeout=30)
    return done.returncode == 0, done.stderr.decode(errors="replace").strip()


def wait_name(app, pattern, deadline):
    regex = re.compile(pattern)
    while True:
        for node, _ in walk(app):
            name = safe(node.get_name, "") or ""
            if regex.search(name) and showing(node):
                return True, name
        if time.monotonic() > deadline:
            return False, "no showing node named like %r" % pattern
        time.sleep(0.2)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pid", type=int, required=True)
    parser.add_argument("--timeout", type=float, default=60.0,
                        help="seconds to wait for the application's window, and for each wait step")
    parser.add_argument("steps", nargs="*", default=["dump"])
    args = parser.parse_args()
    verbs = {"dump", "press", "focus", "key", "wait", "sleep"}
    for step in args.steps:
        if step.partition(":")[0] not in verbs:
            parser.error("unknown step %r" % step)

    deadline = time.monotonic() + args.timeout
    app = find_app(args.pid)
    while app is None or not window_shows(app):
        if time.monotonic() > deadline:
            print("atspi_tree: pid %d %s within %.0f s; on the bus: %s" %
                  (args.pid, "showed no window" if app else "never came on the bus",
                   args.timeout, on_the_bus()), file=sys.stderr)
            return 3
        time.sleep(0.2)
        app = find_app(args.pid)

    out = {"app": {"name": safe(app.get_name, ""), "pid": args.pid}, "dumps": [], "steps": []}
    for step in args.steps:
        verb, _, arg = step.partition(":")
        ok, note = True, ""
        if verb == "dump":
            out["dumps"].append([describe(node, path) for node, path in walk(app)])
        elif verb == "press":
            ok, note = press(app, arg)
        elif verb == "focus":
            ok, note = focus(args.pid, arg)
        elif verb == "key":
            ok, note = key(arg)
        elif verb == "wait":
            ok, note = wait_name(app, arg, time.monotonic() + args.timeout)
        elif verb == "sleep":
            time.sleep(float(arg))
        out["steps"].append({"step": step, "ok": bool(ok), "note": note})
    json.dump(out, sys.stdout, indent=1, ensure_ascii=False)
    print()
    return 0


if __name__ == "__main__":
    sys.exit(main())
