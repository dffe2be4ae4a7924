// Cuts texts into paragraphs, sentences and words. Stored positions and bookmarks count these pieces, so the rules must
// stay exactly as they are, odd as some may seem.
//
// A paragraph longer than Document::longParagraphBytes is the one exception: it ends at the first end of a word past
// that length, and its sentences and words are only counted while the book is built. They are made when something
// first reaches them, with the serial numbers and the places in the count that they would have had, so that a book of
// one run of many megabytes opens at a small multiple of its size.

#include "document/document.h"
#include "foundation/text.h"

#include <cstring>

namespace ust {
namespace {

using Types = TextFragment::Types;

/// Line ends and spaces of such texts stand as they are, and a word holds the line end after it.
bool isPreformatted(const Text& text) {
    return text.element == "pre" || text.element == "code";
}

class Splitter {
public:
    Splitter(Document& document, Text& text)
        : document_(document), text_(text), content_(text.content), numberLength_(text.numberLength()),
          preformatted_(isPreformatted(text)) {}

    void split() {
        for (at_ = 0; at_ < content_.size(); ++at_) {
            if (!paragraph_.open && isLong()) {
                deferParagraph();
                continue;
            }
            step();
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
        return {counts_, end, at_};
    }

    /// Makes the pieces of a long paragraph, with the serial numbers kept for them, as the children of `holder`, an
    /// item outside every tree from which the paragraph takes them.
    void makeLong(TextFragment& paragraph, SyncItem& holder) {
        mode_ = Mode::Later;
        later_ = {.paragraph = &paragraph, .holder = &holder, .serial = paragraph.serial()};
        splitLong(paragraph.offset);
    }

private:
    /// Whole texts are cut at once; the pieces of a long paragraph are counted, then made later.
    enum class Mode { Now, Count, Later };

    struct Open {
        TextFragment* item = nullptr;
        std::size_t offset = 0;
        bool open = false;
    };

    /// Runs through one long paragraph, whose own item exists already, and gives where it ends; at_ is then where the
    /// text goes on.
    std::size_t splitLong(std::size_t from) {
        paragraph_ = {.item = later_.paragraph, .offset = from, .open = true};
        for (at_ = from; at_ < content_.size(); ++at_) {
            const char c = content_[at_];
            step();
            if (!paragraph_.open)
                return at_++;
            // Only a word's end can end the paragraph early: a single word of any length stays one.
            const bool wordEnded = c == ' ' || !sentence_.open;
            if (wordEnded && at_ + 1 - from >= document_.longParagraphBytes) {
                close(sentence_, at_ + 1);
                close(paragraph_, at_ + 1);
                return ++at_;
            }
        }
        finish();
        return at_ = content_.size();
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
        const char c = content_[at_];
        if (c == ' ') {
            endWord(at_);
            add(Types::Separator, at_, 1);
        } else if (c == '\n') {
            endWord(preformatted_ ? at_ + 1 : at_);
            close(sentence_, at_);
            close(paragraph_, at_);
        } else if (endsSentence(c)) {
            endWord(at_);
            add(Types::Separator, at_, 1);
            close(sentence_, at_ + 1);
        } else if (!wordStart_) {
            wordStart_ = at_;
        }
    }

    /// Within a word, or at the very end, such a mark belongs to the word; so does one in the text's number.
    bool endsSentence(char c) const {
        if ((c != '.' && c != '!' && c != '?' && c != ';') || at_ < numberLength_)
            return false;
        const char next = content_[at_ + 1];
        return !wordStart_ || next == ' ' || next == '\n';
    }

    /// A piece within the paragraph or sentence that is open, or a paragraph of the text; null where it is only
    /// counted.
    TextFragment* add(Types type, std::size_t offset, std::size_t length = 0) {
        TextFragment* fragment = nullptr;
        if (mode_ == Mode::Count) {
            ++(type == Types::Sentence ? counts_.sentences : type == Types::Word ? counts_.words : counts_.separators);
            return nullptr;
        }
        if (mode_ == Mode::Now) {
            SyncItem& parent = sentence_.open    ? *sentence_.item
                               : paragraph_.open ? static_cast<SyncItem&>(*paragraph_.item)
                                                 : text_;
            fragment = &document_.items.makeChild<TextFragment>(parent);
            ++document_.textFragmentCount;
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
    DeferredPieces::Counts counts_;
    struct {
        TextFragment* paragraph = nullptr;
        SyncItem* holder = nullptr;
        std::uint64_t serial = 0;
    } later_;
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

void Document::deferPieces(TextFragment& paragraph, DeferredPieces::Counts counts) {
    paragraph.deferChildren(deferredPieces_.emplace_back(*this, paragraph, counts));
}

void Document::detectFragments(bool normalize, bool trimEnd) {
    for (const Section& section : sections)
        detectFragments(section, normalize, trimEnd);
}

void Document::detectFragments(const Section& section, bool normalize, bool trimEnd) {
    std::vector<Text*> texts;
    if (section.mainSeq)
        section.mainSeq->traverse<Text>([&](Text& text) { texts.push_back(&text); });
    for (Text* text : texts) {
        if (normalize && !isPreformatted(*text))
            normalizeWhitespace(text->content, trimEnd);
        if (!text->content.empty() && text->isFormula()) {
            text->content = formulaText(*text);
            Splitter(*this, *text).keepWhole();
        } else {
            Splitter(*this, *text).split();
        }
    }
}

} // namespace ust
