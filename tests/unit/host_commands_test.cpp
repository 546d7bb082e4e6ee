// The host commands against a fake window: the requests they make, in order, and that
// failures change nothing for the page.
#include "host_commands.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velomar {
namespace {

shell::Monitor monitor_of_size(shell::PhysicalSize size)
{
    shell::Monitor monitor;
    monitor.size = size;
    return monitor;
}

class FakeWindow final : public CommandWindow {
public:
    std::vector<std::string> requests;
    std::expected<bool, std::string> fullscreen = false;
    std::expected<std::optional<shell::Monitor>, std::string> monitor =
        std::optional<shell::Monitor>{monitor_of_size({1920, 1080})};
    bool fail_requests = false;

    std::expected<void, std::string> open_devtools() override { return record("devtools"); }
    std::expected<bool, std::string> is_fullscreen() override { return fullscreen; }
    std::expected<void, std::string> set_fullscreen(bool on) override
    {
        return record(on ? "fullscreen on" : "fullscreen off");
    }
    std::expected<std::optional<shell::Monitor>, std::string> current_monitor() override
    {
        return monitor;
    }
    std::expected<void, std::string> set_size(shell::PhysicalSize size) override
    {
        return record("size " + std::to_string(size.width) + "x" + std::to_string(size.height));
    }
    std::expected<void, std::string> set_position(shell::PhysicalPosition position) override
    {
        return record("position " + std::to_string(position.x) + "," + std::to_string(position.y));
    }

private:
    std::expected<void, std::string> record(std::string request)
    {
        requests.push_back(std::move(request));
        if (fail_requests) {
            return std::unexpected("refused");
        }
        return {};
    }
};

using Requests = std::vector<std::string>;

TEST(HostCommands, ToggleFullscreenSwitchesToTheOppositeState)
{
    FakeWindow windowed;
    toggle_fullscreen(windowed);
    EXPECT_EQ(windowed.requests, Requests{"fullscreen on"});

    FakeWindow fullscreen;
    fullscreen.fullscreen = true;
    toggle_fullscreen(fullscreen);
    EXPECT_EQ(fullscreen.requests, Requests{"fullscreen off"});

    FakeWindow unknown;
    unknown.fullscreen = std::unexpected("query failed");
    toggle_fullscreen(unknown);
    EXPECT_EQ(unknown.requests, Requests{"fullscreen on"});
}

TEST(HostCommands, RestoreWorkareaLeavesFullscreenThenSizesFromTheMonitorAndMovesToOrigin)
{
    FakeWindow window;
    auto second_monitor = monitor_of_size({1280, 1024});
    second_monitor.position = {1920, 0};
    window.monitor = std::optional<shell::Monitor>{second_monitor};
    window.fail_requests = true; // every step is still made
    restore_workarea(window);
    EXPECT_EQ(window.requests, (Requests{"fullscreen off", "size 1280x1023", "position 0,0"}));
}

TEST(HostCommands, RestoreWorkareaWithoutMonitorDoesNothing)
{
    FakeWindow none;
    none.monitor = std::optional<shell::Monitor>{};
    restore_workarea(none);
    FakeWindow failed;
    failed.monitor = std::unexpected("query failed");
    restore_workarea(failed);
    EXPECT_TRUE(none.requests.empty());
    EXPECT_TRUE(failed.requests.empty());
}

TEST(HostCommands, DispatchMatchesNamesExactlyAndNeedsTheCallingWindow)
{
    const shell::Invoke no_window{.command = "toggle_fullscreen",
                                  .args_json = "{\"x\":1}",
                                  .window = std::unexpected("not a window's web view")};
    const auto refused = dispatch_host_command(no_window);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(*refused, shell::InvokeResult(std::unexpected("not a window's web view")));

    for (const char* unknown : {"Toggle_Fullscreen", "toggle_fullscreen ", "", "app.version"}) {
        SCOPED_TRACE(unknown);
        const shell::Invoke call{.command = unknown, .args_json = "null",
                                 .window = std::unexpected("unused")};
        EXPECT_FALSE(dispatch_host_command(call).has_value());
    }
}

} // namespace
} // namespace velomar
