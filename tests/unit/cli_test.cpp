// The command line: accepted forms, every error report and its status, the help screen, the
// two queries and the debug rendering of Args.
#include "cli.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <vector>

namespace velomar {
namespace {

using Options = std::vector<std::string_view>;

std::expected<Args, CliExit> parse(const Options& options, std::string_view program = "/usr/bin/velomar")
{
    return parse_args(program, options);
}

std::string report(std::string_view message, std::string_view program = "velomar")
{
    return "error: " + std::string(message) + "\n\nUsage: " + std::string(program) +
           " [OPTIONS]\n\nFor more information, try '--help'.\n";
}

constexpr std::string_view HELP_SCREEN =
    "Control GUI for the station, built on the webview shell\n"
    "\n"
    "Usage: velomar [OPTIONS]\n"
    "\n"
    "Options:\n"
    "      --url <URL>        URL to load [default: http://[::1]:8899/control/?iframe=0]\n"
    "      --border <BORDER>  Set to 0 for borderless window, 1 for window with border [default: 0]\n"
    "      --size <SIZE>      Set the initial window size (e.g., 1600x900)\n"
    "  -h, --help             Print help\n";

struct AcceptedCase {
    const char* name;
    Options options;
    std::string url;
    std::uint8_t border;
    std::optional<std::string> size;
};

TEST(ParseArgs, AcceptedCommandLines)
{
    const std::string default_url(DEFAULT_URL);
    const AcceptedCase cases[] = {
        {"no arguments", {}, default_url, 0, std::nullopt},
        {"url after an equal sign", {"--url=page"}, "page", 0, std::nullopt},
        {"url as the next argument", {"--url", "page"}, "page", 0, std::nullopt},
        {"only the first equal sign separates", {"--url=a=b"}, "a=b", 0, std::nullopt},
        {"empty url", {"--url="}, "", 0, std::nullopt},
        {"a lone dash is a value", {"--url", "-"}, "-", 0, std::nullopt},
        {"border 0", {"--border", "0"}, default_url, 0, std::nullopt},
        {"border 1", {"--border", "1"}, default_url, 1, std::nullopt},
        {"border 2", {"--border=2"}, default_url, 2, std::nullopt},
        {"border 255", {"--border", "255"}, default_url, 255, std::nullopt},
        {"border with plus and zeros", {"--border", "+007"}, default_url, 7, std::nullopt},
        {"border minus zero", {"--border=-0"}, default_url, 0, std::nullopt},
        {"size as typed", {"--size", "1600X900"}, default_url, 0, "1600X900"},
        {"empty size", {"--size="}, default_url, 0, ""},
        {"any order",
         {"--size=800x600", "--border", "1", "--url", "http://x/"},
         "http://x/",
         1,
         "800x600"},
        {"end of options alone", {"--"}, default_url, 0, std::nullopt},
        {"non-ASCII text", {"--url", "http://bücher.example/☃"}, "http://bücher.example/☃", 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = parse(c.options);
        ASSERT_TRUE(parsed.has_value()) << parsed.error().text;
        EXPECT_EQ(parsed->url, c.url);
        EXPECT_EQ(parsed->border, c.border);
        EXPECT_EQ(parsed->size, c.size);
    }
}

struct RejectedCase {
    const char* name;
    Options options;
    std::string message;
};

TEST(ParseArgs, RejectedCommandLinesReportWithStatus2)
{
    const RejectedCase cases[] = {
        {"positional argument", {"page"}, "unexpected argument 'page' found"},
        {"version", {"--version"}, "unexpected argument '--version' found"},
        {"unknown short option", {"-x"}, "unexpected argument '-x' found"},
        {"long names are case-sensitive", {"--URL=x"}, "unexpected argument '--URL=x' found"},
        {"a lone dash", {"-"}, "unexpected argument '-' found"},
        {"help takes no value", {"--help=yes"}, "unexpected argument '--help=yes' found"},
        {"options after the end of options", {"--", "--url"}, "unexpected argument '--url' found"},
        {"url without value", {"--url"}, "a value is required for '--url <URL>' but none was supplied"},
        {"size without value", {"--size"}, "a value is required for '--size <SIZE>' but none was supplied"},
        {"an option is not a value",
         {"--border", "--size", "1x1"},
         "a value is required for '--border <BORDER>' but none was supplied"},
        {"a dashed value needs the equal sign",
         {"--border", "-1"},
         "a value is required for '--border <BORDER>' but none was supplied"},
        {"border not a number",
         {"--border", "x"},
         "invalid value 'x' for '--border <BORDER>': invalid digit found in string"},
        {"border with a fraction",
         {"--border", "1.0"},
         "invalid value '1.0' for '--border <BORDER>': invalid digit found in string"},
        {"border with a space",
         {"--border", " 1"},
         "invalid value ' 1' for '--border <BORDER>': invalid digit found in string"},
        {"border sign alone",
         {"--border", "+"},
         "invalid value '+' for '--border <BORDER>': invalid digit found in string"},
        {"border empty",
         {"--border", ""},
         "invalid value '' for '--border <BORDER>': cannot parse integer from empty string"},
        {"border empty after equal sign",
         {"--border="},
         "invalid value '' for '--border <BORDER>': cannot parse integer from empty string"},
        {"border 256", {"--border", "256"}, "invalid value '256' for '--border <BORDER>': 256 is not in 0..=255"},
        {"border negative", {"--border=-1"}, "invalid value '-1' for '--border <BORDER>': -1 is not in 0..=255"},
        {"border with leading zeros",
         {"--border", "0256"},
         "invalid value '0256' for '--border <BORDER>': 256 is not in 0..=255"},
        {"border beyond any integer type",
         {"--border", "99999999999999999999"},
         "invalid value '99999999999999999999' for '--border <BORDER>': 99999999999999999999 is not in 0..=255"},
        {"url twice", {"--url=a", "--url", "b"}, "the argument '--url <URL>' cannot be used multiple times"},
        {"border twice", {"--border", "1", "--border=1"}, "the argument '--border <BORDER>' cannot be used multiple times"},
        {"size twice", {"--size=1x1", "--size=1x1"}, "the argument '--size <SIZE>' cannot be used multiple times"},
        {"a missing value beats the repetition",
         {"--url", "a", "--url"},
         "a value is required for '--url <URL>' but none was supplied"},
        {"the first error wins over a later help",
         {"--border", "x", "--help"},
         "invalid value 'x' for '--border <BORDER>': invalid digit found in string"},
        {"help cannot be a value", {"--url", "-h"}, "a value is required for '--url <URL>' but none was supplied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = parse(c.options);
        ASSERT_FALSE(parsed.has_value());
        EXPECT_EQ(parsed.error().status, 2);
        EXPECT_EQ(parsed.error().text, report(c.message));
    }
}

TEST(ParseArgs, ErrorReportLayout)
{
    const auto parsed = parse({"--bogus"});
    ASSERT_FALSE(parsed.has_value());
    EXPECT_EQ(parsed.error().text,
              "error: unexpected argument '--bogus' found\n"
              "\n"
              "Usage: velomar [OPTIONS]\n"
              "\n"
              "For more information, try '--help'.\n");
}

TEST(ParseArgs, InvalidUtf8IsRejectedWherever)
{
    const Options cases[] = {
        {"--url", "\xff"},
        {"--url=\xc3"},                    // truncated sequence
        {"--size", "\xc0\xaf"},            // overlong "/"
        {"--url", "\xed\xa0\x80"},         // surrogate half
        {"--url", "\xf4\x90\x80\x80"},     // above U+10FFFF
        {"\xff"},                          // not even an option
        {"--url=a", "--url=\xfe"},         // before the repetition is noticed
    };
    for (const auto& options : cases) {
        SCOPED_TRACE(testing::PrintToString(options));
        const auto parsed = parse(options);
        ASSERT_FALSE(parsed.has_value());
        EXPECT_EQ(parsed.error().status, 2);
        EXPECT_EQ(parsed.error().text, report("invalid UTF-8 was detected in one or more arguments"));
    }
}

TEST(ParseArgs, HelpWinsWhenItComesFirst)
{
    const Options cases[] = {
        {"-h"},
        {"--help"},
        {"--url", "x", "--help"},
        {"--help", "--bogus"},
        {"-h", "\xff"},
    };
    for (const auto& options : cases) {
        SCOPED_TRACE(testing::PrintToString(options));
        const auto parsed = parse(options);
        ASSERT_FALSE(parsed.has_value());
        EXPECT_EQ(parsed.error().status, 0);
        EXPECT_EQ(parsed.error().text, HELP_SCREEN);
    }
}

TEST(ParseArgs, UsageLineNamesTheProgramAsInvoked)
{
    const struct {
        std::string_view path;
        std::string_view name;
    } cases[] = {
        {"/usr/bin/velomar", "velomar"},
        {"./build/velomar-dev", "velomar-dev"},
        {"kiosk", "kiosk"},
        {"/opt/kiosk/", "kiosk"},
        {"", "velomar"},
        {"/", "velomar"},
        {"/opt/\xff\xfe", "velomar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto error = parse({"x"}, c.path);
        ASSERT_FALSE(error.has_value());
        EXPECT_EQ(error.error().text, report("unexpected argument 'x' found", c.name));
        const auto help = parse({"-h"}, c.path);
        ASSERT_FALSE(help.has_value());
        EXPECT_THAT(help.error().text, testing::HasSubstr("\nUsage: " + std::string(c.name) + " [OPTIONS]\n"));
    }
}

TEST(ArgsQueries, BorderOnlyForOne)
{
    const struct {
        std::uint8_t field;
        bool bordered;
    } cases[] = {{0, false}, {1, true}, {2, false}, {255, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.field));
        EXPECT_EQ(border(Args{.url = "", .border = c.field, .size = std::nullopt}), c.bordered);
    }
}

TEST(ArgsQueries, WindowSize)
{
    const struct {
        std::optional<std::string> size;
        std::optional<WindowSize> expected;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {"1600x900", WindowSize{1600, 900}},
        {"+1600x900", WindowSize{1600, 900}},
        {"1600x+900", WindowSize{1600, 900}},
        {"0x0", WindowSize{0, 0}},
        {"007x08", WindowSize{7, 8}},
        {"4294967295x4294967295", WindowSize{4294967295u, 4294967295u}},
        {"4294967296x1", std::nullopt},
        {"1600X900", std::nullopt},
        {"1600x900x2", std::nullopt},
        {"x900", std::nullopt},
        {"1600x", std::nullopt},
        {"1600 x 900", std::nullopt},
        {" 1600x900", std::nullopt},
        {"-1x1", std::nullopt},
        {"++1x1", std::nullopt},
        {"1_600x900", std::nullopt},
        {"", std::nullopt},
        {"x", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size.value_or("<absent>"));
        EXPECT_EQ(window_size(Args{.url = "", .border = 0, .size = c.size}), c.expected);
    }
}

TEST(ArgsRendering, DefaultAndEscapes)
{
    const struct {
        const char* name;
        Args args;
        std::string expected;
    } cases[] = {
        {"no options",
         *parse({}),
         R"(Args { url: "http://[::1]:8899/control/?iframe=0", border: 0, size: None })"},
        {"size present",
         Args{.url = "u", .border = 255, .size = "1600x900"},
         R"(Args { url: "u", border: 255, size: Some("1600x900") })"},
        {"quote and backslash",
         Args{.url = R"(a"b\c)", .border = 1, .size = ""},
         R"(Args { url: "a\"b\\c", border: 1, size: Some("") })"},
        {"named control characters",
         Args{.url = std::string("t\tr\rn\nz\0.", 9), .border = 0, .size = std::nullopt},
         R"(Args { url: "t\tr\rn\nz\0.", border: 0, size: None })"},
        {"other control characters",
         Args{.url = "\x1b[m\x7f\x01", .border = 0, .size = "\xc2\x85"},
         R"(Args { url: "\u{1b}[m\u{7f}\u{1}", border: 0, size: Some("\u{85}") })"},
        {"printable non-ASCII as it is",
         Args{.url = "é☃\xc2\xa0", .border = 0, .size = std::nullopt},
         "Args { url: \"é☃\xc2\xa0\", border: 0, size: None }"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(to_string(c.args), c.expected);
    }
}

// The process-level wrapper prints and exits; it runs in a child process here.
TEST(ParseCommandLineDeathTest, PrintsAndExits)
{
    std::array<char*, 3> bad{const_cast<char*>("/bin/velomar"), const_cast<char*>("--border"),
                             const_cast<char*>("256")};
    EXPECT_EXIT(parse_command_line(3, bad.data()), testing::ExitedWithCode(2),
                testing::StrEq(report("invalid value '256' for '--border <BORDER>': 256 is not in 0..=255")));
    std::array<char*, 2> help{const_cast<char*>("/bin/velomar"), const_cast<char*>("--help")};
    // Nothing on the standard error stream; the screen shows up once stdout is sent there too.
    EXPECT_EXIT(
        {
            (void)freopen("/dev/null", "w", stdout);
            parse_command_line(2, help.data());
        },
        testing::ExitedWithCode(0), testing::StrEq(""));
    EXPECT_EXIT(
        {
            (void)dup2(STDERR_FILENO, STDOUT_FILENO);
            parse_command_line(2, help.data());
        },
        testing::ExitedWithCode(0), testing::StrEq(std::string(HELP_SCREEN)));
}

TEST(ParseCommandLine, ReturnsArgsWithoutProgramPath)
{
    std::array<char*, 3> argv{const_cast<char*>("velomar"), const_cast<char*>("--size"),
                              const_cast<char*>("1x2")};
    const Args args = parse_command_line(3, argv.data());
    EXPECT_EQ(args.size, "1x2");
    EXPECT_EQ(parse_command_line(0, nullptr).url, DEFAULT_URL);
}

} // namespace
} // namespace velomar
