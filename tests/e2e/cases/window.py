"""The main window as the window manager sees it."""

from harness import x11
from harness.checks import check, check_equal
from harness.context import e2e_test


@e2e_test
def window_title_size_and_always_on_top(ctx):
    program = ctx.launch("globals.html")
    window = program.window
    check_equal(x11.net_wm_name(ctx.env, window), "Quillory", "window title (_NET_WM_NAME)")
    # The inner size is the page's: the web view gets 800 x 800 and the menu bar sits above
    # it inside the client window, as the menu bar sits outside the client area on Windows.
    report = ctx.reports.wait_for("globals")
    check_equal(report["data"]["viewport"], [800, 800], "size of the page (innerWidth, innerHeight)")
    width, height = x11.inner_size(ctx.env, window)
    check_equal(width, 800, "width of the client window (xwininfo)")
    check(800 < height < 900, f"client window height holds the page and the menu bar: {height}")
    state = x11.net_wm_state(ctx.env, window)
    check("_NET_WM_STATE_ABOVE" in state, f"window is kept above others (_NET_WM_STATE: {state})")
    check_equal(report["origin"], ctx.site.app.origin, "origin of the first page")
