"""What a test gets: a desktop, the two loopback origins and a way to launch the program."""

import os
import urllib.parse

from .desktop import Desktop
from .program import Program
from .server import Site

PAGE_DIR = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "pages")

TESTS = {}


def e2e_test(function):
    """Registers a test under its function name; ctest passes that name to run_test.py."""
    TESTS[function.__name__] = function
    return function


def split_app_url(app_url):
    parts = urllib.parse.urlsplit(app_url)
    if parts.scheme != "http" or parts.hostname not in ("127.0.0.1", "localhost"):
        raise ValueError(f"the end-to-end tests need a loopback http application address, "
                         f"not {app_url}")
    return parts.hostname, parts.port or 80


class Context:
    def __init__(self, program_path, app_url, work_dir):
        self.program_path = program_path
        self.app_url = app_url
        self.work_dir = work_dir
        self.desktop = None
        self.site = None
        self.programs = []

    def __enter__(self):
        host, port = split_app_url(self.app_url)
        self.desktop = Desktop(log_dir=self.work_dir).__enter__()
        try:
            self.site = Site(PAGE_DIR, app_host=host, app_port=port).__enter__()
        except BaseException:
            self.desktop.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        for program in self.programs:
            program.stop()
        if self.site:
            self.site.__exit__(*exc)
        if self.desktop:
            self.desktop.__exit__(*exc)
        return False

    @property
    def env(self):
        return self.desktop.env

    @property
    def reports(self):
        return self.site.reports

    def launch(self, page, env=None, find_window=True, home=None):
        """Starts the program on `page` (served at "/") and waits for its window. `home` is the
        per-user folder tree to use (another run's `program.home` to share its profile)."""
        self.site.root_page = page
        log_dir = os.path.join(self.work_dir, f"run{len(self.programs)}")
        os.makedirs(log_dir, exist_ok=True)
        program = Program(self.program_path, env or self.env, log_dir=log_dir, home=home)
        self.programs.append(program)
        program.start()
        if find_window:
            program.find_window()
        return program

    def failure_details(self):
        lines = [f"reports: {self.site.reports.all() if self.site else []}"]
        for program in self.programs:
            lines.append(f"--- program stderr ({program.log_dir}) ---")
            lines.append(program.stderr_text()[-4000:])
        return "\n".join(lines)
