// The close guard and the window-event handler it sits in.
#include "close_prevention.hpp"

#include "logging.hpp"

namespace velomar {
namespace {

constexpr double SERIES_SECONDS = 3.0;
constexpr std::uint32_t REFUSED_PER_SERIES = 6;
constexpr const char* TARGET = "velomar::close_prevention";

} // namespace

LockedCloseGuard CLOSE_GUARD;

bool CloseGuard::attempt_close(Clock::time_point now)
{
    const auto seconds_since_first = [&] {
        return now > *first_attempt ? std::chrono::duration<double>(now - *first_attempt).count()
                                    : 0.0;
    };
    if (first_attempt && seconds_since_first() <= SERIES_SECONDS) {
        ++attempts;
        if (attempts > REFUSED_PER_SERIES) {
            logging::info(TARGET, "close guard: allowing close after ", attempts, " attempts");
            return true;
        }
    } else {
        first_attempt = now;
        attempts = 1;
    }
    logging::info(TARGET, "close guard: preventing close (attempt ", attempts, ")");
    return false;
}

void on_window_event(shell::Window& window, shell::WindowEvent& event)
{
    if (event.kind() != shell::WindowEvent::Kind::close_requested || window.label() != "main") {
        return;
    }
    std::lock_guard lock(CLOSE_GUARD.mutex);
    if (!CLOSE_GUARD.guard.attempt_close()) {
        event.prevent_close();
    }
}

} // namespace velomar
