"""Window commands from the page, checked from outside with the window manager's own view."""

import re

from harness import x11
from harness.checks import check, check_equal
from harness.context import e2e_test
from harness.program import run_tool
from harness.waiting import wait_until

from .window_scenarios import (frame_extents, open_gate, outer_position, serve_scenario,
                               step_report, wm_state)

COMMANDS = r"""
(async function () {
  var events = [];
  await listenTo('bridge://resize', label, function (e) { report('resize', e.payload); });
  await listenTo('bridge://move', label, function (e) { report('move', e.payload); });
  await step('title', function () { return manage('setTitle', 'Renamed 窗口'); });
  await step('size', async function () {
    await manage('setSize', physical(640, 480));
    return null;
  });
  await step('inner-size', function () { return manage('innerSize'); });
  await step('position', function () { return manage('setPosition', physicalAt(100, 120)); });
  await step('positions', async function () {
    return { outer: await manage('outerPosition'), inner: await manage('innerPosition'),
             outerSize: await manage('outerSize') };
  });
  await step('not-on-top', function () { return manage('setAlwaysOnTop', false); });
  await step('skip-taskbar', function () { return manage('setSkipTaskbar', true); });
  await step('undecorated', function () { return manage('setDecorations', false); });
  await step('is-decorated', function () { return manage('isDecorated'); });
  await step('decorated', function () { return manage('setDecorations', true); });
  await step('maximize', function () { return manage('maximize'); });
  await step('is-maximized', function () { return manage('isMaximized'); });
  await step('unmaximize', function () { return manage('unmaximize'); });
  await step('fixed-toggle', async function () {
    await manage('setResizable', false);
    await manage('__toggleMaximize');
    // A round trip after the toggle: its maximise would have been sent before this answer.
    return { maximized: await manage('isMaximized'), resizable: await manage('isResizable') };
  });
  await step('resizable-toggle', async function () {
    await manage('setResizable', true);
    return manage('__toggleMaximize');
  });
  await step('unmaximize-again', function () { return manage('unmaximize'); });
  await step('fullscreen', function () { return manage('setFullscreen', true); });
  await step('is-fullscreen', function () { return manage('isFullscreen'); });
  await step('windowed', function () { return manage('setFullscreen', false); });
  await step('minimize', function () { return manage('minimize'); });
  await step('unminimize', function () { return manage('unminimize'); });
  await step('hide', function () { return manage('hide'); });
  await step('is-visible', function () { return manage('isVisible'); });
  await step('show', function () { return manage('show'); });
  await step('icon', function () {
    var red = [255, 0, 0, 255];
    return manage('setIcon', { icon: { rgba: red.concat(red, red, red), width: 2, height: 2 } });
  });
  await step('min-size', function () { return manage('setMinSize', physical(500, 400)); });
  await step('no-min-size', function () { return manage('setMinSize', null); });
  await step('attention', function () { return manage('requestUserAttention', { type: 'Critical' }); });
  await step('no-attention', function () { return manage('requestUserAttention', null); });
  await step('facts', async function () {
    return { scale: await manage('scaleFactor'), monitors: await manage('availableMonitors'),
             current: await manage('currentMonitor'), primary: await manage('primaryMonitor'),
             theme: await manage('theme') };
  });
})();
"""


def min_size(env, window):
    """The program-specified minimum size of WM_NORMAL_HINTS, (0, 0) without one."""
    out = run_tool(["xprop", "-id", str(window), "WM_NORMAL_HINTS"], env).stdout
    match = re.search(r"minimum size: (\d+) by (\d+)", out)
    return (int(match.group(1)), int(match.group(2))) if match else (0, 0)


def through(ctx, name):
    value = step_report(ctx, name)
    return value


