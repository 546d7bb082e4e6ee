"""Runs the velomar binary as a test needs it: in a mount namespace of its own where
/rendak/log is a directory of the test's (or /rendak is empty), in a working directory of the
test's, with standard output and error captured to files that can be read while it runs."""

import enum
import os
import signal
import subprocess
from pathlib import Path

from child_process import spawn
from polling import wait_for

LOG_DIRECTORY = Path("/rendak/log")
LOG_FILE_NAME = "velomar.log"

# Run as `sh -c SCRIPT sh [directory] binary args...` inside `unshare --mount`: the mounts
# stay in the new namespace, and exec leaves velomar with the pid that Popen reports.
_BIND_LOG_DIRECTORY = 'mount --bind "$1" /rendak/log && shift && exec "$@"'
_HIDE_LOG_DIRECTORY = "mount -t tmpfs -o size=1m,mode=0755 velomar-e2e /rendak && exec \"$@\""


class LogDir(enum.Enum):
    ABSENT = "an empty /rendak, so that /rendak/log does not exist"


class VelomarProcess:
    """One run of velomar. `run_dir` receives stdout.txt and stderr.txt. `log_dir` is what
    velomar sees as /rendak/log: by default a fresh directory run_dir/log; a directory of
    the test's (to share one log between runs, or start with an old one); or LogDir.ABSENT."""

    def __init__(self, binary, args, env, cwd, run_dir, log_dir=None):
        self.run_dir = Path(run_dir)
        self.run_dir.mkdir(parents=True)
        # The mount point must exist on the real file system; a test machine may lack it.
        LOG_DIRECTORY.mkdir(parents=True, exist_ok=True)
        if log_dir is LogDir.ABSENT:
            self.log_directory = None
            wrapper = ["sh", "-c", _HIDE_LOG_DIRECTORY, "sh"]
        else:
            self.log_directory = Path(log_dir or self.run_dir / "log")
            self.log_directory.mkdir(parents=True, exist_ok=True)
            wrapper = ["sh", "-c", _BIND_LOG_DIRECTORY, "sh", str(self.log_directory)]
        self.args = [str(a) for a in args]
        with open(self.run_dir / "stdout.txt", "wb") as stdout, \
                open(self.run_dir / "stderr.txt", "wb") as stderr:
            self._process = spawn(
                ["unshare", "--mount", "--propagation", "private", "--", *wrapper,
                 str(binary), *self.args],
                env=env, cwd=cwd, stdin=subprocess.DEVNULL, stdout=stdout, stderr=stderr,
                start_new_session=True)
        self.pid = self._process.pid

    @property
    def log_path(self):
        """The log file as the test sees it (velomar sees /rendak/log/velomar.log)."""
        return self.log_directory / LOG_FILE_NAME if self.log_directory else None

    def log_text(self):
        """The log file's content; empty while it does not exist."""
        return _read(self.log_path) if self.log_path else ""

    def stderr_text(self):
        return _read(self.run_dir / "stderr.txt")

    def stdout_text(self):
        return _read(self.run_dir / "stdout.txt")

    def poll(self):
        return self._process.poll()

    def wait(self, timeout):
        """The exit status (negative: the signal that ended it), once it has exited."""
        try:
            return self._process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(
                f"velomar {self.args} still running after {timeout:g} s; its standard "
                f"error ends:\n{self.stderr_tail()}") from None

    def stderr_tail(self, lines=20):
        return "\n".join(self.stderr_text().splitlines()[-lines:])

    def descendants(self):
        """(pid, executable name) of every living process started by velomar, at any depth
        (the web content and network processes among them)."""
        children = {}
        for entry in Path("/proc").iterdir():
            if entry.name.isdigit():
                try:
                    stat = (entry / "stat").read_text()
                    name = Path((entry / "cmdline").read_bytes().split(b"\0")[0].decode()).name
                except OSError:
                    continue  # ended while we looked
                # The parent pid is the second field after the parenthesised command name.
                parent = int(stat.rpartition(")")[2].split()[1])
                children.setdefault(parent, []).append((int(entry.name), name))
        found, pending = [], [self.pid]
        while pending:
            for child in children.get(pending.pop(), []):
                found.append(child)
                pending.append(child[0])
        return found

    def kill(self):
        """End velomar and everything it started, at once, and reap it. Once velomar has
        been reaped its pid may belong to another process, so nothing is signalled then."""
        if self._process.poll() is not None:
            return
        # Until it is reaped, velomar's pid and process group are its own. Children that
        # left the group are found through their parents.
        for pid in [pid for pid, _ in self.descendants()] + [self.pid]:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass  # already gone
        try:
            os.killpg(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass  # nothing of the group is left
        self._process.wait()

    def wait_for_output(self, text, timeout, source="log"):
        """Wait until `text` appears in the log file ("log") or standard error ("stderr")."""
        read = self.log_text if source == "log" else self.stderr_text
        wait_for(lambda: text in read(), timeout,
                 message=lambda: f"{text!r} in velomar's {source}; standard error ends:\n"
                                 f"{self.stderr_tail()}")


def _read(path):
    try:
        return path.read_text(errors="replace")
    except FileNotFoundError:
        return ""
