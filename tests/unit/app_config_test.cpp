// velomar's shell configuration: identity, the embedded page, the access table built from the
// page address, and the icons (the window icon is the icon file's 16 x 16 image).
#include "app_config.hpp"

#include "access.hpp"
#include "shell/builtins.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace velomar {
namespace {

constexpr shell::AppOrigin APP{"app", "localhost"};
constexpr const char* DEFAULT_URL = "http://[::1]:8899/control/?iframe=0";

using Bytes = std::vector<std::uint8_t>;

Bytes read_file(const std::string& name)
{
    std::ifstream file(std::string(ICONS_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(file) << "cannot open " << name;
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

std::uint32_t little_endian(const Bytes& bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8 | bytes.at(at + static_cast<std::size_t>(i));
    }
    return value;
}

bool is_png(const Bytes& bytes, std::size_t at = 0)
{
    const Bytes signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return bytes.size() >= at + signature.size() &&
           std::equal(signature.begin(), signature.end(), bytes.begin() + static_cast<long>(at));
}

TEST(AppConfig, IdentityPageAndBridge)
{
    const shell::Config config = make_app_config(DEFAULT_URL);
    EXPECT_EQ(config.identity.product_name, "velomar");
    EXPECT_EQ(config.identity.version, "1.0.0");
    EXPECT_EQ(config.identity.identifier, "org.quendel.velomar");
    ASSERT_EQ(config.assets.size(), 1u);
    EXPECT_EQ(config.assets[0].path, "/index.html");
    EXPECT_EQ(config.assets[0].content, "<!DOCTYPE html>\n"
                                        "<html>\n"
                                        "<head><title>velomar</title></head>\n"
                                        "<body>loading...</body>\n"
                                        "</html>\n");
    EXPECT_EQ(config.fallback_asset_path, "/index.html");
    EXPECT_TRUE(config.publish_bridge);
}

TEST(AppConfig, AccessTableAdmitsOwnPagesAndThePageAddressOrigin)
{
    const shell::Config config = make_app_config(DEFAULT_URL);
    std::size_t default_set = 0;
    for (const auto& function : shell::builtin_functions()) {
        SCOPED_TRACE(function.name);
        const bool granted = function.grant == shell::BuiltinGrant::default_set;
        default_set += granted ? 1 : 0;
        for (const char* page : {"http://[::1]:8899/control/?iframe=0", "http://[::1]:8899/other",
                                 "app://localhost/index.html"}) {
            EXPECT_EQ(shell::admits(config.access, function.name,
                                    {.page_url = page, .window_label = "main"}, APP),
                      granted)
                << page;
        }
        for (const char* page : {"http://[::1]:8898/control/?iframe=0",
                                 "https://[::1]:8899/control/?iframe=0", "file:///control/"}) {
            EXPECT_FALSE(shell::admits(config.access, function.name,
                                       {.page_url = page, .window_label = "main"}, APP))
                << page;
        }
    }
    EXPECT_EQ(config.access.size(), default_set) << "one row per granted function";
}

TEST(AppConfig, PageAddressWithoutAnOriginAddsNoRemoteEntry)
{
    for (const char* url : {"not a url", "file:///srv/control.html", ""}) {
        SCOPED_TRACE(url);
        for (const auto& row : make_app_config(url).access) {
            ASSERT_EQ(row.entries.size(), 1u) << row.function;
            EXPECT_EQ(row.entries[0].pages, shell::AccessEntry::Pages::local);
        }
    }
}

TEST(AppConfig, IconFilesAndWindowIcon)
{
    const Bytes png = read_file("icon.png");
    ASSERT_TRUE(is_png(png));
    EXPECT_EQ(png.at(19), 0) << "width 256";  // IHDR width and height, big-endian
    EXPECT_EQ(png.at(18), 1);
    EXPECT_EQ(png.at(23), 0) << "height 256";
    EXPECT_EQ(png.at(22), 1);

    // The icon file: 16, 24, 32 and 48 as 32-bit bitmaps, then 256 as PNG.
    const Bytes ico = read_file("icon.ico");
    ASSERT_EQ(little_endian(ico, 2, 2), 1u) << "an icon file";
    ASSERT_EQ(little_endian(ico, 4, 2), 5u);
    const std::uint32_t sides[] = {16, 24, 32, 48, 256};
    std::size_t bitmap16 = 0;
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(sides[i]);
        const std::size_t entry = 6 + 16 * i;
        const std::uint32_t side = ico.at(entry) == 0 ? 256 : ico.at(entry);
        EXPECT_EQ(side, sides[i]);
        EXPECT_EQ(little_endian(ico, entry + 6, 2), 32u) << "bits per pixel";
        const std::size_t offset = little_endian(ico, entry + 12, 4);
        if (side == 256) {
            EXPECT_TRUE(is_png(ico, offset));
            continue;
        }
        EXPECT_EQ(little_endian(ico, offset, 4), 40u) << "bitmap header size";
        EXPECT_EQ(little_endian(ico, offset + 14, 2), 32u) << "bitmap bits per pixel";
        bitmap16 = side == 16 ? offset : bitmap16;
    }

    // The window icon: the 16 x 16 bitmap's pixels as RGBA, rows top to bottom (the bitmap
    // holds BGRA rows bottom to top).
    const auto icon = make_app_config(DEFAULT_URL).window_icon;
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width, 16u);
    EXPECT_EQ(icon->height, 16u);
    ASSERT_EQ(icon->rgba.size(), 1024u);
    const std::size_t pixels = bitmap16 + 40;
    for (std::size_t y = 0; y < 16; ++y) {
        for (std::size_t x = 0; x < 16; ++x) {
            const std::size_t bgra = pixels + ((15 - y) * 16 + x) * 4;
            const std::size_t rgba = (y * 16 + x) * 4;
            ASSERT_EQ((Bytes{ico.at(bgra + 2), ico.at(bgra + 1), ico.at(bgra), ico.at(bgra + 3)}),
                      (Bytes{icon->rgba[rgba], icon->rgba[rgba + 1], icon->rgba[rgba + 2],
                             icon->rgba[rgba + 3]}))
                << "pixel " << x << "," << y;
        }
    }
}

} // namespace
} // namespace velomar
