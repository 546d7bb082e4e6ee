// The command line: a small option parser driven by the option table below, the help screen
// and error reports it prints, and the queries on Args.
#include "cli.hpp"

#include "shell/utf8.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace velomar {
namespace {

enum class OptionId { url, border, size, help };

struct OptionRow {
    OptionId id;
    std::string_view short_form;    // empty: long form only
    std::string_view long_form;
    std::string_view value_name;    // empty: a flag without a value
    std::string_view help;
    std::string_view default_value; // empty: no default shown
};

// The options in help-screen order.
constexpr std::array OPTIONS{
    //        id                short long        value     help text, default shown in help
    OptionRow{OptionId::url,    "",   "--url",    "URL",    "URL to load", DEFAULT_URL},
    OptionRow{OptionId::border, "",   "--border", "BORDER",
              "Set to 0 for borderless window, 1 for window with border", "0"},
    OptionRow{OptionId::size,   "",   "--size",   "SIZE",   "Set the initial window size (e.g., 1600x900)", ""},
    OptionRow{OptionId::help,   "-h", "--help",   "",       "Print help", ""},
};

constexpr std::string_view COMMAND_NAME = "velomar";
constexpr std::string_view ABOUT = "Control GUI for the station, built on the webview shell";
constexpr std::string_view INVALID_UTF8 = "invalid UTF-8 was detected in one or more arguments";
constexpr int HELP_STATUS = 0;
constexpr int ERROR_STATUS = 2;

// The usage line names the program as invoked; the command name stands in when that name is
// not readable text.
std::string program_name(std::string_view path)
{
    while (path.size() > 1 && path.ends_with('/')) {
        path.remove_suffix(1);
    }
    const auto name = path.substr(path.find_last_of('/') + 1);
    if (name.empty() || name == "." || name == ".." || !shell::is_valid_utf8(name)) {
        return std::string(COMMAND_NAME);
    }
    return std::string(name);
}

std::string usage_line(std::string_view program)
{
    return "Usage: " + std::string(program) + " [OPTIONS]";
}

// "-h, --help" or "    --url <URL>", without the indent.
std::string signature(const OptionRow& row)
{
    std::string text = row.short_form.empty() ? "    " : std::string(row.short_form) + ", ";
    text += row.long_form;
    if (!row.value_name.empty()) {
        text += " <" + std::string(row.value_name) + ">";
    }
    return text;
}

// How errors name an option: "--size <SIZE>".
std::string display_name(const OptionRow& row)
{
    std::string text(row.long_form);
    if (!row.value_name.empty()) {
        text += " <" + std::string(row.value_name) + ">";
    }
    return text;
}

std::string help_screen(std::string_view program)
{
    std::size_t column = 0;
    for (const auto& row : OPTIONS) {
        column = std::max(column, signature(row).size());
    }
    std::string text = std::string(ABOUT) + "\n\n" + usage_line(program) + "\n\nOptions:\n";
    for (const auto& row : OPTIONS) {
        const auto left = signature(row);
        text += "  " + left + std::string(column - left.size() + 2, ' ') + std::string(row.help);
        if (!row.default_value.empty()) {
            text += " [default: " + std::string(row.default_value) + "]";
        }
        text += '\n';
    }
    return text;
}

CliExit error_report(std::string_view program, std::string_view message)
{
    return CliExit{ERROR_STATUS, "error: " + std::string(message) + "\n\n" + usage_line(program) +
                                     "\n\nFor more information, try '--help'.\n"};
}

struct OptionMatch {
    const OptionRow* row;
    std::optional<std::string_view> attached_value; // from "--name=value"
};

std::optional<OptionMatch> match_option(std::string_view argument)
{
    std::string_view name = argument;
    std::optional<std::string_view> attached;
    if (argument.starts_with("--")) {
        if (const auto equals = argument.find('='); equals != std::string_view::npos) {
            name = argument.substr(0, equals);
            attached = argument.substr(equals + 1);
        }
    }
    for (const auto& row : OPTIONS) {
        const bool named = name == row.long_form || (!row.short_form.empty() && name == row.short_form);
        if (named && !(attached && row.value_name.empty())) {
            return OptionMatch{&row, attached};
        }
    }
    return std::nullopt;
}

// An argument that an option waiting for its value does not take ("-" alone is a value).
bool looks_like_option(std::string_view argument)
{
    return argument.size() > 1 && argument.front() == '-';
}

// Reads the border choice as a decimal integer in 0..=255; the error is the reason shown after
// the quoted value.
std::expected<std::uint8_t, std::string> parse_border_value(std::string_view text)
{
    if (text.empty()) {
        return std::unexpected("cannot parse integer from empty string");
    }
    const bool negative = text.front() == '-';
    auto digits = text.front() == '+' || negative ? text.substr(1) : text;
    if (digits.empty() || !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) {
        return std::unexpected("invalid digit found in string");
    }
    // Without leading zeros the range message shows the number itself, however long it is,
    // and four digits are enough to know it is out of range.
    digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size() - 1));
    unsigned value = 0;
    for (const char digit : digits.substr(0, 4)) {
        value = value * 10 + static_cast<unsigned>(digit - '0');
    }
    if ((negative && value != 0) || value > 255) {
        return std::unexpected((negative ? "-" : "") + std::string(digits) + " is not in 0..=255");
    }
    return static_cast<std::uint8_t>(value);
}

