// Unit tests of the URL parser's own API: parts and origins of parsed URLs, the error each
// kind of bad input gets, and inputs no page address should ever be (huge, broken, hostile).
#include "shell/url.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using shell::parse_url;
using shell::Url;
using shell::UrlError;

Url parsed(std::string_view input)
{
    std::expected<Url, UrlError> url = parse_url(input);
    EXPECT_TRUE(url.has_value()) << "failed: " << shell::describe(url.error());
    return url ? std::move(*url) : parse_url("invalid:").value();
}

TEST(Url, DescribesEveryErrorWithItsText)
{
    // columns: error | text the set-up step shows after "invalid URL: "
    const std::vector<std::pair<UrlError, std::string_view>> texts = {
        {UrlError::empty_host, "empty host"},
        {UrlError::invalid_international_domain_name, "invalid international domain name"},
        {UrlError::invalid_port_number, "invalid port number"},
        {UrlError::invalid_ipv4_address, "invalid IPv4 address"},
        {UrlError::invalid_ipv6_address, "invalid IPv6 address"},
        {UrlError::invalid_domain_character, "invalid domain character"},
        {UrlError::relative_url_without_base, "relative URL without a base"},
        {UrlError::input_too_long, "URLs more than 4 GB are not supported"},
    };
    for (const auto& [error, text] : texts) {
        EXPECT_EQ(shell::describe(error), text);
    }
}

TEST(Url, RejectsEachKindOfBadInputWithTheClosestError)
{
    struct Case {
        std::string_view input;
        UrlError error;
    };
    const std::vector<Case> cases = {
        {"", UrlError::relative_url_without_base},
        {"[::1]:8899/control/", UrlError::relative_url_without_base},
        {"//example.com/", UrlError::relative_url_without_base},
        {"1http://example.com/", UrlError::relative_url_without_base},
        {"http://", UrlError::empty_host},
        {"http://:8899/", UrlError::empty_host},
        {"http://user:pass@/", UrlError::empty_host},
        {"foo://user@/", UrlError::empty_host},
        {"http://example.com:65536/", UrlError::invalid_port_number},
        {"http://example.com:99999999999999999999/", UrlError::invalid_port_number},
        {"http://example.com:88a/", UrlError::invalid_port_number},
        {"http://example.com:-1/", UrlError::invalid_port_number},
        {"http://1.2.3.4.5/", UrlError::invalid_ipv4_address},
        {"http://256.0.0.1/", UrlError::invalid_ipv4_address},
        {"http://1.2.3.09/", UrlError::invalid_ipv4_address},
        {"http://example.0x100000000/", UrlError::invalid_ipv4_address},
        {"http://[::1/", UrlError::invalid_ipv6_address},
        {"http://[1::2::3]/", UrlError::invalid_ipv6_address},
        {"http://[1:2:3:4:5:6:7:8:9]/", UrlError::invalid_ipv6_address},
        {"http://[1:2:3]/", UrlError::invalid_ipv6_address},
        {"http://[::1.2.3]/", UrlError::invalid_ipv6_address},
        {"http://[::1.2.3.256]/", UrlError::invalid_ipv6_address},
        {"http://[::1%25eth0]/", UrlError::invalid_ipv6_address},
        {"http://exa mple.com/", UrlError::invalid_domain_character},
        {"http://exa%23mple.com/", UrlError::invalid_domain_character},
        {"http://a^b/", UrlError::invalid_domain_character},
        {"http://\xEF\xBC\x8F/", UrlError::invalid_domain_character}, // full-width '/' maps to '/'
        {"foo://exa[mple/", UrlError::invalid_domain_character},
        {"http://xn--/", UrlError::invalid_international_domain_name},
        {"http://%FF/", UrlError::invalid_international_domain_name},
        {"http://\xC2\xAD/", UrlError::invalid_international_domain_name}, // soft hyphen maps to nothing
        {"http://a\xE2\x80\x8C" "b/", UrlError::invalid_international_domain_name}, // joiner out of context
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.input));
        const std::expected<Url, UrlError> url = parse_url(c.input);
        ASSERT_FALSE(url.has_value()) << url->href();
        EXPECT_EQ(shell::describe(url.error()), shell::describe(c.error));
    }
}

