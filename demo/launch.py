#!/usr/bin/env python3
"""Serves this demo on the program's application address and runs the program on it.

With a display, the program runs there until its window is closed. Without one (or with
--headless), it runs on a private Xvfb desktop: once the page reports that it is on screen, the
demo's system-wide shortcut (Ctrl+Shift+F) is pressed to put the cursor in the search box, a
screenshot is saved, its path printed, and the program is closed."""

import argparse
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from harness import x11  # noqa: E402
from harness.context import split_app_url  # noqa: E402
from harness.desktop import Desktop  # noqa: E402
from harness.program import Program  # noqa: E402
from harness.server import Site  # noqa: E402
from harness.waiting import wait_until  # noqa: E402


def run_on_display(program_path, site):
    print(f"Serving the demo on {site.app.origin}/ ; close the Quillory window to stop.")
    return subprocess.run([program_path]).returncode


def screen_bytes(env, path):
    x11.screenshot(env, path)
    with open(path, "rb") as f:
        return f.read()


def show_search_shortcut(env, site, scratch):
    """Presses the demo's system-wide shortcut, which puts the cursor in the search box, and
    waits until the screen shows it."""
    try:
        site.reports.wait_for("search-shortcut", timeout=30)
    except AssertionError:
        print("The demo's search shortcut did not register; the screenshot shows the page as it is.")
        return
    before = screen_bytes(env, scratch)
    subprocess.run(["xdotool", "key", "ctrl+shift+f"], env=env, check=True)
    site.reports.wait_for("search-focused", timeout=30)
    # The page has focused the box; the engine paints it a moment later.
    wait_until(lambda: screen_bytes(env, scratch) != before, 10, "the focused search box on screen")
    os.remove(scratch)
    print("Ctrl+Shift+F, the demo's global shortcut, put the cursor in the search box.")


def run_headless(program_path, site, screenshot):
    with Desktop(screen="1024x900x24") as desktop:
        with Program(program_path, desktop.env) as program:
            program.start()
            window = program.find_window(timeout=60)
            site.reports.wait_for("demo-ready", timeout=60)
            os.makedirs(os.path.dirname(os.path.abspath(screenshot)), exist_ok=True)
            show_search_shortcut(desktop.env, site, os.path.abspath(screenshot) + ".before.png")
            x11.screenshot(desktop.env, screenshot)
            print(f"Screenshot of the running demo: {os.path.abspath(screenshot)}")
            x11.request_close(desktop.env, window)
            status = program.wait_exit(timeout=30)
            print(f"Quillory closed (exit status {status}).")
            return status


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--app-url", default="http://127.0.0.1:8741/")
    parser.add_argument("--screenshot", default="build/screenshot.png")
    parser.add_argument("--headless", action="store_true",
                        help="use a private Xvfb desktop even when DISPLAY is set")
    args = parser.parse_args()
    program_path = os.path.abspath(args.program)
    try:
        host, port = split_app_url(args.app_url)
    except ValueError:
        # Built for a remote application: there is nothing of ours to serve.
        print(f"The program opens {args.app_url}; not serving the demo.")
        return subprocess.run([program_path]).returncode
    with Site(HERE, app_host=host, app_port=port, other_origin=False, root_page="index.html",
              wait_for_port=5) as site:
        if os.environ.get("DISPLAY") and not args.headless:
            return run_on_display(program_path, site)
        return run_headless(program_path, site, args.screenshot)


if __name__ == "__main__":
    sys.exit(main())
