// The shell's logging seam: the shell reports through whatever facility the application
// installs here, so its records land in the application's own destinations.
#pragma once

#include <source_location>
#include <string_view>

namespace shell::log {

enum class Level { error, warn, info, debug, trace };

// The application's logging facility. Both functions are called from any thread.
struct Sink {
    bool (*enabled)(Level level);
    void (*write)(Level level, std::string_view target, std::string_view message,
                  const std::source_location& location);
};

// Installs the facility; call once, before the application is built. Without a sink the
// shell's records are dropped.
void set_sink(Sink sink);

bool enabled(Level level);
void write(Level level, std::string_view target, std::string_view message,
           const std::source_location& location = std::source_location::current());

} // namespace shell::log
