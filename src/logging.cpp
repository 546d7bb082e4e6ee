// The logging facility: the line format, the two destinations with their levels and locks,
// init, and the hooks that route panics and the shell's records into it.
#include "logging.hpp"

#include "log_output.hpp"
#include "panic.hpp"

#include <shell/log.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

namespace velomar::logging {
namespace {

namespace chrono = std::chrono;

struct LevelStyle {
    std::string_view word;
    std::string_view colour; // terminal escape sequence
};

// Indexed by the level's value minus one.
constexpr std::array<LevelStyle, 5> LEVEL_STYLES{{
    // word     colour
    {"ERROR", "\x1b[31m"}, // red
    {"WARN", "\x1b[33m"},  // yellow
    {"INFO", "\x1b[34m"},  // blue
    {"DEBUG", "\x1b[36m"}, // cyan
    {"TRACE", "\x1b[37m"}, // white
}};
constexpr std::string_view COLOUR_RESET = "\x1b[0m";
constexpr std::string_view UNKNOWN = "<unknown>";
constexpr char LOGGING_TARGET[] = "velomar::logging";
constexpr std::string_view PANIC_TARGET = "panic";

const LevelStyle& style(Level level)
{
    return LEVEL_STYLES[static_cast<std::size_t>(level) - 1];
}

void append_time_stamp(std::string& line, chrono::system_clock::time_point now, UtcOffset offset)
{
    const auto local = chrono::floor<chrono::microseconds>(now) + chrono::seconds(offset.seconds);
    const auto day = chrono::floor<chrono::days>(local);
    const chrono::year_month_day date{day};
    const chrono::hh_mm_ss time{local - day};
    std::array<char, 48> text{};
    const int length = std::snprintf(
        text.data(), text.size(), "%04d-%02u-%02u %02d:%02d:%02d.%06lld ", static_cast<int>(date.year()),
        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
        static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
        static_cast<int>(time.seconds().count()), static_cast<long long>(time.subseconds().count()));
    line.append(text.data(), static_cast<std::size_t>(std::max(length, 0)));
}

struct Destination {
    Destination(Level destination_level, bool with_colour, LogOutput destination_output)
        : level(destination_level), colour(with_colour), output(destination_output)
    {
    }

