// Windows on GTK: a GtkWindow holding one WebKitWebView, its queries, requests and events.
#include "gtk/native.hpp"

#include <gdk/gdkx.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace shell {
namespace {

using Unexpected = std::unexpected<std::string>;

Unexpected window_gone() { return Unexpected("the window has been destroyed"); }

int scale_of(GtkWindow* window) { return gtk_widget_get_scale_factor(GTK_WIDGET(window)); }

int to_application_pixels(double logical) { return static_cast<int>(std::lround(logical)); }

// Non-resizable GTK windows take their size from their size request, resizable ones from
// their default size: set both so either kind ends up with the size asked for.
void apply_inner_size(Window::Native& native, int width, int height)
{
    if (!native.resizable) {
        gtk_widget_set_size_request(GTK_WIDGET(native.window), width, height);
    }
    gtk_window_set_default_size(native.window, width, height);
    gtk_window_resize(native.window, width, height);
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data)
{
    return gtk::guarded(FALSE, [&]() -> gboolean {
        auto& window = *static_cast<Window*>(data);
        WindowEvent event(WindowEvent::Kind::close_requested);
        gtk::deliver_event(window, event);
        return event.close_prevented() ? TRUE : FALSE;
    });
}

void forget_window(Window& window)
{
    auto* app = window.native().app;
    window.native().window = nullptr;
    window.native().web_view = nullptr;
    auto& windows = app->windows;
    // Free it once GTK is done with the destroy signal that got us here.
    auto found = std::find_if(windows.begin(), windows.end(),
                              [&](const auto& owned) { return owned.get() == &window; });
    if (found == windows.end()) {
        return;
    }
    auto* released = found->release();
    windows.erase(found);
    g_idle_add(
        [](gpointer data) {
            delete static_cast<Window*>(data);
            return G_SOURCE_REMOVE;
        },
        released);
    if (windows.empty()) {
        app->exit_code = 0;
        gtk_main_quit();
    }
}

void on_destroy(GtkWidget*, gpointer data)
{
    gtk::guarded([&] {
        auto& window = *static_cast<Window*>(data);
        WindowEvent event(WindowEvent::Kind::destroyed);
        gtk::deliver_event(window, event);
        forget_window(window);
    });
}

gboolean on_focus(GtkWidget*, GdkEventFocus* focus, gpointer data)
{
    gtk::guarded([&] {
        auto& window = *static_cast<Window*>(data);
        window.native().focused = focus->in != 0;
        WindowEvent event(WindowEvent::Kind::focus_changed, focus->in != 0);
        gtk::deliver_event(window, event);
    });
    return FALSE;
}

gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer data)
{
    gtk::guarded([&] {
        auto& window = *static_cast<Window*>(data);
        WindowEvent moved(WindowEvent::Kind::moved);
        gtk::deliver_event(window, moved);
        WindowEvent resized(WindowEvent::Kind::resized);
        gtk::deliver_event(window, resized);
    });
    return FALSE;
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* state, gpointer data)
{
    auto& native = static_cast<Window*>(data)->native();
    native.fullscreen = (state->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    native.maximized = (state->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    if (!native.fullscreen) {
        // Back from fullscreen: a fixed-size window gets its fixed size again.
        gtk_window_set_resizable(native.window, native.resizable ? TRUE : FALSE);
    }
    return FALSE;
}

void set_icon(GtkWindow* window, const Icon& icon)
{
    GBytes* bytes = g_bytes_new_static(icon.rgba.data(), icon.rgba.size());
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(
        bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
        static_cast<int>(icon.height), static_cast<int>(icon.width * 4));
    gtk_window_set_icon(window, pixbuf);
    g_object_unref(pixbuf);
    g_bytes_unref(bytes);
}

} // namespace

namespace gtk {

void deliver_event(Window& window, WindowEvent& event)
{
    auto* app = window.native().app;
    if (app->window_event_handler) {
        app->window_event_handler(window, event);
    }
    // A listener may add listeners: iterate over a snapshot.
    auto listeners = window.native().listeners;
    for (const auto& listener : listeners) {
        listener(event);
    }
}

} // namespace gtk

Window::Window(std::unique_ptr<Native> native) : m_native(std::move(native)) {}
Window::~Window() = default;

const std::string& Window::label() const { return m_native->label; }

std::expected<bool, std::string> Window::is_fullscreen() const
{
    if (m_native->window == nullptr) {
        return window_gone();
    }
    return m_native->fullscreen;
}

std::expected<void, std::string> Window::set_fullscreen(bool fullscreen)
{
    if (m_native->window == nullptr) {
        return window_gone();
    }
    if (fullscreen) {
        // A fixed-size window tells the window manager its minimum and maximum size are the
        // same, which keeps it from covering the monitor; lift that while fullscreen.
        gtk_window_set_resizable(m_native->window, TRUE);
        gtk_window_fullscreen(m_native->window);
    } else {
        gtk_window_unfullscreen(m_native->window);
    }
    return {};
}

std::expected<PhysicalSize, std::string> Window::inner_size() const
{
    if (m_native->window == nullptr) {
        return window_gone();
    }
    int width = 0;
    int height = 0;
    gtk_window_get_size(m_native->window, &width, &height);
    const int scale = scale_of(m_native->window);
    return PhysicalSize{static_cast<std::uint32_t>(width * scale),
                        static_cast<std::uint32_t>(height * scale)};
}

std::expected<void, std::string> Window::set_size(PhysicalSize inner)
{
    if (m_native->window == nullptr) {
        return window_gone();
    }
    const double scale = scale_of(m_native->window);
    apply_inner_size(*m_native, to_application_pixels(inner.width / scale),
                     to_application_pixels(inner.height / scale));
    return {};
}

std::expected<PhysicalPosition, std::string> Window::outer_position() const
{
    if (m_native->window == nullptr) {
        return window_gone();
    }
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(m_native->window));
    if (gdk_window == nullptr) {
        return Unexpected("the window is not realized");
    }
    GdkRectangle frame;
    gdk_window_get_frame_extents(gdk_window, &frame);
    const int scale = scale_of(m_native->window);
    return PhysicalPosition{frame.x * scale, frame.y * scale};
}

