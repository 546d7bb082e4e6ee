"""Keep-at-bottom as a person sees it: the main window stays behind the other windows when it
starts, when others open, when it is clicked or activated, when something raises it, and when
it is moved or resized."""

import re
import subprocess
import unittest

from harness import WINDOW_TIMEOUT, E2ETestCase, log_lines, solid_page
from polling import wait_for

PAGE_PATH = "/station/"

# A new frame, a raise or a focus change is answered within 100 ms (the focus push; the restack
# watch is quicker still). The deadline leaves room for a loaded machine and stays below the 2 s
# of the periodic push, which would otherwise hide a missing answer.
PROMPT_DEADLINE = 1.0
# Whatever else fails, the periodic push comes every 2 s.
PERIODIC_DEADLINE = 3.0

PLATFORM = "[INFO] detected linux platform"
INSTALLED = "[INFO] send_to_bottom: installed for window"


class KeepAtBottomTest(E2ETestCase):
    def setUp(self):
        super().setUp()
        self.server.routes[PAGE_PATH] = solid_page((30, 60, 90))
        self._others = 0

    def open_other_window(self):
        """A plain client of another program (xmessage), managed and on top of the stack."""
        self._others += 1
        name = f"velomar-e2e-other-{self._others}"
        output = self.tmp / f"{name}.txt"
        with open(output, "wb") as sink:
            process = subprocess.Popen(
                ["xmessage", "-name", name, "-geometry", f"400x150+{100 * self._others}+100",
                 "another program"],
                env=self.x.env, stdin=subprocess.DEVNULL, stdout=sink, stderr=sink)
        self.addCleanup(process.wait)
        self.addCleanup(process.kill)
        return self.x.wait_for_window(
            name, timeout=WINDOW_TIMEOUT,
            describe=lambda: f"(xmessage exit status {process.poll()}, output "
                             f"{output.read_text(errors='replace')!r})")

    def start_main_window(self, *args):
        velomar = self.start_velomar("--url", self.server.url(PAGE_PATH), *args)
        return velomar, self.wait_for_main_window(velomar)

    def wait_until_at_bottom(self, window, timeout):
        """Wait until `window` is the lowest managed window."""
        wait_for(lambda: self.x.stacking()[:1] == [window], timeout, interval=0.01,
                 message=lambda: f"window {hex(window)} at the bottom of "
                                 f"{[hex(w) for w in self.x.stacking()]}")

    def frame_of(self, window):
        """The child of the root window that holds `window` (the window manager's frame)."""
        while True:
            tree = subprocess.run(["xwininfo", "-tree", "-id", hex(window)], env=self.x.env,
                                  capture_output=True, text=True, check=True).stdout
            root = re.search(r"Root window id: (0x[0-9a-f]+)", tree)[1]
            parent = re.search(r"Parent window id: (0x[0-9a-f]+)", tree)[1]
            if parent == root:
                return window
            window = int(parent, 16)

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.x.env, check=True)

    def test_starts_below_an_open_window_and_stays_below_later_ones(self):
        first = self.open_other_window()
        velomar, window = self.start_main_window()
        self.wait_until_at_bottom(window, PROMPT_DEADLINE)

        second = self.open_other_window()
        self.wait_until_at_bottom(window, PROMPT_DEADLINE)
        self.assertEqual(self.x.stacking(), [window, first, second])

        lines = log_lines(velomar.log_text())
        self.assertIn(PLATFORM, lines)
        self.assertEqual(lines[lines.index(PLATFORM) + 1], INSTALLED)

    def test_focus_change_leaves_it_below(self):
        other = self.open_other_window()
        _, window = self.start_main_window()
        geometry = self.x.geometry(window)
        # A point of the main window that the other window does not cover.
        click = (geometry.x + geometry.width - 50, geometry.y + geometry.height - 50)
        cases = [  # how the main window gets the focus
            ("a click", lambda: self.xdotool("mousemove", *map(str, click), "click", "1")),
            ("activation", lambda: subprocess.run(["wmctrl", "-i", "-a", hex(window)],
                                                  env=self.x.env, check=True)),
        ]
        for name, focus in cases:
            with self.subTest(name):
                self.x.activate(other)
                self.wait_until_at_bottom(window, PROMPT_DEADLINE)
                focus()
                wait_for(lambda: self.x.active_window() == window, WINDOW_TIMEOUT,
                         message="the main window to get the focus")
                self.wait_until_at_bottom(window, PROMPT_DEADLINE)
                self.assertEqual(self.x.stacking(), [window, other])

    def test_raised_by_force_it_returns_to_the_bottom(self):
        self.open_other_window()
        self.open_other_window()
        _, window = self.start_main_window()
        self.wait_until_at_bottom(window, PROMPT_DEADLINE)
        cases = [  # what is raised: the client window, or the window manager's frame
            ("client", lambda w: w),
            ("frame", self.frame_of),
        ]
        for name, target in cases:
            with self.subTest(name):
                # The same request lifts an ordinary window to the top.
                lower_other = self.x.stacking()[1]
                self.xdotool("windowraise", hex(target(lower_other)))
                wait_for(lambda: self.x.stacking()[-1] == lower_other, WINDOW_TIMEOUT,
                         message="the raised window on top")
                expected = self.x.stacking()
                self.xdotool("windowraise", hex(target(window)))
                self.wait_until_at_bottom(window, PERIODIC_DEADLINE)
                self.assertEqual(self.x.stacking(), expected)

    def test_moving_and_resizing_keep_its_place(self):
        self.open_other_window()
        # A framed window, so that the window manager lets it be resized.
        _, window = self.start_main_window("--border", "1")
        self.wait_until_at_bottom(window, PROMPT_DEADLINE)
        stacking = self.x.stacking()
        before = self.x.geometry(window)
        cases = [  # xdotool command, and whether the client area shows its effect
            (["windowmove", hex(window), "200", "150"],
             lambda g: (g.x, g.y) != (before.x, before.y)),
            (["windowsize", hex(window), "1000", "700"],
             lambda g: (g.width, g.height) == (1000, 700)),
        ]
        for command, changed in cases:
            with self.subTest(command[0]):
                self.xdotool(*command)
                wait_for(lambda: changed(self.x.geometry(window)), WINDOW_TIMEOUT,
                         message=lambda: f"{command[0]}: geometry {self.x.geometry(window)}")
                self.assertEqual(self.x.stacking(), stacking)


if __name__ == "__main__":
    unittest.main()
