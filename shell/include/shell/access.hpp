// Which pages may call which of the shell's built-in functions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace shell {

// One way a page can be admitted: served from the application's own origin (local), or of
// one given origin such as "http://[::1]:8899" (remote).
struct AccessEntry {
    enum class Pages { local, remote };
    std::string windows = "*"; // window-label pattern; "*" matches every window
    Pages pages = Pages::local;
    std::string origin;        // for remote: the serialized origin admitted
};

struct AccessRow {
    std::string function; // a built-in function, "group.name"
    std::vector<AccessEntry> entries;
};

using AccessTable = std::vector<AccessRow>;

} // namespace shell
