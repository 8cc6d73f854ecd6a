"""Waiting on conditions with a deadline. Every wait in the harness names what it waits for, so a
timeout says which signal never came."""

import time


class WaitTimeout(AssertionError):
    pass


def wait_until(condition, timeout, what, interval=0.02):
    """Returns the first truthy value of condition(); raises WaitTimeout after timeout seconds.

    The interval only paces the re-checks of a state that offers no notification (an X property,
    a process table entry); it never stands in for the signal itself."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise WaitTimeout(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(interval)
