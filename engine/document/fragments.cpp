// Cuts texts into paragraphs, sentences and words. Stored positions and bookmarks count these pieces, so the rules must
// stay exactly as they are, odd as some may seem.
//
// A paragraph longer than Document::longParagraphBytes is the one exception: it ends at the first end of a word past
// that length, or within a word that runs on past twice the length where a grapheme cluster ends, and its sentences and
// words are only counted while the book is built. They are made when something first reaches them, with the serial
// numbers and the places in the count that they would have had, so that a book of one run of many megabytes opens at a
// small multiple of its size.

#include "document/document.h"
#include "foundation/grapheme_clusters.h"
#include "foundation/text.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace ust {
namespace {

using Types = TextFragment::Types;

/// What a character may end. Every other character goes on with the word that it stands in, or begins one.
enum class Ending : std::uint8_t { None, Space, Line, Sentence };

/// The one list of the characters that may end a word, a sentence or a paragraph: the step acts on each by its row,
/// and the letters of a word are passed up to the next character whose row is not None, so the two cannot disagree.
constexpr std::array<Ending, 256> endings = [] {
    std::array<Ending, 256> table{};
    table[' '] = Ending::Space;
    table['\n'] = Ending::Line;
    for (const char mark : {'.', '!', '?', ';'})
        table[static_cast<unsigned char>(mark)] = Ending::Sentence;
    return table;
}();

Ending endingOf(char c) {
    return endings[static_cast<unsigned char>(c)];
}

/// Line ends and spaces of such texts stand as they are, and a word holds the line end after it.
bool isPreformatted(const Text& text) {
    return text.inPreformattedBlock() || text.element == "code";
}

class Splitter {
public:
    Splitter(Document& document, Text& text)
        : document_(document), text_(text), content_(text.content), numberLength_(text.numberLength()),
          preformatted_(isPreformatted(text)) {}

    void split() {
        for (at_ = 0; at_ < content_.size(); ++at_) {
            if (mode_ == Mode::Now && !paragraph_.open && isLong()) {
                deferParagraph();
                continue;
            }
            step();
            passWithinWord(content_.size());
        }
        finish();
    }

    /// A formula is one word, however it is spelt out.
    void keepWhole() {
        openSentence();
        wordStart_ = 0;
        finish();
    }

    /// Counts the pieces of the long paragraph that begins at `from`, and tells where it ends: at `end`, and reading
    /// goes on at `next`.
    struct Counted {
        DeferredPieces::Counts counts;
        std::size_t end = 0;
        std::size_t next = 0;
    };
    Counted countLong(std::size_t from) {
        mode_ = Mode::Count;
        const std::size_t end = splitLong(from);
        using enum Types;
        const DeferredPieces::Counts counts{
            .sentences = counted(Sentence), .words = counted(Word), .separators = counted(Separator)};
        return {counts, end, at_};
    }

    /// Makes the pieces of a long paragraph, with the serial numbers kept for them, as the children of `holder`, an
    /// item outside every tree from which the paragraph takes them.
    void makeLong(TextFragment& paragraph, SyncItem& holder) {
        mode_ = Mode::Later;
        later_ = {.paragraph = &paragraph, .holder = &holder, .serial = paragraph.serial()};
        splitLong(paragraph.offset);
    }

    /// Counts, by type, the pieces of a whole text that has no long paragraph.
    std::array<std::uint32_t, 5> countAll() {
        mode_ = Mode::Count;
        split();
        return counted_;
    }

    /// Cuts a text of a group that waits to be made (DeferredTexts), giving each piece the next of the serial numbers
    /// kept for the group and, where it is counted, the next number in the count.
    void makeWaiting(SyncPool& pool, std::uint64_t& serial, std::uint32_t& index) {
        mode_ = Mode::Waiting;
        waiting_ = {.pool = &pool, .serial = &serial, .index = &index};
        split();
    }

private:
    /// Whole texts are cut at once; the pieces of a long paragraph are counted, then made later, and so are the
    /// texts of a group of lines, which have no long paragraph.
    enum class Mode { Now, Count, Later, Waiting };

