// Page calls that arrive through the bridge: decoding and dispatch, the same on every backend.
#pragma once

#include "access.hpp"
#include "builtins.hpp"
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

// What checks and runs the calls of built-in functions.
struct BuiltinDispatch {
    const AccessTable& access;
    AppOrigin app_origin;             // where the backend serves the application's own pages
    BuiltinEnvironment& environment;  // the calling window's
};

// Runs the call. A built-in function's name goes to the access check, with the calling page's
// address and window label, and then to the function; a call the table does not admit is
// rejected with "<function> not allowed". Every other name goes to the application's host
// commands, which no table restricts; a name they do not know is rejected as not found.
// Returns the JSON reply or the error text the page's promise is rejected with.
InvokeResult dispatch_page_call(const PageCall& call, const CallSite& site,
                                const BuiltinDispatch& builtins,
                                const InvokeHandler& host_commands);

} // namespace shell
