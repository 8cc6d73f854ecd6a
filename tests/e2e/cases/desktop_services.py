"""Notifications, the clipboard and system-wide shortcuts, checked from outside the program:
a mock notification service, xclip and a second X client."""

import os
import subprocess
import struct
import zlib

from harness import x11
from harness.checks import check, check_equal
from harness.context import e2e_test
from harness.desktop import kill_group
from harness.notifications import NotificationService
from harness.program import helper_tool, run_tool
from harness.waiting import wait_until

from .window_scenarios import open_gate, serve_scenario, step_report

IDENTIFIER = "com.tarvel.member"

NOTIFICATIONS = r"""
(async function () {
  await step('permission', async function () {
    return { requested: await Notification.requestPermission(), permission: Notification.permission };
  });
  await step('one', function () {
    new Notification('Member added', { body: 'Ada <ada@example.org> & "co"', tag: 'members' });
    return null;
  });
  await step('burst', async function () {
    var sent = [];
    for (var i = 0; i < 100; i++) sent.push(notify({ title: 'burst ' + i }));
    return (await Promise.all(sent)).filter(function (v) { return v === null; }).length;
  });
  await step('no-service', async function () {
    return { answer: await notify({ title: 'nobody listens' }), alive: await callApp('getAppName') };
  });
})();
"""


@e2e_test
def notifications_reach_the_desktop_service(ctx):
    serve_scenario(ctx, NOTIFICATIONS)
    with NotificationService(ctx.env, os.path.join(ctx.work_dir, "notifications.log")) as service:
        ctx.launch("desktop.html")
        check_equal(step_report(ctx, "permission"), {"requested": "granted", "permission": "granted"},
                    "notification permission")
        open_gate(ctx, "permission")

        step_report(ctx, "one")
        first = wait_until(lambda: service.calls(), 20, "the first notification at the service")
        check_equal(first, [[IDENTIFIER, "Member added", "Ada &lt;ada@example.org&gt; &amp; \"co\"", ""]],
                    "application name, summary and escaped body")
        open_gate(ctx, "one")

        check_equal(step_report(ctx, "burst"), 100, "null answers to a burst of 100 notifications")
        calls = wait_until(lambda: (lambda c: c if len(c) >= 101 else None)(service.calls()), 30,
                           "the burst at the service")
        check_equal(sorted(c[1] for c in calls[1:]), sorted(f"burst {i}" for i in range(100)),
                    "every notification of the burst reached the service")
        open_gate(ctx, "burst")
        service.stop()
        check_equal(step_report(ctx, "no-service"), {"answer": None, "alive": "Quillory"},
                    "a notification without a service is answered and the program lives on")


def png_bytes():
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    rows = b"\x00\xff\x00\x00" * 2
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 2, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


CLIPBOARD = r"""
if (label === 'main') (async function () {
  await step('write', function () { return writeClipboard('ada@example.org \u2014 \u00dcnic\u00f8de'); });
  await step('read-text', function () { return readClipboard(); });
  await step('read-image', function () { return readClipboard(); });
  await step('write-empty', async function () {
    await writeClipboard('');
    return readClipboard();
  });
  await step('writer-window', function () {
    return createWebview({ label: 'writer', url: 'desktop.html', title: 'Writer' });
  });
})();
"""

# The second window writes and closes itself; the clipboard keeps its text.
WRITER = r"""
if (label === 'writer') {
  (async function () {
    await writeClipboard('from a window that closed');
    await report('writer-wrote', null);
    await manage('close');
  })();
}
"""


class XclipOwner:
    """xclip holding the clipboard with some content until another client takes it over."""

    def __init__(self, env, data, target=None):
        argv = ["xclip", "-selection", "clipboard", "-quiet", "-in"]
        if target:
            argv += ["-target", target]
        self.process = subprocess.Popen(argv, env=env, stdin=subprocess.PIPE,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        start_new_session=True)
        self.process.stdin.write(data)
        self.process.stdin.close()

    def stop(self):
        kill_group(self.process)
        self.process.wait(timeout=10)


def xclip_out(env, target=None):
    argv = ["xclip", "-selection", "clipboard", "-out"]
    if target:
        argv += ["-target", target]
    return run_tool(argv, env, check=False)


def owner_ready(env, target, data):
    """Waits until xclip answers for the clipboard with `data`."""
    wait_until(lambda: xclip_out(env, target).stdout == data, 10, "xclip to own the clipboard")


