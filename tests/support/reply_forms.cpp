#include "support/reply_forms.h"

#include <glib.h>

#include <algorithm>

namespace test {

namespace {

constexpr char byteOrderMark[] = "\xEF\xBB\xBF";

std::size_t firstNonBlank(const std::string& text) {
    return std::min(text.find_first_not_of(" \t\r\n"), text.size());
}

bool isMarkup(const std::string& body) {
    return body.compare(firstNonBlank(body), 1, "<") == 0;
}

/// Where the content of the root element begins, past declarations, comments and the root's start tag; none when the
/// root is empty.
std::size_t insideRoot(const std::string& body) {
    for (std::size_t open = body.find('<'); open != std::string::npos; open = body.find('<', open + 1)) {
        if (body.compare(open, 2, "<?") == 0 || body.compare(open, 2, "<!") == 0)
            continue;
        const std::size_t close = body.find('>', open);
        if (close == std::string::npos || body[close - 1] == '/')
            return std::string::npos;
        return close + 1;
    }
    return std::string::npos;
}

/// An element inside the root of XML, or a member in the first object of JSON.
void addUnknownPart(HttpReply& reply) {
    std::string& body = reply.body;
    if (isMarkup(body)) {
        if (const std::size_t inside = insideRoot(body); inside != std::string::npos)
            body.insert(inside, R"(<lq-extra note="unread">Not for this reader</lq-extra>)");
        return;
    }
    const std::size_t start = firstNonBlank(body);
    const std::size_t object = body.find('{', start);
    if (start == body.size() || (body[start] != '{' && body[start] != '[') || object == std::string::npos)
        return;
    const std::size_t next = body.find_first_not_of(" \t\r\n", object + 1);
    const bool empty = next != std::string::npos && body[next] == '}';
    body.insert(object + 1, std::string(R"("lqExtra": {"note": ["unread"]})") + (empty ? "" : ", "));
}

/// The declaration that the XML has, or one that it gains, names UTF-16.
std::string declaringUtf16(std::string body) {
    const std::string wanted = R"(encoding="UTF-16")";
    if (!body.starts_with("<?xml"))
        return R"(<?xml version="1.0" encoding="UTF-16"?>)" + body;
    const std::size_t end = body.find("?>");
    const std::size_t encoding = body.find("encoding", 0);
    if (encoding != std::string::npos && encoding < end) {
        const char quote = body[body.find_first_of("\"'", encoding)];
        const std::size_t valueEnd = body.find(quote, body.find(quote, encoding) + 1);
        return body.replace(encoding, valueEnd + 1 - encoding, wanted);
    }
    return body.insert(end, ' ' + wanted);
}

void sendInUtf16(HttpReply& reply, bool bigEndian) {
    if (!isMarkup(reply.body))
        return;
    const bool isPage = reply.body.find("<html") != std::string::npos || reply.body.find("<HTML") != std::string::npos;
    const std::string text = isPage ? reply.body : declaringUtf16(reply.body.substr(firstNonBlank(reply.body)));
    reply.body = (bigEndian ? std::string("\xFE\xFF") : std::string("\xFF\xFE")) + inUtf16(text, bigEndian);
    std::erase_if(reply.headers,
                  [](const auto& header) { return g_ascii_strcasecmp(header.first.c_str(), "Content-Type") == 0; });
    reply.headers.emplace_back("Content-Type",
                               isPage ? "text/html; charset=utf-16" : "application/xml; charset=utf-16");
}

} // namespace

std::string inUtf16(const std::string& text, bool bigEndian) {
    glong units = 0;
    gunichar2* converted = g_utf8_to_utf16(text.data(), static_cast<glong>(text.size()), nullptr, &units, nullptr);
    std::string bytes;
    for (glong unit = 0; unit < units; ++unit) {
        const auto low = static_cast<char>(converted[unit] & 0xFF);
        const auto high = static_cast<char>(converted[unit] >> 8);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    g_free(converted);
    return bytes;
}

std::vector<ReplyForm> transportForms() {
    return {
        {"chunked", [](HttpReply& reply) { reply.chunked = true; }},
        {"gzip", [](HttpReply& reply) { reply.gzipped = true; }},
        {"HTTP/1.0 closed at the end", [](HttpReply& reply) { reply.http10 = true; }},
        {"with a byte-order mark",
         [](HttpReply& reply) {
             if (!reply.body.empty())
                 reply.body.insert(0, byteOrderMark);
         }},
        {"with an element or a member more", addUnknownPart},
    };
}

std::vector<ReplyForm> utf16Forms() {
    return {
        {"UTF-16 little-endian", [](HttpReply& reply) { sendInUtf16(reply, false); }},
        {"UTF-16 big-endian", [](HttpReply& reply) { sendInUtf16(reply, true); }},
    };
}

std::vector<ReplyForm> everyReplyForm() {
    std::vector<ReplyForm> forms = transportForms();
    std::ranges::move(utf16Forms(), std::back_inserter(forms));
    return forms;
}

} // namespace test
