// The fatal-error path: what the hook is told, which thread a panic ends, the main thread's
// exit status 101, std::terminate, and the thread starters' names, stacks and failures.
#include "panic.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace velomar {
namespace {

using testing::HasSubstr;

struct Report {
    std::string thread_name;
    std::string message;
    std::string file; // "" when none
    std::optional<std::uint32_t> line;
    std::string stack_trace;
};

// The hook the tests install: records each report for the test to inspect.
class Reports {
public:
    static void hook(std::string_view thread_name, std::string_view message, const char* file,
                     std::optional<std::uint32_t> line, std::string_view stack_trace)
    {
        const std::lock_guard lock(s_mutex);
        s_reports.push_back({std::string(thread_name), std::string(message), file ? file : "", line,
                             std::string(stack_trace)});
        s_changed.notify_all();
    }

    static void clear()
    {
        const std::lock_guard lock(s_mutex);
        s_reports.clear();
    }

    // Waits (with a deadline) until `count` reports have arrived, and returns them all.
    static std::vector<Report> wait_for(std::size_t count)
    {
        std::unique_lock lock(s_mutex);
        s_changed.wait_for(lock, std::chrono::seconds(10), [&] { return s_reports.size() >= count; });
        return s_reports;
    }

private:
    static inline std::mutex s_mutex;
    static inline std::condition_variable s_changed;
    static inline std::vector<Report> s_reports;
};

class PanicTest : public testing::Test {
protected:
    void SetUp() override
    {
        set_panic_hook(&Reports::hook);
        Reports::clear();
    }
};

TEST(DescribePanic, LineThenTrace)
{
    EXPECT_EQ(describe_panic("main", "boom", "src/lib.cpp", 42, ""), "thread 'main' panicked at 'boom': src/lib.cpp:42");
    EXPECT_EQ(describe_panic("<unnamed>", "it's", nullptr, std::nullopt, "  0: f()\n  1: g()"),
              "thread '<unnamed>' panicked at 'it's': <unknown>:<unknown>\n  0: f()\n  1: g()");
}

TEST_F(PanicTest, ReportsOnceThenThrowsPastStandardHandlers)
{
    const auto line = static_cast<std::uint32_t>(__LINE__ + 3);
    try {
        try {
            panic("state not handled");
        } catch (const std::exception&) {
            ADD_FAILURE() << "a panic must not look like a std::exception";
        }
    } catch (const Panic& raised) {
        EXPECT_EQ(raised.message, "state not handled");
        report_escaped(std::current_exception()); // already reported: nothing more
    }
    const auto reports = Reports::wait_for(1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].thread_name, "main");
    EXPECT_EQ(reports[0].message, "state not handled");
    EXPECT_EQ(reports[0].file, __FILE__);
    EXPECT_EQ(reports[0].line, line);
    // Demangled, innermost first, one frame a line.
    EXPECT_THAT(reports[0].stack_trace, testing::StartsWith("  0: "));
    EXPECT_THAT(reports[0].stack_trace, HasSubstr("velomar::panic("));
    EXPECT_THAT(reports[0].stack_trace, HasSubstr("\n  1: "));
}

TEST_F(PanicTest, EscapedExceptionsAreReportedByKind)
{
    const struct {
        const char* name;
        std::exception_ptr error;
        std::string message;
    } cases[] = {
        {"standard exception", std::make_exception_ptr(std::runtime_error("bad state")), "bad state"},
        {"anything else", std::make_exception_ptr(42), "exception of unknown type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reports::clear();
        report_escaped(c.error);
        const auto reports = Reports::wait_for(1);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].message, c.message);
        EXPECT_EQ(reports[0].file, "");
        EXPECT_EQ(reports[0].line, std::nullopt);
    }
    Reports::clear();
    report_escaped(nullptr);
    EXPECT_TRUE(Reports::wait_for(0).empty());
}

TEST_F(PanicTest, PanicOnAnotherThreadEndsOnlyThatThread)
{
    std::atomic<bool> went_on{false};
    ASSERT_TRUE(spawn_thread([&] {
        panic("worker broke");
        went_on = true; // never reached
    }));
    ASSERT_TRUE(spawn_thread([] { throw std::logic_error("worker threw"); }, {.name = "named", .stack_size = {}}));
    auto reports = Reports::wait_for(2);
    ASSERT_EQ(reports.size(), 2u);
    std::ranges::sort(reports, {}, &Report::message);
    EXPECT_EQ(reports[0].thread_name, "<unnamed>");
    EXPECT_EQ(reports[0].message, "worker broke");
    EXPECT_EQ(reports[1].thread_name, "named");
    EXPECT_EQ(reports[1].message, "worker threw");
    EXPECT_FALSE(went_on);
    // This thread, the process's main thread, runs on.
    EXPECT_EQ(current_thread_name(), "main");
}

