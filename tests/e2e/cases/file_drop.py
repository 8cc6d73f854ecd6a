"""Files dragged from another program's window and dropped on the program's window."""

import os
import subprocess

from harness import x11
from harness.checks import check, check_equal
from harness.context import e2e_test
from harness.drag import drag_source_tool
from harness.program import run_tool
from harness.waiting import wait_until

from .window_scenarios import absolute_position, serve_scenario, step_report

DROP = r"""
(async function () {
  await listenTo('bridge://file-drop-hover', label, function (e) { report('hover', e.payload); });
  await listenTo('bridge://file-drop-cancelled', label, function (e) { report('cancelled', e.payload); });
  await listenTo('bridge://file-drop', label, async function (e) {
    var texts = [];
    for (var path of e.payload) texts.push(await settle(readTextFile(path)));
    report('drop', { paths: e.payload, texts: texts });
  });
  var before = await settle(readTextFile(%s));
  report('before', before);
  await manage('setPosition', physicalAt(400, 100));
  report('ready', null);
})();
"""

SOURCE_CORNER = (20, 200)


def mouse(env, *args):
    run_tool(["xdotool", *args], env)


@e2e_test
def dropped_files_reach_the_page_and_the_scope(ctx):
    folder = os.path.join(ctx.work_dir, "dropped")
    os.makedirs(os.path.join(folder, "inner"))
    files = [os.path.join(folder, name) for name in ("one.txt", "two 二.txt")]
    for index, path in enumerate(files):
        with open(path, "w", encoding="utf-8") as f:
            f.write(f"content {index}")
    paths = files + [os.path.join(folder, "inner")]

    serve_scenario(ctx, DROP % repr(files[0]).replace("'", '"'))
    program = ctx.launch("window_events.html")
    before = ctx.reports.wait_for("before")["data"]
    check(not before["ok"] and "path not allowed" in before["error"],
          f"the file is out of scope before the drop: {before!r}")
    ctx.reports.wait_for("ready")

    source = start_drag_source(ctx, paths)
    try:
        sx, sy = absolute_position(ctx.env, source.window)
        wait_until(lambda: absolute_position(ctx.env, program.window)[0] >= 400, 10,
                   "the program's window to move aside")
        tx, ty = absolute_position(ctx.env, program.window)
        env = ctx.env
        drag_onto(env, (sx, sy), (tx, ty))
        hover = ctx.reports.wait_for("hover")["data"]
        check_equal(hover, paths, "paths of bridge://file-drop-hover")
        # Out again: the drag left the window.
        mouse(env, "mousemove", str(sx + 60), str(sy + 60))
        check_equal(ctx.reports.wait_for("cancelled")["data"], None, "bridge://file-drop-cancelled")
        ctx.reports.clear()
        for x in (tx + 100, tx + 300):
            mouse(env, "mousemove", str(x), str(ty + 400))
        check_equal(ctx.reports.wait_for("hover")["data"], paths, "the second hover")
        mouse(env, "mouseup", "1")
        drop = ctx.reports.wait_for("drop")["data"]
        check_equal(drop["paths"], paths, "paths of bridge://file-drop")
        texts = drop["texts"]
        check_equal([t.get("value") for t in texts[:2]], ["content 0", "content 1"],
                    "the dropped files read through Fs")
        check(not texts[2]["ok"], "a folder does not read as a text file")
        check_equal(ctx.reports.all("cancelled"), [], "no cancellation for a drop")
    finally:
        source.terminate()
        source.wait(timeout=5)


PLAIN = r"""
createWebview({ label: 'plain', url: 'window_drop_plain.html', fileDropEnabled: false,
                x: 400, y: 100, title: 'Plain' })
  .then(function () { return manage('hide'); })
  .then(function () { report('hidden', null); });
"""


@e2e_test
def drop_without_host_handling_reaches_the_page(ctx):
    folder = os.path.join(ctx.work_dir, "plain")
    os.makedirs(folder)
    path = os.path.join(folder, "plain.txt")
    with open(path, "w", encoding="utf-8") as f:
        f.write("plain")
    serve_scenario(ctx, PLAIN)
    program = ctx.launch("window_events.html")
    ctx.reports.wait_for("plain-ready")
    ctx.reports.wait_for("hidden")
    plain_window = wait_until(
        lambda: [w for w in x11.mapped_windows_of(ctx.env, program.process.pid)
                 if x11.net_wm_name(ctx.env, w) == "Plain"], 10, "the plain window")[0]
    source = start_drag_source(ctx, [path])
    try:
        tx, ty = absolute_position(ctx.env, plain_window)
        drag_onto(ctx.env, absolute_position(ctx.env, source.window), (tx, ty))
        # The engine answers drag positions from the page, later than GTK would; the drop
        # waits until the page has taken the drag, and one more move carries its answer. On a
        # slow build the drag may begin after the pointer arrived, so it keeps moving until then.
        moves = []

        def page_took_drag():
            if ctx.reports.all("dom-dragover"):
                return True
            moves.append(None)
            mouse(ctx.env, "mousemove", str(tx + 400 + 8 * (len(moves) % 2)), str(ty + 400))
            return False

        wait_until(page_took_drag, 20, "the page's dragover while the pointer moves over it", interval=0.2)
        mouse(ctx.env, "mousemove", str(tx + 420), str(ty + 400))
        mouse(ctx.env, "mouseup", "1")
        # What WebKitGTK hands a page for a file list dragged in from another program: the
        # list's type, without the addresses themselves.
        dropped = ctx.reports.wait_for("dom-drop")["data"]
        check("text/uri-list" in dropped["types"], f"the page's own drop event: {dropped!r}")
        check_equal(ctx.reports.all("bridge-event"), [], "no drop events from the host")
    finally:
        source.terminate()
        source.wait(timeout=5)


def start_drag_source(ctx, paths):
    source = subprocess.Popen([drag_source_tool(), str(SOURCE_CORNER[0]), str(SOURCE_CORNER[1]), *paths],
                              env=ctx.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        source.window = int(wait_until(
            lambda: run_tool(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(source.pid),
                              "--name", "^drag source$"], ctx.env, check=False).stdout.split(),
            15, "the drag source window")[0])
    except BaseException:
        source.terminate()
        raise
    return source


def drag_onto(env, source_corner, target_corner):
    """Presses on the source, moves past GTK's drag threshold, then well onto the target's
    web view; the button stays down."""
    sx, sy = source_corner
    tx, ty = target_corner
    mouse(env, "mousemove", str(sx + 80), str(sy + 80))
    mouse(env, "mousedown", "1")
    for step in range(1, 6):
        mouse(env, "mousemove", str(sx + 80 + 4 * step), str(sy + 80 + 4 * step))
    for x in (tx + 100, tx + 300, tx + 400):
        mouse(env, "mousemove", str(x), str(ty + 400))
