#include "document/document.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/text.h"

namespace ust {

Section& Document::addSection(std::string id, const ManifestItem* manifestItem) {
    Section& section =
        sections.emplace_back(Section{.id = std::move(id), .manifestItem = manifestItem, .index = sections.size()});
    sectionsById_.emplace(section.id, &section);
    sectionsByDecodedId_.emplace(urlDecode(section.id), &section);
    return section;
}

void Document::addSectionAlias(const std::string& id, Section& section) {
    sectionsById_.emplace(id, &section);
    sectionsByDecodedId_.emplace(urlDecode(id), &section);
}

Section& Document::prependSection(std::string id, const ManifestItem* manifestItem) {
    for (Section& later : sections)
        ++later.index;
    Section& section = sections.emplace_front(Section{.id = std::move(id), .manifestItem = manifestItem});
    sectionsById_[section.id] = &section;
    return section;
}

Seq& Document::setMainSeq(Section& section, Seq& seq) {
    if (section.mainSeq)
        section.mainSeq->section = nullptr;
    seq.kind = Seq::Role::Main;
    seq.section = &section;
    section.mainSeq = &seq;
    return seq;
}

Section* Document::getSection(const SyncItem& item) {
    const SyncItem* root = &item;
    while (root->parent())
        root = root->parent();
    const Seq* seq = root->as<Seq>();
    return seq ? seq->section : nullptr;
}

Section* Document::findSectionById(const std::string& id) const {
    const auto found = sectionsById_.find(id);
    return found == sectionsById_.end() ? nullptr : found->second;
}

namespace {

/// calcTotals numbers every event that it meets. What comes later, such as a title page, is small enough to walk.
bool isCounted(const SyncItem* item) {
    while (item && !item->as<Event>())
        item = item->firstChild();
    return item && item->as<Event>()->index > 0;
}

} // namespace

TextFragment* Document::firstFragmentFrom(const SyncItem& item) const {
    if (!item.as<Event>() || !isCounted(&item))
        return item.findFirst<TextFragment>();
    // Within a text, fragments hold only fragments, so the first fragment after an event is a text's own.
    TextFragment* found = paragraphIndex().firstAfter(item.as<Event>()->index);
    return found && getSection(*found) == getSection(item) ? found : nullptr;
}

const EventList<TextFragment>& Document::paragraphIndex() const {
    const std::lock_guard lock(paragraphIndexMutex_);
    if (!paragraphIndex_) {
        EventList<TextFragment>& paragraphs = paragraphIndex_.emplace();
        textIndex.forEachEntry(
            [&](Text& text) {
                text.forEachChild<TextFragment>([&](TextFragment& paragraph) { paragraphs.push_back(paragraph); });
            },
            [&](const DeferredTexts& texts) { paragraphs.pushWaiting(texts); });
        // A text within a text comes between its paragraphs.
        paragraphs.sortByIndex();
    }
    return *paragraphIndex_;
}

const WordIndex& Document::wordIndex() const {
    const std::lock_guard lock(wordIndexMutex_);
    if (!wordIndex_)
        wordIndex_.emplace(*this);
    return *wordIndex_;
}

TextFragment* Document::findFragment(std::string_view id) const {
    if (TextFragment* made = const_cast<SyncPool&>(items).findFragment(id))
        return made;
    std::uint64_t serial = 0;
    if (std::from_chars(id.data(), id.data() + id.size(), serial, 16).ptr != id.data() + id.size())
        return nullptr;
    // The pieces of a long paragraph have the serial numbers after its own, in document order.
    const auto after = std::ranges::upper_bound(
        deferredPieces_, serial, {}, [](const DeferredPieces& pieces) { return pieces.paragraph().serial(); });
    if (after == deferredPieces_.begin())
        return findWaitingFragment(serial, id);
    const TextFragment& paragraph = std::prev(after)->paragraph();
    if (serial - paragraph.serial() > std::prev(after)->count())
        return findWaitingFragment(serial, id);
    const SyncItem* item = &paragraph;
    for (std::uint64_t step = paragraph.serial(); item && step < serial; ++step)
        item = item->following(&paragraph);
    auto* fragment = itemAs<TextFragment>(const_cast<SyncItem*>(item));
    return fragment && ItemId(*fragment) == id ? fragment : nullptr;
}

TextFragment* Document::findWaitingFragment(std::uint64_t serial, std::string_view id) const {
    const DeferredTexts* texts = DeferredTexts::keeping(deferredTexts_, serial);
    if (!texts)
        return nullptr;
    TextFragment* found = nullptr;
    texts->group().traverse<TextFragment>([&](TextFragment& fragment) {
        found = fragment.serial() == serial && ItemId(fragment) == id ? &fragment : nullptr;
        return !found;
    });
    return found;
}

Text* Document::firstTextOf(const Section& section) const {
    Text* found =
        textIndex.firstWhere([&](const EventKey& key) { return getSection(*key.item)->index >= section.index; });
    if (found && getSection(*found) == &section)
        return found;
    return section.mainSeq && !isCounted(section.mainSeq) ? section.mainSeq->find<Text>() : nullptr;
}

Audio* Document::clipAfter(const SyncItem& item) const {
    if (!item.as<Event>() || !isCounted(&item))
        return findAfter<Audio>(item);
    const auto found = std::ranges::upper_bound(clipIndex, item.as<Event>()->index, {}, &Audio::index);
    return found == clipIndex.end() ? nullptr : *found;
}

Audio* Document::clipBefore(const SyncItem& item) const {
    if (!item.as<Event>() || !isCounted(&item))
        return findBefore<Audio>(item);
    const auto found = std::ranges::lower_bound(clipIndex, item.as<Event>()->index, {}, &Audio::index);
    return found == clipIndex.begin() ? nullptr : *std::prev(found);
}

const std::string* Document::getMeta(std::string_view name) const {
    const auto found = std::ranges::find(meta, toLower(name), &MetaList::value_type::first);
    return found == meta.end() ? nullptr : &found->second;
}

void Document::addMeta(std::string_view name, std::string value, bool replace) {
    const auto existing = std::ranges::find(meta, toLower(name), &MetaList::value_type::first);
    if (existing != meta.end()) {
        if (!replace)
            return;
        meta.erase(existing);
    }
    meta.emplace_back(toLower(name), std::move(value));
}

bool Document::setMetaValue(std::string_view name, std::string_view value) {
    const auto found = std::ranges::find(meta, toLower(name), &MetaList::value_type::first);
    if (found != meta.end())
        found->second = toLower(value);
    return found != meta.end();
}

bool Document::isWordSynchronised() const {
    const std::string* level = getMeta("syncLevel");
    return level && *level == "word";
}

double Document::getRelativePosition(PositionKind kind, const SyncItem* item) const {
    if (item && item->as<TextFragment>())
        item = &item->as<TextFragment>()->owner();
    const Event* event = item ? item->as<Event>() : nullptr;
    if (!event)
        return -1;
    const double onAudio = audioPosition(*event);
    const bool onAudioScale = kind == PositionKind::Audio || (kind != PositionKind::Text && onAudio != 0);
    return onAudioScale ? onAudio : textPosition(*event);
}

double Document::textPosition(const Event& event) const {
    if (event.as<Text>())
        return eventPosition(event);
    // The texts are numbered in the order of the list.
    const Text* before = textIndex.lastAtOrBefore(event.index);
    return before ? eventPosition(*before) : 0;
}

namespace {

/// The entries are in reading order, and those of one event in the order of their list.
template <class Entry>
const Entry* holding(const std::vector<const Entry*>& inReadingOrder, const Event& event, bool firstOfOneEvent) {
    const auto indexOf = [](const Entry* entry) { return entry->item->index; };
    if (event.index == 0)
        return nullptr;
    const auto after = std::ranges::upper_bound(inReadingOrder, event.index, {}, indexOf);
    if (after == inReadingOrder.begin())
        return nullptr;
    const auto last = std::prev(after);
    if (indexOf(*last) == 0)
        return nullptr;
    return firstOfOneEvent ? *std::ranges::lower_bound(inReadingOrder.begin(), last, indexOf(*last), {}, indexOf)
                           : *last;
}

} // namespace

const Heading* Document::headingOf(const Event& event) const {
    return holding(headingsInReadingOrder, event, true);
}

const Page* Document::pageOf(const Event& event) const {
    return holding(pagesInReadingOrder, event, false);
}

double Document::audioPosition(const Event& event) const {
    return audioPosition(EventList<Event>::keyOf(event));
}

double Document::audioPosition(const EventKey& event) const {
    // A clip at the very start is still just after 0, which means that there is none.
    constexpr double justAfterZero = std::numeric_limits<double>::min();
    if (event.index == 0)
        return 0;
    const double time = event.audioTime;
    return std::max(time > 0 ? time / totalAudioLength : 0, event.isClip ? justAfterZero : 0);
}

bool Document::usesAudioIndex(PositionKind kind) const {
    return kind == PositionKind::Audio || (kind != PositionKind::Text && measuresByTime());
}

Event* Document::getPositionIndexEntry(PositionKind kind, double position) const {
    const auto lookUp = [&](const auto& index, const auto& scale) -> Event* {
        auto* first = index.front();
        if (!first || !(position > scale(index.keyOf(*first))))
            return first;
        return index.lastWhere([&](const EventKey& key) { return scale(key) <= position; });
    };
    return usesAudioIndex(kind) ? lookUp(audioIndex, [this](const EventKey& key) { return audioPosition(key); })
                                : lookUp(textIndex, [this](const EventKey& key) { return eventPosition(key); });
}

double Document::nudgeRelativePosition(PositionKind kind, double position) const {
    constexpr double shareOfAStep = 0.001;
    const std::size_t entries = usesAudioIndex(kind) ? audioIndex.size() : textIndex.size();
    if (entries < 2)
        return position;
    if (hasAudio())
        return position + shareOfAStep / audioEventCount;
    const Text* first = textIndex.front();
    const Text* second = textIndex.at(1);
    return usesAudioIndex(kind) || !first || !second
               ? position
               : position + (eventPosition(*second) - eventPosition(*first)) * shareOfAStep;
}

AnchorTarget Document::translateSmilAnchorLink(const std::string& link, bool fallbackToFirst) const {
    const auto [file, fragment] = splitLink(urlDecode(link));
    AnchorTarget target;
    const auto findIn = [&, &id = fragment](const std::string& key) {
        SyncItem* item = syncIndex.find(key, id);
        if (Section* section = item ? getSection(*item) : nullptr)
            target = {true, section, item};
        return target.found;
    };
    if (findIn(file))
        return target;

    target.section = findSectionById(file);
    if (const auto decoded = sectionsByDecodedId_.find(file); !target.section && decoded != sectionsByDecodedId_.end())
        target.section = decoded->second;
    // Loaders register every id under the section's own, so there is no need to walk its tree.
    if (target.section)
        findIn(target.section->id);

    if (fallbackToFirst && !target.section && !sections.empty())
        target.section = findSectionById(sections.front().id);
    if (fallbackToFirst && !target.item && target.section)
        target.item = target.section->mainSeq;
    return target;
}

const std::string* Document::languageTag(const std::string& tag) {
    return tag.empty() ? nullptr : &*languageTags_.insert(tag).first;
}

void Document::log() const {
    ustLog(LogLevel::Info, "log", "texts: %d, clips: %d, fragments: %d, audio length: %f, headings: %zu, pages: %zu",
           textEventCount, audioEventCount, textFragmentCount, totalAudioLength, headings.size(), pages.size());
}

} // namespace ust
