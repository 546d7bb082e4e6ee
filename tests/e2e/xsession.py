"""A private X session for one test (Xvfb 1920x1080, openbox, a session bus) and what a test
does in it: find windows, read geometry, frame, hints and stacking, take screenshots, press
keys and send close requests, all through the ordinary X tools a person's desktop uses."""

import os
import re
import select
import shlex
import signal
import subprocess
from dataclasses import dataclass
from pathlib import Path

from child_process import spawn
from polling import wait_for

SCREEN_WIDTH = 1920
SCREEN_HEIGHT = 1080
START_TIMEOUT = 15  # for each server of the session to be ready
STOP_TIMEOUT = 5  # for each to end on SIGTERM before it is killed
TOOL_TIMEOUT = 15  # for one run of an X tool (xprop, import, ...)


@dataclass(frozen=True)
class Geometry:
    """Position of a window's client area on the screen, and its size, in pixels."""

    x: int
    y: int
    width: int
    height: int


@dataclass(frozen=True)
class FrameExtents:
    """The window manager's frame around a client window (_NET_FRAME_EXTENTS)."""

    left: int
    right: int
    top: int
    bottom: int

    @property
    def decorated(self):
        return any((self.left, self.right, self.top, self.bottom))


class Screenshot:
    """The root window's pixels as 8-bit RGB."""

    def __init__(self, ppm):
        # Binary PPM: "P6", width, height and maximum value, then exactly one whitespace
        # byte before the pixels (whose first byte may itself look like whitespace).
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", ppm)
        if header is None:
            raise ValueError(f"unexpected screenshot header {ppm[:20]!r}")
        self.width, self.height = int(header[1]), int(header[2])
        self._rgb = ppm[header.end():]

    def pixel(self, x, y):
        offset = (y * self.width + x) * 3
        return tuple(self._rgb[offset:offset + 3])


