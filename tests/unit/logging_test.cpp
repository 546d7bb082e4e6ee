// The log: the line format on a fixed clock, the terminal level and colour rules, thread
// numbers, and (in child processes, since init is once per process) the two destinations.
#include "logging.hpp"

#include "panic.hpp"

#include <shell/log.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <set>
#include <thread>
#include <vector>

namespace velomar::logging {
namespace {

namespace chrono = std::chrono;
using testing::HasSubstr;
using testing::Not;
using Text = testing::Matcher<const std::string&>;

chrono::system_clock::time_point at(chrono::year_month_day date, chrono::nanoseconds time_of_day)
{
    return chrono::sys_days{date} + time_of_day;
}

// 2026-02-17 09:05:03.041207999 UTC: the nanoseconds must be dropped, not rounded.
const auto MORNING = at(chrono::year{2026} / 2 / 17, chrono::hours{9} + chrono::minutes{5} +
                                                          chrono::seconds{3} + chrono::nanoseconds{41'207'999});

struct FormatCase {
    const char* name;
    Record record;
    chrono::system_clock::time_point now;
    std::int32_t offset;
    bool colour;
    std::string expected;
};

TEST(FormatLine, FieldsByLevelOnAFixedClock)
{
    const FormatCase cases[] = {
        {"info: time, level, message",
         {Level::info, "velomar::quit_file", "stale quit file found, removing it", "src/quit_file.cpp", 41, 1},
         MORNING, 0, false,
         "2026-02-17 09:05:03.041207 [INFO] stale quit file found, removing it\n"},
        {"error and warn have no thread or target either",
         {Level::error, "panic", "boom", nullptr, std::nullopt, 3},
         MORNING, 0, false,
         "2026-02-17 09:05:03.041207 [ERROR] boom\n"},
        {"warn",
         {Level::warn, "velomar::logging", "careful", nullptr, std::nullopt, 1},
         MORNING, 0, false,
         "2026-02-17 09:05:03.041207 [WARN] careful\n"},
        {"debug adds thread and target",
         {Level::debug, "velomar", "args: Args { }", "src/lib.cpp", 88, 1},
         MORNING, 0, false,
         "2026-02-17 09:05:03.041207 [DEBUG] (1) velomar: args: Args { }\n"},
        {"trace adds the location",
         {Level::trace, "shell::gtk", "event", "shell/src/gtk/app_gtk.cpp", 120, 12},
         MORNING, 0, false,
         "2026-02-17 09:05:03.041207 [TRACE] (12) shell::gtk: [shell/src/gtk/app_gtk.cpp:120] event\n"},
        {"trace with an unknown location",
         {Level::trace, "shell", "event", nullptr, std::nullopt, 2},
         MORNING, 0, false,
         "2026-02-17 09:05:03.041207 [TRACE] (2) shell: [<unknown>:<unknown>] event\n"},
        {"a multi-line message continues without prefix",
         {Level::error, "panic", "first\n  0: frame", nullptr, std::nullopt, 1},
         MORNING, 0, false,
         "2026-02-17 09:05:03.041207 [ERROR] first\n  0: frame\n"},
        {"positive offset",
         {Level::info, "velomar", "m", nullptr, std::nullopt, 1},
         MORNING, 3600, false,
         "2026-02-17 10:05:03.041207 [INFO] m\n"},
        {"half-hour offset into the next year",
         {Level::info, "velomar", "m", nullptr, std::nullopt, 1},
         at(chrono::year{2025} / 12 / 31, chrono::hours{20}), 19800, false,
         "2026-01-01 01:30:00.000000 [INFO] m\n"},
        {"negative offset into the previous day and month",
         {Level::info, "velomar", "m", nullptr, std::nullopt, 1},
         at(chrono::year{2026} / 3 / 1, chrono::minutes{30} + chrono::microseconds{5}), -3600, false,
         "2026-02-28 23:30:00.000005 [INFO] m\n"},
        {"colour wraps the level field only",
         {Level::error, "panic", "boom", nullptr, std::nullopt, 1},
         MORNING, 0, true,
         "2026-02-17 09:05:03.041207 \x1b[31m[ERROR] \x1b[0mboom\n"},
        {"warn is yellow",
         {Level::warn, "velomar", "m", nullptr, std::nullopt, 1},
         MORNING, 0, true,
         "2026-02-17 09:05:03.041207 \x1b[33m[WARN] \x1b[0mm\n"},
        {"info is blue",
         {Level::info, "velomar", "m", nullptr, std::nullopt, 1},
         MORNING, 0, true,
         "2026-02-17 09:05:03.041207 \x1b[34m[INFO] \x1b[0mm\n"},
        {"debug is cyan",
         {Level::debug, "velomar", "m", nullptr, std::nullopt, 1},
         MORNING, 0, true,
         "2026-02-17 09:05:03.041207 \x1b[36m[DEBUG] \x1b[0m(1) velomar: m\n"},
        {"trace is white",
         {Level::trace, "velomar", "m", "f.cpp", 1, 1},
         MORNING, 0, true,
         "2026-02-17 09:05:03.041207 \x1b[37m[TRACE] \x1b[0m(1) velomar: [f.cpp:1] m\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(format_line(c.record, c.now, UtcOffset{c.offset}, c.colour), c.expected);
    }
}

TEST(TerminalLevel, OnlyExactLowerCaseWordsSelect)
{
    const struct {
        const char* value;
        Level level;
    } cases[] = {
        {nullptr, Level::debug}, {"error", Level::error}, {"warn", Level::warn},
        {"info", Level::info},   {"trace", Level::trace}, {"debug", Level::debug},
        {"", Level::debug},      {"INFO", Level::debug},  {"Info", Level::debug},
        {"off", Level::debug},   {"info ", Level::debug}, {"warning", Level::debug},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value != nullptr ? c.value : "<unset>");
        EXPECT_EQ(terminal_level(c.value), c.level);
    }
}

TEST(TerminalColour, ConsoleOnlyAndNeitherNoColorNorDumb)
{
    const struct {
        bool console;
        const char* no_color;
        const char* term;
        bool colour;
    } cases[] = {
        {true, nullptr, "xterm-256color", true},
        {true, nullptr, nullptr, true},
        {false, nullptr, "xterm", false},
        {true, "1", "xterm", false},
        {true, "", "xterm", false}, // set, even if empty
        {true, nullptr, "dumb", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.console << " NO_COLOR=" << (c.no_color ? c.no_color : "<unset>")
                                        << " TERM=" << (c.term ? c.term : "<unset>"));
        EXPECT_EQ(terminal_colour(c.console, c.no_color, c.term), c.colour);
    }
}

TEST(ThreadNumber, FirstCallerIsOneThenOnePerThread)
{
    // Nothing in this process has asked before: the test's main thread comes first.
    EXPECT_EQ(thread_number(), 1u);
    EXPECT_EQ(thread_number(), 1u);
    std::array<std::uint64_t, 3> numbers{};
    std::vector<std::thread> threads;
    for (auto& number : numbers) {
        threads.emplace_back([&number] {
            number = thread_number();
            EXPECT_EQ(thread_number(), number); // stable for the thread's life
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(std::set<std::uint64_t>(numbers.begin(), numbers.end()), (std::set<std::uint64_t>{2, 3, 4}));
}

TEST(Enabled, NothingBeforeInit)
{
    EXPECT_FALSE(enabled(Level::error));
    EXPECT_FALSE(shell::log::enabled(shell::log::Level::error));
}

// init() runs in a forked child per case; the parent then reads the file the child wrote.
class LogDestinations : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "velomar-logging-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_directory = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_directory); }

    std::string log_path() const { return (m_directory / "velomar.log").string(); }

    std::string log_file() const
    {
        std::ifstream file(log_path(), std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return std::move(text).str();
    }

    std::filesystem::path m_directory;
};

// One record at every level from the program, and two from the shell through its sink.
void log_one_of_each()
{
    error("velomar", "program error");
    warn("velomar", "program warn");
    info("velomar", "program info");
    debug("velomar", "program debug");
    trace("velomar", "program trace");
    shell::log::write(shell::log::Level::warn, "shell::gtk", "shell warn");
    shell::log::write(shell::log::Level::debug, "shell::gtk", "shell debug");
}

constexpr std::array<std::string_view, 5> LEVEL_NAMES{"error", "warn", "info", "debug", "trace"};

TEST_F(LogDestinations, TerminalFollowsItsLevelWhileTheFileStaysAtDebug)
{
    for (std::size_t index = 0; index < LEVEL_NAMES.size(); ++index) {
        const auto terminal = static_cast<Level>(index + 1);
        SCOPED_TRACE(LEVEL_NAMES[index]);
        std::vector<Text> on_terminal;
        for (std::size_t other = 0; other < LEVEL_NAMES.size(); ++other) {
            const auto message = "program " + std::string(LEVEL_NAMES[other]);
            on_terminal.push_back(other <= index ? Text(HasSubstr(message)) : Not(HasSubstr(message)));
        }
        on_terminal.push_back(index >= 1 ? Text(HasSubstr("shell warn")) : Not(HasSubstr("shell warn")));
        on_terminal.push_back(HasSubstr("\x1b[")); // colour asked for, and given, on the terminal
        EXPECT_EXIT(
            {
                init(Settings{.terminal_level = terminal, .terminal_colour = true, .file_path = log_path()});
                log_one_of_each();
                std::_Exit(0);
            },
            testing::ExitedWithCode(0), testing::AllOfArray(on_terminal));

        const auto file = log_file();
        EXPECT_THAT(file, HasSubstr("[ERROR] program error\n"));
        EXPECT_THAT(file, HasSubstr("[WARN] program warn\n"));
        EXPECT_THAT(file, HasSubstr("[INFO] program info\n"));
        EXPECT_THAT(file, HasSubstr("[DEBUG] (1) velomar: program debug\n"));
        EXPECT_THAT(file, HasSubstr("[WARN] shell warn\n"));
        EXPECT_THAT(file, HasSubstr("[DEBUG] (1) shell::gtk: shell debug\n"));
        EXPECT_THAT(file, Not(HasSubstr("program trace")));
        EXPECT_THAT(file, Not(HasSubstr("\x1b")));
        std::filesystem::remove(log_path());
    }
}

TEST_F(LogDestinations, TraceOnTheTerminalShowsTheCallSite)
{
    EXPECT_EXIT(
        {
            init(Settings{.terminal_level = Level::trace, .terminal_colour = false, .file_path = log_path()});
            trace("velomar", "trace line");
            std::_Exit(0);
        },
        testing::ExitedWithCode(0),
        testing::ContainsRegex(R"(\[TRACE\] \(1\) velomar: \[[^]]*logging_test\.cpp:[0-9]+\] trace line)"));
}

TEST_F(LogDestinations, AppendsToAnExistingFile)
{
    {
        std::ofstream(log_path()) << "an earlier line\n";
    }
    EXPECT_EXIT(
        {
            init(Settings{.terminal_level = Level::error, .terminal_colour = false, .file_path = log_path()});
            info("velomar", "a new line");
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), testing::_);
    EXPECT_THAT(log_file(), testing::MatchesRegex("an earlier line\n[-0-9]+ [:.0-9]+ \\[INFO\\] a new line\n"));
}

TEST_F(LogDestinations, MissingDirectoryFallsBackToTheTerminal)
{
    const auto missing = m_directory / "missing";
    const auto path = (missing / "velomar.log").string();
    EXPECT_EXIT(
        {
            init(Settings{.terminal_level = Level::debug, .terminal_colour = false, .file_path = path});
            info("velomar", "still logging");
            std::_Exit(0);
        },
        testing::ExitedWithCode(0),
        testing::AllOf(HasSubstr("[WARN] could not open log file " + path + ", logging to terminal only\n"),
                       HasSubstr("[INFO] still logging\n")));
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// Points the standard error stream at a pipe nobody reads: writes to it fail with EPIPE.
void break_standard_error()
{
    std::array<int, 2> pipe_ends{};
    ASSERT_EQ(pipe(pipe_ends.data()), 0);
    (void)close(pipe_ends[0]);
    (void)dup2(pipe_ends[1], STDERR_FILENO);
}

TEST_F(LogDestinations, ClosedTerminalDoesNotStopTheProgram)
{
    EXPECT_EXIT(
        {
            break_standard_error();
            init(Settings{.terminal_level = Level::debug, .terminal_colour = false, .file_path = log_path()});
            error("velomar", "lost on the terminal");
            info("velomar", "kept in the file");
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), testing::_);
    EXPECT_THAT(log_file(), HasSubstr("[INFO] kept in the file\n"));
}

TEST_F(LogDestinations, PanicOnAnotherThreadIsLoggedAndEndsOnlyThatThread)
{
    EXPECT_EXIT(
        {
            init(Settings{.terminal_level = Level::error, .terminal_colour = false, .file_path = log_path()});
            const auto result = run_on_thread<int>([]() -> int { panic("boom"); }, {});
            info("velomar", result.error());
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), HasSubstr("[ERROR] thread '<unnamed>' panicked at 'boom': "));
    const auto file = log_file();
    EXPECT_THAT(file, testing::ContainsRegex("\\[ERROR\\] thread '<unnamed>' panicked at 'boom': "
                                             "[^\n]*logging_test\\.cpp:[0-9]+\n  0: "));
    EXPECT_THAT(file, HasSubstr("[INFO] panicked\n"));
}

} // namespace
} // namespace velomar::logging
