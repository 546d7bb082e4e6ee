// IPv4 and IPv6 addresses in URL hosts: the lenient forms browsers accept, and the one form
// they write back.
#pragma once

#include "failure.hpp"

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace shell::url_internal {

using Ipv6Address = std::array<std::uint16_t, 8>;

// Whether a domain's last label (ignoring one trailing dot) is a number, decimal or 0x-hex,
// which makes the whole host an IPv4 address ("1.2.3.4", "0x7f.1", "example.0x").
bool ends_in_a_number(std::string_view domain);

// "127.0.0.1", "127.1", "0x7f000001", "0177.0.0.1": up to four decimal, octal or hex parts,
// the last filling the remaining bytes.
std::expected<std::uint32_t, Failure> parse_ipv4(std::string_view input);
void append_ipv4(std::string& out, std::uint32_t address); // dotted decimal

// The text between the brackets of "[::1]", including "::ffff:1.2.3.4" forms.
std::expected<Ipv6Address, Failure> parse_ipv6(std::string_view input);
void append_ipv6(std::string& out, const Ipv6Address& address); // compressed, lower-case hex

} // namespace shell::url_internal
