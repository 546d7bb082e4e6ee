"""velomar's shell configuration as pages and a person see it. Which pages may call the
shell's built-in functions: pages of the page address's origin may, whatever their path; a
page of another port or a local file gets "<function> not allowed" but still reaches the host
commands; no page may size the window. The embedded page, served at the application's own
origin for /index.html and for every other path. The window's icon."""

import json
import subprocess
import unittest
from pathlib import Path

from harness import PAGE_TIMEOUT, WINDOW_TIMEOUT, E2ETestCase, html_page
from page_server import PageServer
from polling import wait_for
from xsession import SCREEN_HEIGHT, SCREEN_WIDTH

REPORT_TIMEOUT = 30  # start to the page's report of its calls
SOURCE_DIR = Path(__file__).resolve().parents[2]
EMBEDDED_PAGE = (SOURCE_DIR / "frontend" / "index.html").read_text()
WINDOW_ICON = (SOURCE_DIR / "icons" / "icon_16x16.rgba").read_bytes()  # RGBA, rows top down

# Runs each [name, args] call through the bridge in turn, then the page's `extra` steps, and
# posts {"page", "results": [[name, ok, value or error text], ...], "extra"} to the test
# server: no-cors, so pages of any origin can report.
PROBE_SCRIPT = """
(async () => {
    const shell = window.__SHELL__;
    const results = [];
    for (const [name, args] of CALLS) {
        try {
            results.push([name, true, await shell.invoke(name, args)]);
        } catch (error) {
            results.push([name, false, String(error && error.message)]);
        }
    }
    let extra = null;
    try {
        extra = await (EXTRA);
    } catch (error) {
        extra = 'failed: ' + error;
    }
    await fetch(REPORT_URL, { method: 'POST', mode: 'no-cors',
                              body: JSON.stringify({ page: location.href, results, extra }) });
    THEN;
})();
"""

# The page listens to an event, emits it and hands over what its listener received.
EVENT_ROUND_TRIP = """new Promise((resolve, reject) => {
    setTimeout(() => reject(new Error('no event within 10 s')), 10000);
    shell.listen('tick', (event) => resolve(event))
        .then(() => shell.invoke('event.emit', { event: 'tick', payload: { n: 1 } }))
        .catch(reject);
})"""


def probe_html(report_url, calls, extra="null", then=""):
    script = (PROBE_SCRIPT.replace("CALLS", json.dumps(calls))
              .replace("EXTRA", extra)
              .replace("REPORT_URL", json.dumps(report_url))
              .replace("THEN", then))
    # "</" would end the script element early.
    return ("<!DOCTYPE html><html><head><title>probe</title></head><body><script>"
            + script.replace("</", "<\\/") + "</script></body></html>")


NOT_ALLOWED = lambda name: [name, False, f"{name} not allowed"]
SET_SIZE = ["window.set_size", {"width": 400, "height": 300}]


