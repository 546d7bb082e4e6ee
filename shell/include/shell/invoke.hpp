// A call made by page script through the page-side bridge, as the application's host-command
// dispatcher sees it.
#pragma once

#include "shell/window.hpp"

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

struct Invoke {
    std::string_view command;
    std::string_view args_json; // whatever the page passed, as JSON text
    // The window whose only web view made the call, or the shell's reason why there is none.
    std::expected<std::reference_wrapper<Window>, std::string> window;
};

// The reply to a call: a JSON value, or an error text the page's promise is rejected with.
using InvokeResult = std::expected<std::string, std::string>;

// Runs a host command on the event-loop thread. Returns nothing when it does not know the
// command, and the shell then rejects the call as not found.
using InvokeHandler = std::function<std::optional<InvokeResult>(const Invoke&)>;

} // namespace shell