std::expected<void, std::string> Window::set_position(PhysicalPosition outer)
{
    if (m_native->window == nullptr) {
        return window_gone();
    }
    // With the default north-west gravity this places the frame's top-left corner.
    const int scale = scale_of(m_native->window);
    gtk_window_move(m_native->window, outer.x / scale, outer.y / scale);
    return {};
}

std::expected<double, std::string> Window::scale_factor() const
{
    if (m_native->window == nullptr) {
        return window_gone();
    }
    return static_cast<double>(scale_of(m_native->window));
}

std::expected<std::optional<Monitor>, std::string> Window::current_monitor() const
{
    if (m_native->window == nullptr) {
        return window_gone();
    }
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(m_native->window));
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(m_native->window));
    if (gdk_window == nullptr || display == nullptr) {
        return Unexpected("the window is not realized");
    }
    GdkMonitor* monitor = gdk_display_get_monitor_at_window(display, gdk_window);
    if (monitor == nullptr) {
        return std::optional<Monitor>{};
    }
    return std::optional<Monitor>{gtk::to_monitor(monitor)};
}

std::expected<std::string, std::string> Window::title() const
{
    if (m_native->window == nullptr) {
        return window_gone();
    }
    const char* title = gtk_window_get_title(m_native->window);
    return std::string(title != nullptr ? title : "");
}

std::expected<bool, std::string> Window::is_focused() const
{
    if (m_native->window == nullptr) {
        return window_gone();
    }
    return m_native->focused;
}

std::expected<bool, std::string> Window::is_decorated() const
{
    if (m_native->window == nullptr) {
        return window_gone();
    }
    return gtk_window_get_decorated(m_native->window) != FALSE;
}

std::expected<bool, std::string> Window::is_resizable() const
{
    if (m_native->window == nullptr) {
        return window_gone();
    }
    return m_native->resizable;
}

std::expected<bool, std::string> Window::is_maximized() const
{
    if (m_native->window == nullptr) {
        return window_gone();
    }
    return m_native->maximized;
}

