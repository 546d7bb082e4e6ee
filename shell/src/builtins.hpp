// The shell's built-in functions, "group.function", that page script calls through the bridge:
// the one table of them (builtins.cpp) and how a call of one runs.
#pragma once

#include "builtins_events.hpp"
#include "shell/builtins.hpp"
#include "shell/config.hpp"
#include "shell/geometry.hpp"
#include "shell/invoke.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

enum class KnownDirectory { home, data, cache, config, temp };

// What the built-in functions need of the running application, for one call: the backend
// implements it for the window whose page made the call. Used on the event-loop thread.
// Failures carry the backend's description of what went wrong.
class BuiltinEnvironment {
public:
    virtual ~BuiltinEnvironment() = default;

    // The application.
    virtual const Identity& identity() const = 0;
    // The user's directory of that kind as an absolute path, or nothing when there is none.
    virtual std::optional<std::string> known_directory(KnownDirectory directory) const = 0;
    virtual std::expected<std::optional<Monitor>, std::string> primary_monitor() const = 0;
    // Every window's label in creation order; each window holds one web view.
    virtual std::vector<std::string> window_labels() const = 0;
    virtual EventListeners& event_listeners() = 0;
    // Hands an event message (JSON text) to the page of the window `window_label`.
    virtual void deliver_event(std::string_view window_label, std::string_view message) = 0;

    // The calling window.
    virtual std::string label() const = 0;
    virtual std::expected<PhysicalSize, std::string> inner_size() const = 0;
    virtual std::expected<PhysicalPosition, std::string> outer_position() const = 0;
    virtual std::expected<double, std::string> scale_factor() const = 0;
    virtual std::expected<std::optional<Monitor>, std::string> current_monitor() const = 0;
    virtual std::expected<std::string, std::string> title() const = 0;
    virtual std::expected<bool, std::string> is_focused() const = 0;
    virtual std::expected<bool, std::string> is_decorated() const = 0;
    virtual std::expected<bool, std::string> is_resizable() const = 0;
    virtual std::expected<bool, std::string> is_maximized() const = 0;
    virtual std::expected<bool, std::string> is_visible() const = 0;
    virtual std::expected<bool, std::string> is_fullscreen() const = 0;
    // Opens the web view's developer tools, or closes them when they are open.
    virtual std::expected<void, std::string> toggle_devtools() = 0;
    virtual std::expected<void, std::string> set_size(PhysicalSize inner) = 0;
    virtual std::expected<void, std::string> set_position(PhysicalPosition outer) = 0;
    virtual std::expected<void, std::string> set_fullscreen(bool fullscreen) = 0;
    // Asks the window to close, as its close button does (its handler may refuse).
    virtual std::expected<void, std::string> close() = 0;
    virtual std::expected<void, std::string> hide() = 0;
    // Destroys the window without asking, once the reply to this call has gone out.
    virtual std::expected<void, std::string> destroy() = 0;
};

// Whether the shell has a built-in function called `name` (exact, case-sensitive).
bool is_builtin(std::string_view name);

// Runs the built-in function `name` with the page's arguments (JSON text: an object, or null
// for none). Returns its JSON reply, or the error the page's promise is rejected with:
// "<name>: <reason>", e.g. "path.join: missing argument 'paths' (a list of strings)".
// Checks no access: the caller has done that.
InvokeResult run_builtin(std::string_view name, std::string_view args_json,
                         BuiltinEnvironment& environment);

} // namespace shell
