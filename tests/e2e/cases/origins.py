"""Documents of another origin get no bridge and no answers."""

from harness.checks import check, check_equal
from harness.context import e2e_test

NOT_ENABLED_CLI = ("The `Cli` module is not enabled. You must enable one of its APIs in the "
                   "allowlist.")


def check_no_forged_answers(ctx):
    forged = [r for r in ctx.reports.all() if "forged-answer" in (r.get("kind") or "")]
    check_equal(forged, [], "answers to requests posted by another origin")


@e2e_test
def other_origin_page_gets_no_answers(ctx):
    ctx.launch("origin_nav.html", find_window=False)
    check_equal(ctx.reports.wait_for("app-page")["data"], {"invoke": "function"},
                "bridge on the application page")
    foreign = ctx.reports.wait_for("foreign-page")
    check_equal(foreign["origin"], ctx.site.other.origin, "origin of the navigated-to page")
    seen = foreign["data"]["seen"]
    # The channel scripts run in every document; the bridge itself only on the application's.
    check_equal(seen, {"ipc": "object", "postMessage": "function", "metadata": "object",
                       "invoke": "undefined", "bridge": "undefined", "bridgeIpc": "undefined",
                       "pattern": "undefined", "alertNative": True},
                "globals of a page of another origin")
    check_equal(foreign["data"]["sent"], 4, "forged requests posted through window.ipc")
    barrier = ctx.reports.wait_for("barrier")["data"]
    check_equal(barrier["appName"], {"ok": True, "value": "Quillory"},
                "application page answered after coming back")
    check_equal(barrier["cli"], {"ok": False, "error": NOT_ENABLED_CLI},
                "refusal on the application page after coming back")
    check_no_forged_answers(ctx)


@e2e_test
def cross_origin_frame_gets_no_answers(ctx):
    ctx.launch("origin_frame.html", find_window=False)
    barrier = ctx.reports.wait_for("barrier")["data"]
    frame = barrier["frame"]
    # Whether the frame reaches a message handler at all depends on how the channel is built;
    # what matters is that nothing it sends is answered.
    check(frame["eventsDispatched"] > 0, f"the frame tried the channel: {frame}")
    check_equal(frame["invoke"], "undefined", "bridge inside a cross-origin frame")
    check_equal(barrier["appName"], {"ok": True, "value": "Quillory"},
                "application page still answered")
    check_equal(barrier["cli"], {"ok": False, "error": NOT_ENABLED_CLI},
                "application page still refused")
    check_equal(barrier["more"], ["Quillory"] * 8, "application page requests after the frame's")
    check_no_forged_answers(ctx)


@e2e_test
def sandboxed_application_page_gets_no_answers(ctx):
    # An opaque document served at the application's own address: its origin is not the
    # application's, whatever its address says.
    ctx.site.page_headers["sandboxed.html"] = {"Content-Security-Policy": "sandbox allow-scripts"}
    ctx.launch("sandboxed.html", find_window=False)
    page = ctx.reports.wait_for("sandboxed-page")["data"]
    check_equal(page["seen"], {"origin": "null", "ipc": "object", "invoke": "undefined",
                               "alertNative": True}, "globals of the sandboxed page")
    check_equal(page["own"], None, "requests of the sandboxed page")
    check_equal(page["sent"], 2, "forged requests posted through window.ipc")
    barrier = ctx.reports.wait_for("barrier")["data"]
    check_equal(barrier["appName"], {"ok": True, "value": "Quillory"},
                "application page answered after the sandboxed one")
    check_no_forged_answers(ctx)


@e2e_test
def answers_and_schemes_stay_with_the_application_origin(ctx):
    # The application page goes to another page of its own origin, then to a foreign one, each
    # time with requests still in flight.
    program = ctx.launch("leaving.html", find_window=False)
    same = ctx.reports.wait_for("same-origin-page", timeout=30)["data"]
    check(same["gotOne"] and same["strayAnswers"] > 0,
          f"a page of the same origin still gets the old page's answers and warns: {same}")
    foreign = ctx.reports.wait_for("foreign-page", timeout=30)["data"]
    check_equal(foreign["strayAnswers"], 0, "answers that reached the foreign page")
    refused = {"settled": "failed", "error": "TypeError"}
    check_equal(foreign["probes"]["asset"], refused, "asset scheme asked by the foreign page")
    check_equal(foreign["probes"]["bridge"], refused, "bridge scheme asked by the foreign page")
    barrier = ctx.reports.wait_for("barrier", timeout=30)["data"]
    check_equal(barrier["appName"], {"ok": True, "value": "Quillory"},
                "application page answered after coming back")
    # The bridge scheme looked nothing up for the foreign page.
    lines = [line for line in program.stderr_text().splitlines() if "probe-from-foreign" in line]
    check_equal(lines, [], "bridge scheme look-ups for the foreign page")


@e2e_test
def frames_of_the_application_origin_get_the_bridge(ctx):
    ctx.launch("frames.html", find_window=False)
    top = ctx.reports.wait_for("top", timeout=30)["data"]
    check_equal(top["heard"], {"event": "frame-said", "windowLabel": "main",
                               "payload": "hello from the frame"}, "event emitted by the frame")
    check_equal(top["own"], ["1.0.0"] * 8, "the top page's own answers")
    check_equal(top["strayAnswers"], 0, "answers for the frames that reached the top page")
    for depth in (1, 2):
        frame = ctx.reports.wait_for("frame", where=lambda r: r["data"]["depth"] == depth)["data"]
        where = f"frame at depth {depth}"
        check_equal(frame["seen"], {"ipc": "object", "postMessage": "function",
                                    "metadata": {"label": "main"}, "invoke": "function",
                                    "alertNative": False}, f"globals of the {where}")
        answers = frame["answers"]
        check_equal(answers["appName"], {"ok": True, "value": "Quillory"}, f"answer in the {where}")
        check_equal(answers["cli"], {"ok": False, "error": NOT_ENABLED_CLI}, f"refusal in the {where}")
        check_equal(answers["many"], ["Quillory", "1.0.0"] * 4, f"requests in flight in the {where}")
        check_equal(answers["sizeIsOwnObject"], True, f"object answer made in the {where}")
        check_equal(frame["strayAnswers"], 0, f"answers for other documents in the {where}")