class AccessTest(E2ETestCase):
    def report_from(self, page_prefix, velomar):
        return self.server.wait_for_report(
            lambda report: report["page"].startswith(page_prefix), REPORT_TIMEOUT,
            message=lambda: f"a report from {page_prefix}; velomar's standard error ends:\n"
                            f"{velomar.stderr_tail()}")

    def test_page_address_origin_calls_builtins_but_cannot_size_the_window(self):
        report_url = self.server.url("/report")
        other_path = self.server.url("/elsewhere/page?view=2#top")
        calls = [["app.name", None], ["app.version", None], ["window.inner_size", None],
                 ["path.join", {"paths": ["/srv", "station", "..", "log"]}], SET_SIZE]
        self.server.routes["/control/"] = html_page(probe_html(
            report_url, calls, extra=EVENT_ROUND_TRIP,
            then=f"location.href = {json.dumps(other_path)}"))
        self.server.routes["/elsewhere/page"] = html_page(probe_html(
            report_url, [["app.version", None], SET_SIZE]))

        velomar = self.start_velomar("--url", self.server.url("/control/?iframe=0"))
        control = self.report_from(self.server.url("/control/"), velomar)
        self.assertEqual(control["results"], [
            ["app.name", True, "velomar"],
            ["app.version", True, "1.0.0"],
            ["window.inner_size", True, {"width": SCREEN_WIDTH, "height": SCREEN_HEIGHT - 1}],
            ["path.join", True, "/srv/log"],
            NOT_ALLOWED("window.set_size"),
        ])
        self.assertEqual({key: control["extra"].get(key) for key in ("event", "payload")},
                         {"event": "tick", "payload": {"n": 1}}, control["extra"])
        elsewhere = self.report_from(self.server.url("/elsewhere/"), velomar)
        self.assertEqual(elsewhere["results"],
                         [["app.version", True, "1.0.0"], NOT_ALLOWED("window.set_size")])

    def test_other_port_is_refused_but_reaches_host_commands(self):
        other = PageServer().start()
        self.addCleanup(other.stop)
        other.routes["/control/"] = html_page(probe_html(
            self.server.url("/report"),
            [["app.version", None], ["path.join", {"paths": ["a"]}], SET_SIZE,
             ["toggle_fullscreen", None]]))
        # The configured page sends the window on to the same path on another port.
        self.server.routes["/control/"] = html_page(
            f"<script>location.href = {json.dumps(other.url('/control/?iframe=0'))}</script>")

        velomar = self.start_velomar("--url", self.server.url("/control/?iframe=0"))
        self.assert_refused_but_fullscreen(velomar, other.url("/control/"))

    def test_local_file_is_refused_but_reaches_host_commands(self):
        page = self.tmp / "control.html"
        page.write_text(probe_html(
            self.server.url("/report"),
            [["app.version", None], ["path.join", {"paths": ["a"]}], SET_SIZE,
             ["toggle_fullscreen", None]]))
        velomar = self.start_velomar("--url", page.as_uri())
        self.assert_refused_but_fullscreen(velomar, page.as_uri())

    def assert_refused_but_fullscreen(self, velomar, page):
        report = self.report_from(page, velomar)
        self.assertEqual(report["results"], [
            NOT_ALLOWED("app.version"), NOT_ALLOWED("path.join"), NOT_ALLOWED("window.set_size"),
            ["toggle_fullscreen", True, None],
        ])
        window = self.wait_for_main_window(velomar)
        self.wait_for_geometry(window, (SCREEN_WIDTH, SCREEN_HEIGHT))

    def test_embedded_page_for_index_and_unknown_paths(self):
        # The embedded page served over HTTP shows what app://localhost must show.
        self.server.routes["/embedded.html"] = html_page(EMBEDDED_PAGE)
        reference = self.settled_page_pixels(self.server.url("/embedded.html"))
        for url in ("app://localhost/index.html", "app://localhost/no/such/page?x=1"):
            with self.subTest(url=url):
                self.settled_page_pixels(url, expected=reference)

    def test_window_icon_is_the_16_pixel_image(self):
        self.server.routes["/control/"] = html_page("<!DOCTYPE html><title>control</title>")
        velomar = self.start_velomar("--url", self.server.url("/control/"))
        window = self.wait_for_main_window(velomar)
        # _NET_WM_ICON: width, height, then one ARGB value per pixel, rows top down.
        values = subprocess.run(
            ["xprop", "-id", hex(window), "-notype", "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON"],
            env=self.x.env, capture_output=True, text=True, check=True).stdout
        numbers = [int(n) for n in values.partition("=")[2].split(",")]
        expected = [a << 24 | r << 16 | g << 8 | b
                    for r, g, b, a in zip(*[iter(WINDOW_ICON)] * 4)]
        self.assertEqual(numbers, [16, 16, *expected])

    def settled_page_pixels(self, url, expected=None):
        """The top-left corner of the page at `url` once it shows text and stops changing
        (or, with `expected`, once it equals that); the run is ended afterwards."""
        velomar = self.start_velomar("--url", url)
        try:
            window = self.wait_for_main_window(velomar)
            geometry = self.wait_for_geometry(window, (SCREEN_WIDTH, SCREEN_HEIGHT - 1))
            corner = [(geometry.x + dx, geometry.y + dy) for dy in range(40) for dx in range(240)]
            last = None

            def settled():
                nonlocal last
                shot = self.x.screenshot()
                pixels = [shot.pixel(x, y) for x, y in corner]
                has_text = any(max(pixel) < 100 for pixel in pixels)
                done = has_text and (pixels == expected if expected else pixels == last)
                last = pixels
                return done

            wait_for(settled, PAGE_TIMEOUT, interval=0.2,
                     message=f"the page at {url} to show the embedded page's text")
            return last
        finally:
            velomar.kill()
            wait_for(lambda: not self.x.windows_of("velomar"), WINDOW_TIMEOUT,
                     message="the ended velomar's window to go")


if __name__ == "__main__":
    unittest.main()
