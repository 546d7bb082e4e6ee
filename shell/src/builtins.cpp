// The shell's built-in functions: the table of them (name, grant, body) and their bodies.
// Arguments arrive as one JSON object, replies leave as JSON text.
#include "builtins.hpp"

#include "builtins_paths.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace shell {

// Sizes, positions and monitors as page script receives them (found by nlohmann::json
// through argument-dependent lookup, so they live in the types' namespace).
static void to_json(nlohmann::json& json, const PhysicalSize& size)
{
    json = {{"width", size.width}, {"height", size.height}};
}

static void to_json(nlohmann::json& json, const PhysicalPosition& position)
{
    json = {{"x", position.x}, {"y", position.y}};
}

static void to_json(nlohmann::json& json, const Monitor& monitor)
{
    json = {
        {"name", monitor.name},
        {"size", monitor.size},
        {"position", monitor.position},
        {"work_area", {{"size", monitor.work_area_size}, {"position", monitor.work_area_position}}},
        {"scale_factor", monitor.scale_factor},
    };
}

namespace {

using Json = nlohmann::json;
using Reply = std::expected<Json, std::string>;

// The version of this shell library, for app.shell_version.
constexpr std::string_view SHELL_VERSION = "0.1.0";

// Longest argument value quoted back in an error text.
constexpr std::size_t QUOTE_LIMIT = 60;

struct Call {
    const Json& args; // an object; null arguments arrive as an empty object
    BuiltinEnvironment& environment;
};

using Body = Reply (*)(const Call&);

struct Builtin {
    BuiltinFunction function;
    Body body;
};

// Replies are JSON text for the page; paths and titles may hold bytes that are not UTF-8,
// which become U+FFFD instead of failing the whole reply.
std::string to_text(const Json& json)
{
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string excerpt(const Json& value)
{
    std::string text = to_text(value);
    if (text.size() > QUOTE_LIMIT) {
        // Cut before a character, never inside one: the excerpt stays UTF-8.
        std::size_t end = QUOTE_LIMIT;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
            --end;
        }
        text.resize(end);
        text += "...";
    }
    return text;
}

// Argument access: the argument `name` as a T if present and of the kind `valid` accepts;
// otherwise an error text naming the argument and what it must be.
template <typename T>
std::expected<T, std::string> argument(const Json& args, const char* name, std::string_view kind,
                                       bool (*valid)(const Json&))
{
    const auto found = args.find(name);
    const std::string wanted = std::string("argument '") + name + "' (" + std::string(kind) + ")";
    if (found == args.end()) {
        return std::unexpected("missing " + wanted);
    }
    if (!valid(*found)) {
        return std::unexpected("invalid value " + excerpt(*found) + " for " + wanted);
    }
    return found->get<T>();
}

std::expected<std::string, std::string> text_arg(const Json& args, const char* name)
{
    return argument<std::string>(args, name, "a string",
                                 [](const Json& v) { return v.is_string(); });
}

std::expected<std::vector<std::string>, std::string> texts_arg(const Json& args, const char* name)
{
    return argument<std::vector<std::string>>(args, name, "a list of strings", [](const Json& v) {
        return v.is_array() && std::ranges::all_of(v, &Json::is_string);
    });
}

template <typename Integer>
std::expected<Integer, std::string> integer_arg(const Json& args, const char* name,
                                                std::string_view kind)
{
    return argument<Integer>(args, name, kind, [](const Json& v) {
        if (v.is_number_unsigned()) {
            return std::in_range<Integer>(v.get<std::uint64_t>());
        }
        return v.is_number_integer() && std::in_range<Integer>(v.get<std::int64_t>());
    });
}

std::expected<bool, std::string> flag_arg(const Json& args, const char* name)
{
    return argument<bool>(args, name, "true or false",
                          [](const Json& v) { return v.is_boolean(); });
}

// A backend result as a reply: its value, or null for an action that has no value.
template <typename T>
Reply reply(const std::expected<T, std::string>& result)
{
    if (!result) {
        return std::unexpected(result.error());
    }
    if constexpr (std::is_void_v<T>) {
        return Json(nullptr);
    } else {
        return Json(*result);
    }
}

Reply reply(const std::expected<std::optional<Monitor>, std::string>& result)
{
    if (!result) {
        return std::unexpected(result.error());
    }
    return *result ? Json(**result) : Json(nullptr);
}

// app.*

Reply app_name(const Call& call) { return Json(call.environment.identity().product_name); }
Reply app_version(const Call& call) { return Json(call.environment.identity().version); }
Reply app_identifier(const Call& call) { return Json(call.environment.identity().identifier); }
Reply app_shell_version(const Call&) { return Json(SHELL_VERSION); }

// event.*: a listener belongs to the calling window's page; an event reaches each listener
// as {"id", "event", "payload"} through the backend's delivery to that page.

Reply emit_to_listeners(const Call& call, const std::optional<std::string>& target)
{
    auto event = text_arg(call.args, "event");
    if (!event) {
        return std::unexpected(event.error());
    }
    const auto payload = call.args.find("payload");
    for (const auto& listener : call.environment.event_listeners().of(*event)) {
        if (target && listener.window_label != *target) {
            continue;
        }
        const Json message = {{"id", listener.id},
                              {"event", *event},
                              {"payload", payload == call.args.end() ? Json(nullptr) : *payload}};
        call.environment.deliver_event(listener.window_label, to_text(message));
    }
    return Json(nullptr);
}

Reply event_emit(const Call& call) { return emit_to_listeners(call, std::nullopt); }

Reply event_emit_to(const Call& call)
{
    auto target = text_arg(call.args, "target");
    if (!target) {
        return std::unexpected(target.error());
    }
    return emit_to_listeners(call, *target);
}

Reply event_listen(const Call& call)
{
    auto event = text_arg(call.args, "event");
    if (!event) {
        return std::unexpected(event.error());
    }
    if (event->empty()) {
        return std::unexpected("the event name is empty");
    }
    return Json(call.environment.event_listeners().add(call.environment.label(),
                                                      std::move(*event)));
}

Reply event_unlisten(const Call& call)
{
    const auto id = integer_arg<std::uint64_t>(call.args, "id", "a listener id");
    if (!id) {
        return std::unexpected(id.error());
    }
    call.environment.event_listeners().remove(call.environment.label(), *id);
    return Json(nullptr);
}

// path.*

struct DirectoryName {
    std::string_view name;
    KnownDirectory directory;
};

// name, directory
constexpr std::array KNOWN_DIRECTORIES{
    DirectoryName{"home", KnownDirectory::home},
    DirectoryName{"data", KnownDirectory::data},
    DirectoryName{"cache", KnownDirectory::cache},
    DirectoryName{"config", KnownDirectory::config},
    DirectoryName{"temp", KnownDirectory::temp},
};

Reply path_resolve_directory(const Call& call)
{
    auto name = text_arg(call.args, "directory");
    if (!name) {
        return std::unexpected(name.error());
    }
    const auto known = std::ranges::find(KNOWN_DIRECTORIES, *name, &DirectoryName::name);
    if (known == KNOWN_DIRECTORIES.end()) {
        std::string names;
        for (const auto& directory : KNOWN_DIRECTORIES) {
            names += (names.empty() ? "" : ", ") + std::string(directory.name);
        }
        return std::unexpected("unknown directory " + excerpt(*name) + " (known: " + names + ")");
    }
    auto path = call.environment.known_directory(known->directory);
    if (!path) {
        return std::unexpected("this system has no " + *name + " directory");
    }
    return Json(std::move(*path));
}

Reply path_resolve(const Call& call)
{
    const auto parts = texts_arg(call.args, "paths");
    if (!parts) {
        return std::unexpected(parts.error());
    }
    return reply(paths::resolve(*parts));
}

Reply path_join(const Call& call)
{
    const auto parts = texts_arg(call.args, "paths");
    if (!parts) {
        return std::unexpected(parts.error());
    }
    return Json(paths::join(*parts));
}

// A path.* function of one path: path -> JSON value.
template <auto operation>
Reply on_path(const Call& call)
{
    const auto path = text_arg(call.args, "path");
    if (!path) {
        return std::unexpected(path.error());
    }
    return Json(operation(*path));
}

// window.* and webview.*: the calling window and its web view, which fills it.

Reply window_list(const Call& call) { return Json(call.environment.window_labels()); }

template <auto query>
Reply on_window(const Call& call)
{
    return reply(std::invoke(query, call.environment));
}

Reply window_primary_monitor(const Call& call)
{
    return reply(call.environment.primary_monitor());
}

Reply webview_position(const Call&) { return Json(PhysicalPosition{0, 0}); }

Reply window_set_size(const Call& call)
{
    auto width = integer_arg<std::uint32_t>(call.args, "width", "pixels, 0 to 4294967295");
    auto height = integer_arg<std::uint32_t>(call.args, "height", "pixels, 0 to 4294967295");
    if (!width || !height) {
        return std::unexpected(!width ? width.error() : height.error());
    }
    return reply(call.environment.set_size({*width, *height}));
}

Reply window_set_position(const Call& call)
{
    constexpr std::string_view kind = "pixels, -2147483648 to 2147483647";
    auto x = integer_arg<std::int32_t>(call.args, "x", kind);
    auto y = integer_arg<std::int32_t>(call.args, "y", kind);
    if (!x || !y) {
        return std::unexpected(!x ? x.error() : y.error());
    }
    return reply(call.environment.set_position({*x, *y}));
}

Reply window_set_fullscreen(const Call& call)
{
    const auto fullscreen = flag_arg(call.args, "fullscreen");
    if (!fullscreen) {
        return std::unexpected(fullscreen.error());
    }
    return reply(call.environment.set_fullscreen(*fullscreen));
}

using Env = BuiltinEnvironment;
constexpr auto DEFAULT = BuiltinGrant::default_set;
constexpr auto CHANGE = BuiltinGrant::window_change;

// name, grant, body
constexpr std::array BUILTINS{
    Builtin{{"app.name", DEFAULT}, app_name},
    Builtin{{"app.version", DEFAULT}, app_version},
    Builtin{{"app.identifier", DEFAULT}, app_identifier},
    Builtin{{"app.shell_version", DEFAULT}, app_shell_version},

    Builtin{{"event.emit", DEFAULT}, event_emit},
    Builtin{{"event.emit_to", DEFAULT}, event_emit_to},
    Builtin{{"event.listen", DEFAULT}, event_listen},
    Builtin{{"event.unlisten", DEFAULT}, event_unlisten},

    Builtin{{"path.resolve", DEFAULT}, path_resolve},
    Builtin{{"path.resolve_directory", DEFAULT}, path_resolve_directory},
    Builtin{{"path.join", DEFAULT}, path_join},
    Builtin{{"path.normalize", DEFAULT}, on_path<paths::normalize>},
    Builtin{{"path.basename", DEFAULT}, on_path<paths::basename>},
    Builtin{{"path.dirname", DEFAULT}, on_path<paths::dirname>},
    Builtin{{"path.extname", DEFAULT}, on_path<paths::extname>},
    Builtin{{"path.is_absolute", DEFAULT}, on_path<paths::is_absolute>},

    Builtin{{"window.list", DEFAULT}, window_list},
    Builtin{{"window.inner_size", DEFAULT}, on_window<&Env::inner_size>},
    Builtin{{"window.outer_position", DEFAULT}, on_window<&Env::outer_position>},
    Builtin{{"window.scale_factor", DEFAULT}, on_window<&Env::scale_factor>},
    Builtin{{"window.title", DEFAULT}, on_window<&Env::title>},
    Builtin{{"window.is_focused", DEFAULT}, on_window<&Env::is_focused>},
    Builtin{{"window.is_decorated", DEFAULT}, on_window<&Env::is_decorated>},
    Builtin{{"window.is_resizable", DEFAULT}, on_window<&Env::is_resizable>},
    Builtin{{"window.is_maximized", DEFAULT}, on_window<&Env::is_maximized>},
    Builtin{{"window.is_visible", DEFAULT}, on_window<&Env::is_visible>},
    Builtin{{"window.is_fullscreen", DEFAULT}, on_window<&Env::is_fullscreen>},
    Builtin{{"window.current_monitor", DEFAULT}, on_window<&Env::current_monitor>},
    Builtin{{"window.primary_monitor", DEFAULT}, window_primary_monitor},

    Builtin{{"webview.list", DEFAULT}, window_list},
    Builtin{{"webview.position", DEFAULT}, webview_position},
    Builtin{{"webview.size", DEFAULT}, on_window<&Env::inner_size>},
    Builtin{{"webview.toggle_devtools", DEFAULT}, on_window<&Env::toggle_devtools>},

    Builtin{{"window.set_size", CHANGE}, window_set_size},
    Builtin{{"window.set_position", CHANGE}, window_set_position},
    Builtin{{"window.set_fullscreen", CHANGE}, window_set_fullscreen},
    Builtin{{"window.close", CHANGE}, on_window<&Env::close>},
    Builtin{{"window.hide", CHANGE}, on_window<&Env::hide>},
    Builtin{{"window.destroy", CHANGE}, on_window<&Env::destroy>},
};

constexpr auto FUNCTIONS = [] {
    std::array<BuiltinFunction, BUILTINS.size()> functions{};
    std::ranges::transform(BUILTINS, functions.begin(), &Builtin::function);
    return functions;
}();

const Builtin* find_builtin(std::string_view name)
{
    const auto found = std::ranges::find(BUILTINS, name, [](const Builtin& builtin) {
        return builtin.function.name;
    });
    return found == BUILTINS.end() ? nullptr : &*found;
}

} // namespace

std::span<const BuiltinFunction> builtin_functions() { return FUNCTIONS; }

bool is_builtin(std::string_view name) { return find_builtin(name) != nullptr; }

InvokeResult run_builtin(std::string_view name, std::string_view args_json,
                         BuiltinEnvironment& environment)
{
    const Builtin* builtin = find_builtin(name);
    const std::string prefix = std::string(name) + ": ";
    if (builtin == nullptr) {
        return std::unexpected(prefix + "no such built-in function");
    }
    Json args = Json::parse(args_json, nullptr, false);
    if (args.is_null()) {
        args = Json::object();
    }
    if (!args.is_object()) {
        return std::unexpected(prefix + "arguments must be an object, not " +
                               (args.is_discarded() ? std::string("malformed JSON") : excerpt(args)));
    }
    auto result = builtin->body(Call{.args = args, .environment = environment});
    if (!result) {
        return std::unexpected(prefix + result.error());
    }
    return to_text(*result);
}

} // namespace shell