    Level level;
    bool colour;
    LogOutput output;
    std::mutex mutex; // held for one line
};

struct Facility {
    UtcOffset offset;
    Destination terminal;
    std::unique_ptr<Destination> file; // null when the log file could not be opened
};

// Published once by init and never freed: any thread may log until the process ends.
std::atomic<Facility*> FACILITY{nullptr};
// The most verbose level any destination takes; 0, nothing, before init.
std::atomic<std::uint8_t> THRESHOLD{0};
std::atomic<std::uint64_t> NEXT_THREAD_NUMBER{1};
thread_local std::uint64_t THREAD_NUMBER = 0;

void offer(Destination& destination, const Record& record, UtcOffset offset)
{
    if (record.level > destination.level) {
        return;
    }
    const std::lock_guard lock(destination.mutex);
    // The time is read under the lock so that each destination's lines stay in time order.
    destination.output.write(format_line(record, chrono::system_clock::now(), offset, destination.colour));
}

void write_record(Level level, std::string_view target, std::string_view message, const char* file,
                  std::optional<std::uint32_t> line)
{
    Facility* facility = FACILITY.load(std::memory_order_acquire);
    if (facility == nullptr || !enabled(level)) {
        return;
    }
    const Record record{level, target, message, file, line, thread_number()};
    offer(facility->terminal, record, facility->offset);
    if (facility->file) {
        offer(*facility->file, record, facility->offset);
    }
}

void log_panic(std::string_view thread_name, std::string_view message, const char* file,
               std::optional<std::uint32_t> line, std::string_view stack_trace)
{
    write_record(Level::error, PANIC_TARGET, describe_panic(thread_name, message, file, line, stack_trace),
                 file, line);
}

Level from_shell(shell::log::Level level)
{
    switch (level) {
    case shell::log::Level::error: return Level::error;
    case shell::log::Level::warn: return Level::warn;
    case shell::log::Level::info: return Level::info;
    case shell::log::Level::debug: return Level::debug;
    case shell::log::Level::trace: return Level::trace;
    }
    return Level::trace; // not reached: every level is listed above
}

bool shell_enabled(shell::log::Level level)
{
    return enabled(from_shell(level));
}

void shell_write(shell::log::Level level, std::string_view target, std::string_view message,
                 const std::source_location& location)
{
    write(from_shell(level), target, message, location);
}

} // namespace

std::string format_line(const Record& record, chrono::system_clock::time_point now, UtcOffset offset,
                        bool colour)
{
    std::string line;
    line.reserve(64 + record.target.size() + record.message.size());
    append_time_stamp(line, now, offset);
    const auto& level_style = style(record.level);
    if (colour) {
        line += level_style.colour;
    }
    line += '[';
    line += level_style.word;
    line += "] ";
    if (colour) {
        line += COLOUR_RESET;
    }
    if (record.level >= Level::debug) {
        line += '(';
        line += std::to_string(record.thread);
        line += ") ";
        line += record.target;
        line += ": ";
    }
    if (record.level >= Level::trace) {
        line += '[';
        line += record.file != nullptr ? std::string_view(record.file) : UNKNOWN;
        line += ':';
        line += record.line ? std::to_string(*record.line) : std::string(UNKNOWN);
        line += "] ";
    }
    line += record.message;
    line += '\n';
    return line;
}

Level terminal_level(const char* value)
{
    constexpr std::array<std::pair<std::string_view, Level>, 4> WORDS{{
        {"error", Level::error},
        {"warn", Level::warn},
        {"info", Level::info},
        {"trace", Level::trace},
    }};
    if (value != nullptr) {
        for (const auto& [word, level] : WORDS) {
            if (word == value) {
                return level;
            }
        }
    }
    return Level::debug;
}

bool terminal_colour(bool is_console, const char* no_color, const char* term)
{
    return is_console && no_color == nullptr && (term == nullptr || std::strcmp(term, "dumb") != 0);
}

Settings settings_from_environment()
{
    return Settings{
        .terminal_level = terminal_level(std::getenv(LEVEL_VARIABLE)),
        .terminal_colour =
            terminal_colour(standard_error_is_console(), std::getenv("NO_COLOR"), std::getenv("TERM")),
        .file_path = LOG_FILE_PATH,
    };
}

void init(const Settings& settings)
{
    (void)thread_number(); // the main thread is thread 1
    const auto offset = local_utc_offset_seconds();
    if (!offset) {
        panic("setting time offset to local should never fail");
    }
    ignore_broken_pipes();
    const auto file = LogOutput::open_append(settings.file_path);
    auto* facility = new Facility{
        UtcOffset{*offset},
        Destination(settings.terminal_level, settings.terminal_colour, LogOutput::standard_error()),
        file ? std::make_unique<Destination>(Level::debug, false, *file) : nullptr,
    };
    FACILITY.store(facility, std::memory_order_release);
    const Level threshold = file ? std::max(settings.terminal_level, Level::debug) : settings.terminal_level;
    THRESHOLD.store(static_cast<std::uint8_t>(threshold), std::memory_order_relaxed);
    if (!file) {
        warn(LOGGING_TARGET, "could not open log file ", settings.file_path, ", logging to terminal only");
    }
    set_panic_hook(&log_panic);
    shell::log::set_sink({.enabled = &shell_enabled, .write = &shell_write});
}

void init()
{
    init(settings_from_environment());
}

bool enabled(Level level)
{
    return static_cast<std::uint8_t>(level) <= THRESHOLD.load(std::memory_order_relaxed);
}

void write(Level level, std::string_view target, std::string_view message, const std::source_location& location)
{
    const char* file = location.file_name();
    write_record(level, target, message, file != nullptr && *file != '\0' ? file : nullptr,
                 location.line() != 0 ? std::optional<std::uint32_t>(location.line()) : std::nullopt);
}

std::uint64_t thread_number()
{
    if (THREAD_NUMBER == 0) {
        THREAD_NUMBER = NEXT_THREAD_NUMBER.fetch_add(1, std::memory_order_relaxed);
    }
    return THREAD_NUMBER;
}

} // namespace velomar::logging
