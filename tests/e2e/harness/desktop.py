"""A private desktop: Xvfb on a display it picks itself, openbox as the window manager and a
session bus of its own, all torn down on exit."""

import os
import shutil
import signal
import subprocess

from .waiting import wait_until

REQUIRED_TOOLS = ("Xvfb", "openbox", "dbus-daemon", "xdotool", "xprop", "xwininfo", "wmctrl")


def missing_tools(tools=REQUIRED_TOOLS):
    return [tool for tool in tools if shutil.which(tool) is None]


def _stop(process, timeout=5):
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(timeout=timeout)


class Desktop:
    """Context manager; `env` is the environment for programs that should run on this desktop."""

    def __init__(self, screen="1280x1024x24", log_dir=None, with_bus=True):
        self.screen = screen
        self.log_dir = log_dir
        self.with_bus = with_bus
        self.display = None
        self.bus_address = None
        self._processes = []

    def _log(self, name):
        if self.log_dir is None:
            return subprocess.DEVNULL
        return open(os.path.join(self.log_dir, name), "wb")

    def __enter__(self):
        try:
            self._start_x()
            self._start_window_manager()
            if self.with_bus:
                self._start_bus()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        for process in reversed(self._processes):
            _stop(process)
        self._processes.clear()
        return False

    def _start_x(self):
        # -displayfd makes Xvfb choose a free display and write its number once it accepts
        # connections, which is both the free-display search and the readiness signal.
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen,
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=self._log("xvfb.log"),
            start_new_session=True)
        self._processes.append(xvfb)
        os.close(write_end)
        with os.fdopen(read_end, "rb") as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not report a display")
        self.display = ":" + number.decode()

    def _start_window_manager(self):
        env = self._base_env()
        openbox = subprocess.Popen(["openbox", "--sm-disable"], env=env,
                                   stdout=subprocess.DEVNULL, stderr=self._log("openbox.log"),
                                   start_new_session=True)
        self._processes.append(openbox)
        # A window manager announces itself through _NET_SUPPORTING_WM_CHECK, which is what
        # `wmctrl -m` reads; programs mapped before that would miss their decorations.
        wait_until(lambda: openbox.poll() is not None or subprocess.run(
            ["wmctrl", "-m"], env=env, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL).returncode == 0, 20, "openbox to manage the display")
        if openbox.poll() is not None:
            raise RuntimeError("openbox exited at start")

    def _start_bus(self):
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                "--print-address=1"],
                               stdout=subprocess.PIPE, stderr=self._log("dbus.log"),
                               start_new_session=True)
        self._processes.append(bus)
        address = bus.stdout.readline().decode().strip()
        if not address:
            raise RuntimeError("dbus-daemon did not report its address")
        self.bus_address = address

    def _base_env(self):
        env = dict(os.environ)
        env.pop("WAYLAND_DISPLAY", None)
        env["DISPLAY"] = self.display
        env["GDK_BACKEND"] = "x11"
        return env

    @property
    def env(self):
        env = self._base_env()
        if self.bus_address:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        return env

    def unused_display(self):
        """A display name that no X server answers on, for testing a failed start."""
        for number in range(90, 200):
            if not (os.path.exists(f"/tmp/.X11-unix/X{number}") or
                    os.path.exists(f"/tmp/.X{number}-lock")):
                return f":{number}"
        raise RuntimeError("no unused display number")


def kill_group(process):
    """Ends a process started with start_new_session and everything it started."""
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
