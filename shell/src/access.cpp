// The access check of built-in function calls against the application's access table.
#include "access.hpp"

#include "shell/url.hpp"

#include <algorithm>
#include <optional>

namespace shell {
namespace {

bool is_own_page(const std::optional<Url>& page, const AppOrigin& app_origin)
{
    return page && page->scheme() == app_origin.scheme && page->host() == app_origin.host &&
           !page->port();
}

bool is_of_origin(const std::optional<Origin>& page_origin, std::string_view admitted)
{
    if (!page_origin) {
        return false;
    }
    // The configured origin is parsed like a page address so that its spelling does not
    // matter; opaque origins compare unequal to everything, the page's and the entry's alike.
    const auto entry = parse_url(admitted);
    return entry && entry->origin() == *page_origin;
}

} // namespace

bool matches_label_pattern(std::string_view pattern, std::string_view label)
{
    // Greedy matching that backtracks to the last '*' seen: linear for one star, and never
    // worse than pattern length times label length.
    std::size_t p = 0;
    std::size_t l = 0;
    std::optional<std::size_t> star;
    std::size_t star_label = 0;
    while (l < label.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            star_label = l;
        } else if (p < pattern.size() && pattern[p] == label[l]) {
            ++p;
            ++l;
        } else if (star) {
            p = *star + 1;
            l = ++star_label;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

bool admits(const AccessTable& table, std::string_view function, const Caller& caller,
            const AppOrigin& app_origin)
{
    std::optional<Url> page;
    if (auto parsed = parse_url(caller.page_url)) {
        page = std::move(*parsed);
    }
    std::optional<Origin> page_origin;
    if (page) {
        page_origin = page->origin();
    }
    auto entry_admits = [&](const AccessEntry& entry) {
        if (!matches_label_pattern(entry.windows, caller.window_label)) {
            return false;
        }
        switch (entry.pages) {
        case AccessEntry::Pages::local:
            return is_own_page(page, app_origin);
        case AccessEntry::Pages::remote:
            return is_of_origin(page_origin, entry.origin);
        }
        return false;
    };
    return std::ranges::any_of(table, [&](const AccessRow& row) {
        return row.function == function && std::ranges::any_of(row.entries, entry_admits);
    });
}

} // namespace shell
