#include "html/page_ids.h"

namespace ust {

std::string PageIds::claim(const std::string& file, const std::string& id) {
    if (id.empty())
        return id;
    const auto [owner, isFirst] = ownerOfId_.try_emplace(id, &file);
    if (isFirst || *owner->second == file)
        return id;
    std::string moved = qualified(file, id);
    moved_.insert(moved);
    return moved;
}

std::string PageIds::of(const std::string& file, const std::string& id) const {
    if (moved_.empty() || id.empty())
        return id;
    std::string moved = qualified(file, id);
    return moved_.contains(moved) ? moved : id;
}

std::string PageIds::claim(const Text& text) {
    std::string element = qualified(text.srcFile, text.srcFragment());
    if (text.content.empty() || text.srcFragment().empty() || shownWithWords_.insert(element).second)
        return claim(text.srcFile, text.srcFragment());
    // The serial number tells apart the texts that read one element.
    return rereadings_[&text] = std::move(element) + "#" + std::to_string(text.serial());
}

std::string PageIds::of(const Text& text) const {
    const auto found = rereadings_.find(&text);
    return found == rereadings_.end() ? of(text.srcFile, text.srcFragment()) : found->second;
}

void writeTextId(Markup& page, const PageIdsInUse& ids, const Text& text, bool mayShareElement) {
    const std::string id = mayShareElement ? ids(text) : ids(text.srcFile, text.srcFragment());
    page.attribute("id", id);
    if (id != text.srcFragment())
        page.attribute("textId", text.srcFragment());
}

} // namespace ust
