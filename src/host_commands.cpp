// The host commands and their dispatcher.
#include "host_commands.hpp"

#include "shell/window.hpp"

#include <array>
#include <string_view>
#include <tuple>

namespace velomar {
namespace {

// The shell's window seen through the commands' narrow interface.
class ShellCommandWindow final : public CommandWindow {
public:
    explicit ShellCommandWindow(shell::Window& window) : m_window(window) {}
    std::expected<void, std::string> open_devtools() override { return m_window.open_devtools(); }
    std::expected<bool, std::string> is_fullscreen() override { return m_window.is_fullscreen(); }
    std::expected<void, std::string> set_fullscreen(bool fullscreen) override
    {
        return m_window.set_fullscreen(fullscreen);
    }
    std::expected<std::optional<shell::Monitor>, std::string> current_monitor() override
    {
        return m_window.current_monitor();
    }
    std::expected<void, std::string> set_size(shell::PhysicalSize inner) override
    {
        return m_window.set_size(inner);
    }
    std::expected<void, std::string> set_position(shell::PhysicalPosition outer) override
    {
        return m_window.set_position(outer);
    }

private:
    shell::Window& m_window;
};

struct HostCommand {
    std::string_view name;
    void (*run)(CommandWindow&);
};

// name, command
constexpr std::array HOST_COMMANDS{
    HostCommand{"open_devtools_cmd", open_devtools_cmd},
    HostCommand{"toggle_fullscreen", toggle_fullscreen},
    HostCommand{"restore_workarea", restore_workarea},
};

} // namespace

void open_devtools_cmd(CommandWindow& window)
{
    // Best effort: the operator sees whether the tools opened.
    std::ignore = window.open_devtools();
}

void toggle_fullscreen(CommandWindow& window)
{
    const bool fullscreen = window.is_fullscreen().value_or(false);
    std::ignore = window.set_fullscreen(!fullscreen);
}

void restore_workarea(CommandWindow& window)
{
    const auto monitor = window.current_monitor();
    if (!monitor || !*monitor) {
        return;
    }
    // Each request is best effort; the later ones are still worth making.
    std::ignore = window.set_fullscreen(false);
    const shell::PhysicalSize size = (*monitor)->size;
    std::ignore = window.set_size({size.width, size.height - 1});
    std::ignore = window.set_position({0, 0});
}

std::optional<shell::InvokeResult> dispatch_host_command(const shell::Invoke& invoke)
{
    for (const auto& command : HOST_COMMANDS) {
        if (command.name != invoke.command) {
            continue;
        }
        if (!invoke.window) {
            return std::unexpected(invoke.window.error());
        }
        ShellCommandWindow window(invoke.window->get());
        command.run(window);
        return shell::InvokeResult("null");
    }
    return std::nullopt;
}

} // namespace velomar
