// Page calls that arrive through the bridge: decoding and dispatch, the same on every backend.
#pragma once

#include "shell/invoke.hpp"

#include <expected>
#include <string>
#include <string_view>

namespace shell {

struct PageCall {
    std::string command;
    std::string args_json;
};

// Decodes the bridge's message {"id":..,"name":"..","args":..}.
std::expected<PageCall, std::string> parse_page_call(std::string_view message);

// Where a call came from, as the engine reports it (never as the page claims).
struct CallSite {
    std::string_view page_url; // the calling document's address
    std::expected<std::reference_wrapper<Window>, std::string> window;
};

// Runs the call: the application's host commands first; an unknown name is rejected as not
// found. Returns the JSON reply or the error text the page's promise is rejected with.
InvokeResult dispatch_page_call(const PageCall& call, const CallSite& site,
                                const InvokeHandler& host_commands);

} // namespace shell
