"""The page comes back by itself: after the service was down at start, after it went down
and up while velomar ran, and after the web content process died."""

import os
import signal
import time
import unittest

from harness import PAGE_TIMEOUT, E2ETestCase, solid_page
from polling import wait_for
from xsession import Geometry

PAGE_RGB = (205, 92, 92)
WORK_AREA = Geometry(0, 0, 1920, 1079)
# A page that keeps failing is tried again about every 3.5 s.
RETRY_CYCLE = 3.5


class RecoveryTest(E2ETestCase):
    def setUp(self):
        super().setUp()
        self.server.routes["/control/"] = solid_page(PAGE_RGB)
        self.url = self.server.url("/control/?iframe=0")

    def wait_for_page(self, since, what):
        """Waits until the page fills the window again; prints how long that took."""
        self.assert_page_fills(WORK_AREA, PAGE_RGB)
        print(f"\n{what}: page back after {time.monotonic() - since:.2f} s")

    def test_service_down_at_start_comes_up_later(self):
        self.server.stop()
        velomar = self.start_velomar("--url", self.url)
        self.wait_for_main_window(velomar)
        velomar.wait_for_output("load failed", PAGE_TIMEOUT)
        wait_for(lambda: velomar.log_text().count("load failed") >= 2, 3 * RETRY_CYCLE,
                 message="a second failed attempt")
        self.server.start()
        self.wait_for_page(time.monotonic(), "service up after start")

    def test_service_down_and_up_while_running(self):
        velomar = self.start_velomar("--url", self.url)
        window = self.wait_for_main_window(velomar)
        self.assert_page_fills(WORK_AREA, PAGE_RGB)
        self.server.stop()
        self.x.press_keys(window, "ctrl+r")  # the operator reloads while the service is down
        velomar.wait_for_output("load failed", PAGE_TIMEOUT)
        self.server.start()
        self.wait_for_page(time.monotonic(), "service back while running")

    def test_web_content_process_killed(self):
        velomar = self.start_velomar("--url", self.url)
        self.wait_for_main_window(velomar)
        self.assert_page_fills(WORK_AREA, PAGE_RGB)
        first = self.server.requests("/control/")[-1]
        content = [pid for pid, name in velomar.descendants() if name == "WebKitWebProcess"]
        self.assertTrue(content, "no web content process")
        for pid in content:
            os.kill(pid, signal.SIGKILL)
        killed = time.monotonic()
        velomar.wait_for_output("web content process crashed, reloading the page", PAGE_TIMEOUT)
        self.server.wait_for_request("/control/", PAGE_TIMEOUT, after=first.time)
        self.wait_for_page(killed, "web content process killed")
        self.assertIsNone(velomar.poll())


if __name__ == "__main__":
    unittest.main()
