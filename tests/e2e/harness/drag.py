"""Dropping files on a window with a real XDND drag: the drag source tool (tests/e2e/tools)
offers the files from its own window, and the pointer is pressed there and carried over."""

import re
import select
import subprocess

from .program import helper_tool, run_tool
from .waiting import wait_until

SOURCE_SIZE = 160
SOURCE_TITLE = "^drag source$"


def drag_source_tool():
    """The drag source program: ctest names it in QUILLORY_E2E_DRAG_SOURCE."""
    return helper_tool("QUILLORY_E2E_DRAG_SOURCE", "quillory_drag_source")


def window_rect(env, window):
    """Root position and size of a window's client area."""
    out = run_tool(["xdotool", "getwindowgeometry", str(window)], env).stdout
    x, y = map(int, re.search(r"Position:\s*(-?\d+),(-?\d+)", out).groups())
    width, height = map(int, re.search(r"Geometry:\s*(\d+)x(\d+)", out).groups())
    return x, y, width, height


def _free_corner(env, target):
    """A screen corner whose source window would not lie under the target window, which stays
    on top and would take the press."""
    screen_w, screen_h = map(int, run_tool(["xdotool", "getdisplaygeometry"], env).stdout.split())
    tx, ty, tw, th = window_rect(env, target)
    margin = SOURCE_SIZE + 40  # the source's frame included
    for x, y in ((10, 10), (screen_w - margin, 10), (10, screen_h - margin),
                 (screen_w - margin, screen_h - margin)):
        apart = x + margin <= tx or x >= tx + tw or y + margin <= ty or y >= ty + th
        if apart:
            return x, y
    raise AssertionError(f"no screen corner free of the target window at {tx},{ty} {tw}x{th}")


def _mouse(env, *args):
    run_tool(["xdotool", *args], env)


def drag_files_onto(env, window, paths, wait_accepted, tool=None):
    """Drags `paths` onto the middle of `window` and drops them there.

    wait_accepted() must return once the target has taken the drag over (the page's
    "bridge://file-drop-hover" event): a button released before that cancels the drag."""
    corner = _free_corner(env, window)
    source = subprocess.Popen([tool or drag_source_tool(), str(corner[0]), str(corner[1]), *paths],
                              env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        source_window = wait_until(
            lambda: run_tool(["xdotool", "search", "--all", "--onlyvisible", "--pid",
                              str(source.pid), "--name", SOURCE_TITLE], env,
                             check=False).stdout.split(), 15, "the drag source window")[0]
        sx, sy, sw, sh = window_rect(env, source_window)
        tx, ty, tw, th = window_rect(env, window)
        x, y = sx + sw // 2, sy + sh // 2
        # Press on the source and move past GTK's drag threshold, then onto the target.
        _mouse(env, "mousemove", str(x), str(y))
        _mouse(env, "mousedown", "1")
        for step in range(1, 6):
            _mouse(env, "mousemove", str(x + 4 * step), str(y + 4 * step))
        for fraction in (0.3, 0.5):
            _mouse(env, "mousemove", str(tx + int(tw * fraction)), str(ty + th // 2))
        wait_accepted()
        _mouse(env, "mouseup", "1")
        # The target fetches the files from the source after the release, so the source stays
        # until it says the drag is over.
        ready, _, _ = select.select([source.stdout], [], [], 15)
        line = source.stdout.readline().decode().strip() if ready else "(nothing within 15 s)"
        if line != "drag-end":
            raise AssertionError(f"the drag source did not finish its drag: {line!r}")
    finally:
        source.terminate()
        try:
            source.wait(timeout=5)
        except subprocess.TimeoutExpired:
            source.kill()
            source.wait(timeout=5)
