// One window's place in the X11 stacking order, through an XCB connection of its own: lowering
// the window to the bottom, and watching the root window for restacks that raise it.
#pragma once

#include <xcb/xcb.h>

#include <expected>
#include <memory>
#include <string>

namespace velomar::send_to_bottom {

// GTK's Xlib connection belongs to the event-loop thread (GTK never calls XInitThreads), so the
// background pushes need a connection of their own. XCB rather than Xlib: an XCB connection may
// be shared by threads without a lock, and the errors of its requests come back to the request
// that caused them instead of going to Xlib's process-wide error handler, which GDK owns.
class X11Stacking {
public:
    // Connects to `display_name` (null: $DISPLAY) for the top-level client window `window`.
    // Fails with a text for the log when the display or the window cannot be reached.
    static std::expected<std::unique_ptr<X11Stacking>, std::string> open(const char* display_name,
                                                                         xcb_window_t window);
    ~X11Stacking();
    X11Stacking(const X11Stacking&) = delete;
    X11Stacking& operator=(const X11Stacking&) = delete;

    // Asks for the window to go below all its siblings, without moving, resizing or activating
    // it, and waits until the X server has the request. Best effort: failures (the window is
    // gone, the display closed) are dropped. Any thread.
    void lower_to_bottom() const;

    // Blocks on the connection's events and lowers the window whenever a restack leaves it
    // above another managed window. Returns when the window is destroyed or the connection is
    // lost. Call on one thread only, once.
    void watch_raises() const;

private:
    X11Stacking(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window,
                xcb_atom_t restack_atom);

    // The child of the root that holds the window: the window manager's frame, or the window
    // itself when nothing reparented it.
    xcb_window_t top_level() const;
    // Whether a window a user could see (mapped, drawable, stacked by the window manager) is
    // below `top_level` among the root's children.
    bool has_window_below(xcb_window_t top_level) const;
    void lower_if_raised(xcb_window_t top_level) const;

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    xcb_window_t m_window;
    xcb_atom_t m_restack_atom; // _NET_RESTACK_WINDOW
};

} // namespace velomar::send_to_bottom
