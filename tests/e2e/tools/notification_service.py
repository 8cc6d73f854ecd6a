#!/usr/bin/python3
"""A mock freedesktop notification service on the session bus, for the notification tests.

Run by the system interpreter, which has python3-dbusmock:
  notification_service.py serve   owns org.freedesktop.Notifications until ended
  notification_service.py calls   prints the Notify calls received so far, as JSON:
                                  [[app_name, summary, body, icon], ...]
"""

import json
import os
import sys


def serve():
    os.execv(sys.executable, [sys.executable, "-m", "dbusmock", "--template", "notification_daemon"])


def calls():
    import dbus  # noqa: E402 (system package, only here)
    bus = dbus.SessionBus()
    mock = bus.get_object("org.freedesktop.Notifications", "/org/freedesktop/Notifications")
    received = mock.GetMethodCalls("Notify", dbus_interface="org.freedesktop.DBus.Mock")
    out = [[str(args[0]), str(args[3]), str(args[4]), str(args[2])] for _, args in received]
    print(json.dumps(out))


if __name__ == "__main__":
    {"serve": serve, "calls": calls}[sys.argv[1]]()
