// The special schemes, which get authority, host and path rules of their own, and their
// default ports.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace shell::url_internal {

struct SpecialScheme {
    std::string_view name;
    std::optional<std::uint16_t> default_port;
};

// columns: scheme | default port
inline constexpr std::array<SpecialScheme, 6> SPECIAL_SCHEMES{{
    {"ftp", 21},
    {"file", std::nullopt},
    {"http", 80},
    {"https", 443},
    {"ws", 80},
    {"wss", 443},
}};

constexpr const SpecialScheme* find_special_scheme(std::string_view scheme)
{
    for (const SpecialScheme& special : SPECIAL_SCHEMES) {
        if (special.name == scheme) {
            return &special;
        }
    }
    return nullptr;
}

} // namespace shell::url_internal
