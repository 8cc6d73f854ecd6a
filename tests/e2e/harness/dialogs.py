"""The program's dialogs as X sees them, and a keyboard to answer them with."""

from . import x11
from .program import run_tool
from .waiting import wait_until


def program_windows(env, program):
    """The visible windows of the program, its main window included."""
    return x11.mapped_windows_of(env, program.process.pid)


def transient_for(env, window):
    out = run_tool(["xprop", "-id", str(window), "WM_TRANSIENT_FOR"], env).stdout
    _, _, value = out.partition("window id # ")
    return int(value.strip(), 16) if value.strip() else None


def wait_dialog(env, program, title, timeout=20):
    """The program's visible window titled `title` that is not its main window."""
    def search():
        for window in program_windows(env, program):
            if window != program.window and x11.net_wm_name(env, window) == title:
                return window
        return None
    return wait_until(search, timeout, f"a dialog titled {title!r}", interval=0.05)


def wait_gone(env, window, timeout=20):
    wait_until(lambda: not x11.is_viewable(env, window), timeout, f"window {window} to close")


def keys(env, dialog, *names):
    """Gives the dialog the focus and presses the keys, one after the other."""
    x11.activate(env, dialog)
    for name in names:
        run_tool(["xdotool", "key", name], env)


def pick_by_typing(env, dialog, text, accept="Return"):
    """Types a location into a GTK file chooser (Ctrl+L opens its location field) and accepts."""
    x11.activate(env, dialog)
    run_tool(["xdotool", "key", "ctrl+l"], env)
    run_tool(["xdotool", "type", "--", text], env)
    run_tool(["xdotool", "key", accept], env)
