// International domain names: the one platform-specific step of URL parsing. Linux builds
// idna_idn2.cpp (libidn2); another platform supplies its own file with this function.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shell::url_internal {

// UTS #46 ToASCII of a UTF-8 domain without NUL bytes ("Bücher.example" becomes
// "xn--bcher-kva.example"), nontransitional, with the bidi and joiner checks. be_strict adds
// the STD3 ASCII and DNS length rules. nullopt when the rules reject the domain. Thread-safe.
std::optional<std::string> domain_to_ascii_uts46(std::string_view domain, bool be_strict = false);

} // namespace shell::url_internal
