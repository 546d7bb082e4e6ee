// Page calls that arrive through the bridge: decoding and dispatch.
#include "page_call.hpp"

#include "shell/log.hpp"

#include <nlohmann/json.hpp>

namespace shell {
namespace {

// Longest page address written to the log: data: addresses carry whole documents.
constexpr std::size_t LOGGED_URL_LIMIT = 120;

std::string for_log(std::string_view page_url)
{
    if (page_url.size() <= LOGGED_URL_LIMIT) {
        return std::string(page_url);
    }
    return std::string(page_url.substr(0, LOGGED_URL_LIMIT)) + "...";
}

} // namespace

std::expected<PageCall, std::string> parse_page_call(std::string_view message)
{
    auto json = nlohmann::json::parse(message, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        return std::unexpected("malformed page call");
    }
    auto name = json.find("name");
    if (name == json.end() || !name->is_string()) {
        return std::unexpected("malformed page call: no command name");
    }
    auto args = json.find("args");
    return PageCall{
        .command = name->get<std::string>(),
        .args_json = args == json.end() ? "null" : args->dump(),
    };
}

InvokeResult dispatch_page_call(const PageCall& call, const CallSite& site,
                                const BuiltinDispatch& builtins,
                                const InvokeHandler& host_commands)
{
    if (is_builtin(call.command)) {
        const std::string label = builtins.environment.label();
        const Caller caller{.page_url = site.page_url, .window_label = label};
        if (!admits(builtins.access, call.command, caller, builtins.app_origin)) {
            log::write(log::Level::debug, "shell::access",
                       call.command + " not allowed for " + for_log(site.page_url) +
                           " in window " + label);
            return std::unexpected(call.command + " not allowed");
        }
        return run_builtin(call.command, call.args_json, builtins.environment);
    }
    if (host_commands) {
        Invoke invoke{.command = call.command, .args_json = call.args_json, .window = site.window};
        if (auto result = host_commands(invoke)) {
            return *result;
        }
    }
    return std::unexpected("command " + call.command + " not found");
}

} // namespace shell
