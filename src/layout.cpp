// The main window's layout rule.
#include "layout.hpp"

namespace velomar {

namespace {

constexpr shell::LogicalSize BORDERED_DEFAULT_SIZE{1600, 900};
constexpr shell::LogicalSize NO_MONITOR_SIZE{1920, 1079};

} // namespace

WindowLayout layout(bool border, std::optional<WindowSize> requested_size,
                    const std::function<std::optional<shell::Monitor>()>& primary_monitor)
{
    if (requested_size || border) {
        const auto size = requested_size
                              ? shell::LogicalSize{static_cast<double>(requested_size->width),
                                                   static_cast<double>(requested_size->height)}
                              : BORDERED_DEFAULT_SIZE;
        return {.inner_size = size, .position = {}, .resizable = border, .decorations = border};
    }
    constexpr shell::LogicalPosition TOP_LEFT{0, 0};
    if (const auto monitor = primary_monitor()) {
        // One logical pixel short of the bottom edge: the whole width, the taskbar's area too.
        const double scale = monitor->scale_factor;
        const shell::LogicalSize size{static_cast<double>(monitor->size.width) / scale,
                                      static_cast<double>(monitor->size.height) / scale - 1.0};
        return {.inner_size = size, .position = TOP_LEFT, .resizable = false,
                .decorations = false};
    }
    return {.inner_size = NO_MONITOR_SIZE, .position = TOP_LEFT, .resizable = false,
            .decorations = false};
}

} // namespace velomar