TEST_F(PanicTest, ConfigurationThreadIsNamedWithAnEightMebibyteStack)
{
    constexpr std::size_t EIGHT_MIB = 8 * 1024 * 1024;
    struct Seen {
        std::string name;
        std::string os_name;
        std::size_t stack_size;
    };
    const auto seen = run_on_thread<Seen>(
        [] {
            pthread_attr_t attributes;
            std::size_t stack_size = 0;
            if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
                (void)pthread_attr_getstacksize(&attributes, &stack_size);
                (void)pthread_attr_destroy(&attributes);
            }
            std::array<char, 16> os_name{};
            (void)pthread_getname_np(pthread_self(), os_name.data(), os_name.size());
            return Seen{std::string(current_thread_name()), os_name.data(), stack_size};
        },
        {.name = "velomar-configuration", .stack_size = EIGHT_MIB});
    ASSERT_TRUE(seen.has_value()) << seen.error();
    EXPECT_EQ(seen->name, "velomar-configuration");
    EXPECT_EQ(seen->os_name, "velomar-configu"); // the system keeps 15 bytes
    EXPECT_GE(seen->stack_size, EIGHT_MIB);
}

TEST_F(PanicTest, ThreadFailuresAreTold)
{
    const auto panicked = run_on_thread<int>([]() -> int { panic("no configuration"); }, {.name = "config", .stack_size = {}});
    ASSERT_FALSE(panicked.has_value());
    EXPECT_EQ(panicked.error(), THREAD_PANICKED);
    const auto reports = Reports::wait_for(1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].thread_name, "config");

    // A stack below the system's minimum cannot be had.
    const ThreadOptions impossible{.name = {}, .stack_size = 1};
    const auto not_started = run_on_thread<int>([] { return 1; }, impossible);
    ASSERT_FALSE(not_started.has_value());
    EXPECT_EQ(not_started.error(), "Invalid argument");
    const auto not_spawned = spawn_thread([] {}, impossible);
    ASSERT_FALSE(not_spawned.has_value());
    EXPECT_EQ(not_spawned.error(), "Invalid argument");
}

// For the child processes whose standard error stream a test reads.
void print_report(std::string_view thread_name, std::string_view message, const char* file,
                  std::optional<std::uint32_t> line, std::string_view stack_trace)
{
    const auto text = describe_panic(thread_name, message, file, line, stack_trace) + "\n";
    (void)std::fputs(text.c_str(), stderr);
}

int count_reports(const std::string& text)
{
    int count = 0;
    for (auto at = text.find("panicked at"); at != std::string::npos; at = text.find("panicked at", at + 1)) {
        ++count;
    }
    return count;
}

TEST_F(PanicTest, RunMainEndsTheProcessWithItsStatus)
{
    const struct {
        const char* name;
        void (*body)();
        int status;
        std::string report; // empty: none expected
    } cases[] = {
        {"body returns", [] {}, 0, ""},
        {"panic", [] { panic("fatal"); }, 101, "thread 'main' panicked at 'fatal': "},
        {"standard exception", [] { throw std::runtime_error("escaped"); }, 101,
         "thread 'main' panicked at 'escaped': <unknown>:<unknown>\n"},
        {"other exception", [] { throw 7; }, 101, "thread 'main' panicked at 'exception of unknown type'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reported = c.report.empty()
                                  ? testing::Matcher<const std::string&>(testing::StrEq(""))
                                  : testing::AllOf(HasSubstr(c.report),
                                                   testing::ResultOf(&count_reports, 1)); // once only
        EXPECT_EXIT(
            {
                set_panic_hook(&print_report);
                run_main(c.body);
            },
            testing::ExitedWithCode(c.status), reported);
    }
}

TEST_F(PanicTest, TerminateReportsThenAborts)
{
    EXPECT_EXIT(
        {
            set_panic_hook(&print_report);
            try {
                throw std::runtime_error("nobody caught this");
            } catch (...) {
                std::terminate();
            }
        },
        testing::KilledBySignal(SIGABRT), HasSubstr("thread 'main' panicked at 'nobody caught this'"));
}

} // namespace
} // namespace velomar
