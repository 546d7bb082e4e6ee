// The GTK backend's private state behind the public App, AppHandle and Window classes.
#pragma once

#include "access.hpp"
#include "builtins_events.hpp"
#include "page_call.hpp"
#include "shell/app.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace shell {

// Shared by every copy of the AppHandle; outlives the loop.
struct AppState {
    std::mutex mutex;
    bool loop_gone = false; // the loop has stopped; exit requests can no longer be delivered
};

struct App::Native {
    Config config;
    InvokeHandler invoke_handler;
    SetupStep setup;
    WindowEventHandler window_event_handler;
    std::shared_ptr<AppState> state = std::make_shared<AppState>();
    WebKitWebContext* web_context = nullptr;
    std::vector<std::unique_ptr<Window>> windows;
    EventListeners event_listeners; // of the pages' event.listen calls
    int exit_code = 0;
    std::optional<std::string> setup_error;
    std::exception_ptr escaped; // from a handler, rethrown by run()
};

struct Window::Native {
    App::Native* app = nullptr;
    std::string label;
    std::string url; // the page the window was built with, for recovery without a history
    // The address of the document the web view shows. Page calls are checked against it, not
    // against the web view's URI, which names a page still loading as soon as it starts.
    std::string committed_uri;
    GtkWindow* window = nullptr;
    WebKitWebView* web_view = nullptr;
    bool resizable = true;
    bool fullscreen = false;
    bool maximized = false;
    bool focused = false;
    std::vector<std::function<void(const WindowEvent&)>> listeners;
};

namespace gtk {

// The application's own origin, where the embedded pages are served.
inline constexpr const char* APP_SCHEME = "app";
inline constexpr AppOrigin APP_ORIGIN{APP_SCHEME, "localhost"};

// The one application of this process, for callbacks that only get a GTK object.
App::Native* current_app();

// Stops the loop because `error` escaped a handler; run() rethrows it.
void stop_loop_with(std::exception_ptr error);

// Runs `body` for a C callback: nothing may unwind through GTK's frames, so whatever escapes
// stops the loop and is rethrown by App::run().
template <typename Result, typename Body>
Result guarded(Result fallback, Body&& body) noexcept
{
    try {
        return body();
    } catch (...) {
        stop_loop_with(std::current_exception());
        return fallback;
    }
}

template <typename Body>
void guarded(Body&& body) noexcept
{
    try {
        body();
    } catch (...) {
        stop_loop_with(std::current_exception());
    }
}

// Creates the web context shared by the application's web views: data directory, the
// application's own URI scheme for the embedded pages.
WebKitWebContext* create_web_context(App::Native& app);

// Creates the window's web view, wired for the bridge, failed loads and crash recovery.
WebKitWebView* create_web_view(App::Native& app, Window& window,
                               const WindowBuilder::Settings& settings);

// Answers a call made by the page of `window`: a built-in function, checked against the
// access table with the committed document's address, or a host command.
InvokeResult answer_page_call(Window& window, const PageCall& call);

// Hands an event message (JSON text) to the page of `window`, whose bridge passes it to the
// listener it names. Does nothing once the web view is gone.
void deliver_page_event(Window& window, std::string_view message);

// Tells the application's handler, then the window's listeners, of an event.
void deliver_event(Window& window, WindowEvent& event);

// Converts between GDK's monitor record and the shell's.
Monitor to_monitor(GdkMonitor* monitor);

// The monitor that contains the screen point (0, 0), or none.
std::expected<std::optional<Monitor>, std::string> primary_monitor();

} // namespace gtk
} // namespace shell