std::expected<void, std::string> store(Args& args, const OptionRow& row, std::string_view value)
{
    switch (row.id) {
    case OptionId::url:
        args.url = value;
        break;
    case OptionId::border: {
        const auto border = parse_border_value(value);
        if (!border) {
            return std::unexpected("invalid value '" + std::string(value) + "' for '" +
                                   display_name(row) + "': " + border.error());
        }
        args.border = *border;
        break;
    }
    case OptionId::size:
        args.size = std::string(value);
        break;
    case OptionId::help:
        break; // handled before any value is read
    }
    return {};
}

std::optional<std::uint32_t> parse_dimension(std::string_view text)
{
    if (text.starts_with('+')) {
        text.remove_prefix(1);
    }
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

void append_unicode_escape(std::string& out, unsigned code)
{
    std::array<char, 8> hex{};
    const auto [end, error] = std::to_chars(hex.data(), hex.data() + hex.size(), code, 16);
    (void)error; // eight characters hold any code this is called with
    out += "\\u{";
    out.append(hex.data(), end);
    out += '}';
}

void append_quoted(std::string& out, std::string_view text)
{
    out += '"';
    for (std::size_t index = 0; index < text.size(); ++index) {
        const auto byte = static_cast<unsigned char>(text[index]);
        switch (byte) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\0': out += "\\0"; break;
        default:
            if (byte < 0x20 || byte == 0x7f) {
                append_unicode_escape(out, byte);
            } else if (byte == 0xc2 && index + 1 < text.size() &&
                       static_cast<unsigned char>(text[index + 1]) <= 0x9f &&
                       static_cast<unsigned char>(text[index + 1]) >= 0x80) {
                // U+0080..U+009F, the C1 controls, encoded as C2 80..C2 9F.
                append_unicode_escape(out, static_cast<unsigned char>(text[++index]));
            } else {
                out += text[index];
            }
        }
    }
    out += '"';
}

} // namespace

bool border(const Args& args)
{
    return args.border == 1;
}

std::optional<WindowSize> window_size(const Args& args)
{
    if (!args.size) {
        return std::nullopt;
    }
    const std::string_view size = *args.size;
    const auto separator = size.find('x');
    if (separator == std::string_view::npos || size.find('x', separator + 1) != std::string_view::npos) {
        return std::nullopt;
    }
    const auto width = parse_dimension(size.substr(0, separator));
    const auto height = parse_dimension(size.substr(separator + 1));
    if (!width || !height) {
        return std::nullopt;
    }
    return WindowSize{*width, *height};
}

std::string to_string(const Args& args)
{
    std::string text = "Args { url: ";
    append_quoted(text, args.url);
    text += ", border: " + std::to_string(args.border) + ", size: ";
    if (args.size) {
        text += "Some(";
        append_quoted(text, *args.size);
        text += ')';
    } else {
        text += "None";
    }
    text += " }";
    return text;
}

std::expected<Args, CliExit> parse_args(std::string_view program_path,
                                        std::span<const std::string_view> options)
{
    const auto program = program_name(program_path);
    const auto fail = [&](std::string_view message) {
        return std::unexpected(error_report(program, message));
    };
    Args args{.url = std::string(DEFAULT_URL), .border = 0, .size = std::nullopt};
    std::array<bool, OPTIONS.size()> seen{};
    bool options_ended = false; // after "--" every argument is positional, and none is accepted
    for (std::size_t index = 0; index < options.size(); ++index) {
        const auto argument = options[index];
        if (!shell::is_valid_utf8(argument)) {
            return fail(INVALID_UTF8);
        }
        if (!options_ended && argument == "--") {
            options_ended = true;
            continue;
        }
        const auto match = options_ended ? std::nullopt : match_option(argument);
        if (!match) {
            return fail("unexpected argument '" + std::string(argument) + "' found");
        }
        const OptionRow& row = *match->row;
        if (row.id == OptionId::help) {
            return std::unexpected(CliExit{HELP_STATUS, help_screen(program)});
        }
        std::string_view value;
        if (match->attached_value) {
            value = *match->attached_value;
        } else if (index + 1 < options.size() && !looks_like_option(options[index + 1])) {
            value = options[++index];
            if (!shell::is_valid_utf8(value)) {
                return fail(INVALID_UTF8);
            }
        } else {
            return fail("a value is required for '" + display_name(row) + "' but none was supplied");
        }
        auto& already_given = seen[static_cast<std::size_t>(&row - OPTIONS.data())];
        if (already_given) {
            return fail("the argument '" + display_name(row) + "' cannot be used multiple times");
        }
        already_given = true;
        if (const auto stored = store(args, row, value); !stored) {
            return fail(stored.error());
        }
    }
    return args;
}

Args parse_command_line(int argc, char** argv)
{
    const std::string_view program_path = argc > 0 && argv[0] != nullptr ? argv[0] : "";
    std::vector<std::string_view> options;
    for (int index = 1; index < argc; ++index) {
        options.emplace_back(argv[index]);
    }
    auto parsed = parse_args(program_path, options);
    if (!parsed) {
        const auto& exit = parsed.error();
        std::FILE* stream = exit.status == HELP_STATUS ? stdout : stderr;
        // Nothing can be reported if the stream is gone; the status still tells.
        (void)std::fwrite(exit.text.data(), 1, exit.text.size(), stream);
        (void)std::fflush(stream);
        std::exit(exit.status);
    }
    return std::move(*parsed);
}

} // namespace velomar