@e2e_test
def window_commands_change_the_window(ctx):
    serve_scenario(ctx, COMMANDS)
    program = ctx.launch("window_events.html")
    env, window = ctx.env, program.window

    through(ctx, "title")
    wait_until(lambda: x11.net_wm_name(env, window) == "Renamed 窗口", 10, "the new title")
    open_gate(ctx, "title")

    through(ctx, "size")
    # The client window holds the menu bar above the web view, so only its width is 640.
    wait_until(lambda: x11.inner_size(env, window)[0] == 640, 10, "the client width of 640")
    ctx.reports.wait_for("resize", where=lambda r: r["data"] == {"width": 640, "height": 480})
    open_gate(ctx, "size")
    check_equal(through(ctx, "inner-size"), {"width": 640, "height": 480}, "innerSize after setSize")
    open_gate(ctx, "inner-size")

    through(ctx, "position")
    wait_until(lambda: outer_position(env, window) == (100, 120), 10, "the frame at 100, 120")
    ctx.reports.wait_for("move", where=lambda r: r["data"] == {"x": 100, "y": 120})
    open_gate(ctx, "position")
    positions = through(ctx, "positions")
    check_equal(positions["outer"], {"x": 100, "y": 120}, "outerPosition")
    left, right, top, bottom = frame_extents(env, window)
    client_width, client_height = x11.inner_size(env, window)
    check_equal(positions["outerSize"], {"width": client_width + left + right,
                                         "height": client_height + top + bottom},
                "outerSize against the frame the manager draws")
    menu_height = client_height - 480
    check_equal(positions["inner"], {"x": 100 + left, "y": 120 + top + menu_height},
                "innerPosition: the web view's corner below the menu bar")
    open_gate(ctx, "positions")

    through(ctx, "not-on-top")
    wait_until(lambda: "_NET_WM_STATE_ABOVE" not in wm_state(env, window), 10, "ABOVE to go")
    open_gate(ctx, "not-on-top")
    through(ctx, "skip-taskbar")
    wait_until(lambda: "_NET_WM_STATE_SKIP_TASKBAR" in wm_state(env, window), 10, "SKIP_TASKBAR")
    open_gate(ctx, "skip-taskbar")
    through(ctx, "undecorated")
    wait_until(lambda: frame_extents(env, window) == (0, 0, 0, 0), 10, "the frame to go")
    open_gate(ctx, "undecorated")
    check_equal(through(ctx, "is-decorated"), False, "isDecorated without decorations")
    open_gate(ctx, "is-decorated")
    through(ctx, "decorated")
    wait_until(lambda: frame_extents(env, window) != (0, 0, 0, 0), 10, "the frame to return")
    open_gate(ctx, "decorated")

    maximized = {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}
    through(ctx, "maximize")
    wait_until(lambda: maximized <= wm_state(env, window), 10, "the window to be maximised")
    open_gate(ctx, "maximize")
    check_equal(through(ctx, "is-maximized"), True, "isMaximized")
    open_gate(ctx, "is-maximized")
    through(ctx, "unmaximize")
    wait_until(lambda: not maximized & wm_state(env, window), 10, "the window to be restored")
    open_gate(ctx, "unmaximize")
    check_equal(through(ctx, "fixed-toggle"), {"maximized": False, "resizable": False},
                "__toggleMaximize on a fixed window")
    check(not maximized & wm_state(env, window), "a fixed window stays as it is")
    open_gate(ctx, "fixed-toggle")
    through(ctx, "resizable-toggle")
    wait_until(lambda: maximized <= wm_state(env, window), 10, "__toggleMaximize to maximise")
    open_gate(ctx, "resizable-toggle")
    through(ctx, "unmaximize-again")
    wait_until(lambda: not maximized & wm_state(env, window), 10, "the window to be restored")
    open_gate(ctx, "unmaximize-again")

    through(ctx, "fullscreen")
    wait_until(lambda: "_NET_WM_STATE_FULLSCREEN" in wm_state(env, window), 10, "fullscreen")
    open_gate(ctx, "fullscreen")
    check_equal(through(ctx, "is-fullscreen"), True, "isFullscreen")
    open_gate(ctx, "is-fullscreen")
    through(ctx, "windowed")
    wait_until(lambda: "_NET_WM_STATE_FULLSCREEN" not in wm_state(env, window), 10, "windowed")
    open_gate(ctx, "windowed")

    through(ctx, "minimize")
    wait_until(lambda: "_NET_WM_STATE_HIDDEN" in wm_state(env, window), 10, "the window to be minimised")
    open_gate(ctx, "minimize")
    through(ctx, "unminimize")
    wait_until(lambda: "_NET_WM_STATE_HIDDEN" not in wm_state(env, window), 10, "the window to return")
    open_gate(ctx, "unminimize")

    through(ctx, "hide")
    wait_until(lambda: not x11.is_viewable(env, window), 10, "the window to be unmapped")
    open_gate(ctx, "hide")
    check_equal(through(ctx, "is-visible"), False, "isVisible of a hidden window")
    open_gate(ctx, "is-visible")
    through(ctx, "show")
    wait_until(lambda: x11.is_viewable(env, window), 10, "the window to be mapped again")
    open_gate(ctx, "show")

    through(ctx, "icon")
    wait_until(lambda: "Icon (2 x 2)" in run_tool(["xprop", "-id", str(window), "_NET_WM_ICON"], env).stdout,
               10, "the 2 x 2 icon in _NET_WM_ICON")
    open_gate(ctx, "icon")
    through(ctx, "min-size")
    wait_until(lambda: min_size(env, window) == (500, 400 + menu_height), 10,
               "the minimum size (web view and menu bar) in WM_NORMAL_HINTS")
    open_gate(ctx, "min-size")
    through(ctx, "no-min-size")
    wait_until(lambda: min_size(env, window)[0] < 500, 10, "the minimum size to be lifted")
    open_gate(ctx, "no-min-size")
    through(ctx, "attention")
    wait_until(lambda: "_NET_WM_STATE_DEMANDS_ATTENTION" in wm_state(env, window), 10, "urgency")
    open_gate(ctx, "attention")
    through(ctx, "no-attention")
    wait_until(lambda: "_NET_WM_STATE_DEMANDS_ATTENTION" not in wm_state(env, window), 10,
               "the urgency to end")
    open_gate(ctx, "no-attention")

    facts = through(ctx, "facts")
    screen = {"width": 1280, "height": 1024}
    check_equal(facts["scale"], 1, "scaleFactor")
    check_equal([m["size"] for m in facts["monitors"]], [screen], "availableMonitors sizes")
    check_equal(facts["current"]["size"], screen, "currentMonitor size")
    check_equal(facts["primary"]["position"], {"x": 0, "y": 0}, "primaryMonitor corner")
    check(facts["theme"] in ("light", "dark"), f"theme: {facts['theme']!r}")
    open_gate(ctx, "facts")
