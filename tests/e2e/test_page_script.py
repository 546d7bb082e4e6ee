"""The page script of the main window: no scrollbars or body margin, the look for a failed
load with its notice and reload, the four shortcuts and the host commands behind them."""

import unittest

from harness import PAGE_TIMEOUT, WINDOW_TIMEOUT, E2ETestCase
from polling import wait_for
from reporting import reporting_page
from xsession import Geometry

# The page script looks at a document 500 ms after it starts; these pages report what their
# body shows once that look is over, and once more after the 3 s that a notice waits.
REPORT_AFTER_CHECK = "setTimeout(() => report({at: 'check', text: document.body.innerText}), 1500);"
REPORT_AFTER_RETRY_DELAY = ("setTimeout(() => report({at: 'retry', text: document.body.innerText}),"
                            " 4500);")

HOURGLASS_NOTICE = ["+====+", "|(::)|", "| )( |", "|(..)|", "+====+", "Retrying in 3 seconds..."]
CONNECTION_NOTICE = ["Failed to load", "Connection error. Retrying in 3 seconds..."]


def shown_lines(text):
    return [line for line in text.splitlines() if line.strip()]


class PageScriptTest(E2ETestCase):
    def start_on(self, path, page, *args):
        self.server.routes[path] = page
        velomar = self.start_velomar("--url", self.server.url(path), *args)
        return velomar, self.wait_for_main_window(velomar)

    def report_at(self, page, moment):
        return self.server.wait_for_report(
            lambda r: (r.get("page"), r.get("at")) == (page, moment), PAGE_TIMEOUT,
            message=f"the {moment!r} report of {page}")

    def test_style_hides_scrollbars_and_body_margin(self):
        layout = ("addEventListener('load', () => { const s = getComputedStyle(document.body);"
                  " report({at: 'load', margin: s.margin, overflow: s.overflow,"
                  " scrollbar: innerWidth - document.documentElement.clientWidth}); });")
        self.start_on("/tall", reporting_page("<div style='height:5000px'>tall</div>",
                                              head_script=layout))
        seen = self.report_at("/tall", "load")
        self.assertEqual((seen["margin"], seen["overflow"], seen["scrollbar"]),
                         ("0px", "hidden", 0))

    def test_pages_that_show_a_failed_load_get_a_notice_and_come_again(self):
        cases = [  # name, title, body, notice
            ("server error in any case", "Status", "<p>Internal SERVER Error</p>", HOURGLASS_NOTICE),
            ("server error wins over a connection marker", "Error",
             "<p>server error: err_connection_refused</p>", HOURGLASS_NOTICE),
            ("connection marker in the body", "Status", "<p>ERR_NAME_NOT_RESOLVED</p>",
             CONNECTION_NOTICE),
            ("error in the title", "Gateway ERROR", "<p>nothing else</p>", CONNECTION_NOTICE),
        ]
        for number, (name, title, body, notice) in enumerate(cases):
            with self.subTest(name):
                path = f"/failing-{number}"
                velomar, _ = self.start_on(path, reporting_page(
                    body, title=title, head_script=REPORT_AFTER_CHECK))
                try:
                    seen = self.report_at(path, "check")
                    self.assertEqual(shown_lines(seen["text"]), notice)
                    first = self.server.requests(path)[0]
                    again = self.server.wait_for_request(path, PAGE_TIMEOUT, after=first.time)
                    # 500 ms to the look, then 3 s to the reload.
                    self.assertGreaterEqual(again.time - first.time, 3.4)
                finally:
                    velomar.kill()

    def test_a_page_without_markers_is_left_alone(self):
        self.start_on("/fine", reporting_page(
            "<p>all systems nominal</p>", title="Pump station",
            head_script=REPORT_AFTER_CHECK + REPORT_AFTER_RETRY_DELAY))
        check, retry = self.report_at("/fine", "check"), self.report_at("/fine", "retry")
        self.assertEqual(check["text"].strip(), "all systems nominal")
        self.assertEqual(retry["document"], check["document"], "the page was reloaded")
        self.assertEqual(len(self.server.requests("/fine")), 1)


