// Absolute URLs parsed and serialized the way web engines do (the WHATWG URL rules), without a
// base URL, plus their origins. Pure and platform-neutral; safe to use from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

// Why an input is not an absolute URL. Every failure of the parser is one of these.
enum class UrlError {
    empty_host,
    invalid_international_domain_name,
    invalid_port_number,
    invalid_ipv4_address,
    invalid_ipv6_address,
    invalid_domain_character,
    relative_url_without_base,
    input_too_long,
};

// The text shown for an error, e.g. "invalid port number". Never empty; the view is static.
std::string_view describe(UrlError error);

// The origin of a URL: a (scheme, host, port) tuple for http, https, ws, wss and ftp URLs (and
// blob URLs that wrap one of those), opaque for every other URL.
struct Origin {
    std::string scheme; // empty for an opaque origin
    std::string host;   // serialized host
    std::optional<std::uint16_t> port; // absent for the scheme's default port

    bool opaque() const { return scheme.empty(); }

    // "scheme://host[:port]", or "null" for an opaque origin.
    std::string serialize() const;

    // Tuple origins are equal when scheme, host and port are; an opaque origin is equal to
    // nothing, not even to itself, so it never matches an entry of an access table.
    friend bool operator==(const Origin& a, const Origin& b);
};

// A parsed absolute URL. Holds its serialization and the positions of its parts in it, so
// every accessor is a view into href() and lives as long as the Url.
class Url {
public:
    // The standard serialization, e.g. "http://[::1]:8899/control/?iframe=0".
    const std::string& href() const { return m_href; }

    // Lowercase scheme without the ':', e.g. "https".
    std::string_view scheme() const;
    // Percent-encoded credentials, empty when absent.
    std::string_view username() const;
    std::string_view password() const;
    // Serialized host: a domain, "1.2.3.4", "[::1]", an opaque host; "" when the URL has none.
    std::string_view host() const;
    // Absent when the URL has no port or the scheme's default port was given.
    std::optional<std::uint16_t> port() const { return m_port; }
    // Serialized path, e.g. "/control/"; for an opaque path ("mailto:a@b") the path itself.
    std::string_view path() const;
    // Query and fragment without their '?' and '#'; absent when the URL has none.
    std::optional<std::string_view> query() const;
    std::optional<std::string_view> fragment() const;

    // See Origin; computed on each call.
    Origin origin() const;

private:
    friend class UrlWriter; // the parser's side: writes m_href and the offsets below
    Url() = default;

    std::string m_href;
    std::optional<std::uint16_t> m_port;
    // Offsets into m_href. Layout: scheme ":" ["//" [username [":" password] "@"] host
    // [":" port]] ["/."] path ["?" query] ["#" fragment]; without a host, username and host
    // are empty ranges right after the ':'.
    std::size_t m_scheme_end = 0;     // the ':' after the scheme
    std::size_t m_username_end = 0;   // ':' before the password, '@', or the host start
    std::size_t m_host_start = 0;
    std::size_t m_host_end = 0;
    std::size_t m_path_start = 0;
    std::size_t m_query_start = std::string::npos;    // the '?', npos without a query
    std::size_t m_fragment_start = std::string::npos; // the '#', npos without a fragment
};

// Parses `input` as an absolute URL (no base URL), as a web engine parses a page address.
// Accepts any bytes: invalid UTF-8 is read as U+FFFD. Runs in time linear in the input.
// Fails with the reason when the input is no absolute URL. Thread-safe; no shared state.
std::expected<Url, UrlError> parse_url(std::string_view input);

} // namespace shell
