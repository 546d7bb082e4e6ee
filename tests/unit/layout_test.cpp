// The main window's layout rule: the three cases and the scale-factor arithmetic.
#include "layout.hpp"

#include <gtest/gtest.h>

namespace velomar {
namespace {

shell::Monitor monitor(std::uint32_t width, std::uint32_t height, double scale)
{
    shell::Monitor monitor;
    monitor.size = {width, height};
    monitor.scale_factor = scale;
    return monitor;
}

struct LayoutCase {
    const char* name;
    bool border;
    std::optional<WindowSize> size;
    std::optional<shell::Monitor> primary;
    shell::LogicalSize inner;
    bool placed_at_origin;
    bool framed_and_resizable;
};

TEST(Layout, CasesInOrder)
{
    const LayoutCase cases[] = {
        {"no arguments, 1920x1080 at 1.0", false, {}, monitor(1920, 1080, 1.0), {1920, 1079}, true, false},
        {"no arguments, 1920x1080 at 1.5", false, {}, monitor(1920, 1080, 1.5), {1280, 719}, true, false},
        {"no arguments, 2560x1440 at 2.0", false, {}, monitor(2560, 1440, 2.0), {1280, 719}, true, false},
        {"no arguments, no monitor", false, {}, std::nullopt, {1920, 1079}, true, false},
        {"border alone", true, {}, monitor(1920, 1080, 1.0), {1600, 900}, false, true},
        {"size alone", false, WindowSize{800, 600}, monitor(1920, 1080, 1.0), {800, 600}, false, false},
        {"size and border", true, WindowSize{800, 600}, std::nullopt, {800, 600}, false, true},
        {"zero size is taken as it is", false, WindowSize{0, 0}, std::nullopt, {0, 0}, false, false},
        {"largest size", false, WindowSize{4294967295u, 1}, std::nullopt, {4294967295.0, 1}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = layout(c.border, c.size, [&] { return c.primary; });
        EXPECT_DOUBLE_EQ(result.inner_size.width, c.inner.width);
        EXPECT_DOUBLE_EQ(result.inner_size.height, c.inner.height);
        EXPECT_EQ(result.position.has_value(), c.placed_at_origin);
        if (result.position) {
            EXPECT_EQ(result.position->x, 0);
            EXPECT_EQ(result.position->y, 0);
        }
        EXPECT_EQ(result.resizable, c.framed_and_resizable);
        EXPECT_EQ(result.decorations, c.framed_and_resizable);
    }
}

TEST(Layout, MonitorIsAskedOnlyWithoutSizeOrBorder)
{
    int asked = 0;
    const auto count = [&] {
        ++asked;
        return std::optional<shell::Monitor>{};
    };
    layout(true, std::nullopt, count);
    layout(false, WindowSize{800, 600}, count);
    EXPECT_EQ(asked, 0);
    layout(false, std::nullopt, count);
    EXPECT_EQ(asked, 1);
}

} // namespace
} // namespace velomar
