/// A book in memory. One loader fills it and runs its passes; once it is current it is only read, from any thread.
/// Always held by a shared pointer, which keeps every item, heading and section in it alive.
#pragma once

#include "document/deferred_texts.h"
#include "document/landmarks.h"
#include "document/manifest.h"
#include "document/phrase_words.h"
#include "document/silent_clips.h"
#include "document/spoken_formulas.h"
#include "document/sync_pool.h"
#include "document/word_index.h"
#include "foundation/resource_manager.h"

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_set>

namespace ust {

enum class DocumentType {
    Unknown,
    TextOnly,
    ComplexTextOnly,
    AudioOnly,
    StructuredAudioOnly,
    TextAndAudio,
    TextAndAudioWordSync
};

/// Which loader built a document. The host is told the number.
enum class Format {
    Unknown = 0,
    Daisy202 = 1,
    Daisy202Http = 3,
    Daisy202Online = 4,
    Daisy202Zip = 5,
    Daisy3 = 6,
    Daisy3Zip = 7,
    Epub = 9,
    Epub3 = 10,
    /// Also custom documents.
    PlainText = 11,
    Xhtml = 12,
    Mp3 = 13,
    Docx = 16,
    Pdf = 17,
};

/// A content document or synchronisation file, with its tree.
struct Section {
    std::string id;
    const ManifestItem* manifestItem = nullptr;
    /// The folder against which the section's references are resolved.
    std::string basePath;
    /// The title that its file gives itself in its head; empty where it gives none.
    std::string title;
    /// Its place in the document's list.
    std::size_t index = 0;
    /// Null when the section's file could not be read. Set through Document::makeMainSeq.
    Seq* mainSeq = nullptr;
    /// In a book narrated in part: the section has texts and no clip, so that its texts are spoken by the synthesiser
    /// where the narration is in use. Set by calcTotals.
    bool spoken = false;
};

/// The scale of a relative position. Automatic is the audio scale where the whole book is narrated.
enum class PositionKind { Text = 0, Audio = 1, Automatic = 2 };

struct AnchorTarget {
    /// Whether an item with the link's id was found.
    bool found = false;
    Section* section = nullptr;
    SyncItem* item = nullptr;
};

class Document;

/// The sentences and words of a long paragraph, made when they are first reached (see Document::longParagraphBytes).
class DeferredPieces final : public DeferredChildren {
public:
    struct Counts {
        std::uint32_t sentences = 0;
        std::uint32_t words = 0;
        std::uint32_t separators = 0;

        std::uint32_t all() const { return sentences + words + separators; }
        std::uint32_t of(TextFragment::Types type) const {
            using enum TextFragment::Types;
            return type == Sentence ? sentences : type == Word ? words : type == Separator ? separators : 0;
        }
    };

    DeferredPieces(Document& document, TextFragment& paragraph, Counts counts)
        : document_(document), paragraph_(paragraph), counts_(counts) {}

    void make(SyncItem& parent) override;
    std::uint32_t count() const override { return counts_.all(); }
    const Counts& counts() const { return counts_; }
    TextFragment& paragraph() const { return paragraph_; }

private:
    Document& document_;
    TextFragment& paragraph_;
    const Counts counts_;
};

class Document {
public:
    using MetaList = std::vector<std::pair<std::string, std::string>>;

    explicit Document(Format format = Format::Unknown) : formatIndex(format) {}
    virtual ~Document() = default;

    DocumentType type = DocumentType::Unknown;
    Format formatIndex;
    SyncPool items;
    /// Add to these with addSection.
    std::deque<Section> sections;
    SyncIndex syncIndex;
    std::deque<Heading> headings;
    std::deque<Page> pages;
    MetaList meta;
    Manifest manifest;
    ResourceManager resourceManager;
    /// Deleted from the disk when the document is closed.
    std::vector<std::string> temporaryFiles;
    /// The memory that the load left held, until the first layout takes it: dividing the book into pages is part of
    /// opening it, and spends what is left of the load's memory budget.
    std::atomic<std::int64_t> heldAtLoad = 0;
    /// What the book holds once it is open, its load and its first layout: writing a page spends what is left.
    std::atomic<std::int64_t> memoryHeld = 0;