    struct Open {
        TextFragment* item = nullptr;
        std::size_t offset = 0;
        bool open = false;
    };

    /// Runs through one long paragraph, whose own item exists already, and gives where it ends; at_ is then where the
    /// text goes on.
    std::size_t splitLong(std::size_t from) {
        paragraph_ = {.item = later_.paragraph, .offset = from, .open = true};
        std::size_t wordCut = std::string::npos;
        for (at_ = from; at_ < content_.size(); ++at_) {
            const char c = content_[at_];
            step();
            if (!paragraph_.open)
                return at_++;
            // A word's end ends the paragraph past its length. A script written without spaces may bring none for
            // megabytes, and there the paragraph ends past twice its length where a letter, as a reader sees it, does.
            const bool wordEnded = endingOf(c) == Ending::Space || !sentence_.open;
            const std::size_t length = at_ + 1 - from;
            if (!wordEnded && length == 2 * document_.longParagraphBytes)
                wordCut = graphemeClusterEndFrom(content_, at_ + 1);
            if ((wordEnded && length >= document_.longParagraphBytes) || at_ + 1 == wordCut) {
                endWord(at_ + 1);
                close(sentence_, at_ + 1);
                close(paragraph_, at_ + 1);
                return ++at_;
            }
            // Up to the letter at twice the length, and to the one before the cut, where the paragraph may end.
            const std::size_t twice = from + 2 * document_.longParagraphBytes - 1;
            std::size_t limit = at_ < twice ? std::min(twice, content_.size()) : content_.size();
            if (wordCut != std::string::npos && wordCut - 1 > at_)
                limit = std::min(limit, wordCut - 1);
            passWithinWord(limit);
        }
        finish();
        return at_ = content_.size();
    }

    /// Within an open word, which stands in an open sentence, the characters up to the next that may end it change
    /// nothing: passes them, though not `limit`, so that the next step is at the first of those characters or at
    /// `limit`. Most of a text's characters are letters within words.
    void passWithinWord(std::size_t limit) {
        if (!wordStart_ || limit <= at_ + 1 || !document_.passLettersWithinWords)
            return;
        std::size_t next = at_ + 1;
        while (next < limit && endingOf(content_[next]) == Ending::None)
            ++next;
        at_ = next - 1;
    }

    /// Looks no further than the length, so that a text of many long paragraphs is read through once.
    bool isLong() const {
        const std::size_t limit = document_.longParagraphBytes;
        const std::size_t rest = content_.size() - at_;
        return rest > limit && !std::memchr(content_.data() + at_, '\n', limit + 1);
    }

    void deferParagraph() {
        TextFragment& paragraph = *add(Types::Paragraph, at_);
        const Counted counted = Splitter(document_, text_).countLong(at_);
        SyncItem::reserveSerials(counted.counts.all());
        paragraph.length = counted.end - at_;
        document_.textFragmentCount += counted.counts.all();
        document_.deferPieces(paragraph, counted.counts);
        at_ = counted.next - 1;
    }

    void step() {
        openSentence();
        const Ending ending = endingOf(content_[at_]);
        if (ending == Ending::Space) {
            endWord(at_);
            add(Types::Separator, at_, 1);
        } else if (ending == Ending::Line) {
            endWord(preformatted_ ? at_ + 1 : at_);
            close(sentence_, at_);
            close(paragraph_, at_);
        } else if (ending == Ending::Sentence && endsSentence()) {
            endWord(at_);
            add(Types::Separator, at_, 1);
            close(sentence_, at_ + 1);
        } else if (!wordStart_) {
            wordStart_ = at_;
        }
    }

    /// Within a word, or at the very end, a mark that may end a sentence belongs to the word; so does one in the text's
    /// number.
    bool endsSentence() const {
        if (at_ < numberLength_)
            return false;
        const Ending next = endingOf(content_[at_ + 1]);
        return !wordStart_ || next == Ending::Space || next == Ending::Line;
    }

