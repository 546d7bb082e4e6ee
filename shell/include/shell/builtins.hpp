// The shell's built-in functions as an application sees them when it writes its access table:
// their names and whether they belong to the set an application can safely grant page script.
#pragma once

#include <span>
#include <string_view>

namespace shell {

// Whether granting a function to page script is harmless for the application.
enum class BuiltinGrant {
    // Reads state, emits or listens to events, handles path text: the default set.
    default_set,
    // Sizes, moves, fullscreens, closes, hides or destroys a window: granted by no default;
    // an application that wants page script to do that offers a host command of its own.
    window_change,
};

struct BuiltinFunction {
    std::string_view name; // "group.function", e.g. "app.version"
    BuiltinGrant grant;
};

// Every built-in function of the shell, grouped by their prefix. Static storage; any thread.
std::span<const BuiltinFunction> builtin_functions();

} // namespace shell
