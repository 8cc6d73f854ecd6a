"""How the process ends: menu, close requests, and a start that fails."""

from harness import x11
from harness.checks import check, check_equal
from harness.context import e2e_test
from harness.waiting import wait_until


def launch_loaded(ctx):
    program = ctx.launch("callbacks.html")
    ctx.reports.wait_for("callbacks")
    x11.activate(ctx.env, program.window)
    return program


def open_file_menu(ctx, program, how):
    """Opens the File menu with the keyboard or the mouse and returns the menu's X window."""
    before = set(x11.mapped_windows_of(ctx.env, program.process.pid))
    if how == "keyboard":
        # F10 opens the first menu of the bar, File, wherever the keyboard focus is.
        x11.key(ctx.env, program.window, "F10")
    else:
        # "File" is the first entry of the menu bar along the window's top edge.
        x11.click_at(ctx.env, program.window, 20, 12)
    # The open menu is a new mapped window of the program; wait for it before using it.
    opened = wait_until(lambda: set(x11.mapped_windows_of(ctx.env, program.process.pid)) - before,
                        10, "the File menu to open")
    return opened.pop()


CLOSE, QUIT = 0, 1


def choose_item(ctx, menu, index):
    """Clicks an item of the open File menu, which holds two items of equal height (Close,
    Quit). The click, unlike keys typed into the menu, does not depend on when the menu takes
    the keyboard grab."""
    width, height = x11.inner_size(ctx.env, menu)
    x11.click_at(ctx.env, menu, width // 2, height * (2 * index + 1) // 4)


@e2e_test
def menu_quit_exits_zero(ctx):
    program = launch_loaded(ctx)
    menu = open_file_menu(ctx, program, "keyboard")
    choose_item(ctx, menu, QUIT)
    check_equal(program.wait_exit(), 0, "exit status after File > Quit")


@e2e_test
def menu_close_exits_zero(ctx):
    program = launch_loaded(ctx)
    menu = open_file_menu(ctx, program, "mouse")
    choose_item(ctx, menu, CLOSE)
    check_equal(program.wait_exit(), 0, "exit status after File > Close")


@e2e_test
def close_request_of_last_window_exits_zero(ctx):
    program = launch_loaded(ctx)
    x11.request_close(ctx.env, program.window)
    check_equal(program.wait_exit(), 0, "exit status after the window manager closed the window")


@e2e_test
def failed_start_exits_101(ctx):
    env = dict(ctx.env)
    env["DISPLAY"] = ctx.desktop.unused_display()
    program = ctx.launch("callbacks.html", env=env, find_window=False)
    status = program.wait_exit(timeout=30)
    check_equal(status, 101, "exit status when no display can be opened")
    stderr = program.stderr_text()
    check("error while running bridge application: " in stderr,
          f"failure report on stderr, got: {stderr!r}")
    check_equal(ctx.reports.all(), [], "reports from a program that failed to start")


