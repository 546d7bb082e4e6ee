// The document shown in place of a page that could not be loaded.
#include "error_page.hpp"

namespace shell {
namespace {

std::string_view error_code(LoadFailure failure)
{
    switch (failure) {
    case LoadFailure::connection_refused:
        return "ERR_CONNECTION_REFUSED";
    case LoadFailure::connection_reset:
        return "ERR_CONNECTION_RESET";
    case LoadFailure::name_not_resolved:
        return "ERR_NAME_NOT_RESOLVED";
    case LoadFailure::internet_disconnected:
        return "ERR_INTERNET_DISCONNECTED";
    case LoadFailure::other:
        break;
    }
    return "ERR_FAILED";
}

void append_escaped(std::string& out, std::string_view text)
{
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
}

} // namespace

std::string error_document(std::string_view url, LoadFailure failure, std::string_view detail)
{
    std::string html =
        "<!DOCTYPE html>\n<html>\n<head><meta charset=\"utf-8\"><title>Error</title></head>\n"
        "<body>\n<h1>This site can't be reached</h1>\n<p>";
    append_escaped(html, url);
    html += "</p>\n<p>";
    append_escaped(html, detail);
    html += "</p>\n<p><code>";
    html += error_code(failure);
    html += "</code></p>\n</body>\n</html>\n";
    return html;
}

} // namespace shell
