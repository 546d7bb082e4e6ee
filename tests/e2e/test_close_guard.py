"""The close guard with real close requests: single requests are refused and logged, only a
burst of seven within three seconds closes the window and ends the program."""

import time
import unittest

from harness import EXIT_TIMEOUT, E2ETestCase, log_lines
from polling import wait_for

SERIES_SECONDS = 3.0


class CloseGuardTest(E2ETestCase):
    def setUp(self):
        super().setUp()
        self.velomar = self.start_velomar("--url", self.server.url("/"))
        self.window = self.wait_for_main_window(self.velomar)

    def guard_lines(self):
        return [line for line in log_lines(self.velomar.log_text()) if "close guard:" in line]

    def request_closes(self, count):
        """Send `count` close requests, each once the guard has logged the one before."""
        for _ in range(count):
            seen = len(self.guard_lines())
            self.x.request_close(self.window)
            wait_for(lambda: len(self.guard_lines()) > seen, EXIT_TIMEOUT,
                     message="the close guard's line")

    def test_one_request_is_refused(self):
        self.request_closes(1)
        self.assertEqual(self.guard_lines(), ["[INFO] close guard: preventing close (attempt 1)"])
        self.assertIsNone(self.velomar.poll())
        self.assertTrue(self.x.windows_of("velomar", "velomar"))

    def test_seven_within_three_seconds_close_the_window(self):
        started = time.monotonic()
        self.request_closes(7)
        self.assertLess(time.monotonic() - started, SERIES_SECONDS, "too slow to test a burst")
        self.assertEqual(self.velomar.wait(EXIT_TIMEOUT), 0)
        self.assertEqual(self.guard_lines(),
                         [f"[INFO] close guard: preventing close (attempt {n})" for n in range(1, 7)]
                         + ["[INFO] close guard: allowing close after 7 attempts"])

    def test_a_request_after_the_series_starts_a_new_one(self):
        started = time.monotonic()
        self.request_closes(6)
        wait_for(lambda: time.monotonic() - started > SERIES_SECONDS + 0.5, SERIES_SECONDS + 1,
                 message="the series to be over")
        self.request_closes(1)
        self.assertEqual(self.guard_lines()[-1],
                         "[INFO] close guard: preventing close (attempt 1)")
        self.assertIsNone(self.velomar.poll())


if __name__ == "__main__":
    unittest.main()