    /// A piece within the paragraph or sentence that is open, or a paragraph of the text; null where it is only
    /// counted.
    TextFragment* add(Types type, std::size_t offset, std::size_t length = 0) {
        TextFragment* fragment = nullptr;
        if (mode_ == Mode::Count) {
            ++counted_[static_cast<std::size_t>(type)];
            return nullptr;
        }
        if (mode_ == Mode::Now || mode_ == Mode::Waiting) {
            SyncItem& parent = sentence_.open    ? *sentence_.item
                               : paragraph_.open ? static_cast<SyncItem&>(*paragraph_.item)
                                                 : text_;
            if (mode_ == Mode::Now) {
                fragment = &document_.items.makeChild<TextFragment>(parent);
                ++document_.textFragmentCount;
            } else {
                fragment = &waiting_.pool->makeLater((*waiting_.serial)++);
                parent.addChild(*fragment);
                fragment->index = *waiting_.index == 0 ? 0 : (*waiting_.index)++;
            }
        } else {
            SyncItem& parent = type == Types::Sentence ? *later_.holder : *sentence_.item;
            fragment = &document_.items.makeLater(++later_.serial);
            parent.addChild(*fragment);
            const TextFragment& paragraph = *later_.paragraph;
            fragment->index = paragraph.index == 0 ? 0 : paragraph.index + (later_.serial - paragraph.serial());
            fragment->eventClass = paragraph.eventClass;
        }
        fragment->type = type;
        fragment->offset = offset;
        fragment->length = length;
        return fragment;
    }

    void openSentence() {
        if (!paragraph_.open)
            paragraph_ = {.item = add(Types::Paragraph, at_), .offset = at_, .open = true};
        if (!sentence_.open)
            sentence_ = {.item = add(Types::Sentence, at_), .offset = at_, .open = true};
    }

    void endWord(std::size_t end) {
        if (wordStart_)
            add(Types::Word, *wordStart_, end - *wordStart_);
        wordStart_.reset();
    }

    /// The long paragraph that is being made has its length already, and other threads may be reading it.
    void close(Open& fragment, std::size_t end) {
        if (fragment.open && fragment.item && fragment.item != later_.paragraph)
            fragment.item->length = end - fragment.offset;
        fragment.open = false;
    }

    void finish() {
        endWord(content_.size());
        close(sentence_, content_.size());
        close(paragraph_, content_.size());
    }

    std::uint32_t counted(Types type) const { return counted_[static_cast<std::size_t>(type)]; }

    Document& document_;
    Text& text_;
    const std::string& content_;
    const std::uint32_t numberLength_;
    const bool preformatted_;
    Mode mode_ = Mode::Now;
    std::size_t at_ = 0;
    std::optional<std::size_t> wordStart_;
    Open paragraph_;
    Open sentence_;
    std::array<std::uint32_t, 5> counted_{};
    struct {
        TextFragment* paragraph = nullptr;
        SyncItem* holder = nullptr;
        std::uint64_t serial = 0;
    } later_;
    struct {
        SyncPool* pool = nullptr;
        std::uint64_t* serial = nullptr;
        std::uint32_t* index = nullptr;
    } waiting_;
};

std::string formulaText(const Text& formula) {
    for (const char* attribute : {"annotation", "alt"}) {
        if (!formula.attributes[attribute].empty())
            return formula.attributes[attribute];
    }
    return "-- math --";
}

} // namespace

void DeferredPieces::make(SyncItem& parent) {
    auto& paragraph = static_cast<TextFragment&>(parent);
    const std::lock_guard lock(document_.deferredMutex_);
    if (!paragraph.childrenDeferred())
        return;
    TextFragment holder(0);
    Splitter(document_, paragraph.owner()).makeLong(paragraph, holder);
    if (SyncItem* first = holder.firstChild())
        paragraph.adoptChildren(*first, *holder.lastChild());
}

namespace {

/// A line as a text reads it before its white space is made one: the line break before it stays with it as a space,
/// unless it is the first of its section, as it does for a line that is made at once (buildPlainTextSection).
std::string unnormalizedLine(std::string_view line, bool first) {
    std::string content(first ? "" : " ");
    content += line;
    return content;
}

} // namespace

