/// What the paragraph styles of a DOCX package mean for reading, worked out once for a load.
#pragma once

#include "foundation/xml_parser.h"

#include <unordered_map>

namespace ust {

struct DocxStyle {
    /// 1 to 6; 0 for no heading.
    int headingLevel = 0;
    bool isTitle = false;
    /// Its paragraphs repeat the headings, and are left out.
    bool isTableOfContents = false;
    /// The numbering that the style gives its paragraphs, and their level in it; either may be empty.
    std::string numId;
    std::string numLevel;
    /// Its text is hidden.
    bool hidden = false;
};

class WordStyles {
public:
    /// A missing part has no styles, and a damaged one those that could be read. The outcome says how much that was.
    explicit WordStyles(const StreamPtr& part, XML::Parsed* outcome = nullptr);

    /// An unknown style is a plain one.
    const DocxStyle& findStyle(const std::string& styleId) const;
    /// The same for a paragraph, whose style without an id is the document's default one.
    const DocxStyle& findParagraphStyle(const std::string& styleId) const {
        return findStyle(styleId.empty() ? defaultParagraphStyle_ : styleId);
    }

private:
    std::unordered_map<std::string, DocxStyle> styles_;
    std::string defaultParagraphStyle_;
};

} // namespace ust
