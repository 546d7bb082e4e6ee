// Event listeners that pages registered through the built-in function event.listen.
#include "builtins_events.hpp"

#include <algorithm>
#include <utility>

namespace shell {

std::uint64_t EventListeners::add(std::string window_label, std::string event)
{
    m_listeners.push_back({++m_last_id, std::move(window_label), std::move(event)});
    return m_last_id;
}

void EventListeners::remove(std::string_view window_label, std::uint64_t id)
{
    std::erase_if(m_listeners, [&](const Listener& listener) {
        return listener.id == id && listener.window_label == window_label;
    });
}

void EventListeners::forget_window(std::string_view window_label)
{
    std::erase_if(m_listeners,
                  [&](const Listener& listener) { return listener.window_label == window_label; });
}

std::vector<EventListeners::Listener> EventListeners::of(std::string_view event) const
{
    std::vector<Listener> found;
    std::ranges::copy_if(m_listeners, std::back_inserter(found),
                         [&](const Listener& listener) { return listener.event == event; });
    return found;
}

} // namespace shell
