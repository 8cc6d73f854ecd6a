"""The application menu's Edit and Window items, chosen with the mouse."""

from harness import x11
from harness.app_menu import choose
from harness.checks import check_equal
from harness.context import e2e_test
from harness.program import run_tool
from harness.waiting import wait_until

def clipboard(env):
    result = run_tool(["xclip", "-o", "-selection", "clipboard"], env, check=False)
    return result.stdout if result.returncode == 0 else None


@e2e_test
def edit_copy_copies_the_selection(ctx):
    program = ctx.launch("selection.html")
    selected = ctx.reports.wait_for("selected")["data"]["text"]
    check_equal(selected, "Quillory copies this line", "text selected in the page")
    x11.activate(ctx.env, program.window)
    choose(ctx, program, "Edit", 1)
    wait_until(lambda: clipboard(ctx.env) == selected, 10,
               "the selection to reach the clipboard after Edit > Copy")


@e2e_test
def window_minimize(ctx):
    program = ctx.launch("callbacks.html")
    ctx.reports.wait_for("callbacks")
    x11.activate(ctx.env, program.window)
    choose(ctx, program, "Window", 0)
    wait_until(lambda: "_NET_WM_STATE_HIDDEN" in x11.net_wm_state(ctx.env, program.window), 10,
               "the window to be minimised after Window > Minimize")
