// The points where parsing gives up, named after the URL parsing rules; failure.cpp maps each
// to the UrlError the user reads.
#pragma once

#include "shell/url.hpp"

#include <cstdint>

namespace shell::url_internal {

enum class Failure : std::uint8_t {
    input_too_long,
    missing_scheme,     // no "scheme:" and no base URL to resolve against
    host_missing,       // "https://", "https://:443", "https://user@"
    port_out_of_range,  // above 65535
    port_invalid,       // not a decimal number
    domain_to_ascii,    // international domain name rules rejected the domain
    domain_invalid_code_point, // e.g. "https://exa%23mple.org"
    host_invalid_code_point,   // forbidden in an opaque host, e.g. "foo://exa[mple"
    ipv4_too_many_parts,
    ipv4_non_numeric_part,
    ipv4_out_of_range_part,
    ipv6_unclosed,
    ipv6_invalid_compression,
    ipv6_too_many_pieces,
    ipv6_multiple_compression,
    ipv6_invalid_code_point,
    ipv6_too_few_pieces,
    ipv4_in_ipv6_too_many_pieces,
    ipv4_in_ipv6_invalid_code_point,
    ipv4_in_ipv6_out_of_range_part,
    ipv4_in_ipv6_too_few_parts, // keep last, or update the table's size check
};

UrlError to_url_error(Failure failure);

} // namespace shell::url_internal
