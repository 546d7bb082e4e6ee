// Whether bytes are well-formed UTF-8 text.
#pragma once

#include <string_view>

namespace shell {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. Pure; any thread.
bool is_valid_utf8(std::string_view bytes);

} // namespace shell
