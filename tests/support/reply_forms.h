/// The forms in which a server may send one and the same answer: framed another way on the wire, compressed, with a
/// byte-order mark, in UTF-16, or with elements and members that the reader does not know. A client must read each of
/// them as the answer itself. Each form changes a reply before a server sends it:
///
///     for (const test::ReplyForm& form : test::everyReplyForm()) {
///         server.sendEveryReply(form.apply);
///         EXPECT_TRUE(signIn()) << form.name;
///     }
#pragma once

#include "support/http_server.h"

#include <functional>
#include <string>
#include <vector>

namespace test {

struct ReplyForm {
    std::string name;
    std::function<void(HttpReply&)> apply;
};

/// Chunked, gzip (to a client that accepts it), HTTP/1.0 that closes at the end, a UTF-8 byte-order mark, and an
/// element or a member more. The text forms leave an empty body as it is.
std::vector<ReplyForm> transportForms();
/// A body of XML or HTML in UTF-16 of each byte order, with a byte-order mark, a declaration that says so and a
/// Content-Type with `charset=utf-16`. Other bodies stay as they are.
std::vector<ReplyForm> utf16Forms();
/// Both of the above.
std::vector<ReplyForm> everyReplyForm();

/// UTF-8 text as UTF-16 of either byte order, without a byte-order mark.
std::string inUtf16(const std::string& text, bool bigEndian);

} // namespace test
