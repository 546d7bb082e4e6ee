// Writing a URL's serialization part by part, with the offsets its accessors use.
#include "url_writer.hpp"

#include "ascii.hpp"

#include <string>

namespace shell {

UrlWriter::UrlWriter(std::size_t input_size)
{
    // Most inputs serialize to about their own size; percent-encoding may grow it later.
    m_url.m_href.reserve(input_size + 8);
}

void UrlWriter::scheme(std::string_view scheme)
{
    std::string& href = m_url.m_href;
    href.append(scheme);
    m_url.m_scheme_end = href.size();
    href.push_back(':');
    m_url.m_username_end = m_url.m_host_start = m_url.m_host_end = href.size();
}

void UrlWriter::authority(std::string_view username, std::string_view password, std::string_view host)
{
    std::string& href = m_url.m_href;
    href.append("//");
    href.append(username);
    m_url.m_username_end = href.size();
    if (!password.empty()) {
        href.push_back(':');
        href.append(password);
    }
    if (!username.empty() || !password.empty()) {
        href.push_back('@');
    }
    m_url.m_host_start = href.size();
    href.append(host);
    m_url.m_host_end = href.size();
    m_has_host = true;
}

void UrlWriter::port(std::uint16_t port)
{
    m_url.m_href.push_back(':');
    m_url.m_href.append(std::to_string(port));
    m_url.m_port = port;
}

void UrlWriter::ensure_path_started()
{
    if (!m_path_started) {
        m_path_started = true;
        m_url.m_path_start = m_url.m_href.size();
    }
}

void UrlWriter::begin_opaque_path()
{
    ensure_path_started();
}

void UrlWriter::begin_segment()
{
    ensure_path_started();
    m_url.m_href.push_back('/');
    m_segment_start = m_url.m_href.size();
}

std::string_view UrlWriter::segment() const
{
    return std::string_view(m_url.m_href).substr(m_segment_start);
}

bool UrlWriter::path_empty_before_segment() const
{
    return m_segment_start - 1 == m_url.m_path_start;
}

void UrlWriter::drop_segment()
{
    m_url.m_href.resize(m_segment_start - 1);
}

void UrlWriter::shorten_path(bool is_file)
{
    std::string& href = m_url.m_href;
    const std::size_t path_start = m_url.m_path_start;
    const std::size_t path_size = href.size() - path_start;
    if (path_size == 0) {
        return;
    }
    if (is_file && path_size == 3 && url_internal::is_ascii_alpha(href[path_start + 1]) && href[path_start + 2] == ':') {
        return;
    }
    // Every segment starts with '/', and the scan only covers the segment being removed, so
    // repeated ".." stays linear.
    href.resize(href.rfind('/'));
}

void UrlWriter::normalize_drive_letter()
{
    m_url.m_href[m_segment_start + 1] = ':';
}

void UrlWriter::end_path()
{
    std::string& href = m_url.m_href;
    if (!m_has_host && href.compare(m_url.m_path_start, 2, "//") == 0) {
        href.insert(m_url.m_path_start, "/.");
        m_url.m_path_start += 2;
    }
}

void UrlWriter::begin_query()
{
    ensure_path_started();
    m_url.m_query_start = m_url.m_href.size();
    m_url.m_href.push_back('?');
}

void UrlWriter::begin_fragment()
{
    ensure_path_started();
    m_url.m_fragment_start = m_url.m_href.size();
    m_url.m_href.push_back('#');
}

Url UrlWriter::finish() &&
{
    ensure_path_started();
    return std::move(m_url);
}

} // namespace shell
