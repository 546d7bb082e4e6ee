// Host parsing: bracketed IPv6, opaque hosts, and domains that may turn out to be IPv4.
#include "host.hpp"

#include "ascii.hpp"
#include "idna.hpp"
#include "ip_address.hpp"
#include "percent_encoding.hpp"
#include "utf8.hpp"

#include <algorithm>
#include <optional>

namespace shell::url_internal {

namespace {

bool is_forbidden_host_code_point(char c)
{
    switch (c) {
    case '\0': case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':':
    case '<': case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
        return true;
    default:
        return false;
    }
}

bool is_forbidden_domain_code_point(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return is_forbidden_host_code_point(c) || byte <= 0x1F || c == '%' || byte == 0x7F;
}

bool contains_forbidden_domain_code_point(std::string_view text)
{
    return std::ranges::any_of(text, is_forbidden_domain_code_point);
}

bool is_ascii(std::string_view text)
{
    return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Whether a lower-case domain has a label starting "xn--", which must be checked as Punycode.
bool has_punycode_label(std::string_view domain)
{
    for (std::size_t start = 0; start <= domain.size();) {
        const std::size_t dot = std::min(domain.find('.', start), domain.size());
        if (domain.substr(start, dot - start).starts_with("xn--")) {
            return true;
        }
        start = dot + 1;
    }
    return false;
}

// The domain's ASCII form, or why it has none. `domain` is percent-decoded bytes.
std::expected<std::string, Failure> domain_to_ascii(std::string domain)
{
    if (is_ascii(domain)) {
        ascii_lowercase(domain);
        // Without Punycode labels, international processing of ASCII is just lower-casing.
        if (!has_punycode_label(domain)) {
            if (contains_forbidden_domain_code_point(domain)) {
                return std::unexpected(Failure::domain_invalid_code_point);
            }
            return domain;
        }
    } else if (!is_valid_utf8(domain)) {
        // Decoding would give U+FFFD, which no domain may contain.
        return std::unexpected(Failure::domain_to_ascii);
    }
    // Forbidden characters are all ASCII and pass the conversion unchanged, so the domain
    // fails either way; checking first also keeps NUL bytes from the C library.
    if (contains_forbidden_domain_code_point(domain)) {
        return std::unexpected(Failure::domain_invalid_code_point);
    }
    std::optional<std::string> converted = domain_to_ascii_uts46(domain);
    if (!converted || converted->empty()) {
        return std::unexpected(Failure::domain_to_ascii);
    }
    // Mapping can produce forbidden ASCII, e.g. a full-width solidus becomes '/'.
    if (contains_forbidden_domain_code_point(*converted)) {
        return std::unexpected(Failure::domain_invalid_code_point);
    }
    return std::move(*converted);
}

std::expected<std::string, Failure> parse_opaque_host(std::string_view input)
{
    if (std::ranges::any_of(input, is_forbidden_host_code_point)) {
        return std::unexpected(Failure::host_invalid_code_point);
    }
    std::string host;
    append_percent_encoded(host, input, EncodeSet::c0_control);
    return host;
}

} // namespace

std::expected<std::string, Failure> parse_host(std::string_view input, HostRules rules)
{
    if (input.starts_with('[')) {
        if (input.size() < 2 || !input.ends_with(']')) {
            return std::unexpected(Failure::ipv6_unclosed);
        }
        const std::expected<Ipv6Address, Failure> address = parse_ipv6(input.substr(1, input.size() - 2));
        if (!address) {
            return std::unexpected(address.error());
        }
        std::string host = "[";
        append_ipv6(host, *address);
        host.push_back(']');
        return host;
    }
    if (rules == HostRules::opaque) {
        return parse_opaque_host(input);
    }
    std::expected<std::string, Failure> domain = domain_to_ascii(percent_decode(input));
    if (!domain || !ends_in_a_number(*domain)) {
        return domain;
    }
    const std::expected<std::uint32_t, Failure> address = parse_ipv4(*domain);
    if (!address) {
        return std::unexpected(address.error());
    }
    std::string host;
    append_ipv4(host, *address);
    return host;
}

} // namespace shell::url_internal
