// velomar's configuration of the webview shell.
#include "app_config.hpp"

#include "index_html.hpp"
#include "window_icon_rgba.hpp"

#include "shell/builtins.hpp"
#include "shell/url.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace velomar {
namespace {

constexpr std::uint32_t WINDOW_ICON_SIZE = 16;
static_assert(window_icon_rgba.size() == WINDOW_ICON_SIZE * WINDOW_ICON_SIZE * 4,
              "icons/icon_16x16.rgba must hold 16 x 16 RGBA pixels");

// The serialized origin of the page address, when it has one that pages can share: a file:,
// data: or otherwise opaque origin would admit no page, and an invalid address none either.
std::optional<std::string> remote_origin(std::string_view page_url)
{
    const auto url = shell::parse_url(page_url);
    if (!url || url->origin().opaque()) {
        return std::nullopt;
    }
    return url->origin().serialize();
}

// One row per built-in function of the shell's default set, admitted for every window to the
// application's own pages and to pages of the page address's origin. Functions that size,
// move, fullscreen or close a window get no row: the host commands do that for the operator.
shell::AccessTable access_table(std::string_view page_url)
{
    const auto remote = remote_origin(page_url);
    shell::AccessTable table;
    for (const auto& function : shell::builtin_functions()) {
        if (function.grant != shell::BuiltinGrant::default_set) {
            continue;
        }
        shell::AccessRow row{
            .function = std::string(function.name),
            .entries = {{.windows = "*", .pages = shell::AccessEntry::Pages::local, .origin = {}}}};
        if (remote) {
            row.entries.push_back(
                {.windows = "*", .pages = shell::AccessEntry::Pages::remote, .origin = *remote});
        }
        table.push_back(std::move(row));
    }
    return table;
}

} // namespace

shell::Config make_app_config(std::string_view page_url)
{
    return shell::Config{
        .identity = {.product_name = std::string(PRODUCT_NAME),
                     .version = std::string(VERSION),
                     .identifier = std::string(APP_IDENTIFIER)},
        .assets = {{.path = "/index.html", .content = index_html, .mime_type = "text/html"}},
        .fallback_asset_path = "/index.html",
        .window_icon = shell::Icon{.width = WINDOW_ICON_SIZE,
                                   .height = WINDOW_ICON_SIZE,
                                   .rgba = {reinterpret_cast<const std::uint8_t*>(
                                                window_icon_rgba.data()),
                                            window_icon_rgba.size()}},
        .publish_bridge = true,
        .access = access_table(page_url),
    };
}

} // namespace velomar
