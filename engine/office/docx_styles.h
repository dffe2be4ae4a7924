/// What the paragraph styles of a DOCX package mean for reading, worked out once for a load.
#pragma once

#include "foundation/xml_parser.h"

#include <unordered_map>

namespace ust {

/// The languages that a run's properties give its text, as `w:lang` does: one for each kind of script, since a run may
/// hold letters of several. Each is a BCP 47 tag, empty where nothing says.
struct DocxLanguages {
    std::string latin;
    std::string eastAsian;
    /// Of right-to-left and other complex scripts.
    std::string complex;

    /// Reads the attributes of a `w:lang`.
    static DocxLanguages of(const XML::AttributeList& attributes);
    /// What this leaves unsaid, taken from the other.
    DocxLanguages over(const DocxLanguages& base) const;
    /// The one for text in those letters. `complexScript` is the run's own word that its text is of such a script.
    const std::string& forText(std::string_view text, bool complexScript) const;

    bool operator==(const DocxLanguages&) const = default;
};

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
    /// Those of its run properties, with what it is based on.
    DocxLanguages languages;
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

    /// Those of the document's default run properties.
    const DocxLanguages& defaultLanguages() const { return defaultLanguages_; }

private:
    std::unordered_map<std::string, DocxStyle> styles_;
    DocxLanguages defaultLanguages_;
    std::string defaultParagraphStyle_;
};

} // namespace ust
