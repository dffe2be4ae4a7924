/// Event parsing of XML and HTML through libxml2. No DTD or external entity is ever read. Any thread may parse.
///
/// A malformed document is not a failure: its errors are logged and the events up to there stay delivered.
#pragma once

#include "foundation/ustream.h"
#include "foundation/xml_events.h"

namespace ust::XML {

/// These are false when the stream is missing, empty or unreadable. They honour the encoding that it declares.
bool parseStream(const StreamPtr& stream, Handlers handlers);
bool parseHtmlFile(const StreamPtr& stream, Handlers handlers);
bool parseFile(const std::string& path, Handlers handlers);

/// These take UTF-8, whatever the text declares. The first says whether the XML was well formed.
bool parseText(std::string_view xml, Handlers handlers);
void parseHtmlText(std::string_view html, Handlers handlers);

/// The stream's markup as UTF-8; nothing when it is missing, empty or unreadable.
std::optional<std::string> readMarkup(const StreamPtr& stream);

} // namespace ust::XML
