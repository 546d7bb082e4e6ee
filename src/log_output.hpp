// The operating-system side of the log: the standard error stream, the shared append-only log
// file, console detection and the local offset from UTC. One implementation per platform.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velomar::logging {

// An append-only byte sink, held until the process ends (never closed). Writes are best effort:
// a failure loses that text and nothing else. Safe from any thread; callers keep lines whole.
class LogOutput {
public:
    static LogOutput standard_error();

    // Opens `path` for appending, creating the file but never its directory; other processes
    // may read, write and delete it meanwhile. Absent when it cannot be opened.
    static std::optional<LogOutput> open_append(const std::string& path);

    void write(std::string_view text) const;

private:
    explicit LogOutput(std::intptr_t handle) : m_handle(handle) {}

    std::intptr_t m_handle; // a file descriptor or a Windows HANDLE
};

// Makes a write to a closed pipe fail like any other write instead of ending the process.
void ignore_broken_pipes();

bool standard_error_is_console();

// Seconds east of UTC for the current moment; absent when the system cannot tell.
std::optional<std::int32_t> local_utc_offset_seconds();

} // namespace velomar::logging
