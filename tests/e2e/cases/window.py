"""The main window as the window manager sees it."""

from harness import x11
from harness.checks import check, check_equal
from harness.context import e2e_test


@e2e_test
def window_title_size_and_always_on_top(ctx):
    program = ctx.launch("globals.html")
    window = program.window
    check_equal(x11.net_wm_name(ctx.env, window), "Quillory", "window title (_NET_WM_NAME)")
    check_equal(x11.inner_size(ctx.env, window), (800, 800), "inner size (xwininfo)")
    state = x11.net_wm_state(ctx.env, window)
    check("_NET_WM_STATE_ABOVE" in state, f"window is kept above others (_NET_WM_STATE: {state})")
    # The page really is the application's: it loaded and saw the bridge.
    report = ctx.reports.wait_for("globals")
    check_equal(report["origin"], ctx.site.app.origin, "origin of the first page")
