// UTF-8 decoding rules (the web's: one U+FFFD per maximal ill-formed subpart).
#include "utf8.hpp"

namespace shell::url_internal {

Utf8Sequence next_utf8_sequence(std::string_view bytes)
{
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) {
        return {1, true};
    }
    // Continuation bytes are 0x80..0xBF, except that the first one is narrowed after some
    // leads to rule out overlong forms, surrogates and values above U+10FFFF.
    unsigned char lower = 0x80;
    unsigned char upper = 0xBF;
    std::size_t continuations = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuations = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuations = 2;
        lower = lead == 0xE0 ? 0xA0 : 0x80;
        upper = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuations = 3;
        lower = lead == 0xF0 ? 0x90 : 0x80;
        upper = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {1, false};
    }
    for (std::size_t i = 1; i <= continuations; ++i) {
        if (i >= bytes.size()) {
            return {i, false};
        }
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < lower || byte > upper) {
            return {i, false};
        }
        lower = 0x80;
        upper = 0xBF;
    }
    return {continuations + 1, true};
}

} // namespace shell::url_internal

namespace shell {

bool is_valid_utf8(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const auto sequence = url_internal::next_utf8_sequence(bytes.substr(i));
        if (!sequence.valid) {
            return false;
        }
        i += sequence.length;
    }
    return true;
}

} // namespace shell
