"""Waiting for a condition with a deadline: the only way the end-to-end tests wait."""

import time


def wait_for(predicate, timeout, interval=0.05, message="condition"):
    """Call predicate until it returns a truthy value and return that value.

    Raises AssertionError naming `message` (a string, or a callable giving one, so it can
    describe the state at the moment of failure) once `timeout` seconds have passed.
    """
    deadline = time.monotonic() + timeout
    while True:
        result = predicate()
        if result:
            return result
        if time.monotonic() >= deadline:
            text = message() if callable(message) else message
            raise AssertionError(f"timed out after {timeout:g} s waiting for {text}")
        time.sleep(interval)
