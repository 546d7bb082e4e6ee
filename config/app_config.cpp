// velomar's configuration of the webview shell.
#include "app_config.hpp"

#include "index_html.hpp"

namespace velomar {

shell::Config make_app_config(std::string_view page_url)
{
    (void)page_url; // the access table comes with the built-in functions
    return shell::Config{
        .identity = {.product_name = std::string(PRODUCT_NAME),
                     .version = std::string(VERSION),
                     .identifier = std::string(APP_IDENTIFIER)},
        .assets = {{.path = "/index.html", .content = index_html, .mime_type = "text/html"}},
        .fallback_asset_path = "/index.html",
        .window_icon = std::nullopt,
        .publish_bridge = true,
        .access = {},
    };
}

} // namespace velomar
