/// Wraps the text of a DOCX page in the sentence and word spans that the highlight uses. It lives for one page.
#pragma once

#include "document/document.h"
#include "html/markup.h"

#include <map>

namespace ust {

class DocxSpanWriter {
public:
    DocxSpanWriter(Markup& page, std::string_view sectionId, bool wordSpans)
        : page_(page), sectionId_(sectionId), wordSpans_(wordSpans) {}

    /// For the paragraph's bytes from `begin` up to `end`, whose spans alone are written; the content of a long text
    /// may show on several pages, each of which starts at one of its paragraph fragments.
    void beginParagraph(Text& text, std::size_t begin = 0, std::size_t end = std::string::npos);
    /// Writes the paragraph's content from where the last call stopped. The spans of a sentence and a word that go on
    /// past the end stay open, so that markup without content of its own, as a line break or an empty anchor, leaves
    /// the sentence one element: a screen reader reads that element where the reading stands.
    void writeUpTo(std::size_t end);
    /// Before markup that encloses content, and at the paragraph's end. A span that goes on afterwards is continued in
    /// one more, which the page learns from the id map.
    void closeSpans();

    /// Tells the page which further spans belong to a fragment.
    void writeIdMap();

private:
    /// The fragments of one type in a paragraph, taken in order.
    struct Queue {
        /// The one that holds the offset, or else the next; null after the last.
        const TextFragment* from(std::size_t offset);

        std::vector<const TextFragment*> fragments;
        std::size_t next = 0;
    };

    /// Writes up to the end, opening the spans of the queue's fragments on the way and closing each at its end; those
    /// of the outer queue hold those of the inner one.
    template <class WriteInside>
    void writeSpans(Queue& queue, const TextFragment*& open, std::size_t end, WriteInside writeInside);
    void openSpan(const TextFragment& fragment);
    /// Stands for the spans of pieces that are not made, while the page is measured.
    void countSpans(const DeferredPieces::Counts& counts);
    void writePlain(std::size_t end);

    Markup& page_;
    const std::string_view sectionId_;
    const bool wordSpans_;

    const Text* text_ = nullptr;
    std::size_t offset_ = 0;
    std::size_t end_ = 0;
    Queue sentences_;
    Queue words_;
    /// Those whose spans are open; null for none.
    const TextFragment* openSentence_ = nullptr;
    const TextFragment* openWord_ = nullptr;

    int spanCount_ = 0;
    std::map<std::string, std::vector<std::string>> extraIds_;
};

} // namespace ust