TEST(Url, RejectsInputOverFourGibibytesWithoutReadingIt)
{
    // Address space only: the parser must fail on the size alone, and any read would crash.
    const std::size_t size = (std::size_t{4} << 30) + 1;
    void* memory = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    const std::expected<Url, UrlError> url = parse_url(std::string_view(static_cast<const char*>(memory), size));
    munmap(memory, size);
    ASSERT_FALSE(url.has_value());
    EXPECT_EQ(url.error(), UrlError::input_too_long);
}

TEST(Url, ExposesThePartsOfTheSerialization)
{
    struct Case {
        std::string_view input;
        std::string_view href;
        std::string_view scheme, username, password, host;
        std::optional<std::uint16_t> port;
        std::string_view path;
        std::optional<std::string_view> query, fragment;
    };
    const std::vector<Case> cases = {
        {"http://[::1]:8899/control/?iframe=0", "http://[::1]:8899/control/?iframe=0",
         "http", "", "", "[::1]", 8899, "/control/", "iframe=0", std::nullopt},
        {" HTTPS://User:Pa%20ss@Example.COM:443/a/./b/../c?#\t", "https://User:Pa%20ss@example.com/a/c?#",
         "https", "User", "Pa%20ss", "example.com", std::nullopt, "/a/c", "", ""},
        {"ws://u@h:80", "ws://u@h/", "ws", "u", "", "h", std::nullopt, "/", std::nullopt, std::nullopt},
        {"ftp://:p@h:2121/", "ftp://:p@h:2121/", "ftp", "", "p", "h", 2121, "/", std::nullopt, std::nullopt},
        {"http://0x7f.1/", "http://127.0.0.1/", "http", "", "", "127.0.0.1", std::nullopt, "/", std::nullopt, std::nullopt},
        {"http://B\xC3\xBC" "cher.example/", "http://xn--bcher-kva.example/",
         "http", "", "", "xn--bcher-kva.example", std::nullopt, "/", std::nullopt, std::nullopt},
        {"file://localhost/C|/dir/../../x", "file:///C:/x", "file", "", "", "", std::nullopt, "/C:/x",
         std::nullopt, std::nullopt},
        {"mailto:Someone@Example.com?subject=hi", "mailto:Someone@Example.com?subject=hi",
         "mailto", "", "", "", std::nullopt, "Someone@Example.com", "subject=hi", std::nullopt},
        {"web+demo:/.//not-a-host/", "web+demo:/.//not-a-host/", "web+demo", "", "", "", std::nullopt,
         "//not-a-host/", std::nullopt, std::nullopt},
        {"foo://h:80#f", "foo://h:80#f", "foo", "", "", "h", 80, "", std::nullopt, "f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.input));
        const Url url = parsed(c.input);
        EXPECT_EQ(url.href(), c.href);
        EXPECT_EQ(url.scheme(), c.scheme);
        EXPECT_EQ(url.username(), c.username);
        EXPECT_EQ(url.password(), c.password);
        EXPECT_EQ(url.host(), c.host);
        EXPECT_EQ(url.port(), c.port);
        EXPECT_EQ(url.path(), c.path);
        EXPECT_EQ(url.query(), c.query);
        EXPECT_EQ(url.fragment(), c.fragment);
    }
}

TEST(Url, GivesTupleOriginsOnlyToNetworkSchemes)
{
    // columns: input | serialized origin ("null" when opaque)
    const std::vector<std::pair<std::string_view, std::string_view>> cases = {
        {"http://[::1]:8899/control/?iframe=0", "http://[::1]:8899"},
        {"HTTPS://Example.com:443/x", "https://example.com"},
        {"ws://h:81/", "ws://h:81"},
        {"ftp://u:p@h/", "ftp://h"},
        {"blob:https://example.org:8443/5a1c", "https://example.org:8443"},
        {"blob:file:///x", "null"},
        {"blob:not a url", "null"},
        {"file:///etc/hosts", "null"},
        {"data:text/html,hi", "null"},
        {"foo://h:80/", "null"},
    };
    for (const auto& [input, origin] : cases) {
        SCOPED_TRACE(std::string(input));
        const shell::Origin parsed_origin = parsed(input).origin();
        EXPECT_EQ(parsed_origin.serialize(), origin);
        EXPECT_EQ(parsed_origin.opaque(), origin == "null");
    }
}

TEST(Url, ComparesOriginsByTupleAndNeverMatchesOpaqueOnes)
{
    const shell::Origin page = parsed("http://[::1]:8899/control/").origin();
    EXPECT_EQ(page, parsed("HTTP://[0:0::1]:8899/other?x#y").origin());
    EXPECT_EQ(page, parsed("http://user@[::1]:8899").origin());
    EXPECT_NE(page, parsed("https://[::1]:8899/").origin());
    EXPECT_NE(page, parsed("http://[::1]:8898/").origin());
    EXPECT_NE(page, parsed("http://[::2]:8899/").origin());
    EXPECT_NE(parsed("http://a/").origin(), parsed("http://a:8080/").origin());

    const shell::Origin opaque = parsed("data:,x").origin();
    EXPECT_FALSE(opaque == opaque);
    EXPECT_NE(opaque, parsed("data:,x").origin());
    EXPECT_NE(opaque, page);
    EXPECT_NE(shell::Origin{}, shell::Origin{});
}

TEST(Url, ReadsBrokenTextTheWayABrowserDoes)
{
    // columns: input | href
    const std::vector<std::pair<std::string_view, std::string_view>> cases = {
        {"\x01\x1F http://a/b \x7F\x00", "http://a/b%20%7F"},
        {std::string_view("\0\0http://a/\0x\0", 14), "http://a/%00x"},
        {"ht\ttp://a\n.example/\rp", "http://a.example/p"},
        {"http://a/\xFF", "http://a/%EF%BF%BD"},                           // not UTF-8
        {"http://a/\xC3\n\xA9", "http://a/%EF%BF%BD%EF%BF%BD"},            // decoded before the newline goes
        {"http://a/\xE2\x82", "http://a/%EF%BF%BD"},                       // truncated sequence
        {"http://a/\xED\xA0\x80", "http://a/%EF%BF%BD%EF%BF%BD%EF%BF%BD"}, // encoded surrogate
        {"http://a/\xC3\xA9?\xC3\xA9#\xC3\xA9", "http://a/%C3%A9?%C3%A9#%C3%A9"},
        {"foo:\xFF x", "foo:%EF%BF%BD x"},
    };
    for (const auto& [input, href] : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(input)));
        EXPECT_EQ(parsed(input).href(), href);
    }
    EXPECT_EQ(parse_url("http://\xFF/").error(), UrlError::invalid_international_domain_name);
}

TEST(Url, HandlesMegabyteInputsInOnePass)
{
    // A quadratic step would run for hours on these and hit the test's timeout.
    constexpr std::size_t repeats = 1 << 18;
    std::string dot_dots = "http://a/";
    std::string deep_path = "http://a";
    std::string at_signs = "http://";
    std::string long_host = "http://";
    for (std::size_t i = 0; i < repeats; ++i) {
        dot_dots += "x/../%2E%2e/";
        deep_path += "/x";
        at_signs += "@:";
        long_host += "ab.";
    }
    EXPECT_EQ(parsed(dot_dots).href(), "http://a/");
    EXPECT_EQ(parsed(deep_path).path().size(), 2 * repeats);
    EXPECT_EQ(parse_url(at_signs).error(), UrlError::empty_host);
    EXPECT_EQ(parsed(long_host).host().size(), long_host.size() - 7);
    EXPECT_EQ(parsed("http://a/?" + std::string(repeats, '"')).query()->size(), 3 * repeats);
    EXPECT_EQ(parse_url("x" + std::string(repeats, 'x')).error(), UrlError::relative_url_without_base);
}

} // namespace
