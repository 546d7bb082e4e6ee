// The application: its builder, the running application and the handle that asks it to exit.
// Start here to use the shell: AppBuilder -> build(Config) -> App::run().
#pragma once

#include "shell/config.hpp"
#include "shell/geometry.hpp"
#include "shell/invoke.hpp"
#include "shell/window.hpp"
#include "shell/window_event.hpp"

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace shell {

// The loop stopped on an error the application cannot go on from (its set-up step failed).
class FatalError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct AppState;

// A copyable handle to the running application.
class AppHandle {
public:
    // Asks the event loop to stop; the process then exits with `code`. Safe from any thread;
    // returns at once. If the loop is already gone, logs "failed to exit: ..." and ends the
    // process with `code` right away.
    void exit(int code) const;

private:
    friend class App;
    explicit AppHandle(std::shared_ptr<AppState> state) : m_state(std::move(state)) {}
    std::shared_ptr<AppState> m_state;
};

class App {
public:
    struct Native;
    explicit App(std::unique_ptr<Native> native);
    App(App&&) noexcept;
    App& operator=(App&&) noexcept;
    ~App();

    AppHandle handle() const;
    // The monitor containing the screen point (0, 0), or none.
    std::expected<std::optional<Monitor>, std::string> primary_monitor() const;

    // Runs the event loop on the calling thread (the one that built the app): first the set-up
    // step, then window events and page calls until an exit request or until the last window
    // is destroyed; the process then exits with the loop's status. Never returns. Throws
    // FatalError when the set-up step fails, and rethrows whatever escaped a handler.
    [[noreturn]] void run();

    Native& native() { return *m_native; }

private:
    std::unique_ptr<Native> m_native;
};

using SetupStep = std::function<std::expected<void, std::string>(App&)>;
using WindowEventHandler = std::function<void(Window&, WindowEvent&)>;

class AppBuilder {
public:
    AppBuilder& invoke_handler(InvokeHandler handler);
    // Runs once on the event-loop thread when the loop has started, before any window exists.
    // An error ends the application (FatalError from run()).
    AppBuilder& setup(SetupStep step);
    // Told of every event of every window, on the event-loop thread.
    AppBuilder& on_window_event(WindowEventHandler handler);

    // Creates the event loop on the calling thread. Fails with the platform's reason.
    std::expected<App, std::string> build(Config config) &&;

private:
    InvokeHandler m_invoke_handler;
    SetupStep m_setup;
    WindowEventHandler m_window_event_handler;
};

} // namespace shell
