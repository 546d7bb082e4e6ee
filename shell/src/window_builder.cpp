// WindowBuilder's settings; building is the backend's.
#include "shell/window.hpp"

#include <utility>

namespace shell {

WindowBuilder::WindowBuilder(App& app, std::string label, std::string url) : m_app(app)
{
    m_settings.label = std::move(label);
    m_settings.url = std::move(url);
}

WindowBuilder& WindowBuilder::title(std::string title)
{
    m_settings.title = std::move(title);
    return *this;
}

WindowBuilder& WindowBuilder::initialization_script(std::string script)
{
    m_settings.initialization_scripts.push_back(std::move(script));
    return *this;
}

WindowBuilder& WindowBuilder::inner_size(LogicalSize size)
{
    m_settings.inner_size = size;
    return *this;
}

WindowBuilder& WindowBuilder::position(LogicalPosition position)
{
    m_settings.position = position;
    return *this;
}

WindowBuilder& WindowBuilder::resizable(bool resizable)
{
    m_settings.resizable = resizable;
    return *this;
}

WindowBuilder& WindowBuilder::decorations(bool decorations)
{
    m_settings.decorations = decorations;
    return *this;
}

} // namespace shell
