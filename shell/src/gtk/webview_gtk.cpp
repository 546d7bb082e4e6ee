// Web views on WebKitGTK: the shared web context, the bridge, the embedded pages, failed
// loads and the recovery from a lost web content process.
#include "gtk/native.hpp"

#include "bridge_js.hpp"
#include "error_page.hpp"
#include "page_call.hpp"
#include "relay_js.hpp"
#include "shell/log.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <utility>

namespace shell::gtk {
namespace {

// The script world of the relay: page script never sees the host's message channel.
constexpr const char* BRIDGE_WORLD = "shell-bridge";
constexpr const char* CHANNEL = "shell";
// The DOM event by which the relay's world hands a host event to the page's bridge.
constexpr std::string_view HOST_EVENT_NAME = "__shell_event";

void serve_asset(WebKitURISchemeRequest* request, gpointer data)
{
    auto& config = static_cast<App::Native*>(data)->config;
    std::string_view path = webkit_uri_scheme_request_get_path(request);
    auto find = [&](std::string_view wanted) -> const EmbeddedAsset* {
        for (const auto& asset : config.assets) {
            if (asset.path == wanted) {
                return &asset;
            }
        }
        return nullptr;
    };
    const EmbeddedAsset* found = find(path);
    if (found == nullptr) {
        found = find(config.fallback_asset_path);
    }
    if (found == nullptr) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such page");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    GInputStream* stream = g_memory_input_stream_new_from_data(
        found->content.data(), static_cast<gssize>(found->content.size()), nullptr);
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(found->content.size()),
                                     found->mime_type.c_str());
    g_object_unref(stream);
}

LoadFailure classify(const GError* error)
{
    if (error->domain == G_IO_ERROR) {
        switch (error->code) {
        case G_IO_ERROR_CONNECTION_REFUSED:
            return LoadFailure::connection_refused;
        case G_IO_ERROR_CONNECTION_CLOSED:
            return LoadFailure::connection_reset;
        case G_IO_ERROR_HOST_UNREACHABLE:
        case G_IO_ERROR_NETWORK_UNREACHABLE:
            return LoadFailure::internet_disconnected;
        default:
            break;
        }
    }
    if (error->domain == G_RESOLVER_ERROR) {
        return LoadFailure::name_not_resolved;
    }
    return LoadFailure::other;
}

gboolean on_load_failed(WebKitWebView* web_view, WebKitLoadEvent, gchar* failing_uri,
                        GError* error, gpointer)
{
    return guarded(FALSE, [&]() -> gboolean {
        // A load replaced by another one, or turned into a download, is no failure to show.
        if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
            g_error_matches(error, WEBKIT_POLICY_ERROR,
                            WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
            return FALSE;
        }
        log::write(log::Level::debug, "shell::web_view",
                   std::string("load failed: ") + failing_uri + ": " + error->message);
        // Shown at the failing address, so that reloading this document retries the page.
        const std::string html = error_document(failing_uri, classify(error), error->message);
        webkit_web_view_load_alternate_html(web_view, html.c_str(), failing_uri, failing_uri);
        return TRUE;
    });
}

const char* describe(WebKitWebProcessTerminationReason reason)
{
    switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
        return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
        return "exceeded its memory limit";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
        return "was terminated";
    }
    return "ended";
}

void on_web_process_terminated(WebKitWebView* web_view, WebKitWebProcessTerminationReason reason,
                               gpointer data)
{
    guarded([&] {
        auto& window = *static_cast<Window*>(data);
        log::write(log::Level::warn, "shell::web_view",
                   std::string("web content process ") + describe(reason) +
                       ", reloading the page");
        // A kiosk never stays blank: bring the page back in a fresh process.
        const char* uri = webkit_web_view_get_uri(web_view);
        webkit_web_view_load_uri(web_view, uri != nullptr ? uri : window.native().url.c_str());
    });
}

// Replies to a page call that arrived on the bridge's channel.
gboolean on_page_call(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                      gpointer data)
{
    return guarded(FALSE, [&]() -> gboolean {
        auto& window = *static_cast<Window*>(data);
        auto& native = window.native();
        InvokeResult result = std::unexpected(std::string("malformed page call"));
        if (jsc_value_is_string(message) && native.web_view != nullptr) {
            char* text = jsc_value_to_string(message);
            auto call = parse_page_call(text);
            g_free(text);
            if (call) {
                result = answer_page_call(window, *call);
            } else {
                result = std::unexpected(call.error());
            }
        }
        if (result) {
            JSCValue* value = jsc_value_new_string(jsc_value_get_context(message), result->c_str());
            webkit_script_message_reply_return_value(reply, value);
            g_object_unref(value);
        } else {
            webkit_script_message_reply_return_error_message(reply, result.error().c_str());
        }
        return TRUE;
    });
}

