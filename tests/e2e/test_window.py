"""The main window as a person sees it: size, position, frame and resizability chosen by
the command line, and the page filling it. (Closing it is test_close_guard's.)"""

import unittest

from harness import DEFAULT_PAGE_PATH, DEFAULT_PORT, WINDOW_TIMEOUT, E2ETestCase, solid_page
from polling import wait_for
from xsession import SCREEN_HEIGHT, SCREEN_WIDTH, Geometry

PAGE_RGB = (46, 139, 87)


class WindowTest(E2ETestCase):
    SERVER_PORT = DEFAULT_PORT

    def setUp(self):
        super().setUp()
        self.server.routes[DEFAULT_PAGE_PATH] = solid_page(PAGE_RGB)

    def test_no_arguments_cover_the_monitor_but_its_bottom_row(self):
        velomar = self.start_velomar()
        window = self.wait_for_main_window(velomar)
        geometry = self.wait_for_geometry(window, Geometry(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT - 1))
        self.assertFalse(self.x.frame_extents(window).decorated, "framed")
        self.assertFalse(self.x.is_resizable(window), "resizable")
        shot = self.assert_page_fills(geometry, PAGE_RGB)
        self.assertNotEqual(shot.pixel(SCREEN_WIDTH // 2, SCREEN_HEIGHT - 1), PAGE_RGB)
        self.assertTrue(self.server.requests("/control/?iframe=0"))

    def test_border_and_size_options(self):
        cases = [  # arguments, inner size, framed and resizable
            (["--border", "1"], (1600, 900), True),
            (["--size", "800x600"], (800, 600), False),
            (["--size", "800x600", "--border", "1"], (800, 600), True),
        ]
        for args, size, framed in cases:
            with self.subTest(args=args):
                velomar = self.start_velomar(*args)
                try:
                    window = self.wait_for_main_window(velomar)
                    geometry = self.wait_for_geometry(window, size)
                    self.assertEqual(self.x.frame_extents(window).decorated, framed, "framed")
                    self.assertEqual(self.x.is_resizable(window), framed, "resizable")
                    self.assert_page_fills(geometry, PAGE_RGB)
                finally:
                    velomar.kill()
                    wait_for(lambda: not self.x.windows_of("velomar"), WINDOW_TIMEOUT,
                             message="the killed velomar's window to go")


if __name__ == "__main__":
    unittest.main()