    /// Filled by the load.
    PhraseWords phraseWords;
    /// Filled while the book plays.
    SpokenFormulas spokenFormulas;
    SilentClips silentClips;
    /// Some of the narration's sound is missing, cut short or unreadable: found by the load or while the book plays.
    std::atomic<bool> soundMissing = false;
    /// The host has heard of it, which it does once for the book.
    std::atomic<bool> soundMissingTold = false;

    // Set by the passes.
    int eventCount = 0;
    int textEventCount = 0;
    int audioEventCount = 0;
    int textFragmentCount = 0;
    std::map<Event::Class, int> classCounts;
    double totalAudioLength = 0;
    /// Every text, every text and clip, and every clip, in document order.
    EventList<Text> textIndex;
    EventList<Event> audioIndex;
    std::vector<Audio*> clipIndex;
    /// The resolved ones by their place in the book, which need not be their order in the lists.
    std::vector<const Heading*> headingsInReadingOrder;
    std::vector<const Page*> pagesInReadingOrder;
    /// Those that begin within a text, as a printed paragraph runs on over a page's end, by their first words.
    std::vector<const Page*> pagesWithinTexts;

    Section& addSection(std::string id, const ManifestItem* manifestItem = nullptr);
    /// Another name under which the section is found: that of a file that it is shown in place of.
    void addSectionAlias(const std::string& id, Section& section);
    /// Puts it before all others.
    Section& prependSection(std::string id, const ManifestItem* manifestItem);
    /// Gives the section a new, empty tree.
    Seq& makeMainSeq(Section& section) { return setMainSeq(section, items.make<Seq>()); }
    Seq& setMainSeq(Section& section, Seq& seq);
    /// Null for an item that is in no section's tree.
    static Section* getSection(const SyncItem& item);
    /// The first of this id; null when there is none.
    Section* findSectionById(const std::string& id) const;

    /// Visits the items of kind T in every section, as SyncItem::traverse does.
    template <class T = SyncItem, class Visit>
    bool traverseAllSyncs(Visit visit) const {
        for (const Section& section : sections) {
            if (section.mainSeq && !section.mainSeq->traverse<T>(std::ref(visit)))
                return false;
        }
        return true;
    }
    /// The same as SyncItem::traverseMade does, for passes that count what the book holds.
    template <class T = SyncItem, class Visit>
    bool traverseAllMade(Visit visit) const {
        for (const Section& section : sections) {
            if (section.mainSeq && !section.mainSeq->traverseMade<T>(std::ref(visit)))
                return false;
        }
        return true;
    }
    /// Visits every text as traverseAllSyncs<Text> does, but for those of a group that wait to be made: it gives
    /// `visitWaiting` the group, and leaves it as it finds it.
    template <class Visit, class VisitWaiting>
    void traverseTexts(Visit visit, VisitWaiting visitWaiting) const {
        for (const Section& section : sections) {
            const SyncItem* root = section.mainSeq;
            for (const SyncItem* item = root; item;) {
                if (const DeferredTexts* texts = waitingTexts(*item)) {
                    visitWaiting(*texts);
                    item = item->followingSubtree(root);
                    continue;
                }
                if (const Text* text = item->as<Text>())
                    visit(*text);
                item = item->as<TextFragment>() ? item->followingSubtree(root) : item->following(root);
            }
        }
    }
    /// What waits to be made below a fragment; null where nothing does.
    static const DeferredPieces* waitingPieces(const SyncItem& item) {
        return item.as<TextFragment>() ? static_cast<const DeferredPieces*>(item.deferredChildren()) : nullptr;
    }
    /// The texts that wait to be made below a group; null where none do.
    static DeferredTexts* waitingTexts(const SyncItem& item) {
        return item.as<Seq>() ? static_cast<DeferredTexts*>(item.deferredChildren()) : nullptr;
    }

