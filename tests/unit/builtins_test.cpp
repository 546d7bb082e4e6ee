// The built-in functions against a fake environment: their replies, their argument errors,
// event delivery, and the set that changes windows.
#include "builtins.hpp"

#include "fake_builtin_environment.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace shell {
namespace {

struct Case {
    const char* function;
    const char* args;
    InvokeResult reply;
};

InvokeResult error(const char* text) { return std::unexpected(std::string(text)); }

void expect_replies(BuiltinEnvironment& environment, std::initializer_list<Case> cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " " + c.args);
        EXPECT_EQ(run_builtin(c.function, c.args, environment), c.reply);
    }
}

TEST(Builtins, AppInfo)
{
    FakeBuiltinEnvironment environment;
    expect_replies(environment, {
        {"app.name", "null", R"("velomar")"},
        {"app.version", "{}", R"("1.0.0")"},
        {"app.identifier", R"({"ignored":1})", R"("org.example.app")"},
    });
    EXPECT_TRUE(run_builtin("app.shell_version", "null", environment));
}

TEST(Builtins, PathText)
{
    FakeBuiltinEnvironment environment;
    expect_replies(environment, {
        {"path.join", R"({"paths":["/srv","station","../log","velomar.log"]})", R"("/srv/log/velomar.log")"},
        {"path.join", R"({"paths":["a","/b"]})", R"("/b")"},
        {"path.join", R"({"paths":[]})", R"(".")"},
        {"path.normalize", R"({"path":"/a/./b//../c/"})", R"("/a/c/")"},
        {"path.normalize", R"({"path":""})", R"(".")"},
        {"path.basename", R"({"path":"/a/b.txt"})", R"("b.txt")"},
        {"path.basename", R"({"path":"/a/b/"})", R"("b")"},
        {"path.basename", R"({"path":"/"})", R"("")"},
        {"path.dirname", R"({"path":"/a/b/"})", R"("/a")"},
        {"path.dirname", R"({"path":"b"})", R"(".")"},
        {"path.dirname", R"({"path":"/"})", R"("/")"},
        {"path.extname", R"({"path":"a/archive.tar.gz"})", R"(".gz")"},
        {"path.extname", R"({"path":".profile"})", R"("")"},
        {"path.is_absolute", R"({"path":"/a"})", "true"},
        {"path.is_absolute", R"({"path":"a/b"})", "false"},
    });
    const auto expected = (std::filesystem::current_path() / "log").string();
    EXPECT_EQ(run_builtin("path.resolve", R"({"paths":["x","../log/"]})", environment),
              InvokeResult("\"" + expected + "\""));
}

TEST(Builtins, KnownDirectories)
{
    FakeBuiltinEnvironment environment;
    expect_replies(environment, {
        {"path.resolve_directory", R"({"directory":"home"})", R"("/home/station")"},
        {"path.resolve_directory", R"({"directory":"cache"})",
         error("path.resolve_directory: this system has no cache directory")},
        {"path.resolve_directory", R"({"directory":"Home"})",
         error(R"(path.resolve_directory: unknown directory "Home" (known: home, data, cache, config, temp))")},
    });
}

TEST(Builtins, ArgumentErrorsNameTheFunctionAndTheArgument)
{
    FakeBuiltinEnvironment environment;
    expect_replies(environment, {
        {"path.join", "null", error("path.join: missing argument 'paths' (a list of strings)")},
        {"path.join", R"({"paths":["a",1]})",
         error(R"(path.join: invalid value ["a",1] for argument 'paths' (a list of strings))")},
        {"path.basename", "[1]", error("path.basename: arguments must be an object, not [1]")},
        {"path.basename", R"("x")", error(R"(path.basename: arguments must be an object, not "x")")},
        {"window.set_size", R"({"width":-1,"height":10})",
         error("window.set_size: invalid value -1 for argument 'width' (pixels, 0 to 4294967295)")},
        {"window.set_size", R"({"width":10,"height":4294967296})",
         error("window.set_size: invalid value 4294967296 for argument 'height' (pixels, 0 to 4294967295)")},
        {"window.set_fullscreen", R"({"fullscreen":1})",
         error("window.set_fullscreen: invalid value 1 for argument 'fullscreen' (true or false)")},
        {"event.listen", R"({"event":""})", error("event.listen: the event name is empty")},
    });
    const std::string long_value(200, 'x');
    const auto result = run_builtin("path.join", R"({"paths":")" + long_value + R"("})", environment);
    ASSERT_FALSE(result);
    EXPECT_LT(result.error().size(), 150u) << "quotes the whole value: " << result.error();
    EXPECT_TRUE(environment.requests.empty());
}

TEST(Builtins, WindowQueriesAndRequests)
{
    FakeBuiltinEnvironment environment;
    expect_replies(environment, {
        {"window.inner_size", "null", R"({"height":1079,"width":1920})"},
        {"webview.size", "null", R"({"height":1079,"width":1920})"},
        {"webview.position", "null", R"({"x":0,"y":0})"},
        {"window.is_fullscreen", "null", "false"},
        {"window.list", "null", R"(["main"])"},
        {"window.current_monitor", "null", "null"},
    });
    environment.monitor = std::optional<Monitor>{Monitor{.name = "Xvfb",
                                                         .size = {1920, 1080},
                                                         .position = {0, 0},
                                                         .work_area_size = {1920, 1050},
                                                         .work_area_position = {0, 30},
                                                         .scale_factor = 1.0}};
    environment.window_title = std::unexpected("the window has been destroyed");
    expect_replies(environment, {
        {"window.primary_monitor", "null",
         R"({"name":"Xvfb","position":{"x":0,"y":0},"scale_factor":1.0,"size":{"height":1080,"width":1920},)"
         R"("work_area":{"position":{"x":0,"y":30},"size":{"height":1050,"width":1920}}})"},
        {"window.title", "null", error("window.title: the window has been destroyed")},
        {"window.set_size", R"({"width":800,"height":600})", "null"},
        {"window.set_position", R"({"x":-5,"y":7})", "null"},
        {"webview.toggle_devtools", "null", "null"},
    });
    EXPECT_EQ(environment.requests,
              (std::vector<std::string>{"size 800x600", "position -5,7", "toggle devtools"}));
}

TEST(Builtins, TextThatIsNotUtf8IsRepliedWithReplacementCharacters)
{
    FakeBuiltinEnvironment environment;
    environment.window_title = std::string("caf\xe9");
    EXPECT_EQ(run_builtin("window.title", "null", environment), InvokeResult("\"caf\xef\xbf\xbd\""));
}

TEST(Builtins, EventsReachTheListenersOfTheirWindow)
{
    FakeBuiltinEnvironment environment;
    const auto id = run_builtin("event.listen", R"({"event":"tick"})", environment);
    ASSERT_EQ(id, InvokeResult("1"));
    environment.window_label = "other";
    ASSERT_EQ(run_builtin("event.listen", R"({"event":"tick"})", environment), InvokeResult("2"));

    expect_replies(environment, {
        {"event.emit", R"({"event":"tick","payload":{"n":1}})", "null"},
        {"event.emit_to", R"({"target":"main","event":"tick"})", "null"},
        {"event.emit", R"({"event":"tock"})", "null"},
    });
    using Deliveries = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(environment.delivered,
              (Deliveries{{"main", R"({"event":"tick","id":1,"payload":{"n":1}})"},
                          {"other", R"({"event":"tick","id":2,"payload":{"n":1}})"},
                          {"main", R"({"event":"tick","id":1,"payload":null})"}}));

    // A page removes its own listeners only.
    environment.delivered.clear();
    EXPECT_EQ(run_builtin("event.unlisten", R"({"id":1})", environment), InvokeResult("null"));
    environment.window_label = "main";
    EXPECT_EQ(run_builtin("event.unlisten", R"({"id":2})", environment), InvokeResult("null"));
    EXPECT_EQ(run_builtin("event.emit", R"({"event":"tick"})", environment), InvokeResult("null"));
    EXPECT_EQ(environment.delivered,
              (Deliveries{{"main", R"({"event":"tick","id":1,"payload":null})"},
                          {"other", R"({"event":"tick","id":2,"payload":null})"}}));

    environment.listeners.forget_window("main");
    EXPECT_EQ(environment.listeners.of("tick").size(), 1u);
}

TEST(Builtins, TheWindowChangingSetIsExactlyTheSetters)
{
    std::set<std::string_view> names;
    std::set<std::string_view> window_changes;
    for (const auto& function : builtin_functions()) {
        EXPECT_TRUE(names.insert(function.name).second) << "listed twice: " << function.name;
        EXPECT_TRUE(is_builtin(function.name));
        if (function.grant == BuiltinGrant::window_change) {
            window_changes.insert(function.name);
        }
    }
    EXPECT_EQ(window_changes,
              (std::set<std::string_view>{"window.set_size", "window.set_position",
                                          "window.set_fullscreen", "window.close",
                                          "window.hide", "window.destroy"}));
    FakeBuiltinEnvironment environment;
    for (const auto name : window_changes) {
        SCOPED_TRACE(name);
        EXPECT_NE(run_builtin(name, R"({"width":1,"height":1,"x":0,"y":0,"fullscreen":true})",
                              environment),
                  InvokeResult(std::unexpected(std::string(name) + ": no such built-in function")));
    }
    EXPECT_EQ(environment.requests.size(), 6u) << "every setter works when a table admits it";
}

} // namespace
} // namespace shell
