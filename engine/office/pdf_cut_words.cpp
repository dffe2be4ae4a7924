#include "office/pdf_cut_words.h"

#include "foundation/utf8.h"
#include "platform/hyphenation_dictionary.h"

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

/// Where the first character from the start that `stops` begins; the word's length where none does.
template <class Stops>
std::size_t forwardUntil(std::string_view word, Stops stops) {
    std::int32_t at = 0;
    while (at < std::ssize(word)) {
        std::int32_t next = at;
        UChar32 character = 0;
        U8_NEXT(word.data(), next, static_cast<std::int32_t>(word.size()), character);
        if (stops(character))
            break;
        at = next;
    }
    return static_cast<std::size_t>(at);
}

/// Where the last character from the end that `stops` ends; 0 where none does.
template <class Stops>
std::size_t backwardUntil(std::string_view word, Stops stops) {
    auto end = static_cast<std::int32_t>(word.size());
    while (end > 0) {
        std::int32_t previous = end;
        UChar32 character = 0;
        U8_PREV(word.data(), 0, previous, character);
        if (stops(character))
            break;
        end = previous;
    }
    return static_cast<std::size_t>(end);
}

bool isNoPartOfWord(UChar32 character) {
    return !isPartOfWord(character);
}

/// Without the signs before its first letter or digit.
std::string_view withoutLead(std::string_view word) {
    return word.substr(forwardUntil(word, isPartOfWord));
}

/// Without the signs after its last letter or digit.
std::string_view withoutTail(std::string_view word) {
    return word.substr(0, backwardUntil(word, isPartOfWord));
}

/// The letters and digits at its start, or its end, as a dictionary takes a word: "Ost-West" ends in "West".
std::string_view firstPartOf(std::string_view word) {
    return word.substr(0, forwardUntil(word, isNoPartOfWord));
}

std::string_view lastPartOf(std::string_view word) {
    return word.substr(backwardUntil(word, isNoPartOfWord));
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

/// A word cut by a hyphen that the document never writes with it: whether the hyphen is the word's own, the
/// dictionary of its language tells.
struct Question {
    PdfBox* box;
    /// The letters on either side of the hyphen, in lower case.
    std::string before;
    std::string after;
};

/// Whether the box's last word goes on in the next, and whether without its hyphen. A soft hyphen is one that the
/// producer put at the end of the line, so the word is cut there whatever else the document writes.
void join(PdfBox& box, const PdfBox& next, const std::unordered_set<std::string>& hyphenated,
          std::vector<Question>& questions) {
    box.joinsNext = box.end != PdfBox::End::Plain && u_islower(static_cast<UChar32>(firstCharacterOf(next.text)));
    if (!box.joinsNext || box.end == PdfBox::End::SoftHyphen) {
        box.cut = box.joinsNext;
        return;
    }
    const std::string_view text = box.text;
    const std::string_view tail = withoutLead(text.substr(text.rfind(' ') + 1));
    const std::string_view head = withoutTail(std::string_view(next.text).substr(0, next.text.find(' ')));
    box.cut = !hyphenated.contains(lowerCase(std::string(tail) + std::string(head)));
    if (box.cut)
        questions.push_back({&box, lowerCase(lastPartOf(withoutTail(tail))), lowerCase(firstPartOf(head))});
}

/// Where the language would not break the word at its hyphen, the hyphen is the word's own. Where the language is
/// unknown, or has no dictionary here, the document alone tells.
void answer(const std::vector<Question>& questions, std::string_view language) {
    if (questions.empty() || language.empty())
        return;
    std::vector<std::string> words;
    for (const Question& question : questions)
        words.push_back(question.before + question.after);
    const auto dictionary =
        platform::HyphenationDictionary::find(language, platform::HyphenationDictionary::folder(), words);
    for (const Question& question : questions) {
        if (dictionary && dictionary->breaksBetween(question.before, question.after) == false)
            question.box->cut = false;
    }
}

/// The first word of the page's first box goes to the end of the box before, on the page before, whose last word it
/// ends. A box left without words goes, and the paragraphs of the page keep the boxes they had.
void carryFirstWord(PdfBox& before, PdfPage& page) {
    PdfBox& first = page.boxes.front();
    const std::size_t space = first.text.find(' ');
    before.carried = first.text.substr(0, space);
    before.carriedLength = static_cast<std::uint32_t>(utf8_bytePositionToCharacterPosition(before.carried));
    if (space == std::string::npos) {
        page.boxes.erase(page.boxes.begin());
        for (PdfParagraph& paragraph : page.paragraphs) {
            paragraph.firstBox -= paragraph.firstBox > 0 ? 1 : 0;
            paragraph.endBox -= paragraph.endBox > 0 ? 1 : 0;
        }
        return;
    }
    const std::uint32_t shift = first.words[1].offset;
    first.text.erase(0, space + 1);
    first.length -= shift;
    first.words.erase(first.words.begin());
    for (PdfBox::Word& word : first.words)
        word.offset -= shift;
    first.rect.left = std::min<double>(first.words.front().left, first.rect.right);
}

} // namespace

void joinCutWords(std::vector<PdfPage>& pages, std::string_view language) {
    const std::unordered_set<std::string> hyphenated = hyphenatedWords(pages);
    std::vector<Question> questions;
    for (PdfPage& page : pages) {
        for (const PdfParagraph& paragraph : page.paragraphs) {
            for (std::size_t box = paragraph.firstBox; box + 1 < paragraph.endBox; ++box)
                join(page.boxes[box], page.boxes[box + 1], hyphenated, questions);
        }
    }
    // A word cut at the end of a page is read whole with the page that it begins on.
    for (std::size_t page = 0; page + 1 < pages.size(); ++page) {
        if (!pages[page].boxes.empty() && !pages[page + 1].boxes.empty())
            join(pages[page].boxes.back(), pages[page + 1].boxes.front(), hyphenated, questions);
    }
    answer(questions, language);
    for (std::size_t page = 0; page + 1 < pages.size(); ++page) {
        if (!pages[page].boxes.empty() && pages[page].boxes.back().joinsNext && !pages[page + 1].boxes.empty())
            carryFirstWord(pages[page].boxes.back(), pages[page + 1]);
    }
    for (PdfPage& page : pages)
        page.placeBoxes();
}

} // namespace ust
