// Sizes, positions and monitors as the shell reports and accepts them.
#pragma once

#include <cstdint>
#include <string>

namespace shell {

// Logical pixels: physical pixels divided by the monitor's scale factor.
struct LogicalSize {
    double width = 0;
    double height = 0;
};

struct LogicalPosition {
    double x = 0;
    double y = 0;
};

// Physical (device) pixels.
struct PhysicalSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const PhysicalSize&, const PhysicalSize&) = default;
};

struct PhysicalPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const PhysicalPosition&, const PhysicalPosition&) = default;
};

struct Monitor {
    std::string name;
    PhysicalSize size;             // the full monitor rectangle, not the work area
    PhysicalPosition position;     // its top-left corner on the virtual screen
    PhysicalSize work_area_size;
    PhysicalPosition work_area_position;
    double scale_factor = 1.0;
};

} // namespace shell
