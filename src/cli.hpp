// The command line: the options, their help and error texts, and the parsed record Args with
// the two queries start-up derives the window parameters from.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velomar {

inline constexpr std::string_view DEFAULT_URL = "http://[::1]:8899/control/?iframe=0";

// The parsed command line.
struct Args {
    std::string url;
    std::uint8_t border = 0;         // 1: window with border; any other value: borderless
    std::optional<std::string> size; // as typed, e.g. "1600x900"
};

struct WindowSize {
    std::uint32_t width;
    std::uint32_t height;
    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// True exactly when the window gets a border (the field is 1).
bool border(const Args& args);

// The requested initial size: `size` split at a lower-case "x" into exactly two unsigned 32-bit
// decimals (optional leading "+"). Absent when `size` is absent or does not read that way;
// a malformed size is never an error.
std::optional<WindowSize> window_size(const Args& args);

// The debug rendering, e.g. `Args { url: "http://x", border: 0, size: None }`, with quotes,
// backslashes and control characters escaped inside the quoted texts.
std::string to_string(const Args& args);

// How the process ends instead of running: status 0 with the help screen for the standard
// output, or status 2 with an error report for the standard error stream.
struct CliExit {
    int status;
    std::string text;
};

// Parses the options (the arguments after the program path), left to right; the first help
// request or error decides. `program_path` only names the program in the usage line.
// Pure: no output, no process exit.
std::expected<Args, CliExit> parse_args(std::string_view program_path,
                                        std::span<const std::string_view> options);

// Parses the process's own command line. On help or error prints the text to stdout or stderr
// and ends the process with its status; call it on the main thread before anything else starts.
Args parse_command_line(int argc, char** argv);

} // namespace velomar
