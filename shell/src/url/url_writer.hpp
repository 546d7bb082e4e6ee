// Serializes a URL while it is parsed: the parts arrive in the order they are written, so the
// parser appends each part once to the Url's href and the writer records where it starts.
#pragma once

#include "percent_encoding.hpp"
#include "shell/url.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace shell {

// Path segments are written as "/" + segment; the segment being parsed is the last one and
// its dot-segment rules are applied by the parser once the segment ends.
class UrlWriter {
public:
    explicit UrlWriter(std::size_t input_size);

    void scheme(std::string_view scheme); // "scheme:"
    // "//" + ["username" [":password"] "@"] + host: the URL gets a (maybe empty) host.
    void authority(std::string_view username, std::string_view password, std::string_view host);
    void port(std::uint16_t port); // ":port"

    void begin_opaque_path(); // the path is one string, e.g. "a@b" of "mailto:a@b"
    void begin_segment();     // "/"
    std::string_view segment() const;
    bool path_empty_before_segment() const;
    void drop_segment();
    // Removes the last segment before the current one; keeps a lone Windows drive letter of
    // a file URL ("/C:") so ".." cannot climb above the drive.
    void shorten_path(bool is_file);
    // Turns the current segment "C|" into "C:".
    void normalize_drive_letter();
    // Called once the path is complete; keeps a host-less path starting with "//" from being
    // read back as an authority by prefixing "/.".
    void end_path();

    void begin_query();    // "?"
    void begin_fragment(); // "#"

    void append(std::string_view bytes, url_internal::EncodeSet set)
    {
        url_internal::append_percent_encoded(m_url.m_href, bytes, set);
    }
    void append_verbatim(std::string_view text) { m_url.m_href.append(text); }

    Url finish() &&;

private:
    void ensure_path_started();

    Url m_url;
    bool m_has_host = false;
    bool m_path_started = false;
    std::size_t m_segment_start = 0; // just after the '/' of the current segment
};

} // namespace shell
