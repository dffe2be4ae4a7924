#include "api/page_reference.h"

#include "foundation/number_text.h"
#include "foundation/utf8.h"

#include <algorithm>

namespace ust {
namespace {

/// The first word that ends beyond the character.
TextFragment* wordAt(const Text& text, int character) {
    const std::size_t byte = utf8_characterPositionToBytePosition(text.content, std::max(character, 0));
    return text.firstWordFrom(byte);
}

/// Narrows the place of a text to the fragment, which may lie in another text of the section.
DocumentPosition withFragment(const DocumentPosition& position, std::string_view name) {
    if (!position.text() || name.empty())
        return position;
    const std::string_view prefix = PageReference::offsetPrefix;
    TextFragment* fragment = name.starts_with(prefix) && name != prefix
                                 ? wordAt(*position.text(), leadingNumber<int>(name.substr(prefix.size())))
                                 : position.document->findFragment(name);
    const auto narrowed = DocumentPosition::atFragment(position.document, fragment);
    return narrowed.section == position.section ? narrowed : position;
}

} // namespace

DocumentPosition PageReference::resolveDirectly(Engine& engine) const {
    return section.empty() ? DocumentPosition()
                           : withFragment(engine.getDocumentPositionFromId(section, id, false), fragment);
}

DocumentPosition PageReference::resolveBySearch(Engine& engine) const {
    const DocumentPtr& document = engine.document();
    const Section* current = engine.getPosition().section;
    if (!current || id.empty())
        return {};

    // A page can show the texts of several sections, and of a DAISY 3 book the index knows no element ids. An
    // automatic id names one text, which the index finds without a walk over those before it, which may wait to be
    // made.
    const auto hasId = [&](const Text& text) { return text.srcFragment() == id; };
    const auto byAutomaticId = [&](const Section& in) {
        auto* found = itemAs<Text>(document->syncIndex.find(in.id, id));
        return found && found->givenId().empty() && ItemId(*found) == id && hasId(*found) ? found : nullptr;
    };
    Text* text = byAutomaticId(*current);
    if (!text)
        text = current->mainSeq->find<Text>(hasId);
    for (auto other = document->sections.begin(); !text && other != document->sections.end(); ++other) {
        Text* found = byAutomaticId(*other);
        text = found && found->srcFile == section ? found : nullptr;
    }
    if (!text) {
        document->textIndex.forEach([&](Text& other) {
            text = hasId(other) && other.srcFile == section ? &other : nullptr;
            return !text;
        });
    }
    const DocumentPosition position =
        text ? DocumentPosition::atText(document, text) : engine.getDocumentPositionFromId(current->id, id, true);
    return position ? withFragment(position, fragment) : engine.getDocumentPositionFromFragmentId(id);
}

} // namespace ust
