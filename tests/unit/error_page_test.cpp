// The document shown for a failed load: the markers page scripts look for, and no markup
// smuggled in through the address or the reason.
#include "error_page.hpp"

#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(ErrorPage, CarriesTitleAndCodeMarkers)
{
    const struct {
        LoadFailure failure;
        const char* code;
    } cases[] = {
        {LoadFailure::connection_refused, "ERR_CONNECTION_REFUSED"},
        {LoadFailure::connection_reset, "ERR_CONNECTION_RESET"},
        {LoadFailure::name_not_resolved, "ERR_NAME_NOT_RESOLVED"},
        {LoadFailure::internet_disconnected, "ERR_INTERNET_DISCONNECTED"},
        {LoadFailure::other, "ERR_FAILED"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const auto html = error_document("http://[::1]:8899/", c.failure, "refused");
        EXPECT_NE(html.find("<title>Error</title>"), std::string::npos);
        EXPECT_NE(html.find(c.code), std::string::npos);
        EXPECT_NE(html.find("This site can"), std::string::npos);
    }
}

TEST(ErrorPage, EscapesAddressAndReason)
{
    const auto html = error_document("http://h/<script>", LoadFailure::other, "a \"b\" & <c>");
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    EXPECT_NE(html.find("http://h/&lt;script&gt;"), std::string::npos);
    EXPECT_NE(html.find("a &quot;b&quot; &amp; &lt;c&gt;"), std::string::npos);
}

} // namespace
} // namespace shell
