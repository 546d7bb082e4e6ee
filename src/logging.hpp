// The process-wide log: one line per record on the standard error stream and in the log file,
// each destination with its own level, plus the panic hook that writes fatal errors to it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <source_location>
#include <sstream>
#include <string>
#include <string_view>

namespace velomar::logging {

// From most to least severe; a destination with level L takes L and everything more severe.
enum class Level : std::uint8_t { error = 1, warn, info, debug, trace };

struct Record {
    Level level;
    std::string_view target;
    std::string_view message;
    const char* file; // null when unknown
    std::optional<std::uint32_t> line;
    std::uint64_t thread; // thread_number() of the caller
};

struct UtcOffset {
    std::int32_t seconds; // east of UTC
};

inline constexpr char LEVEL_VARIABLE[] = "VELOMAR_LOG";
inline constexpr char LOG_FILE_PATH[] = "/rendak/log/velomar.log";

// One complete line, ending in "\n": local time stamp and level always, thread and target from
// debug on, the source location at trace. Colour codes around the level only when `colour`.
std::string format_line(const Record& record, std::chrono::system_clock::time_point now,
                        UtcOffset offset, bool colour);

// The terminal level selected by the level variable's value (null when unset): "error", "warn",
// "info" and "trace" exactly; anything else is debug.
Level terminal_level(const char* value);

// Whether the terminal gets colour: only on a console, with NO_COLOR unset and TERM not "dumb".
bool terminal_colour(bool is_console, const char* no_color, const char* term);

// What init() sets up; tests point it elsewhere.
struct Settings {
    Level terminal_level;
    bool terminal_colour;
    std::string file_path;
};

// Reads the level variable, NO_COLOR, TERM and the console state; the file is LOG_FILE_PATH.
Settings settings_from_environment();

// Sets the facility up: the local offset (fixed from now on), the terminal destination, the log
// file at debug (or a warning and the terminal alone when it cannot be opened), the panic hook,
// and the shell's log sink. Call once, on the main thread inside run_main, before anything logs;
// records made before are lost. A local offset that cannot be determined is a panic.
void init(const Settings& settings);
void init(); // init(settings_from_environment())

// Whether any destination takes records of `level`: one relaxed atomic load. Any thread.
bool enabled(Level level);

// Writes one record to each destination whose level takes it, holding that destination's lock
// for the line. Write failures are ignored. Any thread.
void write(Level level, std::string_view target, std::string_view message,
           const std::source_location& location);

// The calling thread's number in log lines: the first thread to ask (init's) is 1, then 2, 3...
std::uint64_t thread_number();

// A record's target and the place of the logging call; built implicitly from the target name.
struct Target {
    std::string_view name;
    std::source_location location;
    // Implicit on purpose: callers write info("velomar", ...), and the call site is recorded.
    Target(const char* target_name, std::source_location call_site = std::source_location::current())
        : name(target_name), location(call_site)
    {
    }
};

namespace detail {
template <typename... Parts>
void log(Level level, const Target& target, const Parts&... parts)
{
    if (!enabled(level)) {
        return; // nothing is formatted for a record no destination takes
    }
    std::ostringstream message;
    (message << ... << parts);
    write(level, target.name, std::move(message).str(), target.location);
}
} // namespace detail

// The message is the parts streamed one after another (note: a std::uint8_t streams as a
// character; widen it first). Any thread.
template <typename... Parts>
void error(Target target, const Parts&... parts)
{
    detail::log(Level::error, target, parts...);
}
template <typename... Parts>
void warn(Target target, const Parts&... parts)
{
    detail::log(Level::warn, target, parts...);
}
template <typename... Parts>
void info(Target target, const Parts&... parts)
{
    detail::log(Level::info, target, parts...);
}
template <typename... Parts>
void debug(Target target, const Parts&... parts)
{
    detail::log(Level::debug, target, parts...);
}
template <typename... Parts>
void trace(Target target, const Parts&... parts)
{
    detail::log(Level::trace, target, parts...);
}

} // namespace velomar::logging
