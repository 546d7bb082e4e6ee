// The document shown in place of a page that could not be loaded.
#pragma once

#include <string>
#include <string_view>

namespace shell {

enum class LoadFailure {
    connection_refused,
    connection_reset,
    name_not_resolved,
    internet_disconnected,
    other,
};

// An HTML document for `url` that says why it failed. It carries the usual browser markers
// (an "Error" title and an ERR_* code in the body), so page scripts that look for a failed
// load recognise it; it is shown at the failing address so that reloading retries the page.
std::string error_document(std::string_view url, LoadFailure failure, std::string_view detail);

} // namespace shell
