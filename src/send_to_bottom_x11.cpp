// Keep-at-bottom on X11: the pushes lower the main window through a connection of the module's
// own, and a watch thread undoes every restack that raises it.
#include "send_to_bottom.hpp"

#include "logging.hpp"
#include "panic.hpp"
#include "stacking_x11.hpp"

#include "shell/window.hpp"

#include <X11/Xlib.h>

#include <utility>

namespace velomar::send_to_bottom {
namespace {

constexpr const char* TARGET = "velomar::send_to_bottom";

} // namespace

void install(shell::Window& window)
{
    auto handle = window.native_handle();
    if (!handle) {
        panic("window handle: " + handle.error());
    }
    if (handle->kind != shell::NativeHandle::Kind::x11) {
        logging::error(TARGET, "send_to_bottom: unexpected window handle type");
        return;
    }
    // The display GTK is on, which need not be $DISPLAY (GTK also takes --display).
    const char* display_name = XDisplayString(static_cast<Display*>(handle->display));
    auto opened = X11Stacking::open(display_name, static_cast<xcb_window_t>(handle->window));
    if (!opened) {
        logging::error(TARGET, "send_to_bottom: ", opened.error());
        return;
    }
    const std::shared_ptr<const X11Stacking> stacking = std::move(*opened);
    auto push = [stacking] { send_to_bottom([&] { stacking->lower_to_bottom(); }); };

    push();
    auto watching = spawn_thread([stacking] { stacking->watch_raises(); });
    if (!watching) {
        panic("failed to spawn thread: " + watching.error());
    }
    spawn_periodic_pushes(push);
    window.on_event([push](const shell::WindowEvent& event) {
        if (event.kind() == shell::WindowEvent::Kind::focus_changed) {
            push_after_focus_change(push);
        }
    });
    logging::info(TARGET, "send_to_bottom: installed for window");
}

} // namespace velomar::send_to_bottom
