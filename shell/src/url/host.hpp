// Hosts of URLs: domains (with international names), IPv4 and IPv6 addresses, opaque hosts.
#pragma once

#include "failure.hpp"

#include <expected>
#include <string>
#include <string_view>

namespace shell::url_internal {

// Special URLs (http, file, ...) read their host as a domain or IP address; other URLs keep
// it as an opaque string, only checked and percent-encoded.
enum class HostRules { domain, opaque };

// Parses the host text of a URL (between "//" or "@" and the port or path) and returns it
// serialized: "example.com", "xn--bcher-kva.example", "127.0.0.1", "[::1]", or the opaque host.
std::expected<std::string, Failure> parse_host(std::string_view input, HostRules rules);

} // namespace shell::url_internal
