// The main window's layout: size, position, frame and resizability from the command line and
// the primary monitor.
#pragma once

#include "cli.hpp"

#include "shell/geometry.hpp"

#include <functional>
#include <optional>

namespace velomar {

struct WindowLayout {
    shell::LogicalSize inner_size;
    std::optional<shell::LogicalPosition> position; // absent: the window system places it
    bool resizable = false;
    bool decorations = false;
};

// A requested size or a border gives that size (1600 x 900 by default), placed by the system,
// framed and resizable exactly when bordered. Otherwise the window covers the primary monitor
// but its bottom row, at (0, 0), or 1920 x 1079 there when no primary monitor is known.
// `primary_monitor` is asked only in that second case.
WindowLayout layout(bool border, std::optional<WindowSize> requested_size,
                    const std::function<std::optional<shell::Monitor>()>& primary_monitor);

} // namespace velomar
