// The platform-neutral half of keep-at-bottom: the push with its skip rule, and the timing of
// the periodic and focus-delayed pushes. The platform files supply the lowering itself.
#include "send_to_bottom.hpp"

#include "logging.hpp"
#include "panic.hpp"

#include <thread>
#include <utility>

namespace velomar::send_to_bottom {
namespace {

constexpr const char* TARGET = "velomar::send_to_bottom";

// Clears IS_CHANGING when the push ends, however it ends: a flag left set would skip every
// later push for good.
struct ChangeInProgress {
    ChangeInProgress() { IS_CHANGING.store(true); }
    ~ChangeInProgress() { IS_CHANGING.store(false); }
    ChangeInProgress(const ChangeInProgress&) = delete;
    ChangeInProgress& operator=(const ChangeInProgress&) = delete;
};

} // namespace

std::atomic<bool> IS_CHANGING{false};

void send_to_bottom(const std::function<void()>& lower_to_bottom)
{
    // A load and then a store, not one test-and-set: two pushes that race past the check both
    // lower the window, which is harmless; the flag only spares the window system the pushes
    // that pile up behind a slow one.
    if (IS_CHANGING.load()) {
        return;
    }
    const ChangeInProgress change;
    lower_to_bottom();
}

void spawn_periodic_pushes(std::function<void()> push)
{
    auto spawned = spawn_thread([push = std::move(push)] {
        for (;;) {
            std::this_thread::sleep_for(PUSH_INTERVAL);
            push();
        }
    });
    if (!spawned) {
        panic("failed to spawn thread: " + spawned.error());
    }
}

void push_after_focus_change(std::function<void()> push)
{
    auto spawned = spawn_thread([push = std::move(push)] {
        std::this_thread::sleep_for(FOCUS_PUSH_DELAY);
        push();
    });
    if (!spawned) {
        logging::warn(TARGET, "send_to_bottom: failed to spawn thread for a delayed push: ",
                      spawned.error());
    }
}

} // namespace velomar::send_to_bottom
