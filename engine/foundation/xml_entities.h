#pragma once

#include <string>
#include <string_view>

namespace ust::XML {

/// Prepares XML for a parser that reads no DTD. The named entities of XHTML become characters; a stray "&", an unknown
/// entity and a character that XML forbids, any of which would cost the rest of the document, are made harmless.
std::string resolveEntities(std::string_view xml);

} // namespace ust::XML
