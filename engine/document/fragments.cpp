// Cuts texts into paragraphs, sentences and words. Stored positions and bookmarks count these pieces, so the rules must
// stay exactly as they are, odd as some may seem.

#include "document/document.h"
#include "foundation/text.h"

namespace ust {
namespace {

using Types = TextFragment::Types;

class Splitter {
public:
    Splitter(Document& document, Text& text)
        : document_(document), text_(text), content_(text.content), numberLength_(text.numberLength()) {}

    void split(bool preformatted) {
        for (at_ = 0; at_ < content_.size(); ++at_) {
            openSentence();
            const char c = content_[at_];
            if (c == ' ') {
                endWord(at_);
                add(*sentence_, Types::Separator, at_).length = 1;
            } else if (c == '\n') {
                endWord(preformatted ? at_ + 1 : at_);
                close(sentence_, at_);
                close(paragraph_, at_);
            } else if (endsSentence(c)) {
                endWord(at_);
                add(*sentence_, Types::Separator, at_).length = 1;
                close(sentence_, at_ + 1);
            } else if (!wordStart_) {
                wordStart_ = at_;
            }
        }
        finish();
    }

    /// A formula is one word, however it is spelt out.
    void keepWhole() {
        openSentence();
        wordStart_ = 0;
        finish();
    }

private:
    /// Within a word, or at the very end, such a mark belongs to the word; so does one in the text's number.
    bool endsSentence(char c) const {
        if ((c != '.' && c != '!' && c != '?' && c != ';') || at_ < numberLength_)
            return false;
        const char next = content_[at_ + 1];
        return !wordStart_ || next == ' ' || next == '\n';
    }

    TextFragment& add(SyncItem& parent, Types type, std::size_t offset) {
        auto& fragment = document_.items.makeChild<TextFragment>(parent);
        fragment.type = type;
        fragment.offset = offset;
        ++document_.textFragmentCount;
        return fragment;
    }

    void openSentence() {
        if (!paragraph_)
            paragraph_ = &add(text_, Types::Paragraph, at_);
        if (!sentence_)
            sentence_ = &add(*paragraph_, Types::Sentence, at_);
    }

    void endWord(std::size_t end) {
        if (wordStart_)
            add(*sentence_, Types::Word, *wordStart_).length = end - *wordStart_;
        wordStart_.reset();
    }

    static void close(TextFragment*& fragment, std::size_t end) {
        if (fragment)
            fragment->length = end - fragment->offset;
        fragment = nullptr;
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
    std::size_t at_ = 0;
    std::optional<std::size_t> wordStart_;
    TextFragment* paragraph_ = nullptr;
    TextFragment* sentence_ = nullptr;
};

std::string formulaText(const Text& formula) {
    for (const char* attribute : {"annotation", "alt"}) {
        if (!formula.attributes[attribute].empty())
            return formula.attributes[attribute];
    }
    return "-- math --";
}

} // namespace

void Document::detectFragments(bool normalize, bool trimEnd) {
    for (const Section& section : sections)
        detectFragments(section, normalize, trimEnd);
}

void Document::detectFragments(const Section& section, bool normalize, bool trimEnd) {
    std::vector<Text*> texts;
    if (section.mainSeq)
        section.mainSeq->traverse<Text>([&](Text& text) { texts.push_back(&text); });
    for (Text* text : texts) {
        const bool preformatted = text->element == "pre" || text->element == "code";
        if (normalize && !preformatted)
            normalizeWhitespace(text->content, trimEnd);
        if (!text->content.empty() && text->isFormula()) {
            text->content = formulaText(*text);
            Splitter(*this, *text).keepWhole();
        } else {
            Splitter(*this, *text).split(preformatted);
        }
    }
}

} // namespace ust
