#include "document/sync_item.h"

#include "foundation/paths.h"
#include "foundation/text.h"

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
    return firstChild() ? lastChild()->indexInParent() + 1 : 0;
}

int SyncItem::indexInParent() const {
    int index = parent_ ? 0 : -1;
    for (const SyncItem* sibling = previousSibling(); sibling; sibling = sibling->previousSibling())
        ++index;
    return index;
}

void SyncItem::addChild(SyncItem& item) {
    item.parent_ = this;
    SyncItem* first = firstChild();
    item.previous_ = first ? first->previous_ : nullptr;
    if (first)
        first->previous_->next_ = &item;
    else
        firstChild_.store(first = &item, std::memory_order_relaxed);
    first->previous_ = &item;
}

bool SyncItem::adoptChildren(SyncItem& first, SyncItem& last) {
    SyncItem* waiting = firstChild_.load(std::memory_order_acquire);
    if (!isDeferred(waiting))
        return false;
    for (SyncItem* child = &first; child; child = child->next_)
        child->parent_ = this;
    first.previous_ = &last;
    return firstChild_.compare_exchange_strong(waiting, &first, std::memory_order_release, std::memory_order_relaxed);
}

SyncItem* SyncItem::madeChildren() const {
    if (DeferredChildren* maker = deferredChildren())
        maker->make(*const_cast<SyncItem*>(this));
    SyncItem* first = firstChild_.load(std::memory_order_acquire);
    return isDeferred(first) ? nullptr : first;
}

void SyncItem::insertBefore(SyncItem& item) {
    item.parent_ = parent_;
    item.previous_ = previous_;
    item.next_ = this;
    if (previousSibling())
        previous_->next_ = &item;
    else
        parent_->firstChild_.store(&item, std::memory_order_relaxed);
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
    if (previousSibling())
        previous_->next_ = next_;
    else
        parent_->firstChild_.store(next_, std::memory_order_relaxed);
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
    while (SyncItem* first = item->firstChild())
        item = first->previous_;
    return item;
}

void Text::setSource(std::string link) {
    auto [file, fragment] = splitLink(link);
    setSrc(std::move(link));
    srcFile = std::move(file);
    setSrcFragment(std::move(fragment));
}

void Text::normalizeContent(bool trimEnd) {
    const TrimmedEnds trimmed = normalizeWhitespace(content, trimEnd);
    spaceBefore = spaceBefore || trimmed.start;
    spaceAfter = spaceAfter || trimmed.end;
}

TextFragment* Text::firstWord() const {
    return find<TextFragment>(TextFragment::ofType(TextFragment::Types::Word));
}

TextFragment* Text::firstWordFrom(std::size_t byte) const {
    return findSkipping<TextFragment>(
        [&](const TextFragment& fragment) {
            return fragment.type == TextFragment::Types::Word && fragment.offset + fragment.length > byte;
        },
        [&](const SyncItem& item) {
            const auto* paragraph = item.as<TextFragment>();
            if (!paragraph || !item.childrenDeferred())
                return false;
            // A word of preformatted text holds the line end after its paragraph.
            const std::size_t end = paragraph->offset + paragraph->length;
            return end + (content[end] == '\n' ? 1 : 0) <= byte;
        });
}

} // namespace ust
