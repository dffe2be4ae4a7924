#include <ust/position.h>

#include "api/open_book.h"
#include "document/text_steps.h"
#include "foundation/text.h"
#include "foundation/utf8.h"
#include "office/pdf.h"

using namespace ust;

namespace {

using Types = TextFragment::Types;

DocumentPosition position() {
    return withOpenBook(DocumentPosition(), [](Engine& engine) { return engine.getPosition(); });
}

DocumentPosition textPosition() {
    return withOpenBook(DocumentPosition(), [](Engine& engine) { return engine.getTextPosition(); });
}

/// The paragraph, sentence or word around the position, or the first one within it.
const TextFragment* current(Types type) {
    TextFragment* fragment = textPosition().fragment;
    return fragment ? fragment->aroundOrFirstWithin(type) : nullptr;
}

template <Types type>
const char* currentText() {
    thread_local std::string buffer;
    const TextFragment* fragment = current(type);
    return fragment ? lendToHost(buffer, fragment->text()) : nullptr;
}

unsigned characterOffset(Types type) {
    const TextFragment* fragment = current(type);
    const auto* paragraph =
        fragment ? fragment->findParentOfType<TextFragment>(TextFragment::ofType(Types::Paragraph)) : nullptr;
    return paragraph ? utf8_bytePositionToCharacterPosition(paragraph->text(), fragment->offset - paragraph->offset)
                     : 0;
}

} // namespace

bool ust_reader_position_isText() {
    return position().text() != nullptr;
}

bool ust_reader_position_isAudio() {
    return position().audio() != nullptr;
}

const char* ust_reader_position_getSectionId() {
    const Section* section = position().section;
    return section ? section->id.c_str() : "";
}

const char* ust_reader_position_getSyncId() {
    thread_local std::string buffer;
    const SyncItem* item = position().item;
    const auto pdf = reader().pdfView.shownPdf();
    return lendToHost(buffer, !item ? "" : pdf ? pdf->locateParagraph(item->id()) : item->id());
}

const char* ust_reader_position_getSentenceId() {
    thread_local std::string buffer;
    const TextFragment* sentence = current(Types::Sentence);
    const auto pdf = reader().pdfView.shownPdf();
    return lendToHost(buffer, !sentence ? "" : pdf ? pdf->getParagraphId(position().item->id()) : sentence->id());
}

const char* ust_reader_position_getFragmentId() {
    thread_local std::string buffer;
    const DocumentPosition here = textPosition();
    return lendToHost(buffer, here.fragment ? here.fragment->id()
                              : here.text() ? here.text()->srcFragment().str()
                                            : "");
}

const char* ust_reader_position_getTextFile() {
    const Text* text = textPosition().text();
    return text ? text->srcFile.c_str() : "";
}

const char* ust_reader_position_getSrc() {
    thread_local std::string buffer;
    const DocumentPosition here = position();
    return lendToHost(buffer, here.text() ? here.text()->src() : here.audio() ? here.audio()->src : "");
}

int ust_reader_position_getEventIndex() {
    const Event* event = position().event();
    return event ? static_cast<int>(event->index) : 0;
}

const char* ust_reader_currenttext_get() {
    thread_local std::string formula;
    const DocumentPosition here = textPosition();
    const Text* text = here.text();
    if (text && text->isFormula())
        return lendToHost(formula, here.document->spokenFormulas.wording(*text));
    return text ? here.document->phraseWords.of(*text).c_str() : nullptr;
}

const char* ust_reader_currenttext_getParagraph() {
    return currentText<Types::Paragraph>();
}

const char* ust_reader_currenttext_getSentence() {
    thread_local std::string buffer;
    const TextFragment* sentence = current(Types::Sentence);
    if (!sentence)
        return nullptr;
    return lendToHost(buffer, wordsOfPieces(wholeSentence(*sentence)));
}

const char* ust_reader_currenttext_getWord() {
    return currentText<Types::Word>();
}

unsigned ust_reader_currenttext_getSentenceCharacterOffset() {
    return characterOffset(Types::Sentence);
}

unsigned ust_reader_currenttext_getWordCharacterOffset() {
    return characterOffset(Types::Word);
}
