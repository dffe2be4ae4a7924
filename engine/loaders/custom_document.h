/// Builds a text book item by item, for formats and hosts that have no markup to parse.
#pragma once

#include "document/document.h"

namespace ust {

/// The numbers are those of the flat interface.
enum class CustomItemType : unsigned {
    Paragraph = 0,
    ElementName = 1,
    AttributeName = 2,
    AttributeValue = 3,
    Image = 4,
    ImageText = 5,
    /// Makes the last paragraph a heading.
    Heading = 6,
    LevelUp = 7,
    LevelDown = 8,
    /// Starts a page at the last paragraph.
    Page = 9,
    Section = 10,
    NamedSection = 11,
};

/// One build. It lives on the building thread, no longer than its document.
class CustomDocumentState {
public:
    explicit CustomDocumentState(Document& document) : document_(document) {}

    /// False, with nothing changed, when the item needs a section, paragraph or image and there is none yet.
    bool addItem(CustomItemType type, std::string_view text = {});

    /// The last paragraph or image; null before the first.
    Text* paragraph() const { return paragraph_; }

    /// Runs the document's passes.
    void finish();

private:
    bool addText(std::string_view element, std::string_view text);
    void changeParagraph(CustomItemType type, std::string_view text);

    Document& document_;
    Section* section_ = nullptr;
    Text* paragraph_ = nullptr;
    Text* image_ = nullptr;
    std::string attributeName_;
    int level_ = 1;
};

/// Null when `build` gives false. `resources`, if given, serves the images.
DocumentPtr loadCustomDocument(const std::function<bool(CustomDocumentState&)>& build,
                               ResourceLoaderFn::Function resources = {});

} // namespace ust