    /// Like SyncItem::findFirst and findLast, but going on through the other sections.
    template <class T, class Match = SyncItem::Any>
    T* findAfter(const SyncItem& item, Match match = {}) const {
        T* found = item.findFirst<T>(match);
        for (std::size_t next = getSection(item)->index + 1; !found && next < sections.size(); ++next)
            found = sections[next].mainSeq ? sections[next].mainSeq->find<T>(match) : nullptr;
        return found;
    }
    template <class T, class Match = SyncItem::Any>
    T* findBefore(const SyncItem& item, Match match = {}) const {
        T* found = item.findLast<T>(false, match);
        for (std::size_t previous = getSection(item)->index; !found && previous-- > 0;)
            found = sections[previous].mainSeq ? sections[previous].mainSeq->rfind<T>(match) : nullptr;
        return found;
    }

    /// What SyncItem::findFirst<TextFragment>, the first text of a section's tree, findAfter<Audio> and
    /// findBefore<Audio> give, found through the indexes and not by walking the items between. In a narrated book many
    /// groups may point at one element, of which only one text gets the words, and a long stretch may be without
    /// clips, so that a walk could pass most of the book on every step.
    TextFragment* firstFragmentFrom(const SyncItem& item) const;
    Text* firstTextOf(const Section& section) const;
    Audio* clipAfter(const SyncItem& item) const;
    Audio* clipBefore(const SyncItem& item) const;
    /// The texts that a reader can stop at, by which a step passes a stretch without words at once. Made when a step
    /// first needs it, as the paragraphs' index is.
    const WordIndex& wordIndex() const;

    /// These put the name in lower case first. getMeta gives null when there is no such entry.
    const std::string* getMeta(std::string_view name) const;
    void addMeta(std::string_view name, std::string value, bool replace);
    bool setMetaValue(std::string_view name, std::string_view value);

    /// The file of a manifest item, not yet opened; null when it is missing.
    StreamPtr load(const ManifestItem& item) { return resourceManager.loadResourceGUID(item.guid, item.mediaType); }
    std::string getResourcePath(const std::string& name) const { return resourceManager.getRelPath() + name; }

    bool hasAudio() const { return totalAudioLength > 0; }
    /// Whether some of the sections of a narrated book are spoken.
    bool isNarratedInPart() const { return narratedInPart_; }
    /// Whether a place in the book is a share of its narration's time. A book narrated in part has places that the
    /// narration never reaches, so that there, as in a book without narration, it is a share of the book's events.
    bool measuresByTime() const { return hasAudio() && !narratedInPart_; }
    bool isWordSynchronised() const;

    /// -1 for an item that is no event. A fragment has the position of its text.
    double getRelativePosition(PositionKind kind, const SyncItem* item) const;
    /// The event index over the event count: bookmarks and other devices take a place to be exactly that. They are
    /// spelt from what each event keeps, which a book of a million texts would otherwise keep three times over.
    double eventPosition(const TextFragment& fragment) const {
        return static_cast<double>(fragment.index) / eventCount;
    }
    double eventPosition(const Event& event) const { return eventPosition(EventList<Event>::keyOf(event)); }
    double eventPosition(const EventKey& event) const {
        return event.index == 0 ? 0 : static_cast<double>(event.index) / eventCount;
    }
    /// That of the latest text at or before the event.
    double textPosition(const Event& event) const;
    /// Those whose stretch holds the event: the latest in reading order at or before it and, of several at one event,
    /// the first heading but the last page. Null before the first, and for an event that came after the lists.
    const Heading* headingOf(const Event& event) const;
    const Page* pageOf(const Event& event) const;
    /// The share of the narration before the event: 0 only for a text before any audio, and more for any clip.
    double audioPosition(const Event& event) const;
    double audioPosition(const EventKey& event) const;
    /// The last event at or before the position, or the first of all; null in a book without events.
    Event* getPositionIndexEntry(PositionKind kind, double position) const;
    /// A little further on, so that a position that was rounded down still finds its own event.
    double nudgeRelativePosition(PositionKind kind, double position) const;

    /// With `fallbackToFirst`, a missing section is the first one and a missing item the section's main sequence.
    AnchorTarget translateSmilAnchorLink(const std::string& link, bool fallbackToFirst) const;

    // The passes. Each loader runs them in an order of its own, with calcTotals before the two lists.

