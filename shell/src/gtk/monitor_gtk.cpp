// Monitors as GDK reports them, in physical pixels.
#include "gtk/native.hpp"

#include <cstdint>

namespace shell::gtk {

Monitor to_monitor(GdkMonitor* monitor)
{
    // GDK measures in application pixels; the window system's pixels are those times the
    // monitor's integer scale.
    const int scale = gdk_monitor_get_scale_factor(monitor);
    GdkRectangle geometry;
    GdkRectangle work_area;
    gdk_monitor_get_geometry(monitor, &geometry);
    gdk_monitor_get_workarea(monitor, &work_area);
    const char* model = gdk_monitor_get_model(monitor);
    auto size = [&](const GdkRectangle& r) {
        return PhysicalSize{static_cast<std::uint32_t>(r.width * scale),
                            static_cast<std::uint32_t>(r.height * scale)};
    };
    auto position = [&](const GdkRectangle& r) {
        return PhysicalPosition{r.x * scale, r.y * scale};
    };
    return Monitor{
        .name = model != nullptr ? model : "",
        .size = size(geometry),
        .position = position(geometry),
        .work_area_size = size(work_area),
        .work_area_position = position(work_area),
        .scale_factor = static_cast<double>(scale),
    };
}

std::expected<std::optional<Monitor>, std::string> primary_monitor()
{
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) {
        return std::unexpected("no display");
    }
    // The monitor that contains the screen point (0, 0): GDK answers with the nearest one
    // when none contains it, so check.
    GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, 0, 0);
    if (monitor == nullptr) {
        return std::optional<Monitor>{};
    }
    GdkRectangle geometry;
    gdk_monitor_get_geometry(monitor, &geometry);
    if (geometry.x > 0 || geometry.y > 0 || geometry.x + geometry.width <= 0 ||
        geometry.y + geometry.height <= 0) {
        return std::optional<Monitor>{};
    }
    return std::optional<Monitor>{to_monitor(monitor)};
}

} // namespace shell::gtk
