// A built-in functions' environment without a display: canned window state, the requests
// and event deliveries it was asked for, and a real listener registry.
#pragma once

#include "builtins.hpp"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace shell {

class FakeBuiltinEnvironment final : public BuiltinEnvironment {
public:
    template <typename T>
    using Result = std::expected<T, std::string>;

    Identity app{.product_name = "velomar", .version = "1.0.0", .identifier = "org.example.app"};
    std::map<KnownDirectory, std::string> directories{{KnownDirectory::home, "/home/station"}};
    std::string window_label = "main";
    std::vector<std::string> labels{"main"};
    Result<PhysicalSize> size = PhysicalSize{1920, 1079};
    Result<std::string> window_title = std::string("velomar");
    Result<std::optional<Monitor>> monitor = std::optional<Monitor>{};
    Result<bool> fullscreen = false;

    std::vector<std::string> requests;                          // window requests, in order
    std::vector<std::pair<std::string, std::string>> delivered; // (window label, message)
    EventListeners listeners;

    const Identity& identity() const override { return app; }
    std::optional<std::string> known_directory(KnownDirectory directory) const override
    {
        const auto found = directories.find(directory);
        return found == directories.end() ? std::nullopt : std::optional(found->second);
    }
    Result<std::optional<Monitor>> primary_monitor() const override { return monitor; }
    std::vector<std::string> window_labels() const override { return labels; }
    EventListeners& event_listeners() override { return listeners; }
    void deliver_event(std::string_view label, std::string_view message) override
    {
        delivered.emplace_back(label, message);
    }

    std::string label() const override { return window_label; }
    Result<PhysicalSize> inner_size() const override { return size; }
    Result<PhysicalPosition> outer_position() const override { return PhysicalPosition{0, 0}; }
    Result<double> scale_factor() const override { return 1.0; }
    Result<std::optional<Monitor>> current_monitor() const override { return monitor; }
    Result<std::string> title() const override { return window_title; }
    Result<bool> is_focused() const override { return true; }
    Result<bool> is_decorated() const override { return false; }
    Result<bool> is_resizable() const override { return false; }
    Result<bool> is_maximized() const override { return false; }
    Result<bool> is_visible() const override { return true; }
    Result<bool> is_fullscreen() const override { return fullscreen; }

    Result<void> toggle_devtools() override { return record("toggle devtools"); }
    Result<void> set_size(PhysicalSize inner) override
    {
        return record("size " + std::to_string(inner.width) + "x" + std::to_string(inner.height));
    }
    Result<void> set_position(PhysicalPosition outer) override
    {
        return record("position " + std::to_string(outer.x) + "," + std::to_string(outer.y));
    }
    Result<void> set_fullscreen(bool on) override
    {
        return record(on ? "fullscreen on" : "fullscreen off");
    }
    Result<void> close() override { return record("close"); }
    Result<void> hide() override { return record("hide"); }
    Result<void> destroy() override { return record("destroy"); }

private:
    Result<void> record(std::string request)
    {
        requests.push_back(std::move(request));
        return {};
    }
};

} // namespace shell
