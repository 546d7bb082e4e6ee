// Parsing entry point, the parts of a parsed URL, and origins.
#include "shell/url.hpp"

#include "failure.hpp"
#include "parser.hpp"

#include <algorithm>
#include <string>

namespace shell {

namespace {

bool has_tuple_origin(std::string_view scheme)
{
    return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp";
}

} // namespace

std::expected<Url, UrlError> parse_url(std::string_view input)
{
    std::expected<Url, url_internal::Failure> url = url_internal::parse(input);
    if (!url) {
        return std::unexpected(url_internal::to_url_error(url.error()));
    }
    return std::move(*url);
}

std::string_view Url::scheme() const
{
    return std::string_view(m_href).substr(0, m_scheme_end);
}

std::string_view Url::username() const
{
    // With an authority the username starts after "scheme://"; without one it is empty.
    const std::size_t start = m_host_start == m_scheme_end + 1 ? m_username_end : m_scheme_end + 3;
    return std::string_view(m_href).substr(start, m_username_end - start);
}

std::string_view Url::password() const
{
    if (m_username_end == m_host_start || m_href[m_username_end] != ':') {
        return {};
    }
    // Between the ':' and the '@' before the host.
    return std::string_view(m_href).substr(m_username_end + 1, m_host_start - m_username_end - 2);
}

std::string_view Url::host() const
{
    return std::string_view(m_href).substr(m_host_start, m_host_end - m_host_start);
}

std::string_view Url::path() const
{
    const std::size_t end = std::min({m_query_start, m_fragment_start, m_href.size()});
    return std::string_view(m_href).substr(m_path_start, end - m_path_start);
}

std::optional<std::string_view> Url::query() const
{
    if (m_query_start == std::string::npos) {
        return std::nullopt;
    }
    const std::size_t end = std::min(m_fragment_start, m_href.size());
    return std::string_view(m_href).substr(m_query_start + 1, end - m_query_start - 1);
}

std::optional<std::string_view> Url::fragment() const
{
    if (m_fragment_start == std::string::npos) {
        return std::nullopt;
    }
    return std::string_view(m_href).substr(m_fragment_start + 1);
}

Origin Url::origin() const
{
    if (scheme() == "blob") {
        // "blob:https://example.org/uuid" belongs to the origin of the URL it wraps.
        const std::expected<Url, UrlError> inner = parse_url(path());
        if (inner && (inner->scheme() == "http" || inner->scheme() == "https")) {
            return inner->origin();
        }
        return {};
    }
    if (!has_tuple_origin(scheme())) {
        return {};
    }
    return Origin{std::string(scheme()), std::string(host()), m_port};
}

std::string Origin::serialize() const
{
    if (opaque()) {
        return "null";
    }
    std::string serialized = scheme + "://" + host;
    if (port) {
        serialized += ':' + std::to_string(*port);
    }
    return serialized;
}

bool operator==(const Origin& a, const Origin& b)
{
    return !a.opaque() && !b.opaque() && a.scheme == b.scheme && a.host == b.host && a.port == b.port;
}

} // namespace shell
