/// The list formats of a DOCX package, read once for a load.
#pragma once

#include "foundation/xml_parser.h"

#include <map>
#include <string_view>

namespace ust {

/// How a paragraph stands in a list. The page's own numbering counts the items.
struct DocxListFacts {
    std::string numId;
    int level = 0;
    /// "ul" or "ol".
    std::string_view listTag;
    std::string_view listStyleType;
    /// Empty when the document gives none.
    std::string start;
};

class DocxNumbering {
public:
    /// A missing or damaged part gives what could be read of it, and says how much that was.
    explicit DocxNumbering(const StreamPtr& part, XML::Parsed* outcome = nullptr);

    /// Nothing when the level is unknown or has a format that a page cannot show: the paragraph is then no list item.
    std::optional<DocxListFacts> listFacts(const std::string& numId, const std::string& level) const;

private:
    struct Level {
        std::string format;
        std::string start;
    };
    /// By the level's index, as written.
    using Levels = std::map<std::string, Level>;

    std::map<std::string, Levels> instances_;
};

} // namespace ust
