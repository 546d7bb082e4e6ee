// The built-in functions' view of the application on GTK, and the answer to a page call.
#include "gtk/native.hpp"

#include <algorithm>

namespace shell::gtk {
namespace {

using Unexpected = std::unexpected<std::string>;

// Ends a window from an idle callback: the page call that asked for it is still being
// answered on the window's own web view.
void after_reply(GtkWindow* window, void (*action)(GtkWindow*))
{
    struct Deferred {
        GtkWindow* window;
        void (*action)(GtkWindow*);
    };
    g_idle_add(
        [](gpointer data) -> gboolean {
            auto* deferred = static_cast<Deferred*>(data);
            deferred->action(deferred->window);
            g_object_unref(deferred->window);
            delete deferred;
            return G_SOURCE_REMOVE;
        },
        new Deferred{GTK_WINDOW(g_object_ref(window)), action});
}

class GtkBuiltinEnvironment final : public BuiltinEnvironment {
public:
    GtkBuiltinEnvironment(App::Native& app, Window& window) : m_app(app), m_window(window) {}

    const Identity& identity() const override { return m_app.config.identity; }

    std::optional<std::string> known_directory(KnownDirectory directory) const override
    {
        const char* path = nullptr;
        switch (directory) {
        case KnownDirectory::home:
            path = g_get_home_dir();
            break;
        case KnownDirectory::data:
            path = g_get_user_data_dir();
            break;
        case KnownDirectory::cache:
            path = g_get_user_cache_dir();
            break;
        case KnownDirectory::config:
            path = g_get_user_config_dir();
            break;
        case KnownDirectory::temp:
            path = g_get_tmp_dir();
            break;
        }
        if (path == nullptr || path[0] == '\0') {
            return std::nullopt;
        }
        return std::string(path);
    }

    std::expected<std::optional<Monitor>, std::string> primary_monitor() const override
    {
        return gtk::primary_monitor();
    }

    std::vector<std::string> window_labels() const override
    {
        std::vector<std::string> labels;
        for (const auto& window : m_app.windows) {
            labels.push_back(window->label());
        }
        return labels;
    }

    EventListeners& event_listeners() override { return m_app.event_listeners; }

    void deliver_event(std::string_view window_label, std::string_view message) override
    {
        // Delivering runs no page script synchronously, so the list cannot change meanwhile.
        for (const auto& window : m_app.windows) {
            if (window->label() == window_label) {
                deliver_page_event(*window, message);
            }
        }
    }

    std::string label() const override { return m_window.label(); }
    std::expected<PhysicalSize, std::string> inner_size() const override
    {
        return m_window.inner_size();
    }
    std::expected<PhysicalPosition, std::string> outer_position() const override
    {
        return m_window.outer_position();
    }
    std::expected<double, std::string> scale_factor() const override
    {
        return m_window.scale_factor();
    }
    std::expected<std::optional<Monitor>, std::string> current_monitor() const override
    {
        return m_window.current_monitor();
    }
    std::expected<std::string, std::string> title() const override { return m_window.title(); }
    std::expected<bool, std::string> is_focused() const override { return m_window.is_focused(); }
    std::expected<bool, std::string> is_decorated() const override
    {
        return m_window.is_decorated();
    }
    std::expected<bool, std::string> is_resizable() const override
    {
        return m_window.is_resizable();
    }
    std::expected<bool, std::string> is_maximized() const override
    {
        return m_window.is_maximized();
    }
    std::expected<bool, std::string> is_visible() const override { return m_window.is_visible(); }
    std::expected<bool, std::string> is_fullscreen() const override
    {
        return m_window.is_fullscreen();
    }

    std::expected<void, std::string> toggle_devtools() override
    {
        const auto open = m_window.is_devtools_open();
        if (!open) {
            return Unexpected(open.error());
        }
        return *open ? m_window.close_devtools() : m_window.open_devtools();
    }

    std::expected<void, std::string> set_size(PhysicalSize inner) override
    {
        return m_window.set_size(inner);
    }
    std::expected<void, std::string> set_position(PhysicalPosition outer) override
    {
        return m_window.set_position(outer);
    }
    std::expected<void, std::string> set_fullscreen(bool fullscreen) override
    {
        return m_window.set_fullscreen(fullscreen);
    }

    std::expected<void, std::string> close() override
    {
        return with_window([](GtkWindow* window) { after_reply(window, gtk_window_close); });
    }
    std::expected<void, std::string> hide() override
    {
        return with_window([](GtkWindow* window) { gtk_widget_hide(GTK_WIDGET(window)); });
    }
    std::expected<void, std::string> destroy() override
    {
        return with_window([](GtkWindow* window) {
            after_reply(window, [](GtkWindow* gone) { gtk_widget_destroy(GTK_WIDGET(gone)); });
        });
    }

private:
    template <typename Action>
    std::expected<void, std::string> with_window(Action action)
    {
        GtkWindow* window = m_window.native().window;
        if (window == nullptr) {
            return Unexpected("the window has been destroyed");
        }
        action(window);
        return {};
    }

    App::Native& m_app;
    Window& m_window;
};

} // namespace

InvokeResult answer_page_call(Window& window, const PageCall& call)
{
    auto& app = *window.native().app;
    GtkBuiltinEnvironment environment(app, window);
    const CallSite site{.page_url = window.native().committed_uri, .window = std::ref(window)};
    const BuiltinDispatch builtins{
        .access = app.config.access, .app_origin = APP_ORIGIN, .environment = environment};
    return dispatch_page_call(call, site, builtins, app.invoke_handler);
}

} // namespace shell::gtk
