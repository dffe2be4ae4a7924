#include "document/sync_item.h"

#include "foundation/paths.h"

namespace ust {

std::string SyncItem::id() const {
    if (const auto* source = as<SourceItem>(); source && !source->givenId().empty())
        return source->givenId();
    return ItemId(*this).str();
}

std::array<char, 16> SyncItem::serialDigits() const {
    std::array<char, 16> digits;
    digits.fill('0');
    auto digit = digits.rbegin();
    for (std::uint64_t rest = serial_; rest != 0; rest >>= 4)
        *digit++ = "0123456789ABCDEF"[rest & 0xF];
    return digits;
}

int SyncItem::childCount() const {
    return firstChild_ ? lastChild()->indexInParent() + 1 : 0;
}

int SyncItem::indexInParent() const {
    int index = parent_ ? 0 : -1;
    for (const SyncItem* sibling = previousSibling(); sibling; sibling = sibling->previousSibling())
        ++index;
    return index;
}

void SyncItem::addChild(SyncItem& item) {
    item.parent_ = this;
    item.previous_ = lastChild();
    (firstChild_ ? lastChild()->next_ : firstChild_) = &item;
    firstChild_->previous_ = &item;
}

void SyncItem::insertBefore(SyncItem& item) {
    item.parent_ = parent_;
    item.previous_ = previous_;
    item.next_ = this;
    (previousSibling() ? previous_->next_ : parent_->firstChild_) = &item;
    previous_ = &item;
}

void SyncItem::insertAfter(SyncItem& item) {
    if (next_)
        next_->insertBefore(item);
    else
        appendSibling(item);
}

void SyncItem::replaceWith(SyncItem& item) {
    insertAfter(item);
    detach();
}

/// Needs a next sibling.
void SyncItem::detach() {
    (previousSibling() ? previous_->next_ : parent_->firstChild_) = next_;
    next_->previous_ = previous_;
    parent_ = next_ = previous_ = nullptr;
}

SyncItem* SyncItem::followingSubtree(const SyncItem* within) const {
    for (const SyncItem* item = this; item && item != within; item = item->parent_) {
        if (item->next_)
            return item->next_;
    }
    return nullptr;
}

SyncItem* SyncItem::preceding() const {
    const SyncItem* sibling = previousSibling();
    return sibling ? sibling->lastDescendant() : parent_;
}

SyncItem* SyncItem::lastDescendant() const {
    auto* item = const_cast<SyncItem*>(this);
    while (item->firstChild_)
        item = item->lastChild();
    return item;
}

void Text::setSource(std::string link) {
    auto [file, fragment] = splitLink(link);
    setSrc(std::move(link));
    srcFile = std::move(file);
    setSrcFragment(std::move(fragment));
}

TextFragment* Text::firstWord() const {
    return find<TextFragment>(TextFragment::ofType(TextFragment::Types::Word));
}

} // namespace ust
