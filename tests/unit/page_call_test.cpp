// Page calls from the bridge: decoding, and dispatch to host commands or "not found".
#include "page_call.hpp"

#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(PageCall, Decodes)
{
    const auto call = parse_page_call(R"({"id":3,"name":"toggle_fullscreen","args":{"a":[1]}})");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->command, "toggle_fullscreen");
    EXPECT_EQ(call->args_json, R"({"a":[1]})");
    EXPECT_EQ(parse_page_call(R"({"name":"x"})")->args_json, "null");
    for (const char* bad : {"", "[]", "{", R"({"name":3})", R"({"args":1})", "\xff"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parse_page_call(bad));
    }
}

TEST(PageCall, UnknownCommandsAreRejectedByName)
{
    const CallSite site{.page_url = "http://[::1]:8899/", .window = std::unexpected("none")};
    const InvokeHandler knows_nothing = [](const Invoke&) { return std::optional<InvokeResult>{}; };
    const auto result = dispatch_page_call({"Toggle_Fullscreen", "null"}, site, knows_nothing);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "command Toggle_Fullscreen not found");

    const InvokeHandler knows_one = [](const Invoke& invoke) -> std::optional<InvokeResult> {
        if (invoke.command == "ping") {
            return InvokeResult("null");
        }
        return std::nullopt;
    };
    EXPECT_EQ(dispatch_page_call({"ping", "[1,2]"}, site, knows_one), InvokeResult("null"));
}

} // namespace
} // namespace shell