std::expected<bool, std::string> Window::is_visible() const
{
    if (m_native->window == nullptr) {
        return window_gone();
    }
    return gtk_widget_get_visible(GTK_WIDGET(m_native->window)) != FALSE;
}

std::expected<void, std::string> Window::open_devtools()
{
    if (m_native->web_view == nullptr) {
        return window_gone();
    }
    webkit_web_inspector_show(webkit_web_view_get_inspector(m_native->web_view));
    return {};
}

std::expected<void, std::string> Window::close_devtools()
{
    if (m_native->web_view == nullptr) {
        return window_gone();
    }
    webkit_web_inspector_close(webkit_web_view_get_inspector(m_native->web_view));
    return {};
}

std::expected<bool, std::string> Window::is_devtools_open() const
{
    if (m_native->web_view == nullptr) {
        return window_gone();
    }
    WebKitWebInspector* inspector = webkit_web_view_get_inspector(m_native->web_view);
    return webkit_web_inspector_get_web_view(inspector) != nullptr;
}

std::expected<NativeHandle, std::string> Window::native_handle() const
{
    if (m_native->window == nullptr) {
        return window_gone();
    }
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(m_native->window));
    if (gdk_window == nullptr) {
        return Unexpected("the window is not realized");
    }
    if (!GDK_IS_X11_WINDOW(gdk_window)) {
        return NativeHandle{.kind = NativeHandle::Kind::other,
                            .window = reinterpret_cast<std::uintptr_t>(gdk_window)};
    }
    return NativeHandle{
        .kind = NativeHandle::Kind::x11,
        .window = gdk_x11_window_get_xid(gdk_window),
        .display = gdk_x11_display_get_xdisplay(gdk_window_get_display(gdk_window)),
    };
}

void Window::on_event(std::function<void(const WindowEvent&)> listener)
{
    m_native->listeners.push_back(std::move(listener));
}

std::expected<std::reference_wrapper<Window>, std::string> WindowBuilder::build()
{
    auto& app = m_app.native();
    auto native = std::make_unique<Window::Native>();
    native->app = &app;
    native->label = m_settings.label;
    native->url = m_settings.url;
    native->resizable = m_settings.resizable;
    auto owned = std::make_unique<Window>(std::move(native));
    Window& window = *owned;
    auto& state = window.native();

    state.window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    if (state.window == nullptr) {
        return std::unexpected("cannot create a window");
    }
    gtk_window_set_title(state.window, m_settings.title.c_str());
    gtk_window_set_decorated(state.window, m_settings.decorations ? TRUE : FALSE);
    gtk_window_set_resizable(state.window, m_settings.resizable ? TRUE : FALSE);
    if (app.config.window_icon) {
        set_icon(state.window, *app.config.window_icon);
    }
    // Logical pixels are GDK's application pixels here, so sizes and positions pass as they are.
    if (m_settings.inner_size) {
        apply_inner_size(state, to_application_pixels(m_settings.inner_size->width),
                         to_application_pixels(m_settings.inner_size->height));
    }
    if (m_settings.position) {
        gtk_window_move(state.window, to_application_pixels(m_settings.position->x),
                        to_application_pixels(m_settings.position->y));
    }

    state.web_view = gtk::create_web_view(app, window, m_settings);
    gtk_container_add(GTK_CONTAINER(state.window), GTK_WIDGET(state.web_view));

    g_signal_connect(state.window, "delete-event", G_CALLBACK(on_delete), &window);
    g_signal_connect(state.window, "destroy", G_CALLBACK(on_destroy), &window);
    g_signal_connect(state.window, "focus-in-event", G_CALLBACK(on_focus), &window);
    g_signal_connect(state.window, "focus-out-event", G_CALLBACK(on_focus), &window);
    g_signal_connect(state.window, "configure-event", G_CALLBACK(on_configure), &window);
    g_signal_connect(state.window, "window-state-event", G_CALLBACK(on_window_state), &window);

    app.windows.push_back(std::move(owned));
    gtk_widget_show_all(GTK_WIDGET(state.window));
    webkit_web_view_load_uri(state.web_view, m_settings.url.c_str());
    return std::ref(window);
}

} // namespace shell
