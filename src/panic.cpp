// The fatal-error path: reporting through the hook, the main-thread runner with its exit status
// 101, and the thread starter that confines a panic to its own thread.
#include "panic.hpp"

#include "stack_trace.hpp"

#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <thread>

namespace velomar {
namespace {

constexpr int PANIC_EXIT_STATUS = 101;
constexpr std::string_view UNKNOWN_EXCEPTION = "exception of unknown type";
constexpr std::string_view MAIN_THREAD_NAME = "main";
constexpr std::string_view UNNAMED_THREAD = "<unnamed>";
// Linux keeps 15 bytes of a thread's name (plus the terminating zero).
constexpr std::size_t OS_THREAD_NAME_MAX = 15;

// Static initialisation runs on the main thread, before main().
const std::thread::id MAIN_THREAD_ID = std::this_thread::get_id();

thread_local std::optional<std::string> THREAD_NAME;
thread_local bool REPORTING = false;

void report_on_stderr(std::string_view thread_name, std::string_view message, const char* file,
                      std::optional<std::uint32_t> line, std::string_view stack_trace)
{
    const auto text = describe_panic(thread_name, message, file, line, stack_trace) + "\n";
    (void)std::fwrite(text.data(), 1, text.size(), stderr); // nowhere else to report a failure
    (void)std::fflush(stderr);
}

std::atomic<PanicHook> HOOK{&report_on_stderr};

void report(std::string_view message, const char* file, std::optional<std::uint32_t> line)
{
    if (REPORTING) {
        // The hook itself failed fatally; reporting again would recurse.
        (void)std::fputs("panic while reporting a panic, aborting\n", stderr);
        std::abort();
    }
    REPORTING = true;
    try {
        HOOK.load()(current_thread_name(), message, file, line, capture_stack_trace(1));
    } catch (...) {
        // A hook that throws (out of memory) loses this report; the panic itself goes on.
    }
    REPORTING = false;
}

[[noreturn]] void on_terminate()
{
    if (const auto error = std::current_exception()) {
        report_escaped(error);
    } else {
        report("terminate called without an active exception", nullptr, std::nullopt);
    }
    std::abort();
}

[[noreturn]] void end_process(int status)
{
    (void)std::fflush(nullptr); // best effort: the status matters more than buffered text
    std::_Exit(status);
}

struct ThreadStart {
    std::function<void()> body;
    std::optional<std::string> name;
};

void* thread_main(void* raw_start)
{
    const std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(raw_start));
    THREAD_NAME = std::move(start->name);
    if (THREAD_NAME) {
        // Only for debuggers and ps; the full name stays in THREAD_NAME.
        (void)pthread_setname_np(pthread_self(), THREAD_NAME->substr(0, OS_THREAD_NAME_MAX).c_str());
    }
    try {
        start->body();
    } catch (...) {
        report_escaped(std::current_exception());
    }
    return nullptr;
}

enum class Detached { no, yes };

struct AttributesGuard {
    explicit AttributesGuard(pthread_attr_t* initialised) : attributes(initialised) {}
    AttributesGuard(const AttributesGuard&) = delete;
    AttributesGuard& operator=(const AttributesGuard&) = delete;
    ~AttributesGuard() { (void)pthread_attr_destroy(attributes); } // cannot fail once initialised

    pthread_attr_t* attributes;
};

std::expected<pthread_t, std::string> start_thread(std::function<void()> body, ThreadOptions options,
                                                   Detached detached)
{
    pthread_attr_t attributes;
    if (const int error = pthread_attr_init(&attributes); error != 0) {
        return std::unexpected(std::system_category().message(error));
    }
    const AttributesGuard attributes_guard(&attributes);
    if (options.stack_size) {
        if (const int error = pthread_attr_setstacksize(&attributes, *options.stack_size); error != 0) {
            return std::unexpected(std::system_category().message(error));
        }
    }
    if (detached == Detached::yes) {
        (void)pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED); // valid constant
    }
    auto start = std::make_unique<ThreadStart>(std::move(body), std::move(options.name));
    pthread_t thread{};
    if (const int error = pthread_create(&thread, &attributes, &thread_main, start.get()); error != 0) {
        return std::unexpected(std::system_category().message(error));
    }
    (void)start.release(); // the thread owns it now
    return thread;
}

} // namespace

void panic(std::string message, const std::source_location& location)
{
    report(message, location.file_name(), location.line());
    throw Panic{std::move(message)};
}

void set_panic_hook(PanicHook hook)
{
    HOOK.store(hook);
    std::set_terminate(&on_terminate);
}

std::string describe_panic(std::string_view thread_name, std::string_view message, const char* file,
                           std::optional<std::uint32_t> line, std::string_view stack_trace)
{
    std::string text = "thread '";
    text += thread_name;
    text += "' panicked at '";
    text += message;
    text += "': ";
    text += file != nullptr ? file : "<unknown>";
    text += ':';
    text += line ? std::to_string(*line) : "<unknown>";
    if (!stack_trace.empty()) {
        text += '\n';
        text += stack_trace;
    }
    return text;
}

void report_escaped(std::exception_ptr error)
{
    if (!error) {
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const Panic&) {
        // Reported where it was raised.
    } catch (const std::exception& exception) {
        report(exception.what(), nullptr, std::nullopt);
    } catch (...) {
        report(UNKNOWN_EXCEPTION, nullptr, std::nullopt);
    }
}

void run_main(const std::function<void()>& body)
{
    try {
        body();
    } catch (...) {
        report_escaped(std::current_exception());
        end_process(PANIC_EXIT_STATUS);
    }
    end_process(EXIT_SUCCESS);
}

std::expected<void, std::string> spawn_thread(std::function<void()> body, ThreadOptions options)
{
    const auto started = start_thread(std::move(body), std::move(options), Detached::yes);
    if (!started) {
        return std::unexpected(started.error());
    }
    return {};
}

std::expected<void, std::string> detail::run_joined(std::function<void()> body, ThreadOptions options)
{
    const auto started = start_thread(std::move(body), std::move(options), Detached::no);
    if (!started) {
        return std::unexpected(started.error());
    }
    (void)pthread_join(*started, nullptr); // cannot fail for a joinable thread we own
    return {};
}

std::string_view current_thread_name()
{
    if (THREAD_NAME) {
        return *THREAD_NAME;
    }
    return std::this_thread::get_id() == MAIN_THREAD_ID ? MAIN_THREAD_NAME : UNNAMED_THREAD;
}

} // namespace velomar
