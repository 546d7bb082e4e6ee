"""Start-up as the log and the exit status show it: the start-up lines in the log file and
on standard error, the terminal's level from VELOMAR_LOG, help and rejected command lines,
an invalid page address, and a missing log directory."""

import unittest

from harness import (DEFAULT_PAGE_PATH, DEFAULT_PORT, DEFAULT_URL, EXIT_TIMEOUT,
                     WINDOW_TIMEOUT, E2ETestCase, log_lines, solid_page)
from velomar_process import LogDir

ASTERISKS = "[INFO] " + "*" * 40
STARTING = "[INFO] starting velomar v1.0.0"
PLATFORM_MESSAGE = "detected linux platform"
PLATFORM = f"[INFO] {PLATFORM_MESSAGE}"


def args_line(url):
    return f'[DEBUG] (1) velomar: args: Args {{ url: "{url}", border: 0, size: None }}'


class StartupTest(E2ETestCase):
    SERVER_PORT = DEFAULT_PORT

    def setUp(self):
        super().setUp()
        self.server.routes[DEFAULT_PAGE_PATH] = solid_page((40, 40, 40))

    def wait_for_platform_line(self, velomar, sources=("log", "stderr")):
        for source in sources:
            velomar.wait_for_output(PLATFORM_MESSAGE, WINDOW_TIMEOUT, source)

    def test_startup_lines_in_order_in_file_and_on_terminal(self):
        velomar = self.start_velomar()
        self.wait_for_platform_line(velomar)
        for source, text in (("log", velomar.log_text()), ("stderr", velomar.stderr_text())):
            with self.subTest(source=source):
                lines = log_lines(text)
                self.assertEqual(lines[:3], [ASTERISKS, STARTING, args_line(DEFAULT_URL)])
                self.assertIn(PLATFORM, lines[3:])

    def test_info_level_hides_debug_lines_on_terminal_only(self):
        velomar = self.start_velomar(env={"VELOMAR_LOG": "info"})
        self.wait_for_platform_line(velomar)
        terminal = log_lines(velomar.stderr_text())
        self.assertEqual(terminal[:2], [ASTERISKS, STARTING])
        self.assertIn(PLATFORM, terminal)
        self.assertEqual([line for line in terminal if line.startswith("[DEBUG]")], [])
        self.assertEqual(log_lines(velomar.log_text())[:3],
                         [ASTERISKS, STARTING, args_line(DEFAULT_URL)])

    def test_help_and_rejected_command_lines_leave_the_log_alone(self):
        cases = [  # arguments, exit status, stream, expected text on it
            (["--help"], 0, "stdout", "Usage: velomar [OPTIONS]"),
            (["--version"], 2, "stderr", "error: unexpected argument '--version' found"),
            (["--border", "256"], 2, "stderr", "error: invalid value '256' for '--border"),
        ]
        for number, (args, status, stream, text) in enumerate(cases):
            with self.subTest(args=args):
                log_dir = self.tmp / f"old-log-{number}"
                log_dir.mkdir()
                old_log = "2026-01-01 00:00:00.000000 [INFO] an earlier run\n"
                (log_dir / "velomar.log").write_text(old_log)
                velomar = self.start_velomar(*args, log_dir=log_dir)
                self.assertEqual(velomar.wait(EXIT_TIMEOUT), status)
                output = velomar.stdout_text() if stream == "stdout" else velomar.stderr_text()
                self.assertIn(text, output)
                self.assertEqual(velomar.log_text(), old_log)

    def test_invalid_url_logs_startup_then_panics_with_status_101(self):
        velomar = self.start_velomar("--url", "page.html")
        self.assertEqual(velomar.wait(EXIT_TIMEOUT), 101)
        for source, text in (("log", velomar.log_text()), ("stderr", velomar.stderr_text())):
            with self.subTest(source=source):
                lines = log_lines(text)
                self.assertEqual(lines[:3], [ASTERISKS, STARTING, args_line("page.html")])
                self.assertRegex(
                    "\n".join(lines[3:]),
                    r"(?m)^\[ERROR\] thread 'main' panicked at 'Failed to setup app: error "
                    r"encountered during setup hook: invalid URL: relative URL without a "
                    r"base': \S+:\d+$")
                self.assertNotIn(PLATFORM, lines)

    def test_missing_log_directory_warns_and_runs_on(self):
        velomar = self.start_velomar(log_dir=LogDir.ABSENT)
        self.wait_for_platform_line(velomar, sources=("stderr",))
        self.assertEqual(log_lines(velomar.stderr_text())[:4], [
            "[WARN] could not open log file /rendak/log/velomar.log, logging to terminal only",
            ASTERISKS, STARTING, args_line(DEFAULT_URL)])
        self.wait_for_main_window(velomar)


if __name__ == "__main__":
    unittest.main()
