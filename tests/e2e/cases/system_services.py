"""The HTTP, shell, OS and process modules in the real program: what the shipped build refuses,
what the test build (scopes set when it is configured) does with loopback servers and a few
test commands, links handed to the system opener, and no child left behind however the
program ends."""

import os
import platform
import signal

from harness import x11
from harness.checks import check, check_equal
from harness.context import e2e_test
from harness.waiting import wait_until

DEMO_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "demo")
PAGE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "pages")
DEFAULT_OPEN_PATTERN = "^(?i:https?|mailto|tel):[[:^cntrl:]]*$"
OPEN_REFUSED = ("shell error: failed to open: Scoped command argument at position 0 was found, "
                "but failed regex validation " + DEFAULT_OPEN_PATTERN)


def stub_opener(ctx):
    """The program's environment with an xdg-open on its PATH that appends each argument it is
    given, one a line, to a file; returns that environment and the file's path."""
    folder = os.path.join(ctx.work_dir, "opener")
    os.makedirs(folder, exist_ok=True)
    record = os.path.join(folder, "opened.txt")
    script = os.path.join(folder, "xdg-open")
    with open(script, "w") as f:
        f.write('#!/bin/sh\nfor a in "$@"; do printf \'%s\\n\' "$a" >> "$QUILLORY_E2E_OPENED"; done\n')
    os.chmod(script, 0o755)
    env = dict(ctx.env)
    env["PATH"] = folder + os.pathsep + env.get("PATH", "/usr/bin:/bin")
    env["QUILLORY_E2E_OPENED"] = record
    return env, record


def opened_lines(record):
    try:
        with open(record) as f:
            return f.read().splitlines()
    except FileNotFoundError:
        return []


def wait_opened(record, lines):
    wait_until(lambda: opened_lines(record) == lines, 20, f"the opener to be given {lines!r}")


