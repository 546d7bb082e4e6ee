// The host commands page script may call: open the developer tools, toggle fullscreen, and
// fit the window to its monitor at the top-left of the screen.
#pragma once

#include "shell/geometry.hpp"
#include "shell/invoke.hpp"

#include <expected>
#include <optional>
#include <string>

namespace velomar {

// What the commands need of a window: the shell's window, or a fake in tests. Sizes and
// positions are physical pixels.
class CommandWindow {
public:
    virtual ~CommandWindow() = default;
    virtual std::expected<void, std::string> open_devtools() = 0;
    virtual std::expected<bool, std::string> is_fullscreen() = 0;
    virtual std::expected<void, std::string> set_fullscreen(bool fullscreen) = 0;
    virtual std::expected<std::optional<shell::Monitor>, std::string> current_monitor() = 0;
    virtual std::expected<void, std::string> set_size(shell::PhysicalSize inner) = 0;
    virtual std::expected<void, std::string> set_position(shell::PhysicalPosition outer) = 0;
};

// Each command ignores failures of its window requests: the page gets null regardless.
void open_devtools_cmd(CommandWindow& window);
void toggle_fullscreen(CommandWindow& window);
void restore_workarea(CommandWindow& window);

// The host-command dispatcher given to the shell (event-loop thread). Names match exactly;
// arguments are ignored. Resolves the calling window first and fails with the shell's reason
// when there is none; replies JSON null once the command has run. Unknown names: nothing, so
// the shell rejects the call as not found.
std::optional<shell::InvokeResult> dispatch_host_command(const shell::Invoke& invoke);

} // namespace velomar
