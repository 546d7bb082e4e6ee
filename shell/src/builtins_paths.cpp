// Path text of the built-in functions path.*, on std::filesystem's lexical operations.
#include "builtins_paths.hpp"

#include <filesystem>
#include <system_error>

namespace shell::paths {
namespace {

namespace fs = std::filesystem;

fs::path from_utf8(std::string_view text)
{
    return fs::path(std::u8string_view(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

std::string to_utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

// "a/b/" names the element "b" as people read it, where std::filesystem sees an empty last
// element; a root stays as it is.
fs::path without_trailing_separators(fs::path path)
{
    while (path.has_relative_path() && !path.has_filename()) {
        path = path.parent_path();
    }
    return path;
}

std::string or_dot(const fs::path& path) { return path.empty() ? "." : to_utf8(path); }

fs::path joined(std::span<const std::string> parts, fs::path base = {})
{
    for (const auto& part : parts) {
        base /= from_utf8(part);
    }
    return base.lexically_normal();
}

} // namespace

std::string join(std::span<const std::string> parts) { return or_dot(joined(parts)); }

std::string normalize(std::string_view path) { return or_dot(from_utf8(path).lexically_normal()); }

std::string basename(std::string_view path)
{
    return to_utf8(without_trailing_separators(from_utf8(path)).filename());
}

std::string dirname(std::string_view path)
{
    const fs::path trimmed = without_trailing_separators(from_utf8(path));
    if (!trimmed.has_relative_path()) {
        return or_dot(trimmed); // a root, or nothing at all
    }
    return or_dot(without_trailing_separators(trimmed.parent_path()));
}

std::string extname(std::string_view path)
{
    return to_utf8(without_trailing_separators(from_utf8(path)).filename().extension());
}

bool is_absolute(std::string_view path) { return from_utf8(path).is_absolute(); }

std::expected<std::string, std::string> resolve(std::span<const std::string> parts)
{
    std::error_code error;
    fs::path base = fs::current_path(error);
    if (error) {
        return std::unexpected("cannot read the working directory: " + error.message());
    }
    return to_utf8(without_trailing_separators(joined(parts, std::move(base))));
}

} // namespace shell::paths