    /// Fills empty sections and groups with empty texts. False when more than a quarter of the sections were empty.
    bool verifySections();
    /// Drops pages with the link of an earlier one, and numbers pages that all share one label.
    void verifyPages();
    /// Cuts every text into paragraphs, sentences and words. Run it only once.
    void detectFragments(bool normalize, bool trimEnd);
    /// A paragraph longer than this many bytes ends at the first end of a word past them, and its pieces are made when
    /// they are first reached: a book of one run of a hundred megabytes would otherwise hold two items of 56 bytes for
    /// each word of it as it opens. Few books have a paragraph of some ten thousand words.
    std::size_t longParagraphBytes = 64 * 1024;
    /// A line of a plain text longer than this many bytes, or than a long paragraph, is made with the others of its
    /// group as the book is built; the lines of other groups wait to be made (DeferredTexts).
    std::size_t longestWaitingLine = 64 * 1024;
    /// The splitter passes over the letters within a word at once, which cuts every text as a step for each character
    /// does; the tests turn it off to hold the passing to that step.
    bool passLettersWithinWords = true;
    /// For detectFragments: the `count` pieces of a long paragraph wait to be made.
    void deferPieces(TextFragment& paragraph, DeferredPieces::Counts counts);
    /// Keeps a copy of the text from which groups of lines are made when they are first reached, for as long as the
    /// document lives.
    std::string_view keepText(std::string text) { return keptTexts_.emplace_back(std::move(text)); }
    /// Leaves the texts of `group`, which has no children yet, to be made when first reached (see DeferredTexts), and
    /// registers their automatic ids under the section's.
    void deferTexts(const Section& section, Seq& group, std::string_view lines, bool firstOfSection,
                    DeferredTexts::Counts counts);
    /// The counts of the texts that DeferredTexts would make of the lines; none where a line is too long to wait.
    std::optional<DeferredTexts::Counts> countLines(std::string_view lines, bool firstOfSection);
    /// The fragment that has this automatic id, made first if it is waiting to be; null where there is none.
    TextFragment* findFragment(std::string_view id) const;
    /// The same for the texts of one section.
    void detectFragments(const Section& section, bool normalize, bool trimEnd);
    /// Numbers the events and gives them their classes and positions. It also fills the indexes, so it comes after
    /// detectFragments.
    void calcTotals();
    void detectDocumentType();
    /// Tie the lists to the tree. A book without audio that does not begin with a heading gets one.
    void syncHeadingsList();
    void syncPageList();
    /// The page that the fragment stands on: the last that begins within its text at or before it, or else `page`, that
    /// of the text.
    const Page* pageWithin(const TextFragment& fragment, const Page* page) const;

    /// Logs a summary.
    void log() const;

    /// The one copy of a language tag that the document's texts share; null for an empty one.
    const std::string* languageTag(const std::string& tag);

private:
    friend class DeferredPieces;
    friend class DeferredTexts;

    bool usesAudioIndex(PositionKind kind) const;
    /// findFragment for the texts of a group that may wait to be made.
    TextFragment* findWaitingFragment(std::uint64_t serial, std::string_view id) const;
    /// The fragments that are a text's own children, its paragraphs, in document order.
    const EventList<TextFragment>& paragraphIndex() const;

    /// Made when it is first needed, and not while the book is built: a large allocation at the end of the build
    /// makes the allocator give the whole tree's memory back to the system once the book goes, so that the next book
    /// pays to have every page of it again.
    mutable std::mutex paragraphIndexMutex_;
    mutable std::optional<EventList<TextFragment>> paragraphIndex_;
    mutable std::mutex wordIndexMutex_;
    mutable std::optional<WordIndex> wordIndex_;

    /// In the order of their paragraphs' serial numbers. Pieces are made under the mutex, as they are first reached,
    /// by any thread.
    std::deque<DeferredPieces> deferredPieces_;
    /// In the order of their first serial numbers. They are made under the same mutex.
    std::deque<DeferredTexts> deferredTexts_;
    std::deque<std::string> keptTexts_;
    std::mutex deferredMutex_;

    std::unordered_map<std::string, Section*> sectionsById_;
    std::unordered_set<std::string> languageTags_;
    std::unordered_map<std::string, Section*> sectionsByDecodedId_;
    /// Set by calcTotals with the sections' spoken flags.
    bool narratedInPart_ = false;
};

using DocumentPtr = std::shared_ptr<Document>;

} // namespace ust
