#include "loaders/custom_document.h"

#include "foundation/utf8.h"

#include <algorithm>

namespace ust {

bool CustomDocumentState::addItem(CustomItemType type, std::string_view text) {
    switch (type) {
    case CustomItemType::Section:
    case CustomItemType::NamedSection: {
        const std::string name(text);
        section_ = &document_.addSection(name, &document_.manifest.append({.id = "manifest_" + name, .href = name}));
        document_.makeMainSeq(*section_);
        return true;
    }
    case CustomItemType::Paragraph:
        return addText("p", text);
    case CustomItemType::Image:
        return addText("img", text);
    case CustomItemType::ImageText:
        if (image_)
            image_->content = safe_utf8(text, true, false);
        return image_ != nullptr;
    case CustomItemType::AttributeName:
        attributeName_ = text;
        return true;
    case CustomItemType::LevelUp:
    case CustomItemType::LevelDown:
        level_ = std::clamp(level_ + (type == CustomItemType::LevelUp ? 1 : -1), 1, Heading::deepestLevel);
        return true;
    case CustomItemType::ElementName:
    case CustomItemType::AttributeValue:
    case CustomItemType::Heading:
    case CustomItemType::Page:
        if (paragraph_)
            changeParagraph(type, text);
        return paragraph_ != nullptr;
    }
    return true;
}

bool CustomDocumentState::addText(std::string_view element, std::string_view text) {
    if (!section_)
        return false;
    paragraph_ = &document_.items.makeChild<Text>(*section_->mainSeq);
    paragraph_->manifestItem = section_->manifestItem;
    paragraph_->setSrcFragmentToId();
    paragraph_->content = safe_utf8(text, true, false);
    paragraph_->element = element;
    if (element == "img") {
        image_ = paragraph_;
        image_->attributes.emplace_back("src", image_->content);
    } else {
        paragraph_->srcFile = section_->id;
    }
    document_.syncIndex.set(section_->id, paragraph_->id(), *paragraph_);
    return true;
}

void CustomDocumentState::changeParagraph(CustomItemType type, std::string_view text) {
    const std::string link = Document::getSection(*paragraph_)->id + '#' + paragraph_->id();
    if (type == CustomItemType::ElementName) {
        paragraph_->element = text;
    } else if (type == CustomItemType::AttributeValue) {
        paragraph_->attributes.emplace_back(attributeName_, text);
    } else if (type == CustomItemType::Heading) {
        paragraph_->element = "h" + std::to_string(level_);
        document_.headings
            .emplace_back(section_->id, Heading::Kind::Normal, level_, link, safe_utf8(text, false, false))
            .pointAt(*paragraph_);
    } else {
        document_.pages.emplace_back(section_->id, link, safe_utf8(text, false, false)).pointAt(*paragraph_);
    }
}

void CustomDocumentState::finish() {
    document_.verifySections();
    document_.verifyPages();
    document_.detectFragments(false, true);
    document_.calcTotals();
    document_.syncHeadingsList();
    document_.syncPageList();
}

DocumentPtr loadCustomDocument(const std::function<bool(CustomDocumentState&)>& build,
                               ResourceLoaderFn::Function resources) {
    auto document = std::make_shared<Document>(Format::PlainText);
    document->type = DocumentType::TextOnly;
    if (resources)
        document->resourceManager.documentLoader = std::make_shared<ResourceLoaderFn>(std::move(resources));
    CustomDocumentState state(*document);
    if (!build(state))
        return nullptr;
    state.finish();
    return document;
}

} // namespace ust
