// A top-level window holding exactly one web view. Windows are owned by the App and used on
// the event-loop thread only; every query and request below must be made there.
#pragma once

#include "shell/geometry.hpp"
#include "shell/window_event.hpp"

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace shell {

// The platform's own handle of a window, for code that must talk to the window system
// directly (keeping a window at the bottom of the stacking order, say).
struct NativeHandle {
    enum class Kind { x11, win32, other };
    Kind kind = Kind::other;
    std::uintptr_t window = 0; // X11: the client Window id; Win32: the HWND
    void* display = nullptr;   // X11: the Display* the shell uses; otherwise null
};

class Window {
public:
    struct Native;
    explicit Window(std::unique_ptr<Native> native);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    const std::string& label() const;

    // Failures carry the shell's description of what went wrong.
    std::expected<bool, std::string> is_fullscreen() const;
    std::expected<void, std::string> set_fullscreen(bool fullscreen);
    std::expected<PhysicalSize, std::string> inner_size() const;
    std::expected<void, std::string> set_size(PhysicalSize inner);
    std::expected<PhysicalPosition, std::string> outer_position() const;
    std::expected<void, std::string> set_position(PhysicalPosition outer);
    std::expected<double, std::string> scale_factor() const;
    // The monitor the window is on (the nearest one), or none when the system has none.
    std::expected<std::optional<Monitor>, std::string> current_monitor() const;
    std::expected<std::string, std::string> title() const;
    std::expected<bool, std::string> is_focused() const;
    std::expected<bool, std::string> is_decorated() const;
    std::expected<bool, std::string> is_resizable() const;
    std::expected<bool, std::string> is_maximized() const;
    std::expected<bool, std::string> is_visible() const;

    // Opens the developer tools of the window's web view in a window of their own.
    std::expected<void, std::string> open_devtools();
    std::expected<void, std::string> close_devtools();
    std::expected<bool, std::string> is_devtools_open() const;

    std::expected<NativeHandle, std::string> native_handle() const;

    // Registers a listener told of every event of this window, after the application's
    // window-event handler. Listeners live as long as the window.
    void on_event(std::function<void(const WindowEvent&)> listener);

    Native& native() { return *m_native; }

private:
    std::unique_ptr<Native> m_native;
};

class App;

// Describes a window before it exists. build() creates it on the event-loop thread.
class WindowBuilder {
public:
    // `url` is the standard serialization of an absolute URL, loaded as an external page.
    WindowBuilder(App& app, std::string label, std::string url);

    WindowBuilder& title(std::string title);
    // Runs `script` in the top-level frame at the start of every document, after the
    // shell's own bridge script. Call once per script; they run in the order added.
    WindowBuilder& initialization_script(std::string script);
    WindowBuilder& inner_size(LogicalSize size);
    WindowBuilder& position(LogicalPosition position);
    WindowBuilder& resizable(bool resizable);
    WindowBuilder& decorations(bool decorations);

    // Creates the window and its web view, shows it and starts loading the page. The App
    // owns the window; the reference stays valid until the window is destroyed.
    std::expected<std::reference_wrapper<Window>, std::string> build();

    struct Settings {
        std::string label;
        std::string url;
        std::string title;
        std::vector<std::string> initialization_scripts;
        std::optional<LogicalSize> inner_size;
        std::optional<LogicalPosition> position;
        bool resizable = true;
        bool decorations = true;
    };

private:
    App& m_app;
    Settings m_settings;
};

} // namespace shell
