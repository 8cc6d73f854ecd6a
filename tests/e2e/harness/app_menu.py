"""Driving the program's menu bar (File, Edit, Window) from outside, as a user would."""

from . import x11
from .waiting import wait_until

# Where the menu bar's entries sit, from the client window's top-left corner.
MENU_BAR = {"File": (20, 12), "Edit": (60, 12), "Window": (114, 12)}
ITEM_COUNT = {"File": 2, "Edit": 3, "Window": 2}


def open_menu(ctx, program, menu_name, how="mouse"):
    """Opens a menu of the bar and returns its X window. The keyboard way is F10, which opens
    the first menu (File) wherever the keyboard focus is."""
    before = set(x11.mapped_windows_of(ctx.env, program.process.pid))
    if how == "keyboard":
        if menu_name != "File":
            raise ValueError("F10 opens File only")
        x11.key(ctx.env, program.window, "F10")
    else:
        x11.click_at(ctx.env, program.window, *MENU_BAR[menu_name])
    # The open menu is a new mapped window of the program; wait for it before using it.
    opened = wait_until(lambda: set(x11.mapped_windows_of(ctx.env, program.process.pid)) - before,
                        10, f"the {menu_name} menu to open")
    return opened.pop()


def choose(ctx, program, menu_name, index, how="mouse"):
    """Opens a menu and clicks its item number `index` (from 0). The items of a menu have equal
    heights. A click, unlike keys typed into the menu, does not depend on when the menu takes
    the keyboard grab."""
    menu = open_menu(ctx, program, menu_name, how)
    width, height = x11.inner_size(ctx.env, menu)
    count = ITEM_COUNT[menu_name]
    x11.click_at(ctx.env, menu, width // 2, height * (2 * index + 1) // (2 * count))
