// The close guard: ordinary close requests of the main window are refused; only a burst of
// seven within three seconds gets through.
#pragma once

#include "shell/window.hpp"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

namespace velomar {

struct CloseGuard {
    using Clock = std::chrono::steady_clock;

    std::optional<Clock::time_point> first_attempt; // first request of the current series
    std::uint32_t attempts = 0;                     // requests in the series, the first included

    // Records one close request made at `now` and logs the decision. True: let it close.
    bool attempt_close(Clock::time_point now);
    bool attempt_close() { return attempt_close(Clock::now()); }
};

struct LockedCloseGuard {
    std::mutex mutex;
    CloseGuard guard;
};

// The one guard of the process; only the window-event handler uses it.
extern LockedCloseGuard CLOSE_GUARD;

// The window-event handler (event-loop thread): refuses close requests of the window
// labelled "main" unless the guard lets them through; ignores everything else.
void on_window_event(shell::Window& window, shell::WindowEvent& event);

} // namespace velomar
