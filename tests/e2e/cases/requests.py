"""Requests from the application page, answered and refused, and callback ids."""

from harness.checks import check_equal
from harness.context import e2e_test


def not_enabled(module):
    return (f"The `{module}` module is not enabled. You must enable one of its APIs in the "
            f"allowlist.")


@e2e_test
def requests_answered_and_rejected(ctx):
    ctx.launch("requests.html", find_window=False)
    observed = ctx.reports.wait_for("requests")["data"]
    outcomes = observed["outcomes"]
    expected = {
        "appName": {"ok": True, "value": "Quillory"},
        "appVersion": {"ok": True, "value": "1.0.0"},
        "cli": {"ok": False, "error": not_enabled("Cli")},
        "lowerCaseModule": {"ok": False, "error": not_enabled("fs")},
        "emptyPlugin": {"ok": False, "error": "plugin  not found"},
        "objectCmd": {"ok": True, "value": "Quillory"},
    }
    for name, outcome in expected.items():
        check_equal(outcomes[name], outcome, f"answer to {name}")
    unknown = outcomes["unknownAppOperation"]
    check_equal(unknown["ok"], False, "unknown App operation is refused")
    if not (unknown["error"].startswith("unknown variant") and "`getNothing`" in unknown["error"]):
        raise AssertionError(f"unknown App operation: unexpected text {unknown['error']!r}")
    check_equal(observed["concurrent"], {"count": 200, "mismatched": 0},
                "200 requests in flight")
    check_equal(observed["callbacksLeft"], 0, "callback functions left after every answer")
    errors = observed["consoleErrors"]
    if not (len(errors) == 1 and errors[0].startswith("JSON error: ") and "callback" in errors[0]):
        raise AssertionError(f"console errors for an envelope without callback: {errors!r}")
    check_equal(observed["unanswered"], {"appCommand": "pending", "notice": "pending"},
                "application command and page-load notice stay unanswered")
    check_equal(observed["callbacksOfUnanswered"], 4,
                "callback functions kept by the two unanswered requests")
    long = observed["long"]
    check_equal(long["emit"], {"ok": True, "value": None}, "answer to a long message")
    check_equal(long["echoedWhole"], True, f"long payload echoed whole ({long['echoedLength']} characters back)")
    if not (len(long["consoleErrors"]) == 1 and long["consoleErrors"][0].startswith("JSON error: ")):
        raise AssertionError(f"console errors for a long text that is no JSON: {long['consoleErrors']!r}")
    nul = observed["nul"]
    check_equal(nul["answers"], [], "answers to an envelope followed by a NUL and more text")
    if not (len(nul["consoleErrors"]) == 1 and nul["consoleErrors"][0].startswith("JSON error: ")):
        raise AssertionError(f"console errors for an envelope followed by a NUL: {nul['consoleErrors']!r}")


@e2e_test
def transform_callback_once(ctx):
    ctx.launch("callbacks.html", find_window=False)
    observed = ctx.reports.wait_for("callbacks")["data"]
    check_equal(observed["idType"], "number", "type of a callback id")
    check_equal(observed["idIsUint32"], True, "callback id is an unsigned 32-bit integer")
    descriptor = observed["descriptor"]
    check_equal({k: descriptor[k] for k in ("writable", "enumerable", "configurable", "type")},
                {"writable": False, "enumerable": False, "configurable": True, "type": "function"},
                "property attributes of a callback")
    check_equal(observed["firstResult"], 42, "result of a once callback")
    check_equal(observed["presentAfterFirst"], False, "once callback removed after its call")
    check_equal(observed["keptResults"], [2, 3], "results of a permanent callback")
    check_equal(observed["keptPresent"], True, "permanent callback kept")
    check_equal(observed["emptyResult"], "undefined", "result of a callback without function")
    check_equal(observed["emptyRemoved"], True, "once callback without function removed")
    check_equal(observed["onceWrite"], "function", "assigning to a callback leaves it alone")
    check_equal(observed["calls"], [["once", 21], ["kept", 1], ["kept", 2]], "calls made")
    app_version = {"ok": True, "value": "1.0.0"}
    app_name = {"ok": True, "value": "Quillory"}
    check_equal(observed["collisions"], [app_version, app_name] * 3,
                "requests whose random ids repeat")


@e2e_test
def answers_keep_their_place_before_later_scripts(ctx):
    ctx.launch("answer_order.html", find_window=False)
    observed = ctx.reports.wait_for("answer-order")["data"]
    check_equal(observed, {"count": 80, "firstOutOfOrder": -1},
                "each refusal, and what its promise set off, before the console error sent after it")
