// UTF-8 well-formedness, for reading arbitrary bytes as text the way a web engine does.
#pragma once

#include "shell/utf8.hpp"

#include <cstddef>
#include <string_view>

namespace shell::url_internal {

struct Utf8Sequence {
    std::size_t length; // bytes taken: the whole sequence, or its longest ill-formed start
    bool valid;
};

// The UTF-8 sequence that starts `bytes` (which must not be empty). An ill-formed one reports
// the maximal subpart that a decoder replaces by one U+FFFD.
Utf8Sequence next_utf8_sequence(std::string_view bytes);

using shell::is_valid_utf8;

} // namespace shell::url_internal