void on_load_changed(WebKitWebView* web_view, WebKitLoadEvent load_event, gpointer data)
{
    guarded([&] {
        if (load_event != WEBKIT_LOAD_COMMITTED) {
            return;
        }
        auto& native = static_cast<Window*>(data)->native();
        const char* uri = webkit_web_view_get_uri(web_view);
        native.committed_uri = uri != nullptr ? uri : "";
        // The old document and its event listeners are gone.
        native.app->event_listeners.forget_window(native.label);
    });
}

void on_web_view_destroyed(GtkWidget*, gpointer data)
{
    guarded([&] {
        auto& native = static_cast<Window*>(data)->native();
        native.committed_uri.clear();
        native.app->event_listeners.forget_window(native.label);
    });
}

// Developer tools open in a window of their own, never docked into the page's window: when
// WebKit offers to dock them, they go into a new top-level window instead.
gboolean on_inspector_attach(WebKitWebInspector* inspector, gpointer)
{
    WebKitWebViewBase* tools = webkit_web_inspector_get_web_view(inspector);
    if (tools == nullptr) {
        return FALSE;
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Developer Tools");
    gtk_window_set_default_size(GTK_WINDOW(window), 1000, 700);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(tools));
    // Closing the window closes the tools; closing the tools closes the window.
    g_signal_connect(window, "delete-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer tools_inspector) -> gboolean {
                         webkit_web_inspector_close(WEBKIT_WEB_INSPECTOR(tools_inspector));
                         return TRUE;
                     }),
                     inspector);
    g_signal_connect_object(inspector, "closed", G_CALLBACK(gtk_widget_destroy), window,
                            G_CONNECT_SWAPPED);
    gtk_widget_show_all(window);
    return TRUE;
}

void add_script(WebKitUserContentManager* manager, std::string_view source, const char* world)
{
    const std::string text(source);
    WebKitUserScript* script =
        world == nullptr
            ? webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr)
            : webkit_user_script_new_for_world(
                  text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
}

} // namespace

void deliver_page_event(Window& window, std::string_view message)
{
    WebKitWebView* web_view = window.native().web_view;
    if (web_view == nullptr) {
        return;
    }
    // Dispatched from the relay's world, where page script cannot have replaced
    // CustomEvent or dispatchEvent; the message travels as a JSON string literal.
    const std::string script =
        "document.dispatchEvent(new CustomEvent('" + std::string(HOST_EVENT_NAME) +
        "', { detail: " +
        nlohmann::json(message).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace) +
        " }));";
    webkit_web_view_evaluate_javascript(web_view, script.c_str(),
                                        static_cast<gssize>(script.size()), BRIDGE_WORLD, nullptr,
                                        nullptr, nullptr, nullptr);
}

WebKitWebContext* create_web_context(App::Native& app)
{
    const std::string& id = app.config.identity.identifier;
    const std::string data_dir = std::string(g_get_user_data_dir()) + "/" + id;
    const std::string cache_dir = std::string(g_get_user_cache_dir()) + "/" + id;
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(),
        nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    webkit_web_context_register_uri_scheme(context, APP_SCHEME, serve_asset, &app, nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(
        webkit_web_context_get_security_manager(context), APP_SCHEME);
    return context;
}

WebKitWebView* create_web_view(App::Native& app, Window& window,
                               const WindowBuilder::Settings& settings)
{
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    if (app.config.publish_bridge) {
        webkit_user_content_manager_register_script_message_handler_with_reply(content, CHANNEL,
                                                                               BRIDGE_WORLD);
        g_signal_connect(content, "script-message-with-reply-received::shell",
                         G_CALLBACK(on_page_call), &window);
        add_script(content, relay_js, BRIDGE_WORLD);
        add_script(content, bridge_js, nullptr);
    }
    for (const auto& script : settings.initialization_scripts) {
        add_script(content, script, nullptr);
    }

    auto* web_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context",
                                                  app.web_context, "user-content-manager",
                                                  content, nullptr));
    g_object_unref(content);

    WebKitSettings* web_settings = webkit_web_view_get_settings(web_view);
    webkit_settings_set_enable_developer_extras(web_settings, TRUE);

    g_signal_connect(web_view, "load-changed", G_CALLBACK(on_load_changed), &window);
    g_signal_connect(web_view, "destroy", G_CALLBACK(on_web_view_destroyed), &window);
    g_signal_connect(web_view, "load-failed", G_CALLBACK(on_load_failed), &window);
    g_signal_connect(web_view, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                     &window);
    g_signal_connect(webkit_web_view_get_inspector(web_view), "attach",
                     G_CALLBACK(on_inspector_attach), nullptr);
    return web_view;
}

} // namespace shell::gtk
