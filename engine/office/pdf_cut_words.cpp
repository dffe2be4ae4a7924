#include "office/pdf_cut_words.h"

#include "foundation/utf8.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <unordered_set>

namespace ust {
namespace {

char32_t firstCharacterOf(std::string_view text) {
    std::int32_t at = 0;
    UChar32 character = 0;
    U8_NEXT(text.data(), at, static_cast<std::int32_t>(text.size()), character);
    return character < 0 ? 0 : static_cast<char32_t>(character);
}

bool isPartOfWord(UChar32 character) {
    return u_isalnum(character) || (U_GET_GC_MASK(character) & U_GC_M_MASK) != 0;
}

/// Without the signs before its first letter or digit.
std::string_view withoutLead(std::string_view word) {
    std::int32_t at = 0;
    while (at < std::ssize(word)) {
        std::int32_t next = at;
        UChar32 character = 0;
        U8_NEXT(word.data(), next, static_cast<std::int32_t>(word.size()), character);
        if (isPartOfWord(character))
            break;
        at = next;
    }
    return word.substr(static_cast<std::size_t>(at));
}

/// Without the signs after its last letter or digit.
std::string_view withoutTail(std::string_view word) {
    auto end = static_cast<std::int32_t>(word.size());
    while (end > 0) {
        std::int32_t previous = end;
        UChar32 character = 0;
        U8_PREV(word.data(), 0, previous, character);
        if (isPartOfWord(character))
            break;
        end = previous;
    }
    return word.substr(0, static_cast<std::size_t>(end));
}

std::string lowerCase(std::string_view text) {
    std::string lowered;
    lowered.reserve(text.size());
    for (std::int32_t at = 0; at < std::ssize(text);) {
        UChar32 character = 0;
        U8_NEXT(text.data(), at, static_cast<std::int32_t>(text.size()), character);
        if (character >= 0)
            appendUtf8(lowered, static_cast<char32_t>(u_tolower(character)));
    }
    return lowered;
}

/// The words that the document writes with a hyphen inside a line, in lower case.
std::unordered_set<std::string> hyphenatedWords(const std::vector<PdfPage>& pages) {
    std::unordered_set<std::string> words;
    for (const PdfPage& page : pages) {
        for (const PdfBox& box : page.boxes) {
            std::string_view text = box.text;
            while (!text.empty()) {
                const std::size_t end = std::min(text.find(' '), text.size());
                const std::string_view word = withoutTail(withoutLead(text.substr(0, end)));
                if (word.find('-') != std::string_view::npos)
                    words.insert(lowerCase(word));
                text.remove_prefix(std::min(end + 1, text.size()));
            }
        }
    }
    return words;
}

/// Whether the box's last word goes on in the next, and whether without its hyphen. A soft hyphen is one that the
/// producer put at the end of the line, so the word is cut there whatever else the document writes.
void join(PdfBox& box, const PdfBox& next, const std::unordered_set<std::string>& hyphenated) {
    box.joinsNext = box.end != PdfBox::End::Plain && u_islower(static_cast<UChar32>(firstCharacterOf(next.text)));
    if (!box.joinsNext || box.end == PdfBox::End::SoftHyphen) {
        box.cut = box.joinsNext;
        return;
    }
    const std::string_view text = box.text;
    const std::string_view tail = withoutLead(text.substr(text.rfind(' ') + 1));
    const std::string_view head = withoutTail(std::string_view(next.text).substr(0, next.text.find(' ')));
    box.cut = !hyphenated.contains(lowerCase(std::string(tail) + std::string(head)));
}

} // namespace

void joinCutWords(std::vector<PdfPage>& pages) {
    const std::unordered_set<std::string> hyphenated = hyphenatedWords(pages);
    for (PdfPage& page : pages) {
        for (const PdfParagraph& paragraph : page.paragraphs) {
            for (std::size_t box = paragraph.firstBox; box + 1 < paragraph.endBox; ++box)
                join(page.boxes[box], page.boxes[box + 1], hyphenated);
        }
        page.placeBoxes();
    }
}

} // namespace ust
