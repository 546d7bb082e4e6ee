// velomar's configuration of the webview shell: identity, the embedded page, the window icon
// and which pages may call the shell's built-in functions.
#pragma once

#include "shell/config.hpp"

#include <string_view>

namespace velomar {

inline constexpr std::string_view PRODUCT_NAME = "velomar";
inline constexpr std::string_view VERSION = "1.0.0";
inline constexpr std::string_view APP_IDENTIFIER = "org.quendel.velomar";

// The configuration for a main window showing `page_url`: the access table admits the
// application's own pages and pages of that address's origin (none if it is no valid URL).
shell::Config make_app_config(std::string_view page_url);

} // namespace velomar
