// Restacking one X11 window to the bottom, and undoing the restacks that raise it.
#include "stacking_x11.hpp"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace velomar::send_to_bottom {
namespace {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
// XCB hands out replies, events and errors in malloc'd memory.
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

constexpr char RESTACK_ATOM_NAME[] = "_NET_RESTACK_WINDOW";
// _NET_RESTACK_WINDOW's source indication for pagers and tools acting for the user.
constexpr std::uint32_t SOURCE_PAGER = 2;
// The high bit of an event's type marks one sent by another client.
constexpr std::uint8_t SENT_EVENT_BIT = 0x80;

void select_events(xcb_connection_t* connection, xcb_window_t window, std::uint32_t mask)
{
    // The mask is this connection's own, so GTK's selection on the same windows is untouched.
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
}

template <typename Event>
const Event& as(const xcb_generic_event_t& event)
{
    return reinterpret_cast<const Event&>(event);
}

} // namespace

std::expected<std::unique_ptr<X11Stacking>, std::string> X11Stacking::open(const char* display_name,
                                                                           xcb_window_t window)
{
    xcb_connection_t* connection = xcb_connect(display_name, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return std::unexpected(std::string("cannot connect to the X display '") +
                               (display_name != nullptr ? display_name : "") + "'");
    }
    const auto tree_cookie = xcb_query_tree(connection, window);
    const auto atom_cookie = xcb_intern_atom(connection, 0, sizeof RESTACK_ATOM_NAME - 1,
                                             RESTACK_ATOM_NAME);
    const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, tree_cookie, nullptr));
    const Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(connection, atom_cookie, nullptr));
    if (!tree || !atom) {
        xcb_disconnect(connection);
        return std::unexpected("cannot query window " + std::to_string(window) +
                               " on the X display");
    }
    return std::unique_ptr<X11Stacking>(new X11Stacking(connection, tree->root, window, atom->atom));
}

X11Stacking::X11Stacking(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window,
                         xcb_atom_t restack_atom)
    : m_connection(connection), m_root(root), m_window(window), m_restack_atom(restack_atom)
{
}

X11Stacking::~X11Stacking() { xcb_disconnect(m_connection); }

void X11Stacking::lower_to_bottom() const
{
    // Two requests for the same lowering, because window managers differ in what they honour.
    // A ConfigureWindow with stack mode Below on the client window is what the X server itself
    // carries out when no window manager runs, and what a reparenting window manager (openbox)
    // receives as a ConfigureRequest and applies to its frame. Some window managers refuse
    // stacking requests from applications that are not in front, but honour the EWMH
    // _NET_RESTACK_WINDOW sent as a pager; with no window manager that message reaches nobody.
    // Lowering the frame directly is avoided: the window manager's own stacking order would
    // no longer match the screen, and its next restack would undo ours.
    xcb_client_message_event_t restack{};
    restack.response_type = XCB_CLIENT_MESSAGE;
    restack.format = 32;
    restack.window = m_window;
    restack.type = m_restack_atom;
    restack.data.data32[0] = SOURCE_PAGER;
    restack.data.data32[1] = XCB_NONE; // no sibling: the bottom of the whole stack
    restack.data.data32[2] = XCB_STACK_MODE_BELOW;
    xcb_send_event(m_connection, 0, m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&restack));

    const std::uint32_t below = XCB_STACK_MODE_BELOW;
    const auto cookie =
        xcb_configure_window_checked(m_connection, m_window, XCB_CONFIG_WINDOW_STACK_MODE, &below);
    // The round trip makes the push last until the server has both requests. The error of a
    // window that is gone is dropped, as is a lost connection (which returns no error at all).
    const Reply<xcb_generic_error_t> error(xcb_request_check(m_connection, cookie));
}

xcb_window_t X11Stacking::top_level() const
{
    xcb_window_t current = m_window;
    for (;;) {
        const Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, current), nullptr));
        if (!tree || tree->parent == m_root || tree->parent == XCB_NONE) {
            return current; // a window that vanished on the way up stands for itself
        }
        current = tree->parent;
    }
}

bool X11Stacking::has_window_below(xcb_window_t top_level) const
{
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr));
    if (!tree) {
        return false;
    }
    // Children come bottom first.
    const std::span<const xcb_window_t> children(
        xcb_query_tree_children(tree.get()),
        static_cast<std::size_t>(xcb_query_tree_children_length(tree.get())));
    std::vector<xcb_get_window_attributes_cookie_t> below;
    for (const xcb_window_t child : children) {
        if (child == top_level) {
            break;
        }
        below.push_back(xcb_get_window_attributes(m_connection, child));
    }
    // All requests are out before the first reply is read: one round trip, not one per window.
    // Every reply is collected, so none is left queued on the connection.
    bool found = false;
    for (const auto cookie : below) {
        const Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(m_connection, cookie, nullptr));
        // Unmapped and input-only windows are not seen; override-redirect ones (menus,
        // tooltips, the window manager's own helpers) are outside the window manager's
        // stacking, so no request of ours could put the window beneath them anyway.
        found = found || (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                          attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT &&
                          attributes->override_redirect == 0);
    }
    return found;
}

void X11Stacking::lower_if_raised(xcb_window_t top_level) const
{
    // Only a window with something below it is lowered, so the restacks that our own lowering
    // causes find nothing to do. A window manager that keeps a window beneath ours (a desktop)
    // ignores the request without restacking anything, so that ends quietly too.
    if (has_window_below(top_level)) {
        lower_to_bottom();
    }
}

void X11Stacking::watch_raises() const
{
    // Restacks of the root's children (the frame among them) reach us as ConfigureNotify and
    // CirculateNotify on the root; the window's own events tell when it is reparented (the
    // window manager starting or changing its frame) or destroyed. Select first, then look, so
    // no change slips between the two.
    select_events(m_connection, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    select_events(m_connection, m_window, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    xcb_window_t frame = top_level();
    lower_if_raised(frame);

    for (;;) {
        const Reply<xcb_generic_event_t> event(xcb_wait_for_event(m_connection));
        if (!event) {
            return; // the connection is lost
        }
        switch (event->response_type & ~SENT_EVENT_BIT) {
        case XCB_CONFIGURE_NOTIFY: {
            // No sibling below (`above_sibling` none): the window is at the bottom, which is
            // where a move or resize of the window at the bottom leaves it.
            const auto& configure = as<xcb_configure_notify_event_t>(*event);
            if (configure.event == m_root && configure.window == frame &&
                configure.above_sibling != XCB_NONE) {
                lower_if_raised(frame);
            }
            break;
        }
        case XCB_CIRCULATE_NOTIFY: {
            const auto& circulate = as<xcb_circulate_notify_event_t>(*event);
            if (circulate.event == m_root && circulate.window == frame &&
                circulate.place == XCB_PLACE_ON_TOP) {
                lower_if_raised(frame);
            }
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto& map = as<xcb_map_notify_event_t>(*event);
            if (map.event == m_root && map.window == frame) {
                lower_if_raised(frame);
            }
            break;
        }
        case XCB_REPARENT_NOTIFY: {
            // A new frame starts on top of the stack.
            const auto& reparent = as<xcb_reparent_notify_event_t>(*event);
            if (reparent.event == m_window) {
                frame = top_level();
                lower_if_raised(frame);
            }
            break;
        }
        case XCB_DESTROY_NOTIFY:
            if (as<xcb_destroy_notify_event_t>(*event).window == m_window) {
                return;
            }
            break;
        default:
            break; // other windows' changes, and errors of requests sent without a check
        }
    }
}

} // namespace velomar::send_to_bottom
