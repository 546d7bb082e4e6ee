// Page calls from the bridge: decoding, and dispatch to built-in functions through the
// access check, to host commands, or to "not found".
#include "page_call.hpp"

#include "fake_builtin_environment.hpp"

#include <gtest/gtest.h>

namespace shell {
namespace {

constexpr AppOrigin APP{"app", "localhost"};
constexpr std::string_view CONTROL_PAGE = "http://[::1]:8899/control/?iframe=0";

// Admits app.version and event.listen to the control page's origin and the own pages.
AccessTable control_page_table()
{
    AccessTable table;
    for (const char* function : {"app.version", "event.listen"}) {
        table.push_back(
            {.function = function,
             .entries = {{.windows = "*", .pages = AccessEntry::Pages::local, .origin = {}},
                         {.windows = "*",
                          .pages = AccessEntry::Pages::remote,
                          .origin = "http://[::1]:8899"}}});
    }
    return table;
}

// Remembers the host commands it was asked for and knows only "ping".
struct HostCommands {
    std::vector<std::string> called;
    InvokeHandler handler() {
        return [this](const Invoke& invoke) -> std::optional<InvokeResult> {
            called.emplace_back(invoke.command);
            if (invoke.command == "ping") {
                return InvokeResult("null");
            }
            return std::nullopt;
        };
    }
};

class Dispatch : public ::testing::Test {
protected:
    InvokeResult call(std::string_view page_url, std::string command, std::string args = "null")
    {
        const CallSite site{.page_url = page_url, .window = std::unexpected("no window here")};
        const BuiltinDispatch builtins{.access = table, .app_origin = APP, .environment = environment};
        return dispatch_page_call({std::move(command), std::move(args)}, site, builtins,
                                  host.handler());
    }

    AccessTable table = control_page_table();
    FakeBuiltinEnvironment environment;
    HostCommands host;
};

TEST(PageCall, Decodes)
{
    const auto call = parse_page_call(R"({"id":3,"name":"toggle_fullscreen","args":{"a":[1]}})");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->command, "toggle_fullscreen");
    EXPECT_EQ(call->args_json, R"({"a":[1]})");
    EXPECT_EQ(parse_page_call(R"({"name":"x"})")->args_json, "null");
    for (const char* bad : {"", "[]", "{", R"({"name":3})", R"({"args":1})", "\xff"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parse_page_call(bad));
    }
}

TEST_F(Dispatch, UnknownCommandsAreRejectedByName)
{
    EXPECT_EQ(call(CONTROL_PAGE, "Toggle_Fullscreen"),
              InvokeResult(std::unexpected("command Toggle_Fullscreen not found")));
    // A name in a built-in group that the shell does not have is no built-in function.
    EXPECT_EQ(call(CONTROL_PAGE, "app.nonexistent"),
              InvokeResult(std::unexpected("command app.nonexistent not found")));
    EXPECT_EQ(call(CONTROL_PAGE, "ping", "[1,2]"), InvokeResult("null"));
}

TEST_F(Dispatch, BuiltinFunctionsRunOnlyForAdmittedPages)
{
    EXPECT_EQ(call(CONTROL_PAGE, "app.version"), InvokeResult("\"1.0.0\""));
    EXPECT_EQ(call("app://localhost/index.html", "app.version"), InvokeResult("\"1.0.0\""));
    for (const char* page : {"http://[::1]:9000/control/?iframe=0", "file:///tmp/page.html",
                             "https://[::1]:8899/control/", ""}) {
        SCOPED_TRACE(page);
        EXPECT_EQ(call(page, "app.version"),
                  InvokeResult(std::unexpected("app.version not allowed")));
        EXPECT_EQ(call(page, "event.listen", R"({"event":"tick"})"),
                  InvokeResult(std::unexpected("event.listen not allowed")));
    }
    EXPECT_TRUE(environment.listeners.of("tick").empty());
    EXPECT_TRUE(host.called.empty()) << "a refused built-in reached the host commands";
}

TEST_F(Dispatch, WindowChangesWithoutARowAreRefusedForEveryPage)
{
    for (const char* page : {CONTROL_PAGE.data(), "app://localhost/index.html"}) {
        SCOPED_TRACE(page);
        EXPECT_EQ(call(page, "window.set_size", R"({"width":10,"height":10})"),
                  InvokeResult(std::unexpected("window.set_size not allowed")));
    }
    EXPECT_TRUE(environment.requests.empty());
}

TEST_F(Dispatch, HostCommandsIgnoreTheAccessTable)
{
    EXPECT_EQ(call("file:///tmp/page.html", "ping"), InvokeResult("null"));
    EXPECT_EQ(host.called, std::vector<std::string>{"ping"});
}

} // namespace
} // namespace shell
