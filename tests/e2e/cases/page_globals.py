"""Globals that the injected scripts define in a page of the application origin."""

from harness.checks import check_equal
from harness.context import e2e_test

# Defined with Object.defineProperty and no other attributes: read-only, hidden, fixed.
LOCKED = {"writable": False, "enumerable": False, "configurable": False, "accessor": False}
# Defined by plain assignment.
ASSIGNED = {"writable": True, "enumerable": True, "configurable": True, "accessor": False}
# Replaced by plain assignment: the property keeps the browser's own attributes (an interface
# object such as Notification is not enumerable), so only these are certain.
REPLACED = {"writable": True, "configurable": True, "accessor": False}

EXPECTED = {
    # name: (attributes, typeof value, frozen)
    "ipc": (LOCKED, "object", True),
    "__BRIDGE_POST_MESSAGE__": (LOCKED, "function", False),
    "__BRIDGE_METADATA__": (LOCKED, "object", False),
    "__BRIDGE_PATTERN__": (LOCKED, "object", True),
    "__BRIDGE_IPC__": (LOCKED, "function", True),
    "__BRIDGE__": (LOCKED, "object", False),
    "__BRIDGE_INVOKE__": (ASSIGNED, "function", False),
    "Notification": (REPLACED, "function", False),
    "alert": (REPLACED, "function", False),
    "confirm": (REPLACED, "function", False),
}


@e2e_test
def page_globals_and_their_attributes(ctx):
    ctx.launch("globals.html", find_window=False)
    observed = ctx.reports.wait_for("globals")["data"]
    for name, (attributes, value_type, frozen) in EXPECTED.items():
        descriptor = observed["descriptors"][name]
        if descriptor is None:
            raise AssertionError(f"window.{name} is not defined")
        actual = {key: descriptor[key] for key in attributes}
        check_equal(actual, attributes, f"property attributes of window.{name}")
        check_equal(descriptor["type"], value_type, f"typeof window.{name}")
        check_equal(descriptor["frozen"], frozen, f"window.{name} frozen")

    check_equal(observed["ipcMembers"], ["postMessage"], "members of window.ipc")
    check_equal(observed["ipcPostMessage"], "function", "typeof window.ipc.postMessage")
    check_equal(observed["metadata"], {"__windows": [{"label": "main"}],
                                       "__currentWindow": {"label": "main"}},
                "window.__BRIDGE_METADATA__")
    check_equal(observed["pattern"], {"pattern": "brownfield"}, "window.__BRIDGE_PATTERN__")
    check_equal(observed["bridgeMembers"], ["transformCallback"], "members of window.__BRIDGE__")
    check_equal(observed["native"], {"Notification": False, "alert": False, "confirm": False},
                "browser functions still native")
    check_equal(observed["requestPermission"], "function",
                "typeof window.Notification.requestPermission")
    permission = observed["notificationPermission"]
    check_equal((permission or {}).get("accessor"), True, "Notification.permission is an accessor")
    check_equal((permission or {}).get("enumerable"), True,
                "Notification.permission is enumerable")
    check_equal(observed["notificationPermissionWrite"], "Readonly property",
                "assigning Notification.permission")
    check_equal(observed["invalidCmd"], {"ok": False, "error": "Invalid argument type."},
                "__BRIDGE_INVOKE__ with a number as cmd")
