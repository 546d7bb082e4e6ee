#!/usr/bin/env python3
"""Takes the README's screenshot: runs velomar in a private X session (Xvfb 1920x1080 with
openbox, as in the end-to-end tests), waits until the demo service's control page shows live
data, and writes the whole screen to a PNG file. The demo service must be running.

    scripts/demo_screenshot.py VELOMAR_BINARY OUTPUT.png
"""

import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "e2e"))
from polling import wait_for  # noqa: E402  (found through the path above)
from xsession import SCREEN_WIDTH, XSession  # noqa: E402

TIMEOUT = 60
# The page's header band and the green of its "running" badge, which appears once the page
# has fetched the service's status.
HEADER_ROWS = range(20, 68)
RUNNING_GREEN = (31, 136, 61)


def shows_live_data(screenshot):
    return any(screenshot.pixel(x, y) == RUNNING_GREEN
               for y in HEADER_ROWS for x in range(0, SCREEN_WIDTH, 2))


def main():
    binary, output = sys.argv[1:]
    with tempfile.TemporaryDirectory(prefix="velomar-demo-") as tmp:
        session = XSession(Path(tmp) / "session").start()
        try:
            velomar = subprocess.Popen([str(Path(binary).resolve())], env=session.env,
                                       cwd=tmp, stdin=subprocess.DEVNULL)
            try:
                session.wait_for_window("velomar", "velomar", TIMEOUT)
                wait_for(lambda: shows_live_data(session.screenshot()), TIMEOUT,
                         interval=0.2, message="the control page with live data")
                session.save_screenshot(output)
            finally:
                velomar.terminate()
                velomar.wait()
        finally:
            session.stop()


if __name__ == "__main__":
    main()