def process_ended(pid):
    """True once `pid` is gone or only a zombie waiting for whoever inherited it."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            stat = f.read()
    except (FileNotFoundError, ProcessLookupError):
        return True
    return stat.rpartition(")")[2].split()[0] in ("Z", "X")


def system_text():
    return f"Linux {platform.uname().release} ({platform.machine()})"


# The shipped program.

@e2e_test
def shipped_build_refuses_http_and_shell(ctx):
    ctx.launch("shipped_scopes.html", find_window=False)
    observed = ctx.reports.wait_for("shipped")["data"]
    origin = ctx.site.app.origin
    check_equal(observed["clientType"], "number", "createClient answers a client id")
    check_equal(observed["request"], {
        "ok": False, "error": f"url not allowed on the configured scope: {origin}/http-data.json"},
        "httpRequest to the loopback server")
    check_equal(observed["execute"], {
        "ok": False, "error": "program not allowed on the configured shell scope: sleep"}, "execute")
    for path in ("/etc/passwd", "file:///etc/passwd"):
        check_equal(observed["opened"][path], {"ok": False, "error": OPEN_REFUSED}, f"open {path}")
    os_answers = {cmd: outcome["value"] for cmd, outcome in observed["os"].items()}
    check_equal({k: os_answers[k] for k in ("platform", "osType", "arch", "version")},
                {"platform": "linux", "osType": "Linux", "arch": platform.machine(),
                 "version": platform.uname().release}, "Os answers")
    check(os_answers["tempdir"].startswith("/"), f"tempdir is a path: {os_answers['tempdir']!r}")
    check_equal(observed["exitWithText"], {"ok": False, "error": 'invalid type: string "3", expected i32'},
                "exit with a text code")


@e2e_test
def blank_target_link_goes_to_the_opener(ctx):
    env, record = stub_opener(ctx)
    program = ctx.launch("blank_link.html", env=env)
    ready = ctx.reports.wait_for("link-ready")["data"]
    check_equal(ready["opened"], {"ok": True, "value": None}, "open of a mailto link")
    wait_opened(record, ["mailto:someone@example.com"])
    x11.activate(ctx.env, program.window)
    width, height = x11.inner_size(ctx.env, program.window)
    x11.click_at(ctx.env, program.window, width // 2, height // 3)
    wait_opened(record, ["mailto:someone@example.com", "https://example.com/members/7?tab=web"])
    x11.click_at(ctx.env, program.window, width // 2, height * 7 // 8)
    wait_opened(record, ["mailto:someone@example.com", "https://example.com/members/7?tab=web",
                         "https://example.com/popup"])
    check_equal(len(x11.mapped_windows_of(ctx.env, program.process.pid)), 1,
                "windows of the program after the clicks")


@e2e_test
def demo_footer_and_web_link(ctx):
    env, record = stub_opener(ctx)
    ctx.site.page_dir = os.path.realpath(DEMO_DIR)
    with open(os.path.join(DEMO_DIR, "index.html")) as f:
        index = f.read()
    with open(os.path.join(PAGE_DIR, "demo_probe.js")) as f:
        probe = f.read()
    ctx.site.generated["/"] = ("text/html; charset=utf-8",
                               index.replace("</head>", '<script src="demo-probe.js"></script>\n</head>'))
    ctx.site.generated["/demo-probe.js"] = ("text/javascript; charset=utf-8", probe)
    ctx.launch("index.html", env=env, find_window=False)
    footer = ctx.reports.wait_for("demo-footer", timeout=40)["data"]
    check_equal(footer["about"], "Quillory 1.0.0 · bridge 1.0.0", "program versions in the footer")
    check_equal(footer["platform"], system_text(), "system in the footer")
    check_equal(footer["link"], "https://ada-brennan.example.org/", "the first member's web link")
    wait_opened(record, ["https://ada-brennan.example.org/"])


# The test build.

def serve_http_data(ctx):
    ctx.site.generated["/http-data.json"] = ("application/json", '{"members":[1,2]}')
    ctx.site.generated["/http-data.bin"] = ("application/octet-stream", bytes(range(256)))


@e2e_test
def scoped_http_request_reaches_the_loopback_server(ctx):
    serve_http_data(ctx)
    ctx.launch("scoped_http.html", find_window=False)
    observed = ctx.reports.wait_for("scoped-http")["data"]
    origin = ctx.site.app.origin
    json_answer = observed["json"]
    check(json_answer["ok"], f"JSON request answered: {json_answer!r}")
    record = json_answer["value"]
    check_equal(list(record), ["url", "status", "headers", "rawHeaders", "data"], "fields of the response")
    check_equal((record["url"], record["status"], record["data"]),
                (f"{origin}/http-data.json", 200, {"members": [1, 2]}), "JSON response")
    check_equal(record["headers"]["content-type"], "application/json", "headers by lower-case name")
    check_equal(record["rawHeaders"]["content-type"], ["application/json"], "raw headers")
    check_equal(observed["bytes"]["value"]["data"], list(range(256)), "bytes response")
    missing = observed["missing"]["value"]
    check_equal((missing["status"], missing["data"]), (404, "not found"), "a 404 is an answer")
    check_equal(observed["outside"], {
        "ok": False,
        "error": f"url not allowed on the configured scope: {ctx.site.other.origin}/http-data.json"},
        "a loopback URL outside the test scope")
    check_equal(observed["dropped"], {"ok": False, "error": "http client dropped or not initialized"},
                "request through a dropped client")


def launch_children(ctx, action):
    ctx.site.generated["/children-config.js"] = ("text/javascript",
                                                 f"window.CHILDREN = {{action: '{action}'}};")
    program = ctx.launch("children.html")
    observed = ctx.reports.wait_for("children", timeout=30)["data"]
    check_equal(observed["echo"], "hello é", "the line cat gave back, as its Stdout event")
    check_equal(observed["appName"], "Quillory", "a request answered while a child does not read")
    pids = observed["pids"]
    check(not any(process_ended(pid) for pid in pids), f"children {pids} running")
    ctx.site.generated["/children-go"] = ("text/plain", "go")
    return program, pids


def check_children_ended(pids, how):
    wait_until(lambda: all(process_ended(pid) for pid in pids), 10,
               f"children {pids} to end after {how}")


@e2e_test
def children_end_when_the_window_closes(ctx):
    program, pids = launch_children(ctx, "stay")
    x11.request_close(ctx.env, program.window)
    check_equal(program.wait_exit(), 0, "exit status after the window closed")
    check_children_ended(pids, "the last window closed")


@e2e_test
def exit_ends_children_and_the_program_with_its_code(ctx):
    program, pids = launch_children(ctx, "exit")
    check_equal(program.wait_exit(), 3, "exit status after exit with 3")
    check_children_ended(pids, "exit")
    check_equal(ctx.reports.all("exit-answered"), [], "answers to exit")


@e2e_test
def sigterm_ends_children_and_the_program(ctx):
    program, pids = launch_children(ctx, "stay")
    program.process.send_signal(signal.SIGTERM)
    check_equal(program.wait_exit(), 0, "exit status after SIGTERM")
    check_children_ended(pids, "SIGTERM")


@e2e_test
def relaunch_ends_children_and_starts_a_new_instance(ctx):
    # The new instance gets the same page, told to stay, before the old one asks to relaunch.
    def on_report(report):
        if report.get("kind") == "children":
            ctx.site.generated["/children-config.js"] = ("text/javascript", "window.CHILDREN = {action: 'stay'};")
    ctx.reports.on_report(on_report)
    program, pids = launch_children(ctx, "relaunch")
    check_equal(program.wait_exit(), 0, "exit status of the old instance")
    check_children_ended(pids, "relaunch")
    second = wait_until(lambda: [r for r in ctx.reports.all("children") if r["data"]["action"] == "stay"],
                        30, "the new instance's page")[0]["data"]
    check_equal(ctx.reports.all("relaunch-answered"), [], "answers to relaunch")
    new_pids = second["pids"]
    # The new instance ends as any other does, and takes its own children with it.
    window = wait_until(lambda: x11.windows_named(ctx.env, "Quillory"), 20, "the new instance's window")[0]
    x11.request_close(ctx.env, window)
    check_children_ended(new_pids, "the new instance's window closed")
