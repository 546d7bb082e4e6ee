// The URL parsing state machine, state by state as web engines run it. Input here always
// needs its own scheme, so the states that resolve a reference against a base URL do not
// exist: reaching them fails as "relative URL without a base".
#include "parser.hpp"

#include "ascii.hpp"
#include "host.hpp"
#include "percent_encoding.hpp"
#include "scheme.hpp"
#include "url_writer.hpp"
#include "utf8.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace shell::url_internal {

namespace {

constexpr std::uint64_t MAX_INPUT_SIZE = std::uint64_t{4} << 30;

enum class State {
    scheme_start,
    scheme,
    special_authority_slashes,
    special_authority_ignore_slashes,
    path_or_authority,
    authority,
    host,
    port,
    file,
    file_slash,
    file_host,
    path_start,
    path,
    opaque_path,
    query,
    fragment,
};

constexpr int END = -1; // the position past the last byte

constexpr bool is_tab_or_newline(char c) { return c == '\t' || c == '\n' || c == '\r'; }
constexpr bool is_c0_control_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// A set of bytes for scanning runs of input: one lookup per byte.
class ByteSet {
public:
    constexpr explicit ByteSet(std::string_view bytes)
    {
        for (char c : bytes) {
            m_contains[static_cast<unsigned char>(c)] = true;
        }
    }
    constexpr bool contains(char c) const { return m_contains[static_cast<unsigned char>(c)]; }

private:
    std::array<bool, 256> m_contains{};
};

// Where runs of path, opaque path, query and fragment end.
constexpr ByteSet SPECIAL_PATH_STOPS("/\\?#");
constexpr ByteSet PATH_STOPS("/?#");
constexpr ByteSet OPAQUE_PATH_STOPS("?# ");
constexpr ByteSet QUERY_STOPS("#");
constexpr ByteSet FRAGMENT_STOPS("");

bool equals_ignoring_ascii_case(std::string_view text, std::string_view lowercase)
{
    return std::ranges::equal(text, lowercase, [](char a, char b) { return to_ascii_lower(a) == b; });
}

bool is_single_dot_segment(std::string_view segment)
{
    return segment == "." || equals_ignoring_ascii_case(segment, "%2e");
}

bool is_double_dot_segment(std::string_view segment)
{
    return segment == ".." || equals_ignoring_ascii_case(segment, ".%2e") ||
           equals_ignoring_ascii_case(segment, "%2e.") || equals_ignoring_ascii_case(segment, "%2e%2e");
}

bool is_windows_drive_letter(std::string_view text)
{
    return text.size() == 2 && is_ascii_alpha(text[0]) && (text[1] == ':' || text[1] == '|');
}

// Strips leading and trailing C0 controls and spaces, then drops tabs and newlines and
// reads ill-formed UTF-8 as U+FFFD. Copies into `storage` only when the input needs it.
std::string_view prepare_input(std::string_view input, std::string& storage)
{
    while (!input.empty() && is_c0_control_or_space(input.front())) {
        input.remove_prefix(1);
    }
    while (!input.empty() && is_c0_control_or_space(input.back())) {
        input.remove_suffix(1);
    }
    if (std::ranges::none_of(input, is_tab_or_newline) && is_valid_utf8(input)) {
        return input; // the common case: no copy
    }
    storage.reserve(input.size());
    while (!input.empty()) {
        const Utf8Sequence sequence = next_utf8_sequence(input);
        if (!sequence.valid) {
            storage.append("\xEF\xBF\xBD");
        } else if (!is_tab_or_newline(input.front())) {
            storage.append(input.substr(0, sequence.length));
        }
        input.remove_prefix(sequence.length);
    }
    return storage;
}

class Parser {
public:
    explicit Parser(std::string_view input) : m_input(input), m_writer(input.size()) {}

    std::expected<Url, Failure> run();

private:
    using Step = std::expected<void, Failure>;

    Step run_state();
    Step scheme_start_state();
    Step scheme_state();
    void special_authority_slashes_state();
    void special_authority_ignore_slashes_state();
    void path_or_authority_state();
    Step authority_state();
    Step host_state();
    Step port_state();
    void file_state();
    void file_slash_state();
    Step file_host_state();
    void path_start_state();
    void path_state();
    void opaque_path_state();
    void query_state();
    void fragment_state();

