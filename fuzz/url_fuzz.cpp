// Fuzz target of the URL parser (libFuzzer entry point; also replayed by a unit test): any
// bytes must give a URL or an error, never a crash, and a URL's serialization must parse back
// to the same URL, part for part.
#include "shell/url.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

std::string escaped(std::string_view bytes)
{
    std::string out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            out.push_back(c);
        } else {
            constexpr std::string_view hex = "0123456789abcdef";
            out += "\\x";
            out.push_back(hex[byte >> 4]);
            out.push_back(hex[byte & 0xF]);
        }
    }
    return out;
}

[[noreturn]] void fail(std::string_view what, std::string_view input, std::string_view detail)
{
    std::fprintf(stderr, "url_fuzz: %s\n  input: \"%s\"\n  detail: %s\n", std::string(what).c_str(),
                 escaped(input).c_str(), escaped(detail).c_str());
    std::abort();
}

void check(bool condition, std::string_view what, std::string_view input, std::string_view detail)
{
    if (!condition) {
        fail(what, input, detail);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::expected<shell::Url, shell::UrlError> url = shell::parse_url(input);
    if (!url) {
        check(!shell::describe(url.error()).empty(), "error without a description", input, "");
        return 0;
    }
    const std::string& href = url->href();
    for (const char c : href) {
        check(c >= 0x20 && c < 0x7F, "serialization is not printable ASCII", input, href);
    }
    const std::expected<shell::Url, shell::UrlError> again = shell::parse_url(href);
    check(again.has_value(), "serialization does not parse", input,
          again ? std::string_view() : shell::describe(again.error()));
    check(again->href() == href, "serialization changes when parsed again", input, again->href());
    check(again->scheme() == url->scheme() && again->username() == url->username() &&
              again->password() == url->password() && again->host() == url->host() &&
              again->port() == url->port() && again->path() == url->path() &&
              again->query() == url->query() && again->fragment() == url->fragment(),
          "parts change when parsed again", input, href);
    check(again->origin().serialize() == url->origin().serialize(), "origin changes when parsed again", input, href);
    return 0;
}
