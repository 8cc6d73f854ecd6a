"""What the window tests share: scenario scripts served to the page, gates the page waits on,
and the window as X and the window manager describe it."""

import re

from harness import x11
from harness.program import run_tool


def serve_scenario(ctx, script, path="/scenario.js"):
    ctx.site.generated[path] = ("text/javascript; charset=utf-8", script)


def open_gate(ctx, name):
    ctx.site.generated[f"/gate/{name}"] = ("text/plain; charset=utf-8", "go")


def step_report(ctx, name, timeout=20):
    """The page's report of its step `name`; the step's outcome must have succeeded."""
    report = ctx.reports.wait_for("step", timeout, where=lambda r: r["data"]["name"] == name)
    outcome = report["data"]["outcome"]
    if not outcome["ok"]:
        raise AssertionError(f"step {name!r} failed in the page: {outcome['error']!r}")
    return outcome["value"]


def absolute_position(env, window):
    """Where the client window's top-left corner is on the screen (xwininfo; xdotool's
    geometry is off by the frame under openbox)."""
    out = run_tool(["xwininfo", "-id", str(window)], env).stdout
    x = int(re.search(r"Absolute upper-left X:\s*(-?\d+)", out).group(1))
    y = int(re.search(r"Absolute upper-left Y:\s*(-?\d+)", out).group(1))
    return x, y


def frame_extents(env, window):
    """left, right, top, bottom of the manager's frame (_NET_FRAME_EXTENTS), zeros without one."""
    out = run_tool(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"], env).stdout
    numbers = re.findall(r"-?\d+", out.partition("=")[2])
    return tuple(int(n) for n in numbers) if len(numbers) == 4 else (0, 0, 0, 0)


def outer_position(env, window):
    x, y = absolute_position(env, window)
    left, _, top, _ = frame_extents(env, window)
    return x - left, y - top


def wm_state(env, window):
    return x11.net_wm_state(env, window)
