/// Event parsing of XML and HTML through libxml2. No DTD or external entity is ever read. Any thread may parse.
///
/// A malformed document is not a failure: its errors are logged and it is read on past each fault, as well as that can
/// be done. What the parse tells is whether it got through to the document's end, or the input ended before it.
#pragma once

#include "foundation/ustream.h"
#include "foundation/xml_events.h"

namespace ust::XML {

/// How much of a document reached the handlers.
enum class Parsed {
    /// The stream is missing, empty or unreadable: no handler was called.
    Unreadable,
    /// The parse ended before the end of the root element, or left text after it unread, or the stream failed after
    /// some of it was read: what followed is lost. The elements still open were ended at the cut. HTML, which may
    /// leave out the end of its root, is cut where its input ends as a whole page cannot (see html_ending.h).
    Cut,
    /// Up to the end, though faults on the way may have been read past.
    Whole,
};

/// These honour the encoding that the stream declares.
Parsed parseStream(const StreamPtr& stream, Handlers handlers);
Parsed parseFile(const std::string& path, Handlers handlers);
/// HTML is read to its end in any case.
Parsed parseHtmlFile(const StreamPtr& stream, Handlers handlers);

/// These take UTF-8, whatever the text declares.
Parsed parseText(std::string_view xml, Handlers handlers);
Parsed parseHtmlText(std::string_view html, Handlers handlers);
bool isWellFormed(std::string_view xml);

/// The stream's markup as UTF-8; nothing when it is missing, empty or unreadable. A stream that fails part-way, as a
/// part whose compressed data is damaged, gives what came before the fault, and `cut` tells it.
std::optional<std::string> readMarkup(const StreamPtr& stream, bool& cut);

} // namespace ust::XML
