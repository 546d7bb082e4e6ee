// Percent-encoding and -decoding of URL parts, with the encode sets each part uses.
#pragma once

#include <string>
#include <string_view>

namespace shell::url_internal {

// Which bytes a part of a URL writes as %XX. Each set holds every byte that is not ASCII,
// the C0 controls, and the extra ASCII listed in percent_encoding.cpp.
enum class EncodeSet {
    c0_control, // opaque paths and opaque hosts
    fragment,
    query,         // queries of non-special URLs
    special_query, // queries of special URLs
    path,
    userinfo,
};

bool in_encode_set(unsigned char byte, EncodeSet set);

// Appends `byte` to `out`, as %XX (upper-case hex) when the set holds it.
void append_percent_encoded(std::string& out, unsigned char byte, EncodeSet set);

// Appends `bytes` to `out` in one pass. `bytes` must be UTF-8: encoding it byte by byte then
// equals encoding it code point by code point.
void append_percent_encoded(std::string& out, std::string_view bytes, EncodeSet set);

// Replaces every %XX (two hex digits) by the byte it stands for; other '%' stay as they are.
std::string percent_decode(std::string_view input);

} // namespace shell::url_internal
