// What the application tells the shell when it is built: identity, embedded pages, window
// icon, the page-side bridge and the access table of the built-in functions.
#pragma once

#include "shell/access.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct Identity {
    std::string product_name;
    std::string version;
    std::string identifier; // reverse-domain name, also names the web view's data directory
};

// A file served at the application's own origin.
struct EmbeddedAsset {
    std::string path;          // "/index.html"
    std::string_view content;  // static storage
    std::string mime_type;
};

// 32-bit RGBA pixels, rows top to bottom.
struct Icon {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::span<const std::uint8_t> rgba; // static storage, width * height * 4 bytes
};

struct Config {
    Identity identity;
    std::vector<EmbeddedAsset> assets;
    // Served for every path at the application's own origin that no asset has.
    std::string fallback_asset_path = "/index.html";
    std::optional<Icon> window_icon;
    bool publish_bridge = true; // window.__SHELL__ in every top-level page
    AccessTable access;
};

} // namespace shell
