"""The desktop entry a launcher reads, and the X class a window manager groups windows by."""

import configparser
import re

from .program import run_tool


def read_desktop_entry(path):
    """The keys of the entry's [Desktop Entry] group (case kept, as the format requires)."""
    parser = configparser.ConfigParser(interpolation=None, strict=True)
    parser.optionxform = str
    with open(path, encoding="utf-8") as f:
        parser.read_file(f)
    return dict(parser["Desktop Entry"])


def wm_class(env, window):
    """WM_CLASS as (instance name, class name), or None when the window has none."""
    out = run_tool(["xprop", "-id", str(window), "WM_CLASS"], env).stdout
    match = re.search(r'=\s*"((?:[^"\\]|\\.)*)",\s*"((?:[^"\\]|\\.)*)"\s*$', out.strip())
    return (match.group(1), match.group(2)) if match else None


def icon_sizes(env, window):
    """The sizes of the pictures in the window's _NET_WM_ICON."""
    out = run_tool(["xprop", "-id", str(window), "_NET_WM_ICON"], env, timeout=30).stdout
    return [(int(w), int(h)) for w, h in re.findall(r"Icon \((\d+) x (\d+)\)", out)]
