"""Base class of velomar's end-to-end tests. Start reading here.

Each test gets its own X session (Xvfb 1920x1080, openbox, a session bus: xsession.py), its
own page server on [::1] (page_server.py) and a temporary working directory, and starts the
real binary named by the environment variable VELOMAR_BIN with start_velomar()
(velomar_process.py). Teardown ends everything the test started. Tests wait only with
wait_for() (polling.py): for a condition, with a deadline.

Run as root: velomar runs in a mount namespace of its own (unshare), with a private
/rendak/log. A module runs with `VELOMAR_BIN=... python3 -m unittest -v test_window`, or
through CTest (label e2e).
"""

import os
import re
import shutil
import tempfile
import unittest
from pathlib import Path

from page_server import PageServer, html_page
from polling import wait_for
from velomar_process import VelomarProcess
from xsession import XSession

DEFAULT_PORT = 8899
DEFAULT_PAGE_PATH = "/control/"
DEFAULT_URL = f"http://[::1]:{DEFAULT_PORT}{DEFAULT_PAGE_PATH}?iframe=0"

# Deadlines, generous for a loaded two-core CI machine; a passing test waits far less.
WINDOW_TIMEOUT = 30  # start to a mapped window
PAGE_TIMEOUT = 30  # window to the page's pixels on screen
EXIT_TIMEOUT = 15  # a request to end to the process's exit

# A log line's time stamp and level field: "2026-12-16 03:05:03.041207 [INFO] ".
LOG_PREFIX = r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{6} \[(ERROR|WARN|INFO|DEBUG|TRACE)\] "


def solid_page(rgb, title="velomar e2e"):
    """A page that is nothing but one colour, so that its pixels can be told apart."""
    r, g, b = rgb
    return html_page(f"<!DOCTYPE html><html><head><title>{title}</title></head>"
                     f"<body style='margin:0;background:rgb({r},{g},{b})'></body></html>")


def log_lines(text):
    """The lines of a log destination that are log records (not continuation lines nor
    other output), without their time stamps: "[INFO] starting velomar v1.0.0"."""
    return [line[line.index("["):] for line in text.splitlines()
            if re.match(LOG_PREFIX, line)]


class E2ETestCase(unittest.TestCase):
    # The port of the test's page server; a class that runs velomar without --url serves
    # the default address.
    SERVER_PORT = 0

    def setUp(self):
        self.binary = os.environ.get("VELOMAR_BIN")
        if not self.binary:
            raise RuntimeError("set VELOMAR_BIN to the velomar executable")
        if os.geteuid() != 0:
            raise RuntimeError("run the end-to-end tests as root (they mount /rendak/log)")
        self.tmp = Path(tempfile.mkdtemp(prefix="velomar-e2e-"))
        self.addCleanup(shutil.rmtree, self.tmp, ignore_errors=True)
        self.workdir = self.tmp / "work"
        self.workdir.mkdir()
        self.x = XSession(self.tmp / "session")
        self.addCleanup(self.x.stop)
        self.x.start()
        self.server = PageServer(self.SERVER_PORT)
        self.server.start()
        self.addCleanup(self.server.stop)
        self._runs = 0

    def start_velomar(self, *args, env=None, log_dir=None):
        """Start velomar with the test's X session, in self.workdir. `env` adds to or, with
        a value of None, removes from its environment (VELOMAR_LOG is unset by default).
        `log_dir` is as VelomarProcess takes it. The process is killed at teardown."""
        run_env = {k: v for k, v in self.x.env.items() if k != "VELOMAR_LOG"}
        for name, value in (env or {}).items():
            if value is None:
                run_env.pop(name, None)
            else:
                run_env[name] = value
        self._runs += 1
        process = VelomarProcess(self.binary, args, run_env, self.workdir,
                                 self.tmp / f"run{self._runs}", log_dir)
        self.addCleanup(process.kill)
        return process

    def wait_for_main_window(self, process):
        """The velomar window titled "velomar", once the window manager manages it."""
        return self.x.wait_for_window(
            "velomar", "velomar", WINDOW_TIMEOUT,
            describe=lambda: f"(velomar exit status {process.poll()}; standard error ends:\n"
                             f"{process.stderr_tail()})")

    def wait_for_geometry(self, window, expected):
        """Wait until the window's client area is `expected` (a Geometry, or a (width,
        height) pair when the position is the window manager's choice)."""
        def matches():
            actual = self.x.geometry(window)
            if isinstance(expected, tuple):
                return (actual.width, actual.height) == expected
            return actual == expected
        wait_for(matches, WINDOW_TIMEOUT, interval=0.1,
                 message=lambda: f"geometry {expected}, have {self.x.geometry(window)}")
        return self.x.geometry(window)

    def assert_page_fills(self, geometry, rgb):
        """Wait until the screen shows `rgb` at the corners and the centre of `geometry`,
        where the web view's page is expected, and return that screenshot."""
        points = [(geometry.x + dx, geometry.y + dy)
                  for dx in (0, geometry.width // 2, geometry.width - 1)
                  for dy in (0, geometry.height // 2, geometry.height - 1)]
        shot = None

        def page_visible():
            nonlocal shot
            shot = self.x.screenshot()
            return all(shot.pixel(x, y) == tuple(rgb) for x, y in points)

        wait_for(page_visible, PAGE_TIMEOUT, interval=0.2,
                 message=lambda: f"colour {tuple(rgb)} at {points}; the screen shows "
                                 f"{[shot.pixel(x, y) for x, y in points]}")
        return shot
