"""A mock notification service on the desktop's private session bus (python3-dbusmock)."""

import json
import os
import subprocess

from .desktop import kill_group
from .program import run_tool

SERVICE = "org.freedesktop.Notifications"
TOOL = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tools",
                    "notification_service.py")
# python3-dbusmock belongs to the system's interpreter, whatever runs the tests.
SYSTEM_PYTHON = "/usr/bin/python3"


class NotificationService:
    """Context manager: the service owns its name on entry and is gone on exit."""

    def __init__(self, env, log_path=None):
        self.env = env
        self.log_path = log_path
        self.process = None

    def __enter__(self):
        log = open(self.log_path, "wb") if self.log_path else subprocess.DEVNULL
        self.process = subprocess.Popen([SYSTEM_PYTHON, TOOL, "serve"], env=self.env,
                                        stdout=log, stderr=log, start_new_session=True)
        # `gdbus wait` returns once the name has an owner.
        run_tool(["gdbus", "wait", "--session", "--timeout", "20", SERVICE], self.env, timeout=30)
        return self

    def stop(self):
        if self.process is not None and self.process.poll() is None:
            kill_group(self.process)
            self.process.wait(timeout=10)

    def __exit__(self, *exc):
        self.stop()
        return False

    def calls(self):
        """The Notify calls so far: [app_name, summary, body, icon] each."""
        out = run_tool([SYSTEM_PYTHON, TOOL, "calls"], self.env, timeout=20).stdout
        return json.loads(out)
