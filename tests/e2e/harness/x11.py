"""What the window manager and the X server say about a window."""

import re

from .program import run_tool


def net_wm_name(env, window):
    out = run_tool(["xprop", "-id", str(window), "_NET_WM_NAME"], env).stdout
    match = re.search(r'=\s*"(.*)"\s*$', out.strip())
    return match.group(1) if match else None


def net_wm_state(env, window):
    out = run_tool(["xprop", "-id", str(window), "_NET_WM_STATE"], env).stdout
    _, _, atoms = out.partition("=")
    return {atom.strip() for atom in atoms.split(",") if atom.strip()}


def inner_size(env, window):
    """Width and height of the client window itself, without the manager's frame."""
    out = run_tool(["xwininfo", "-id", str(window)], env).stdout
    width = int(re.search(r"Width:\s*(\d+)", out).group(1))
    height = int(re.search(r"Height:\s*(\d+)", out).group(1))
    return width, height


def is_viewable(env, window):
    result = run_tool(["xwininfo", "-id", str(window)], env, check=False)
    return result.returncode == 0 and "IsViewable" in result.stdout


def request_close(env, window):
    """A close request as the window manager sends it (WM_DELETE_WINDOW via _NET_CLOSE_WINDOW)."""
    run_tool(["wmctrl", "-i", "-c", hex(window)], env)


def activate(env, window):
    run_tool(["xdotool", "windowactivate", "--sync", str(window)], env, timeout=15)


def key(env, window, *keys):
    run_tool(["xdotool", "key", "--clearmodifiers", *keys], env)


def click_at(env, window, x, y):
    run_tool(["xdotool", "mousemove", "--window", str(window), str(x), str(y), "click", "1"], env)


def mapped_windows_of(env, pid):
    # --all: a window must match the process and the (empty) name pattern, not either one.
    result = run_tool(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid),
                       "--name", ""], env, check=False)
    return [int(w) for w in result.stdout.split()]


def screenshot(env, path, window="root"):
    run_tool(["import", "-window", str(window), path], env, timeout=30)


def windows_named(env, name):
    """Visible windows whose title is exactly `name`, of any process."""
    result = run_tool(["xdotool", "search", "--onlyvisible", "--name", f"^{name}$"], env, check=False)
    return [int(w) for w in result.stdout.split()]
