// The access check: which calling pages and windows an access table admits, by the page's
// committed address and the window's label.
#include "access.hpp"

#include <gtest/gtest.h>

namespace shell {
namespace {

constexpr AppOrigin APP{"app", "localhost"};

AccessTable control_page_table(std::string origin = "http://[::1]:8899")
{
    return {{.function = "app.version",
             .entries = {{.windows = "*", .pages = AccessEntry::Pages::local, .origin = {}},
                         {.windows = "*",
                          .pages = AccessEntry::Pages::remote,
                          .origin = std::move(origin)}}}};
}

TEST(Access, AdmitsOwnPagesAndTheConfiguredOriginOnly)
{
    struct Case {
        const char* name;
        const char* page_url;
        bool admitted;
    };
    const Case cases[] = {
        {"the control page", "http://[::1]:8899/control/?iframe=0", true},
        {"its origin, other path, query and fragment", "http://[::1]:8899/x/y?z=1#top", true},
        {"a blob document of its origin", "blob:http://[::1]:8899/8f1e", true},
        {"another port", "http://[::1]:8898/control/?iframe=0", false},
        {"https on the same host and port", "https://[::1]:8899/control/?iframe=0", false},
        {"another host", "http://127.0.0.1:8899/control/?iframe=0", false},
        {"the origin as user name of another host", "http://[::1]:8899@evil.example/", false},
        {"a local file", "file:///control/index.html", false},
        {"a data document", "data:text/html,<p>hi", false},
        {"about:blank", "about:blank", false},
        {"no committed document yet", "", false},
        {"the embedded page", "app://localhost/index.html", true},
        {"an unknown path at the own origin", "app://localhost/unknown?x=1", true},
        {"the own scheme with another host", "app://elsewhere/index.html", false},
        {"the own scheme with a port", "app://localhost:1/index.html", false},
    };
    const AccessTable table = control_page_table();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(admits(table, "app.version", {.page_url = c.page_url, .window_label = "main"}, APP),
                  c.admitted);
    }
}

TEST(Access, AdmitsOnlyFunctionsWithARowByExactName)
{
    const AccessTable table = control_page_table();
    const Caller control{.page_url = "http://[::1]:8899/control/", .window_label = "main"};
    EXPECT_TRUE(admits(table, "app.version", control, APP));
    EXPECT_FALSE(admits(table, "App.version", control, APP));
    EXPECT_FALSE(admits(table, "window.set_size", control, APP));
    EXPECT_FALSE(admits({}, "app.version", control, APP));
}

TEST(Access, ComparesOriginsNotTheirSpelling)
{
    const Caller caller{.page_url = "https://example.org/page", .window_label = "main"};
    EXPECT_TRUE(admits(control_page_table("HTTPS://Example.ORG:443/"), "app.version", caller, APP));
    EXPECT_TRUE(admits(control_page_table("http://[0:0::1]:8899"), "app.version",
                       {.page_url = "http://[::1]:8899/", .window_label = "main"}, APP));
    // Entries of opaque origins admit nothing, not even pages of the same address.
    for (const char* opaque : {"file:///x", "null", "data:text/html,x", ""}) {
        SCOPED_TRACE(opaque);
        EXPECT_FALSE(admits(control_page_table(opaque), "app.version",
                            {.page_url = opaque, .window_label = "main"}, AppOrigin{"x", "y"}));
    }
}

TEST(Access, EntriesApplyToWindowsMatchingTheirPattern)
{
    const AccessTable table{
        {.function = "app.version",
         .entries = {{.windows = "kiosk-*", .pages = AccessEntry::Pages::local, .origin = {}}}}};
    auto admitted_in = [&](const char* label) {
        return admits(table, "app.version", {.page_url = "app://localhost/", .window_label = label},
                      APP);
    };
    EXPECT_TRUE(admitted_in("kiosk-1"));
    EXPECT_FALSE(admitted_in("main"));
}

TEST(Access, LabelPatterns)
{
    struct Case {
        const char* pattern;
        const char* label;
        bool matches;
    };
    const Case cases[] = {
        {"*", "main", true},      {"*", "", true},           {"main", "main", true},
        {"main", "Main", false},  {"main", "mainx", false},  {"ma*", "main", true},
        {"*n", "main", true},     {"m*i*n", "main", true},   {"*a*b", "xaxab", true},
        {"*a*b", "xabx", false},  {"a*", "main", false},     {"", "", true},
        {"", "x", false},         {"**", "x", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.label);
        EXPECT_EQ(matches_label_pattern(c.pattern, c.label), c.matches);
    }
}

} // namespace
} // namespace shell
