// Path text of the built-in functions path.*: pure operations on the platform's path syntax
// (no file is touched), UTF-8 in and out.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace shell::paths {

// Appends each part in turn, then normalizes; a part that is absolute starts over
// ("/a" + "/b" is "/b"). No parts: ".".
std::string join(std::span<const std::string> parts);

// Removes "." and "name/.." steps and doubled separators; keeps one trailing separator.
// The empty path is ".".
std::string normalize(std::string_view path);

// The last element, ignoring trailing separators: "/a/b.txt/" -> "b.txt"; "/" -> "".
std::string basename(std::string_view path);

// Everything before the last element: "/a/b" -> "/a", "b" -> ".", "/" -> "/".
std::string dirname(std::string_view path);

// The base name's extension with its dot: "a.tar.gz" -> ".gz"; ".profile" -> "".
std::string extname(std::string_view path);

bool is_absolute(std::string_view path);

// The parts joined onto the working directory, normalized, as an absolute path. Fails when
// the working directory cannot be read.
std::expected<std::string, std::string> resolve(std::span<const std::string> parts);

} // namespace shell::paths
