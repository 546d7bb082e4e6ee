"""The quit file: a stale one is removed at start, one created while velomar runs ends it
with status 0, and a directory of that name ends every start."""

import time
import unittest

from harness import EXIT_TIMEOUT, E2ETestCase, log_lines

STALE_LINE = "[INFO] stale quit file found, removing it"
FOUND_LINE = "[INFO] quit file found, removing it and exiting"


class QuitFileTest(E2ETestCase):
    def start(self):
        velomar = self.start_velomar("--url", self.server.url("/"))
        self.wait_for_main_window(velomar)
        return velomar

    def lines(self, velomar):
        return log_lines(velomar.log_text())

    def test_stale_file_is_removed_and_the_program_runs_on(self):
        (self.workdir / "quit").write_text("left over")
        velomar = self.start()
        self.assertFalse((self.workdir / "quit").exists())
        # The monitor starts right after this line; its first look, a second later, must
        # find nothing.
        velomar.wait_for_output("send_to_bottom: installed for window", EXIT_TIMEOUT)
        lines = self.lines(velomar)
        self.assertLess(lines.index(STALE_LINE), lines.index("[INFO] detected linux platform"))
        start = time.monotonic()
        while time.monotonic() - start < 2.5:
            self.assertIsNone(velomar.poll(), "the stale quit file ended the program")
            time.sleep(0.1)

    def test_file_created_while_running_ends_the_program(self):
        velomar = self.start()
        (self.workdir / "quit").touch()
        created = time.monotonic()
        self.assertEqual(velomar.wait(EXIT_TIMEOUT), 0)
        print(f"\nquit file to exit: {time.monotonic() - created:.2f} s")
        self.assertFalse((self.workdir / "quit").exists())
        self.assertEqual(self.lines(velomar)[-1], FOUND_LINE)

    def test_a_directory_named_quit_ends_every_start(self):
        (self.workdir / "quit").mkdir()
        for _ in range(2):
            velomar = self.start_velomar("--url", self.server.url("/"))
            self.assertEqual(velomar.wait(EXIT_TIMEOUT), 0)
            lines = self.lines(velomar)
            self.assertIn(STALE_LINE, lines)
            self.assertEqual(lines[-1], FOUND_LINE)
            self.assertTrue((self.workdir / "quit").is_dir())


if __name__ == "__main__":
    unittest.main()