std::string DeferredTexts::contentOf(std::string_view line, bool first) {
    std::string content = unnormalizedLine(line, first);
    normalizeWhitespace(content, true);
    return content;
}

void DeferredTexts::setContent(Text& text, std::string_view line, bool first) {
    text.content = unnormalizedLine(line, first);
    text.normalizeContent(true);
}

void DeferredTexts::make(SyncItem& parent) {
    const std::lock_guard lock(document_.deferredMutex_);
    if (!parent.childrenDeferred())
        return;
    TextFragment holder(0);
    makeInto(document_.items, holder);
    if (SyncItem* first = holder.firstChild())
        parent.adoptChildren(*first, *holder.lastChild());
}

void DeferredTexts::makeInto(SyncPool& pool, SyncItem& holder) const {
    std::uint64_t serial = firstSerial_;
    std::uint32_t index = firstIndex_;
    forEachLine([&](std::string_view line, bool first) {
        Text& text = pool.makeLaterText(serial++);
        holder.addChild(text);
        text.index = index == 0 ? 0 : index++;
        text.manifestItem = manifestItem_;
        text.audioTime = audioTime_;
        text.setSrcFragmentToId();
        setContent(text, line, first);
        Splitter(document_, text).makeWaiting(pool, serial, index);
    });
}

std::optional<DeferredTexts::Counts> Document::countLines(std::string_view lines, bool firstOfSection) {
    DeferredTexts::Counts counts;
    bool fits = true;
    Text text(0);
    DeferredTexts::forEachLine(lines, firstOfSection, [&](std::string_view line, bool first) {
        // A line whose paragraph is long enough to wait on its own is cut as the book is built.
        const std::size_t longest = std::min(longestWaitingLine, longParagraphBytes);
        fits = fits && line.size() <= longest;
        if (fits)
            text.content = DeferredTexts::contentOf(line, first);
        fits = fits && text.content.size() <= longest;
        if (!fits)
            return;
        const auto counted = Splitter(*this, text).countAll();
        ++counts.texts;
        for (std::size_t type = 0; type < counted.size(); ++type)
            counts.fragments[type] += counted[type];
    });
    return fits ? std::optional(counts) : std::nullopt;
}

void Document::deferTexts(const Section& section, Seq& group, std::string_view lines, bool firstOfSection,
                          DeferredTexts::Counts counts) {
    const std::uint64_t first = SyncItem::reserveSerials(counts.all());
    DeferredTexts& texts =
        deferredTexts_.emplace_back(*this, group, section.manifestItem, lines, firstOfSection, counts, first);
    textFragmentCount += static_cast<int>(counts.all() - counts.texts);
    syncIndex.setWaiting(section.id, texts);
    group.deferChildren(texts);
}

void Document::deferPieces(TextFragment& paragraph, DeferredPieces::Counts counts) {
    paragraph.deferChildren(deferredPieces_.emplace_back(*this, paragraph, counts));
}

void Document::detectFragments(bool normalize, bool trimEnd) {
    for (const Section& section : sections)
        detectFragments(section, normalize, trimEnd);
}

void Document::detectFragments(const Section& section, bool normalize, bool trimEnd) {
    // The texts of a group that waits are cut as they are made.
    std::vector<Text*> texts;
    if (section.mainSeq)
        section.mainSeq->traverseMade<Text>([&](Text& text) { texts.push_back(&text); });
    for (Text* text : texts) {
        // A preformatted text holds its own white space. The texts of a loader that made their white space one as
        // it read them, each a paragraph, keep a space after them on the page.
        if (normalize && !isPreformatted(*text))
            text->normalizeContent(trimEnd);
        else if (!normalize)
            text->spaceAfter = true;
        if (!text->content.empty() && text->isFormula()) {
            text->content = formulaText(*text);
            Splitter(*this, *text).keepWhole();
        } else {
            Splitter(*this, *text).split();
        }
    }
}

} // namespace ust
