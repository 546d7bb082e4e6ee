// Event listeners that pages registered through the built-in function event.listen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// Which window's page listens to which event, by listener id. Used on the event-loop thread.
// A page's listeners live as long as its document: the backend forgets a window's listeners
// when a new document replaces the old one and when the window goes away.
class EventListeners {
public:
    struct Listener {
        std::uint64_t id;
        std::string window_label;
        std::string event;
    };

    // Registers a listener of `event` for the page of the window `window_label`; returns its
    // id, unique for the application's lifetime.
    std::uint64_t add(std::string window_label, std::string event);

    // Removes listener `id` if the window `window_label` registered it; a page cannot remove
    // another window's listeners. Unknown ids are ignored.
    void remove(std::string_view window_label, std::uint64_t id);

    void forget_window(std::string_view window_label);

    // The listeners of `event`, in registration order (a copy: delivering may change the set).
    std::vector<Listener> of(std::string_view event) const;

private:
    std::vector<Listener> m_listeners;
    std::uint64_t m_last_id = 0;
};

} // namespace shell
