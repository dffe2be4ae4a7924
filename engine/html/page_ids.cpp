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

void writeTextId(Markup& page, const PageIdsInUse& ids, const Text& text) {
    const std::string id = ids(text.srcFile, text.srcFragment);
    page.attribute("id", id);
    if (id != text.srcFragment)
        page.attribute("textId", text.srcFragment);
}

} // namespace ust