    // The byte at the pointer ("c" in the URL rules), or END.
    int c() const { return at(m_pointer); }
    int at(std::ptrdiff_t position) const
    {
        return position >= 0 && position < size() ? static_cast<unsigned char>(m_input[static_cast<std::size_t>(position)])
                                                   : END;
    }
    std::ptrdiff_t size() const { return static_cast<std::ptrdiff_t>(m_input.size()); }
    bool remaining_starts_with(char expected) const { return at(m_pointer + 1) == expected; }

    // The buffer is always a run of the input: from m_buffer_start up to the pointer.
    std::string_view buffer() const
    {
        return m_input.substr(static_cast<std::size_t>(m_buffer_start), static_cast<std::size_t>(m_pointer - m_buffer_start));
    }
    void start_buffer_after_pointer() { m_buffer_start = m_pointer + 1; }

    // '\' works as '/' in special URLs.
    bool is_slash(int byte) const { return byte == '/' || (m_special && byte == '\\'); }
    bool ends_host(int byte) const { return byte == END || byte == '?' || byte == '#' || is_slash(byte); }
    HostRules host_rules() const { return m_special ? HostRules::domain : HostRules::opaque; }

    // Appends the input from the pointer up to (not including) the next of `stops` and leaves
    // the pointer on the last byte appended, so long runs cost one scan.
    void append_run(const ByteSet& stops, EncodeSet set);

    void enter_path_state();

    std::string_view m_input;
    std::ptrdiff_t m_pointer = 0;
    State m_state = State::scheme_start;
    std::ptrdiff_t m_buffer_start = 0;

    bool m_special = false;
    bool m_file = false;
    std::optional<std::uint16_t> m_default_port;

    std::string m_username;
    std::string m_password;
    bool m_at_sign_seen = false;
    bool m_password_token_seen = false;
    bool m_inside_brackets = false;