@e2e_test
def clipboard_text_round_trips(ctx):
    env = ctx.env
    serve_scenario(ctx, CLIPBOARD + WRITER)
    program = ctx.launch("desktop.html")
    owners = []
    try:
        check_equal(step_report(ctx, "write"), None, "writeText answer")
        check_equal(xclip_out(env).stdout, "ada@example.org \u2014 \u00dcnic\u00f8de",
                    "xclip reads what the page wrote")

        owners.append(XclipOwner(env, "from xclip \u00e9".encode()))
        owner_ready(env, None, "from xclip \u00e9")
        open_gate(ctx, "write")
        check_equal(step_report(ctx, "read-text"), "from xclip \u00e9", "the page reads what xclip wrote")

        image = XclipOwner(env, png_bytes(), target="image/png")
        owners.append(image)
        wait_until(lambda: "image/png" in xclip_out(env, "TARGETS").stdout.split(), 10,
                   "xclip to offer an image")
        open_gate(ctx, "read-text")
        check_equal(step_report(ctx, "read-image"), None, "readText while the clipboard holds an image")
        open_gate(ctx, "read-image")
        check_equal(step_report(ctx, "write-empty"), "", "an empty text round-trips")
        open_gate(ctx, "write-empty")

        step_report(ctx, "writer-window")
        ctx.reports.wait_for("writer-wrote")
        wait_until(lambda: [w for w in x11.mapped_windows_of(env, program.process.pid)
                            if w != program.window] == [], 20, "the writer window to close")
        check_equal(xclip_out(env).stdout, "from a window that closed",
                    "the text stays on the clipboard after its window closed")
    finally:
        for owner in owners:
            owner.stop()


def key_grabber():
    return helper_tool("QUILLORY_E2E_KEY_GRABBER", "quillory_key_grabber")


class Grabber:
    """The key grabber tool in one of its lasting modes; its first line of output is read."""

    def __init__(self, env, *args):
        self.process = subprocess.Popen([key_grabber(), *args], env=env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        self.first_line = self.process.stdout.readline().strip()

    def stop(self):
        self.process.stdin.close()
        self.process.wait(timeout=10)


SHORTCUTS = r"""
(async function () {
  var presses = 0;
  var handler = lastingCallback(function (text) { presses += 1; report('pressed', { n: presses, text: text }); });
  await step('register', function () {
    return shortcut('register', { shortcut: 'CommandOrControl+Shift+K', handler: handler });
  });
  await step('taken', function () { return shortcut('register', { shortcut: 'Ctrl+Alt+G', handler: handler }); });
  await step('pairs', async function () {
    for (var i = 0; i < 1000; i++) {
      await shortcut('register', { shortcut: 'Ctrl+Shift+F7', handler: handler });
      await shortcut('unregister', { shortcut: 'Ctrl+Shift+F7' });
    }
    return shortcut('isRegistered', { shortcut: 'Ctrl+Shift+F7' });
  });
})();
"""


def step_outcome(ctx, name, timeout=20):
    """How the page's step `name` settled: {"ok": ..., "value" or "error": ...}."""
    report = ctx.reports.wait_for("step", timeout, where=lambda r: r["data"]["name"] == name)
    return report["data"]["outcome"]


def probe(env, modifiers, keysym):
    """Whether another client could grab the combination now: "free" or "taken"."""
    result = subprocess.run([key_grabber(), "probe", modifiers, keysym], env=env,
                            stdout=subprocess.PIPE, text=True, timeout=20)
    return result.stdout.strip()


def press(env, keys):
    run_tool(["xdotool", "key", keys], env)


@e2e_test
def global_shortcut_reaches_the_page_from_anywhere(ctx):
    env = ctx.env
    holder = Grabber(env, "hold", "control+alt", "g")
    check_equal(holder.first_line, "held", "the other client holds Ctrl+Alt+G")
    elsewhere = None
    try:
        serve_scenario(ctx, SHORTCUTS)
        program = ctx.launch("desktop.html")
        check_equal(step_report(ctx, "register"), None, "register answer")
        open_gate(ctx, "register")
        check_equal(step_outcome(ctx, "taken"),
                    {"ok": False, "error": "Unable to register accelerator with `RegisterHotKey`."},
                    "a combination another client holds")
        open_gate(ctx, "taken")
        check_equal(step_report(ctx, "pairs", timeout=60), False, "after 1,000 register/unregister pairs")
        open_gate(ctx, "pairs")

        # Another program's window has the focus; the press still reaches the page.
        elsewhere = Grabber(env, "window", "elsewhere")
        x11.activate(env, int(elsewhere.first_line))
        press(env, "ctrl+shift+k")
        check_equal(ctx.reports.wait_for("pressed", where=lambda r: r["data"]["n"] == 1)["data"]["text"],
                    "CommandOrControl+Shift+K", "handler called with the registered text")
        press(env, "Caps_Lock")
        try:
            press(env, "ctrl+shift+k")
            check_equal(ctx.reports.wait_for("pressed", where=lambda r: r["data"]["n"] == 2)["data"]["text"],
                        "CommandOrControl+Shift+K", "press with Caps Lock on")
        finally:
            press(env, "Caps_Lock")
        check(program.process.poll() is None, "the program runs")
        check_equal(probe(env, "control+shift", "k"), "taken", "Ctrl+Shift+K while the program runs")

        x11.request_close(env, program.window)
        check_equal(program.wait_exit(), 0, "exit status")
        check_equal(probe(env, "control+shift", "k"), "free", "Ctrl+Shift+K after the program ended")
    finally:
        if elsewhere is not None:
            elsewhere.stop()
        holder.stop()
