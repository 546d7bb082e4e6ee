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

} // namespace shell::gtk