    UrlWriter m_writer;
};

std::expected<Url, Failure> Parser::run()
{
    // Each state handles the byte at the pointer, and may move the pointer back to have the
    // next state see that byte again; END is handled like a byte, so states can finish.
    for (;; ++m_pointer) {
        if (const Step step = run_state(); !step) {
            return std::unexpected(step.error());
        }
        if (m_pointer >= size()) {
            return std::move(m_writer).finish();
        }
    }
}

Parser::Step Parser::run_state()
{
    switch (m_state) {
    case State::scheme_start: return scheme_start_state();
    case State::scheme: return scheme_state();
    case State::special_authority_slashes: special_authority_slashes_state(); return {};
    case State::special_authority_ignore_slashes: special_authority_ignore_slashes_state(); return {};
    case State::path_or_authority: path_or_authority_state(); return {};
    case State::authority: return authority_state();
    case State::host: return host_state();
    case State::port: return port_state();
    case State::file: file_state(); return {};
    case State::file_slash: file_slash_state(); return {};
    case State::file_host: return file_host_state();
    case State::path_start: path_start_state(); return {};
    case State::path: path_state(); return {};
    case State::opaque_path: opaque_path_state(); return {};
    case State::query: query_state(); return {};
    case State::fragment: fragment_state(); return {};
    }
    return {};
}

Parser::Step Parser::scheme_start_state()
{
    if (!is_ascii_alpha(c())) {
        return std::unexpected(Failure::missing_scheme);
    }
    m_buffer_start = m_pointer;
    m_state = State::scheme;
    return {};
}

Parser::Step Parser::scheme_state()
{
    const int byte = c();
    if (is_ascii_alpha(byte) || is_ascii_digit(byte) || byte == '+' || byte == '-' || byte == '.') {
        return {};
    }
    if (byte != ':') {
        // Not a scheme after all: the input is relative, and there is nothing to resolve it against.
        return std::unexpected(Failure::missing_scheme);
    }
    std::string scheme(buffer());
    ascii_lowercase(scheme);
    const SpecialScheme* special = find_special_scheme(scheme);
    m_special = special != nullptr;
    m_file = scheme == "file";
    m_default_port = special != nullptr ? special->default_port : std::nullopt;
    m_writer.scheme(scheme);

    if (m_file) {
        m_state = State::file;
    } else if (m_special) {
        m_state = State::special_authority_slashes;
    } else if (remaining_starts_with('/')) {
        m_state = State::path_or_authority;
        ++m_pointer;
    } else {
        m_writer.begin_opaque_path();
        m_state = State::opaque_path;
    }
    return {};
}

void Parser::special_authority_slashes_state()
{
    m_state = State::special_authority_ignore_slashes;
    if (c() == '/' && remaining_starts_with('/')) {
        ++m_pointer;
    } else {
        --m_pointer;
    }
}

void Parser::special_authority_ignore_slashes_state()
{
    // Any number of '/' and '\' may precede the authority of a special URL.
    if (c() != '/' && c() != '\\') {
        m_state = State::authority;
        --m_pointer;
        start_buffer_after_pointer();
    }
}

void Parser::path_or_authority_state()
{
    if (c() == '/') {
        m_state = State::authority;
        start_buffer_after_pointer();
    } else {
        enter_path_state();
        --m_pointer;
    }
}

Parser::Step Parser::authority_state()
{
    const int byte = c();
    if (byte == '@') {
        // Everything up to the last '@' is credentials; earlier '@' become part of them.
        if (m_at_sign_seen) {
            (m_password_token_seen ? m_password : m_username).append("%40");
        }
        m_at_sign_seen = true;
        for (char credential : buffer()) {
            if (credential == ':' && !m_password_token_seen) {
                m_password_token_seen = true;
                continue;
            }
            append_percent_encoded(m_password_token_seen ? m_password : m_username,
                                   static_cast<unsigned char>(credential), EncodeSet::userinfo);
        }
        start_buffer_after_pointer();
    } else if (ends_host(byte)) {
        if (m_at_sign_seen && buffer().empty()) {
            return std::unexpected(Failure::host_missing);
        }
        // Parse the text after the credentials again, as host and port.
        m_pointer = m_buffer_start - 1;
        m_state = State::host;
    }
    return {};
}

Parser::Step Parser::host_state()
{
    const int byte = c();
    if (byte == ':' && !m_inside_brackets) {
        if (buffer().empty()) {
            return std::unexpected(Failure::host_missing);
        }
        const std::expected<std::string, Failure> host = parse_host(buffer(), host_rules());
        if (!host) {
            return std::unexpected(host.error());
        }
        m_writer.authority(m_username, m_password, *host);
        m_state = State::port;
        start_buffer_after_pointer();
    } else if (ends_host(byte)) {
        const std::string_view host_text = buffer();
        --m_pointer;
        if (m_special && host_text.empty()) {
            return std::unexpected(Failure::host_missing);
        }
        const std::expected<std::string, Failure> host = parse_host(host_text, host_rules());
        if (!host) {
            return std::unexpected(host.error());
        }
        m_writer.authority(m_username, m_password, *host);
        m_state = State::path_start;
    } else if (byte == '[') {
        m_inside_brackets = true;
    } else if (byte == ']') {
        m_inside_brackets = false;
    }
    return {};
}

Parser::Step Parser::port_state()
{
    const int byte = c();
    if (is_ascii_digit(byte)) {
        return {};
    }
    if (!ends_host(byte)) {
        return std::unexpected(Failure::port_invalid);
    }
    if (const std::string_view digits = buffer(); !digits.empty()) {
        std::uint32_t port = 0;
        for (char digit : digits) {
            port = port * 10 + static_cast<std::uint32_t>(digit - '0');
            if (port > 65535) {
                return std::unexpected(Failure::port_out_of_range);
            }
        }
        if (port != m_default_port) {
            m_writer.port(static_cast<std::uint16_t>(port));
        }
    }
    m_state = State::path_start;
    --m_pointer;
    return {};
}

void Parser::file_state()
{
    // A file URL always has a host, empty unless given after "//".
    if (c() == '/' || c() == '\\') {
        m_state = State::file_slash;
    } else {
        m_writer.authority({}, {}, {});
        enter_path_state();
        --m_pointer;
    }
}

void Parser::file_slash_state()
{
    if (c() == '/' || c() == '\\') {
        m_state = State::file_host;
        start_buffer_after_pointer();
    } else {
        m_writer.authority({}, {}, {});
        enter_path_state();
        --m_pointer;
    }
}

Parser::Step Parser::file_host_state()
{
    const int byte = c();
    if (byte != END && byte != '/' && byte != '\\' && byte != '?' && byte != '#') {
        return {};
    }
    const std::string_view host_text = buffer();
    --m_pointer;
    if (is_windows_drive_letter(host_text)) {
        // "file://C:/dir" names a drive, not a host: the letter becomes the first segment.
        m_writer.authority({}, {}, {});
        enter_path_state();
        m_writer.append(host_text, EncodeSet::path);
        return {};
    }
    m_state = State::path_start;
    if (host_text.empty()) {
        m_writer.authority({}, {}, {});
        return {};
    }
    const std::expected<std::string, Failure> host = parse_host(host_text, HostRules::domain);
    if (!host) {
        return std::unexpected(host.error());
    }
    m_writer.authority({}, {}, *host == "localhost" ? std::string_view() : std::string_view(*host));
    return {};
}

void Parser::path_start_state()
{
    const int byte = c();
    if (m_special) {
        enter_path_state();
        if (byte != '/' && byte != '\\') {
            --m_pointer;
        }
    } else if (byte == '?') {
        m_writer.begin_query();
        m_state = State::query;
    } else if (byte == '#') {
        m_writer.begin_fragment();
        m_state = State::fragment;
    } else if (byte != END) {
        enter_path_state();
        if (byte != '/') {
            --m_pointer;
        }
    }
}

void Parser::enter_path_state()
{
    m_state = State::path;
    m_writer.begin_segment();
}

void Parser::path_state()
{
    const int byte = c();
    const bool slash = is_slash(byte);
    if (!slash && byte != END && byte != '?' && byte != '#') {
        append_run(m_special ? SPECIAL_PATH_STOPS : PATH_STOPS, EncodeSet::path);
        return;
    }
    // The segment is complete: "." and ".." are resolved, "C|" of a file URL becomes "C:".
    const std::string_view segment = m_writer.segment();
    if (is_double_dot_segment(segment)) {
        m_writer.drop_segment();
        m_writer.shorten_path(m_file);
        m_writer.begin_segment(); // the next segment, or an empty last one for "/a/.."
    } else if (is_single_dot_segment(segment)) {
        m_writer.drop_segment();
        m_writer.begin_segment();
    } else {
        if (m_file && m_writer.path_empty_before_segment() && is_windows_drive_letter(segment)) {
            m_writer.normalize_drive_letter();
        }
        if (slash) {
            m_writer.begin_segment();
        }
    }
    if (slash) {
        return;
    }
    m_writer.end_path();
    if (byte == '?') {
        m_writer.begin_query();
        m_state = State::query;
    } else if (byte == '#') {
        m_writer.begin_fragment();
        m_state = State::fragment;
    }
}

void Parser::opaque_path_state()
{
    const int byte = c();
    if (byte == '?') {
        m_writer.begin_query();
        m_state = State::query;
    } else if (byte == '#') {
        m_writer.begin_fragment();
        m_state = State::fragment;
    } else if (byte == ' ') {
        // A space right before the query or fragment is encoded, so the path never ends in a
        // space that a later serialization could lose.
        const int next = at(m_pointer + 1);
        m_writer.append_verbatim(next == '?' || next == '#' ? "%20" : " ");
    } else if (byte != END) {
        append_run(OPAQUE_PATH_STOPS, EncodeSet::c0_control);
    }
}

void Parser::query_state()
{
    if (c() == '#') {
        m_writer.begin_fragment();
        m_state = State::fragment;
    } else if (c() != END) {
        append_run(QUERY_STOPS, m_special ? EncodeSet::special_query : EncodeSet::query);
    }
}

void Parser::fragment_state()
{
    if (c() != END) {
        append_run(FRAGMENT_STOPS, EncodeSet::fragment);
    }
}

void Parser::append_run(const ByteSet& stops, EncodeSet set)
{
    const auto start = static_cast<std::size_t>(m_pointer);
    std::size_t stop = start;
    while (stop < m_input.size() && !stops.contains(m_input[stop])) {
        ++stop;
    }
    m_writer.append(m_input.substr(start, stop - start), set);
    m_pointer = static_cast<std::ptrdiff_t>(stop) - 1;
}

} // namespace

std::expected<Url, Failure> parse(std::string_view input)
{
    if (static_cast<std::uint64_t>(input.size()) > MAX_INPUT_SIZE) {
        return std::unexpected(Failure::input_too_long);
    }
    std::string storage;
    return Parser(prepare_input(input, storage)).run();
}

} // namespace shell::url_internal
