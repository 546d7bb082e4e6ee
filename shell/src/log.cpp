// The shell's logging seam: forwards records to the sink the application installed, or drops
// them when there is none.
#include "shell/log.hpp"

#include <atomic>

namespace shell::log {
namespace {

// Two atomics rather than one locked Sink: records come from any thread and must never wait.
// set_sink publishes `write` before `enabled`, so a caller that sees `enabled` also sees `write`.
std::atomic<bool (*)(Level)> SINK_ENABLED{nullptr};
std::atomic<void (*)(Level, std::string_view, std::string_view, const std::source_location&)>
    SINK_WRITE{nullptr};

} // namespace

void set_sink(Sink sink)
{
    SINK_WRITE.store(sink.write, std::memory_order_release);
    SINK_ENABLED.store(sink.enabled, std::memory_order_release);
}

bool enabled(Level level)
{
    auto* sink_enabled = SINK_ENABLED.load(std::memory_order_acquire);
    return sink_enabled != nullptr && sink_enabled(level);
}

void write(Level level, std::string_view target, std::string_view message,
           const std::source_location& location)
{
    if (auto* sink_write = SINK_WRITE.load(std::memory_order_acquire)) {
        sink_write(level, target, message, location);
    }
}

} // namespace shell::log
