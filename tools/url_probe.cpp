// url_probe: parses one JSON-encoded string per line of standard input as an absolute URL and
// answers each with one line of JSON, {"href": "..."} or {"error": "..."}, flushed at once so
// another program can talk to it line by line.
#include "shell/url.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

namespace {

std::optional<unsigned> hex_value(char c)
{
    if (c >= '0' && c <= '9') {
        return static_cast<unsigned>(c - '0');
    }
    if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) {
        return static_cast<unsigned>((c | 0x20) - 'a' + 10);
    }
    return std::nullopt;
}

// The value of a "\uXXXX" escape starting at `text[at]`, if there is one.
std::optional<unsigned> unicode_escape_at(std::string_view text, std::size_t at)
{
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') {
        return std::nullopt;
    }
    unsigned value = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const std::optional<unsigned> digit = hex_value(text[i]);
        if (!digit) {
            return std::nullopt;
        }
        value = value * 16 + *digit;
    }
    return value;
}

// JSON text from JavaScript may escape lone surrogates ("\ud800"), which are no Unicode text;
// a web engine reads them as U+FFFD, and so does the probe.
std::string replace_lone_surrogate_escapes(std::string_view line)
{
    std::string out;
    out.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\\') {
            out.push_back(line[i]);
            continue;
        }
        const std::optional<unsigned> unit = unicode_escape_at(line, i);
        if (!unit || *unit < 0xD800 || *unit > 0xDFFF) {
            // Any other escape, copied whole so its second character is not read as a start.
            out.append(line.substr(i, 2));
            ++i;
            continue;
        }
        const std::optional<unsigned> next = unicode_escape_at(line, i + 6);
        if (*unit <= 0xDBFF && next && *next >= 0xDC00 && *next <= 0xDFFF) {
            out.append(line.substr(i, 12)); // a proper pair
            i += 11;
        } else {
            out.append("\\uFFFD");
            i += 5;
        }
    }
    return out;
}

std::string answer(const std::string& line)
{
    const nlohmann::json input = nlohmann::json::parse(replace_lone_surrogate_escapes(line), nullptr, false);
    if (!input.is_string()) {
        return nlohmann::json{{"error", "input line is not a JSON string"}}.dump();
    }
    const std::expected<shell::Url, shell::UrlError> url = shell::parse_url(input.get_ref<const std::string&>());
    if (!url) {
        return nlohmann::json{{"error", shell::describe(url.error())}}.dump();
    }
    return nlohmann::json{{"href", url->href()}}.dump();
}

} // namespace

int main()
{
    std::ios::sync_with_stdio(false);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::cout << answer(line) << std::endl; // flushes: the caller may wait for this line
    }
    return 0;
}
