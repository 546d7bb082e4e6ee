// Page calls that arrive through the bridge: decoding and dispatch.
#include "page_call.hpp"

#include <nlohmann/json.hpp>

namespace shell {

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
                                const InvokeHandler& host_commands)
{
    if (host_commands) {
        Invoke invoke{.command = call.command, .args_json = call.args_json, .window = site.window};
        if (auto result = host_commands(invoke)) {
            return *result;
        }
    }
    return std::unexpected("command " + call.command + " not found");
}

} // namespace shell
