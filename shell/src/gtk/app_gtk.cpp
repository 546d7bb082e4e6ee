// The application on GTK: the event loop, the set-up step, exit requests from any thread.
#include "gtk/native.hpp"

#include "shell/log.hpp"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace shell {
namespace {

App::Native* CURRENT_APP = nullptr;

[[noreturn]] void exit_process(int code)
{
    // Detached threads of the application may still be running: leave without running static
    // destructors under their feet.
    std::fflush(nullptr);
    std::_Exit(code);
}

gboolean run_setup(gpointer data)
{
    gtk::guarded([&] {
        auto& app = *static_cast<App*>(data);
        auto& native = app.native();
        auto setup = std::move(native.setup);
        if (!setup) {
            return;
        }
        if (auto result = setup(app); !result) {
            native.setup_error = std::move(result.error());
            gtk_main_quit();
        }
    });
    return G_SOURCE_REMOVE;
}

struct ExitRequest {
    int code;
};

gboolean deliver_exit(gpointer data)
{
    if (auto* app = gtk::current_app()) {
        app->exit_code = static_cast<ExitRequest*>(data)->code;
    }
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

} // namespace

namespace gtk {

App::Native* current_app() { return CURRENT_APP; }

void stop_loop_with(std::exception_ptr error)
{
    if (CURRENT_APP != nullptr && !CURRENT_APP->escaped) {
        CURRENT_APP->escaped = std::move(error);
    }
    gtk_main_quit();
}

} // namespace gtk

void AppHandle::exit(int code) const
{
    std::lock_guard lock(m_state->mutex);
    if (m_state->loop_gone) {
        log::write(log::Level::error, "shell::app", "failed to exit: the event loop has stopped");
        exit_process(code);
    }
    // Always queue (never run inline): the request must be handled by the loop's own thread.
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, deliver_exit, new ExitRequest{code},
                          [](gpointer data) { delete static_cast<ExitRequest*>(data); });
    g_source_attach(source, nullptr);
    g_source_unref(source);
}

App::App(std::unique_ptr<Native> native) : m_native(std::move(native)) {}
App::App(App&&) noexcept = default;
App& App::operator=(App&&) noexcept = default;
App::~App() = default;

AppHandle App::handle() const { return AppHandle(m_native->state); }

std::expected<std::optional<Monitor>, std::string> App::primary_monitor() const
{
    return gtk::primary_monitor();
}

void App::run()
{
    CURRENT_APP = m_native.get();
    g_idle_add_full(G_PRIORITY_HIGH, run_setup, this, nullptr);
    gtk_main();
    {
        std::lock_guard lock(m_native->state->mutex);
        m_native->state->loop_gone = true;
    }
    if (m_native->setup_error) {
        throw FatalError("Failed to setup app: error encountered during setup hook: " +
                         *m_native->setup_error);
    }
    if (m_native->escaped) {
        std::rethrow_exception(m_native->escaped);
    }
    exit_process(m_native->exit_code);
}

AppBuilder& AppBuilder::invoke_handler(InvokeHandler handler)
{
    m_invoke_handler = std::move(handler);
    return *this;
}

AppBuilder& AppBuilder::setup(SetupStep step)
{
    m_setup = std::move(step);
    return *this;
}

AppBuilder& AppBuilder::on_window_event(WindowEventHandler handler)
{
    m_window_event_handler = std::move(handler);
    return *this;
}

std::expected<App, std::string> AppBuilder::build(Config config) &&
{
    // The window system is X11 wherever GTK offers it: the native-handle users need it.
    gdk_set_allowed_backends("x11,*");
    if (!gtk_init_check(nullptr, nullptr)) {
        return std::unexpected("cannot open a display (is DISPLAY set?)");
    }
    auto native = std::make_unique<App::Native>();
    native->config = std::move(config);
    native->invoke_handler = std::move(m_invoke_handler);
    native->setup = std::move(m_setup);
    native->window_event_handler = std::move(m_window_event_handler);
    native->web_context = gtk::create_web_context(*native);
    return App(std::move(native));
}

} // namespace shell
