#include "office/docx_spans.h"

namespace ust {

using Types = TextFragment::Types;

void DocxSpanWriter::beginParagraph(Text& text, std::size_t begin, std::size_t end) {
    text_ = &text;
    offset_ = std::min(begin, text.content.size());
    end_ = std::min(end, text.content.size());
    sentences_ = words_ = {};
    openSentence_ = openWord_ = nullptr;
    const auto add = [this](const TextFragment& fragment) {
        if (fragment.type == Types::Sentence)
            sentences_.fragments.push_back(&fragment);
        else if (fragment.type == Types::Word && wordSpans_)
            words_.fragments.push_back(&fragment);
    };
    text.forEachChild<TextFragment>([&](TextFragment& paragraph) {
        if (paragraph.offset >= end_ && paragraph.length > 0)
            return false;
        if (paragraph.offset + paragraph.length <= offset_ && paragraph.length > 0)
            return true;
        if (page_.mode() == Markup::Mode::Write) {
            paragraph.traverse<TextFragment>(add);
            return true;
        }
        // Measuring divides the whole book into pages as it opens, so it counts the spans of the pieces that wait to
        // be made in a long paragraph rather than making them; their text is counted as it is written, outside spans.
        paragraph.traverseMade<TextFragment>([&](const TextFragment& fragment) {
            add(fragment);
            if (const DeferredPieces* waiting = Document::waitingPieces(fragment))
                countSpans(waiting->counts());
        });
        return true;
    });
}

void DocxSpanWriter::countSpans(const DeferredPieces::Counts& counts) {
    constexpr std::size_t id = std::tuple_size_v<decltype(std::declval<const SyncItem&>().serialDigits())>;
    constexpr std::size_t word = std::string_view(R"(<span id="" exId="" class="word"></span>)").size() + 2 * id;
    const std::size_t sentence =
        std::string_view(R"(<span id="" exId="" class="sentence" section="" textId=""></span>)").size() + 2 * id +
        sectionId_.size() + text_->id().size();
    page_.count(counts.sentences * sentence + (wordSpans_ ? counts.words * word : 0));
}

const TextFragment* DocxSpanWriter::Queue::from(std::size_t offset) {
    while (next < fragments.size() && fragments[next]->offset + fragments[next]->length <= offset)
        ++next;
    return next < fragments.size() ? fragments[next] : nullptr;
}

template <class WriteInside>
void DocxSpanWriter::writeSpans(Queue& queue, const TextFragment*& open, std::size_t end, WriteInside writeInside) {
    while (offset_ < end) {
        if (!open) {
            const TextFragment* fragment = queue.from(offset_);
            if (!fragment || fragment->offset >= end)
                return writeInside(end);
            writeInside(fragment->offset);
            openSpan(*fragment);
            open = fragment;
        }
        const std::size_t fragmentEnd = open->offset + open->length;
        writeInside(std::min(fragmentEnd, end));
        if (offset_ >= fragmentEnd) {
            page_ << "</span>";
            open = nullptr;
        }
    }
}

void DocxSpanWriter::writeUpTo(std::size_t end) {
    end = std::min(end, end_);
    writeSpans(sentences_, openSentence_, end, [this](std::size_t sentenceEnd) {
        if (!openSentence_)
            return writePlain(sentenceEnd);
        writeSpans(words_, openWord_, sentenceEnd, [this](std::size_t wordEnd) { writePlain(wordEnd); });
    });
}

void DocxSpanWriter::closeSpans() {
    for (const TextFragment** open : {&openWord_, &openSentence_}) {
        if (*open)
            page_ << "</span>";
        *open = nullptr;
    }
}

void DocxSpanWriter::openSpan(const TextFragment& fragment) {
    ++spanCount_;
    const std::string fragmentId = fragment.id();
    const bool continued = offset_ > fragment.offset;
    const std::string& spanId =
        continued ? extraIds_[fragmentId].emplace_back("ex_" + std::to_string(spanCount_)) : fragmentId;
    page_ << "<span";
    page_.attribute("id", spanId).attribute("exId", fragmentId);
    if (fragment.type == Types::Word)
        page_.attribute("class", "word");
    else
        page_.attribute("class", "sentence").attribute("section", sectionId_).attribute("textId", text_->id());
    page_ << ">";
}

void DocxSpanWriter::writePlain(std::size_t end) {
    if (end <= offset_)
        return;
    page_ << Escaped{std::string_view(text_->content).substr(offset_, end - offset_)};
    offset_ = end;
}

void DocxSpanWriter::writeIdMap() {
    page_ << "<script>\nvar idmap={\n";
    std::string_view entryStart = "\"";
    for (const auto& [fragmentId, spanIds] : extraIds_) {
        page_ << entryStart << fragmentId << "\" : [";
        for (const std::string& id : spanIds)
            page_ << (&id == &spanIds.front() ? "\"" : ", \"") << id << "\"";
        page_ << "]";
        entryStart = ",\n \"";
    }
    page_ << "};</script>";
}

} // namespace ust