class ShortcutTest(E2ETestCase):
    # The page's own key listener comes after the page script's, so it sees whether the
    # page script took the key (defaultPrevented).
    KEY_REPORTER = ("document.addEventListener('keydown', (e) => {"
                    " if (['Control', 'Shift'].includes(e.key)) return;"
                    " report({at: 'key', key: e.key, taken: e.defaultPrevented}); });")

    def setUp(self):
        super().setUp()
        self.server.routes["/panel"] = reporting_page("<p>panel</p>", head_script=self.KEY_REPORTER)
        self.velomar = self.start_velomar("--url", self.server.url("/panel"), "--size", "800x600")
        self.window = self.wait_for_main_window(self.velomar)
        self.wait_for_geometry(self.window, (800, 600))
        # Keys reach the page once it has loaded and has the focus.
        self.server.wait_for_request("/panel", PAGE_TIMEOUT)

    def press(self, keys):
        before = len(self.server.reports())
        self.x.press_keys(self.window, keys)
        return wait_for(lambda: self.server.reports()[before:] or None, PAGE_TIMEOUT,
                        message=f"the page to see {keys}")[0]

    def test_keys_that_are_not_shortcuts_are_left_to_the_page(self):
        for keys, key in [("ctrl+shift+r", "R"), ("ctrl+i", "i"), ("ctrl+shift+f", "F"),
                          ("ctrl+v", "v")]:
            with self.subTest(keys):
                seen = self.press(keys)
                self.assertEqual((seen["key"], seen["taken"]), (key, False))
        self.assertEqual(len(self.server.requests("/panel")), 1, "a key reloaded the page")

    def test_ctrl_r_reloads_the_page(self):
        first = self.server.requests("/panel")[0]
        seen = self.press("ctrl+r")
        self.assertEqual((seen["key"], seen["taken"]), ("r", True))
        self.server.wait_for_request("/panel", PAGE_TIMEOUT, after=first.time)

    def test_ctrl_f_toggles_fullscreen_and_ctrl_shift_v_restores_the_work_area(self):
        full = Geometry(0, 0, 1920, 1080)
        work_area = Geometry(0, 0, 1920, 1079)
        self.assertTrue(self.press("ctrl+f")["taken"])
        self.wait_for_geometry(self.window, full)
        self.press("ctrl+f")
        self.wait_for_geometry(self.window, (800, 600))
        self.press("ctrl+f")
        self.wait_for_geometry(self.window, full)
        self.assertTrue(self.press("ctrl+shift+v")["taken"])
        self.wait_for_geometry(self.window, work_area)

    def test_ctrl_shift_i_opens_the_developer_tools_in_a_window_of_their_own(self):
        self.assertTrue(self.press("ctrl+shift+i")["taken"])
        self.x.wait_for_window("velomar", "Developer Tools", WINDOW_TIMEOUT)


class HostCommandCallTest(E2ETestCase):
    CALLS = """
    addEventListener('load', async () => {
        const outcome = async (name, args) => {
            try { return {value: await window.__SHELL__.invoke(name, args)}; }
            catch (e) { return {error: String(e.message)}; }
        };
        report({at: 'calls',
                unknown: await outcome('Toggle_Fullscreen'),
                with_args: await outcome('toggle_fullscreen', {fullscreen: false, x: [1]})});
    });
    """

    def test_unknown_names_are_rejected_and_arguments_ignored(self):
        self.server.routes["/calls"] = reporting_page("<p>calls</p>", head_script=self.CALLS)
        velomar = self.start_velomar("--url", self.server.url("/calls"), "--size", "640x480")
        window = self.wait_for_main_window(velomar)
        seen = self.server.wait_for_report(lambda r: r.get("at") == "calls", PAGE_TIMEOUT)
        self.assertIn("Toggle_Fullscreen", seen["unknown"]["error"])
        self.assertIn("not found", seen["unknown"]["error"])
        self.assertEqual(seen["with_args"], {"value": None})
        self.wait_for_geometry(window, Geometry(0, 0, 1920, 1080))


if __name__ == "__main__":
    unittest.main()
