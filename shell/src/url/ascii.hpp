// ASCII character classes: every delimiter and keyword of a URL is ASCII.
#pragma once

#include <string>

namespace shell::url_internal {

constexpr bool is_ascii_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_ascii_digit(int c) { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_hex_digit(int c) { return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// 0 to 15 for a hex digit, 16 for anything else.
constexpr int hex_digit_value(char c)
{
    if (is_ascii_digit(c)) {
        return c - '0';
    }
    const char lower = static_cast<char>(c | 0x20);
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : 16;
}

constexpr char to_ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline void ascii_lowercase(std::string& text)
{
    for (char& c : text) {
        c = to_ascii_lower(c);
    }
}

} // namespace shell::url_internal
