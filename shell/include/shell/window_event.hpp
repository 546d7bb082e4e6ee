// Events the shell reports for a window, to the application's window-event handler and to
// listeners registered on the window.
#pragma once

namespace shell {

class WindowEvent {
public:
    enum class Kind {
        close_requested, // someone asked the window to close; the handler may refuse
        destroyed,
        focus_changed,   // gained or lost, see focused()
        moved,
        resized,
    };

    explicit WindowEvent(Kind kind, bool focused = false) : m_kind(kind), m_focused(focused) {}

    Kind kind() const { return m_kind; }
    // For focus_changed: whether the window now has the focus.
    bool focused() const { return m_focused; }

    // For close_requested: keeps the window open. Other kinds ignore it.
    void prevent_close() { m_close_prevented = true; }
    bool close_prevented() const { return m_close_prevented; }

private:
    Kind m_kind;
    bool m_focused;
    bool m_close_prevented = false;
};

} // namespace shell
