// The log's operating-system side on POSIX systems: file descriptors, isatty and localtime_r.
#include "log_output.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

namespace velomar::logging {
namespace {

constexpr mode_t LOG_FILE_MODE = 0666; // narrowed by the umask, as for any new file

} // namespace

LogOutput LogOutput::standard_error()
{
    return LogOutput(STDERR_FILENO);
}

std::optional<LogOutput> LogOutput::open_append(const std::string& path)
{
    // O_APPEND puts every write at the end, even with another process appending too.
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, LOG_FILE_MODE);
    if (descriptor < 0) {
        return std::nullopt;
    }
    return LogOutput(descriptor);
}

void LogOutput::write(std::string_view text) const
{
    const int descriptor = static_cast<int>(m_handle);
    while (!text.empty()) {
        const ssize_t written = ::write(descriptor, text.data(), text.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return; // disk full, stream closed: this text is lost, later lines are tried again
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

void ignore_broken_pipes()
{
    (void)std::signal(SIGPIPE, SIG_IGN); // cannot fail for a valid signal number
}

bool standard_error_is_console()
{
    return ::isatty(STDERR_FILENO) == 1;
}

std::optional<std::int32_t> local_utc_offset_seconds()
{
    ::tzset(); // localtime_r alone need not read the TZ variable
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now == static_cast<std::time_t>(-1) || ::localtime_r(&now, &local) == nullptr) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(local.tm_gmtoff);
}

} // namespace velomar::logging
