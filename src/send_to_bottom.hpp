// Keep-at-bottom: the main window stays behind every other window. A push at install, a push
// every 2 s, a push 100 ms after each focus change, and a per-platform watch on restacks.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>

namespace shell {
class Window;
}

namespace velomar::send_to_bottom {

// True while a push is lowering the window; a push that finds it set is skipped.
extern std::atomic<bool> IS_CHANGING;

inline constexpr std::chrono::seconds PUSH_INTERVAL{2};
inline constexpr std::chrono::milliseconds FOCUS_PUSH_DELAY{100};

// Installs keep-at-bottom on `window`, once, on the event-loop thread, right after the window
// is built; the threads it starts run until the process ends. Failing to get the window's
// native handle, or to start a thread, is a panic. A handle of a kind the platform code cannot
// restack (a Wayland session), or a window system it cannot reach, is logged as an error and
// nothing is installed: the program runs on with an ordinary window.
void install(shell::Window& window);

// One push: runs `lower_to_bottom` with IS_CHANGING set, or returns at once when another push
// is under way (the push is dropped, not queued). `lower_to_bottom` must be best-effort and
// report nothing. Any thread.
void send_to_bottom(const std::function<void()>& lower_to_bottom);

// Starts the detached thread that runs `push` every PUSH_INTERVAL for the rest of the process.
// A thread that cannot be started is a panic. Any thread.
void spawn_periodic_pushes(std::function<void()> push);

// Starts a detached thread that runs `push` once after FOCUS_PUSH_DELAY; returns at once. A
// thread that cannot be started is logged as a warning and skipped: the periodic push makes up
// for it. Any thread.
void push_after_focus_change(std::function<void()> push);

} // namespace velomar::send_to_bottom
