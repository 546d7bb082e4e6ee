// The access check of built-in function calls: does the application's access table admit
// this function for this page in this window?
#pragma once

#include "shell/access.hpp"

#include <string_view>

namespace shell {

// Where a backend serves the application's own pages, e.g. scheme "app", host "localhost".
// Such schemes have opaque origins, so own pages are recognised by scheme and host.
struct AppOrigin {
    std::string_view scheme;
    std::string_view host;
};

// The calling document, as the engine reports it.
struct Caller {
    std::string_view page_url;     // the committed document's address
    std::string_view window_label; // the window whose web view holds the document
};

// Whether a row for `function` has an entry matching the caller: its window pattern matches
// the label, and its pages are the application's own (local) or of the entry's origin
// (remote). A page address that does not parse, and every opaque origin (file:, data:,
// about:blank), match no remote entry. Pure; any thread.
bool admits(const AccessTable& table, std::string_view function, const Caller& caller,
            const AppOrigin& app_origin);

// Whether `label` matches a window-label pattern, where '*' stands for any run of
// characters and every other character for itself.
bool matches_label_pattern(std::string_view pattern, std::string_view label);

} // namespace shell
