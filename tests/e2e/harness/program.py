"""The program under test: started on a desktop, found on screen, and always ended."""

import os
import subprocess
import tempfile

from .waiting import wait_until


def helper_tool(variable, target):
    """The path of a test helper program that ctest names in the environment variable."""
    path = os.environ.get(variable)
    if not path or not os.path.exists(path):
        raise AssertionError(f"{variable} does not name the {target} program (target {target})")
    return path


def run_tool(argv, env, timeout=10, check=True):
    result = subprocess.run(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            text=True, timeout=timeout)
    if check and result.returncode != 0:
        raise RuntimeError(f"{argv[0]} failed ({result.returncode}): {result.stderr.strip()}")
    return result


class Program:
    """Context manager around one run of the program (start() starts it; leaving the context
    ends it). Its web view profile and the other
    per-user folders live in a temporary home, so runs do not share storage."""

    def __init__(self, path, env, log_dir=None, title="Quillory", args=(), home=None):
        self.path = path
        self.args = list(args)
        self.title = title
        self.log_dir = log_dir or tempfile.mkdtemp(prefix="quillory-e2e-")
        self.env = dict(env)
        self.home = home or os.path.join(self.log_dir, "home")
        home = self.home
        for sub in ("data", "cache", "config", "runtime"):
            os.makedirs(os.path.join(home, sub), exist_ok=True)
        os.chmod(os.path.join(home, "runtime"), 0o700)
        self.env.update(XDG_DATA_HOME=os.path.join(home, "data"),
                        XDG_CACHE_HOME=os.path.join(home, "cache"),
                        XDG_CONFIG_HOME=os.path.join(home, "config"),
                        XDG_RUNTIME_DIR=os.path.join(home, "runtime"))
        self.process = None
        self.window = None

    def start(self):
        if self.process is not None:
            raise RuntimeError("the program was already started")
        self._stdout = open(os.path.join(self.log_dir, "program.stdout"), "wb")
        self._stderr = open(os.path.join(self.log_dir, "program.stderr"), "wb")
        self.process = subprocess.Popen([self.path, *self.args], env=self.env, stdout=self._stdout,
                                        stderr=self._stderr, start_new_session=True)
        return self

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    def stop(self):
        if self.process is not None and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(timeout=5)
        # The web and network processes of the engine belong to our session; make sure none
        # outlives the test even when the program itself died abruptly.
        if self.process is not None:
            try:
                os.killpg(self.process.pid, 9)
            except (ProcessLookupError, PermissionError):
                pass
        for stream in (getattr(self, "_stdout", None), getattr(self, "_stderr", None)):
            if stream is not None and not stream.closed:
                stream.close()

    def stderr_text(self):
        path = os.path.join(self.log_dir, "program.stderr")
        with open(path, "rb") as f:
            return f.read().decode(errors="replace")

    def find_window(self, timeout=30):
        """The X id of the program's visible top-level window titled `title`."""
        def search():
            if self.process.poll() is not None:
                raise AssertionError(f"the program exited with {self.process.returncode} "
                                     f"before showing its window:\n{self.stderr_text()}")
            # --all: xdotool otherwise matches windows that meet any one condition.
            result = run_tool(["xdotool", "search", "--all", "--onlyvisible", "--pid",
                               str(self.process.pid), "--name", f"^{self.title}$"],
                              self.env, check=False)
            ids = result.stdout.split()
            return int(ids[0]) if ids else None

        self.window = wait_until(search, timeout, "the program's window to be mapped",
                                 interval=0.05)
        return self.window

    def wait_exit(self, timeout=20):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"the program was still running {timeout} s later") from None

    def vm_hwm_kib(self):
        return read_vm_hwm_kib(self.process.pid)


def read_status_kib(pid, field):
    """A memory figure of /proc/<pid>/status ("VmHWM", "VmRSS", ...) in KiB, or None."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return None


def read_vm_hwm_kib(pid):
    return read_status_kib(pid, "VmHWM")