class XSession:
    """Xvfb, openbox and a session bus, started by start() and ended by stop().

    `home` is a directory of the test's; HOME and the XDG directories of every client point
    into it, so no state (web caches, window manager settings) leaks between tests.
    """

    def __init__(self, home):
        self.home = Path(home)
        self.display = None
        self.env = None
        self._processes = []

    def start(self):
        try:
            return self._start()
        except BaseException:
            self.stop()
            raise

    def _start(self):
        for name in ("cache", "config", "data", "runtime"):
            (self.home / name).mkdir(parents=True, exist_ok=True)
        (self.home / "runtime").chmod(0o700)
        # Xvfb picks a free display number itself and reports it once it accepts clients,
        # so parallel sessions never race for a number. Without -noreset it would reset when
        # its last client leaves, which fails clients that connect at that moment (openbox
        # while a first query of ours disconnects).
        display_number = self._start_reporting(
            ["Xvfb", "-screen", "0", f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}x24", "-nolisten", "tcp",
             "-noreset", "-displayfd", "{fd}"], "xvfb")
        self.display = f":{display_number}"
        self.env = self._client_env()
        # A private session bus: a shared one would let instances of different tests see each
        # other, and without any GLib may try to autolaunch one that outlives the test.
        bus_address = self._start_reporting(
            ["dbus-daemon", "--session", "--nofork", "--print-address={fd}"], "dbus")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus_address
        # openbox runs its start-up command once it manages the screen and the windows on it;
        # its supporting-WM property alone comes earlier than that.
        ready_marker = self.home / "openbox-ready"
        openbox = self._spawn(["openbox", "--sm-disable", "--startup",
                               f"touch {shlex.quote(str(ready_marker))}"], "openbox")
        wait_for(lambda: self._wm_ready(openbox) and ready_marker.exists(), START_TIMEOUT,
                 message="openbox to manage the screen")
        return self

    def stop(self):
        for process in reversed(self._processes):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(STOP_TIMEOUT)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self._processes.clear()

    # Windows

    def client_windows(self):
        """Windows the window manager manages, in the order it lists them."""
        return self._root_window_list("_NET_CLIENT_LIST")

    def stacking(self):
        """Managed windows from bottom to top (_NET_CLIENT_LIST_STACKING)."""
        return self._root_window_list("_NET_CLIENT_LIST_STACKING")

    def active_window(self):
        ids = self._root_window_list("_NET_ACTIVE_WINDOW")
        return ids[0] if ids and ids[0] else None

    def windows_of(self, wm_class, title=None):
        """Managed windows whose WM_CLASS name or class is `wm_class` (any letter case) and,
        when given, whose title is `title`."""
        found = []
        for window in self.client_windows():
            props = self.window_properties(window, "WM_CLASS", "_NET_WM_NAME")
            classes = re.findall(r'"([^"]*)"', props.get("WM_CLASS", ""))
            if wm_class.lower() not in (c.lower() for c in classes):
                continue
            if title is None or props.get("_NET_WM_NAME") == f'"{title}"':
                found.append(window)
        return found

    def wait_for_window(self, wm_class, title=None, timeout=30, describe=lambda: ""):
        """The one managed window that windows_of() finds, once there is one; `describe`
        gives the state to report if none comes."""
        windows = wait_for(lambda: self.windows_of(wm_class, title), timeout, interval=0.1,
                           message=lambda: f"a {wm_class} window titled {title!r} "
                                           f"{describe()}")
        if len(windows) != 1:
            raise AssertionError(f"expected one {wm_class} window titled {title!r}, "
                                 f"found {len(windows)}")
        return windows[0]

    def window_properties(self, window, *names):
        """Raw xprop values of a window by property name; a missing property or a window
        that is already gone gives no entry."""
        result = self._run(["xprop", "-id", hex(window), "-notype", *names], check=False)
        props = {}
        # One block per property: "NAME = value", or "NAME:" with indented lines below, or
        # "NAME:  not found." (also "no such atom") when the window lacks it.
        for block in re.split(r"\n(?=\S)", result.stdout):
            match = re.match(r"(\w+)(?: = |:)(.*)", block, re.DOTALL)
            if match and not re.fullmatch(r"\s+(not found|no such atom.*)\.\s*", match[2]):
                props[match[1]] = match[2].strip()
        return props

    def geometry(self, window):
        """Client area of the window: absolute upper-left corner, width and height."""
        out = self._run(["xwininfo", "-id", hex(window)]).stdout
        x, y, width, height = (int(re.search(rf"{label}:\s+(-?\d+)", out)[1]) for label in
                               ("Absolute upper-left X", "Absolute upper-left Y", "Width",
                                "Height"))
        return Geometry(x, y, width, height)

    def frame_extents(self, window):
        value = self.window_properties(window, "_NET_FRAME_EXTENTS").get("_NET_FRAME_EXTENTS")
        if value is None:
            raise AssertionError(f"window {hex(window)} has no _NET_FRAME_EXTENTS")
        return FrameExtents(*(int(v) for v in value.split(",")))

    def is_resizable(self, window):
        """False when the window's size hints fix its size (minimum equal to maximum)."""
        hints = self.window_properties(window, "WM_NORMAL_HINTS").get("WM_NORMAL_HINTS", "")
        minimum = re.search(r"minimum size: (\d+) by (\d+)", hints)
        maximum = re.search(r"maximum size: (\d+) by (\d+)", hints)
        return not (minimum and maximum and minimum.groups() == maximum.groups())

    # Screen and input

    def screenshot(self):
        return Screenshot(self._run(["import", "-window", "root", "-depth", "8", "ppm:-"],
                                    text=False).stdout)

    def save_screenshot(self, path):
        self._run(["import", "-window", "root", str(path)])

    def activate(self, window):
        """Ask the window manager to activate the window and wait until it is active."""
        self._run(["wmctrl", "-i", "-a", hex(window)])
        wait_for(lambda: self.active_window() == window, START_TIMEOUT,
                 message=f"window {hex(window)} to become active")

    def press_keys(self, window, *keys):
        """Activate the window, then type each key combination (xdotool syntax, "ctrl+f")
        as real input through the XTEST extension."""
        self.activate(window)
        self._run(["xdotool", "key", *keys])

    def request_close(self, window):
        """A close request as a person's click on the close button makes it
        (_NET_CLOSE_WINDOW to the window manager, which asks the client)."""
        self._run(["wmctrl", "-i", "-c", hex(window)])

    # Plumbing

    def _client_env(self):
        env = {k: v for k, v in os.environ.items()
               if k not in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS")
               and not k.startswith("XDG_")}
        env.update(
            DISPLAY=self.display,
            GDK_BACKEND="x11",
            XDG_SESSION_TYPE="x11",
            HOME=str(self.home),
            XDG_CACHE_HOME=str(self.home / "cache"),
            XDG_CONFIG_HOME=str(self.home / "config"),
            XDG_DATA_HOME=str(self.home / "data"),
            XDG_RUNTIME_DIR=str(self.home / "runtime"),
        )
        return env

    def _spawn(self, command, name, **kwargs):
        log = open(self.home / f"{name}.log", "wb")
        with log:
            process = spawn(command, env=self.env or os.environ, stdin=subprocess.DEVNULL,
                            stdout=log, stderr=log, **kwargs)
        self._processes.append(process)
        return process

    def _start_reporting(self, command, name):
        """Start a server that writes one line (display number, bus address) to the file
        descriptor in place of "{fd}" once it is ready, and return that line."""
        read_fd, write_fd = os.pipe()
        try:
            self._spawn([arg.replace("{fd}", str(write_fd)) for arg in command], name,
                        pass_fds=(write_fd,))
        finally:
            os.close(write_fd)
        with os.fdopen(read_fd, "rb") as reader:
            if not select.select([reader], [], [], START_TIMEOUT)[0]:
                raise AssertionError(f"{name} did not report ready within {START_TIMEOUT} s")
            line = reader.readline().decode().strip()
        if not line:
            raise AssertionError(f"{name} exited at start: see {self.home / name}.log")
        return line

    def _wm_ready(self, openbox):
        if openbox.poll() is not None:
            raise AssertionError(f"openbox exited with status {openbox.returncode}")
        return self._root_window_list("_NET_SUPPORTING_WM_CHECK")

    def _root_window_list(self, name):
        out = self._run(["xprop", "-root", "-notype", name]).stdout
        return [int(v, 16) for v in re.findall(r"0x[0-9a-fA-F]+", out)]

    def _run(self, command, check=True, text=True):
        return subprocess.run(command, env=self.env, capture_output=True, check=check,
                              text=text, timeout=TOOL_TIMEOUT)
