"""The running window against the desktop entry that launches it."""

import os

from harness.checks import check, check_equal
from harness.context import e2e_test
from harness.desktop_entry import icon_sizes, read_desktop_entry, wm_class


@e2e_test
def window_class_matches_desktop_entry(ctx):
    entry = read_desktop_entry(os.environ["QUILLORY_E2E_DESKTOP_ENTRY"])
    program = ctx.launch("installed.html")
    ctx.reports.wait_for("installed")
    # Launchers and docks group a window with its entry by the class half of WM_CLASS.
    instance, class_name = wm_class(ctx.env, program.window) or (None, None)
    check_equal(class_name, entry.get("StartupWMClass"), "WM_CLASS class against StartupWMClass")
    check_equal(instance, os.path.basename(entry["Exec"].split()[0]), "WM_CLASS instance against Exec")
    check_equal(entry.get("Name"), "Quillory", "Name of the entry")
    check((128, 128) in icon_sizes(ctx.env, program.window), "the window carries its 128 x 128 icon")
