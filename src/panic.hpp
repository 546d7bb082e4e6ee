// The one fatal-error mechanism ("panic"): report through the panic hook, then end the process
// with status 101 on the main thread, or end only the current thread elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <expected>
#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

namespace velomar {

// Thrown by panic() after the panic has been reported. Deliberately not a std::exception, so
// ordinary `catch (const std::exception&)` handlers never swallow it.
struct Panic {
    std::string message;
};

// Receives every panic, on the panicking thread. `file` may be null and `line` absent (an
// escaped exception has no location); `stack_trace` is empty when none could be captured.
using PanicHook = void (*)(std::string_view thread_name, std::string_view message, const char* file,
                           std::optional<std::uint32_t> line, std::string_view stack_trace);

// Reports a state the program does not handle, then throws Panic. Any thread.
[[noreturn]] void panic(std::string message,
                        const std::source_location& location = std::source_location::current());

// Replaces the hook (the default one writes the report to the standard error stream) and routes
// std::terminate through it: report, then abort. Any thread; meant for start-up.
void set_panic_hook(PanicHook hook);

// The report: "thread '<name>' panicked at '<message>': <file>:<line>", then on the following
// lines the stack trace if there is one. A missing file or line reads "<unknown>".
std::string describe_panic(std::string_view thread_name, std::string_view message, const char* file,
                           std::optional<std::uint32_t> line, std::string_view stack_trace);

// For catch (...) sites: reports an exception that escaped, with the current stack trace.
// A Panic was reported when raised and is skipped; a std::exception reports what(); anything
// else reports a fixed placeholder. A null pointer reports nothing.
void report_escaped(std::exception_ptr error);

// Runs the program on the main thread and ends the process when `body` is done: status 101 if
// an exception escaped it (reported once), otherwise 0. Stdio is flushed, then the process ends
// without running static destructors, which detached threads could still be using.
[[noreturn]] void run_main(const std::function<void()>& body);

struct ThreadOptions {
    std::optional<std::string> name;       // shown in panic reports; "<unnamed>" without one
    std::optional<std::size_t> stack_size; // in bytes; the system default without one
};

// Starts a detached thread running `body`. A panic or exception in it is reported and ends only
// that thread. Fails with the operating system's error text when the thread cannot be created.
std::expected<void, std::string> spawn_thread(std::function<void()> body, ThreadOptions options = {});

// The error of run_on_thread when the body panicked (already reported by the hook).
inline constexpr std::string_view THREAD_PANICKED = "panicked";

namespace detail {
// Runs `body` on a new thread and waits for it to end; fails only when it cannot be created.
std::expected<void, std::string> run_joined(std::function<void()> body, ThreadOptions options);
} // namespace detail

// Runs `body` on a new thread with the given options, waits for it, and returns its value.
// Fails with the operating system's error text when the thread cannot be created, and with
// THREAD_PANICKED when the body panicked or threw (reported on that thread).
template <typename T>
std::expected<T, std::string> run_on_thread(std::function<T()> body, ThreadOptions options)
{
    std::optional<T> result;
    auto finished = detail::run_joined([&] { result.emplace(body()); }, std::move(options));
    if (!finished) {
        return std::unexpected(std::move(finished.error()));
    }
    if (!result) {
        return std::unexpected(std::string(THREAD_PANICKED));
    }
    return std::move(*result);
}

// "main" on the main thread, the name the thread was started with, or "<unnamed>".
std::string_view current_thread_name();

} // namespace velomar
