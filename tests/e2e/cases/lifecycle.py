"""How the process ends: menu, close requests, and a start that fails."""

from harness import x11
from harness.app_menu import choose
from harness.checks import check, check_equal
from harness.context import e2e_test
from harness.waiting import wait_until


def launch_loaded(ctx):
    program = ctx.launch("callbacks.html")
    ctx.reports.wait_for("callbacks")
    x11.activate(ctx.env, program.window)
    return program


@e2e_test
def menu_quit_exits_zero(ctx):
    program = launch_loaded(ctx)
    choose(ctx, program, "File", 1, how="keyboard")
    check_equal(program.wait_exit(), 0, "exit status after File > Quit")


@e2e_test
def menu_close_exits_zero(ctx):
    program = launch_loaded(ctx)
    choose(ctx, program, "File", 0)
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




@e2e_test
def second_launch_opens_its_own_window(ctx):
    first = ctx.launch("callbacks.html")
    ctx.reports.wait_for("callbacks")
    second = ctx.launch("callbacks.html", home=first.home)
    check(second.window != first.window, "the second launch has a window of its own")
    wait_until(lambda: len(ctx.reports.all("callbacks")) == 2, 20, "the second page to load")
    x11.request_close(ctx.env, second.window)
    check_equal(second.wait_exit(), 0, "exit status of the second copy")
    check_equal(first.process.poll(), None, "the first copy keeps running")
    x11.request_close(ctx.env, first.window)
    check_equal(first.wait_exit(), 0, "exit status of the first copy")
