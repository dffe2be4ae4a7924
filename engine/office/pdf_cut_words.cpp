#include "office/pdf_cut_words.h"

#include "foundation/utf8.h"
#include "office/letter_direction.h"
#include "office/pdf_phrase_breaks.h"
#include "office/pdf_spaceless.h"
#include "platform/hyphenation_dictionary.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

namespace ust {
namespace {

/// The letters of the tail that some producers leave after a hyphen at the end of a line.
constexpr int shortestTail = 2;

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

/// Into `lowered`, whose room serves again for every word of a document.
void lowerCase(std::string_view text, std::string& lowered) {
    lowered.clear();
    for (std::int32_t at = 0; at < std::ssize(text);) {
        const auto byte = static_cast<unsigned char>(text[static_cast<std::size_t>(at)]);
        if (byte < 0x80) {
            lowered += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte);
            ++at;
            continue;
        }
        UChar32 character = 0;
        U8_NEXT(text.data(), at, static_cast<std::int32_t>(text.size()), character);
        if (character >= 0)
            appendUtf8(lowered, static_cast<char32_t>(u_tolower(character)));
    }
}

std::string lowerCase(std::string_view text) {
    std::string lowered;
    lowerCase(text, lowered);
    return lowered;
}

/// A word cut by a hyphen at the end of a line, as a box's last word and the next box's first, and what tells
/// whether the hyphen is the word's own.
struct Cut {
    PdfBox* box;
    /// The whole word in lower case, with the hyphen and without it.
    std::string hyphenated;
    std::string joined;
    /// The letters on either side of the hyphen, in lower case, as the dictionary of its language takes them.
    std::string before;
    std::string after;
    /// Whether the hyphen follows a single letter or goes on with a capital, so that it is the word's own but where
    /// the document tells otherwise.
    bool ownHyphen;
};

using Writings = std::unordered_map<std::string, int>;

/// How often the document writes each of the words counted, in lower case, without the signs around them.
void countWritings(const std::vector<PdfPage>& pages, Writings& counted) {
    std::string lowered;
    for (const PdfPage& page : pages) {
        for (const PdfBox& box : page.boxes) {
            std::string_view text = box.text;
            while (!text.empty()) {
                const std::size_t end = std::min(text.find(' '), text.size());
                lowerCase(withoutTail(withoutLead(text.substr(0, end))), lowered);
                if (const auto word = counted.find(lowered); word != counted.end())
                    ++word->second;
                text.remove_prefix(std::min(end + 1, text.size()));
            }
        }
    }
}

bool startsWithCapital(std::string_view text) {
    const auto first = static_cast<UChar32>(utf8_firstCharacter(text));
    return u_isupper(first) || u_istitle(first);
}

/// Whether the box's last word goes on in the next, and where it is cut after a hyphen that may be its own, what
/// tells. A soft hyphen is one that the producer put at the end of the line, so the word is cut there whatever else
/// the document writes.
void join(PdfBox& box, const PdfBox& next, std::vector<Cut>& cuts) {
    // A capital after the hyphen goes on with a name or a compound ("Saint-Exupéry", "non-English"), and a single
    // letter before it begins one ("X-ray", "e-mail"), as no producer breaks a word after its first letter: the hyphen
    // is the word's own, unless the document writes the word whole and never with that hyphen.
    const bool capitalAfter = box.end != PdfBox::End::Plain && startsWithCapital(next.text);
    box.joinsNext = capitalAfter || continuesCutWord(box, next);
    if (!box.joinsNext)
        return;
    const std::string_view text = box.text;
    const std::string_view tail = withoutLead(text.substr(text.rfind(' ') + 1));
    const std::string_view head = withoutTail(std::string_view(next.text).substr(0, next.text.find(' ')));
    const std::string_view beforeHyphen = withoutTail(tail);
    const bool ownHyphen = capitalAfter || utf8_bytePositionToCharacterPosition(beforeHyphen) == 1;
    box.cut = !ownHyphen || box.end == PdfBox::End::SoftHyphen;
    if (box.end == PdfBox::End::SoftHyphen)
        return;
    cuts.push_back({&box, lowerCase(std::string(tail) + std::string(head)),
                    lowerCase(std::string(beforeHyphen) + std::string(head)), lowerCase(lastPartOf(beforeHyphen)),
                    lowerCase(firstPartOf(head)), ownHyphen});
}

/// A hyphen that the document writes inside a line is the word's own, and one before a word that it writes whole is
/// the line's. Elsewhere, where the language would not break the word at its hyphen, the hyphen is the word's own;
/// where the language is unknown, or has no dictionary here, the line's.
void decide(const std::vector<Cut>& cuts, const Writings& written, std::string_view language) {
    if (cuts.empty())
        return;
    std::vector<const Cut*> questions;
    for (const Cut& cut : cuts) {
        if (cut.ownHyphen)
            cut.box->cut = written.at(cut.hyphenated) == 0 && written.at(cut.joined) > 0;
        else if (written.at(cut.hyphenated) > 0)
            cut.box->cut = false;
        else if (written.at(cut.joined) == 0)
            questions.push_back(&cut);
    }
    if (questions.empty() || language.empty())
        return;
    std::vector<std::string> words;
    for (const Cut* question : questions)
        words.push_back(question->before + question->after);
    const auto dictionary =
        platform::HyphenationDictionary::find(language, platform::HyphenationDictionary::folder(), words);
    if (!dictionary)
        return;
    for (const Cut* question : questions) {
        // Some producers break words two letters from their end, nearer than their language allows ("record-ed"),
        // where the patterns too break them. A hyphen after or before one letter is far more often a word's own
        // ("e-mail").
        const bool shortTail = utf8_bytePositionToCharacterPosition(question->after) == shortestTail;
        if (dictionary->breaksBetween(question->before, question->after, shortTail ? shortestTail : 0) == false)
            question->box->cut = false;
    }
}

/// Along its line.
double lengthOf(const PdfBox& box) {
    return box.rect.endAlong(box.rotation) - box.rect.startAlong(box.rotation);
}

/// Whether the line ends within a letter of its paragraph's widest line, where no space is drawn after it: full.
bool reachesMargin(const PdfBox& box, double margin) {
    return !box.spaceDrawnAtEnd && box.rect.endAlong(box.rotation) >= margin - box.fontSize;
}

/// Whether another font draws the line's last sign than the letter before it, as a fallback font draws a stop among
/// Georgian letters, after which a layout may give no space where it broke the line.
bool endsInSignOfAnotherFont(const PdfBox& box) {
    return box.endsInAnotherFont && !u_isalpha(static_cast<UChar32>(utf8_lastCharacter(box.text)));
}

/// The direction of the first letter of a text in UTF-8 that has one, or of its last.
Strong strongDirectionAtEnd(std::string_view text, bool last) {
    const auto size = static_cast<std::int32_t>(text.size());
    for (std::int32_t at = last ? size : 0; last ? at > 0 : at < size;) {
        UChar32 character = 0;
        if (last)
            U8_PREV(text.data(), 0, at, character);
        else
            U8_NEXT(text.data(), at, size, character);
        const Strong strong = character < 0 ? Strong::None : strongDirectionOf(static_cast<char32_t>(character));
        if (strong != Strong::None)
            return strong;
    }
    return Strong::None;
}

/// Whether the line ends, as it reads, with an opening bracket, before a phrase of the other direction than the words
/// before the bracket at the start of the next line: a producer may break a line where such a phrase begins, between
/// the bracket and the phrase that it holds, where no space stood. Unicode's line breaking ends no line after an
/// opening bracket (LB14), with or without a space. A line read from the left that the file draws a space after tells
/// that one stood there; the space drawn after a line's last word along it is none at the end of one read from the
/// right.
bool endsInOpeningBracketBeforeOtherDirection(const PdfBox& box, const PdfBox& next) {
    if ((!box.rightToLeft && box.spaceDrawnAtEnd) ||
        u_charType(static_cast<UChar32>(utf8_lastCharacter(box.text))) != U_START_PUNCTUATION)
        return false;
    const Strong before = strongDirectionAtEnd(box.text, true);
    const Strong after = strongDirectionAtEnd(next.text, false);
    return before != Strong::None && after != Strong::None && before != after;
}

/// Whether the line reads from the left and holds no letter read from the right, so that its text ends at its right
/// end.
bool readsFromTheLeftAlone(const PdfBox& box) {
    if (box.rightToLeft)
        return false;
    for (std::int32_t at = 0; at < std::ssize(box.text);) {
        UChar32 character = 0;
        U8_NEXT(box.text.data(), at, static_cast<std::int32_t>(box.text.size()), character);
        if (character >= 0 && isRightToLeft(static_cast<char32_t>(character)))
            return false;
    }
    return true;
}

/// Whether a line ends inside a word: after a syllable of Tibetan or a joiner, or, in a script that breaks between any
/// two of its letters, where no space is drawn after it and it reaches within a letter of its paragraph's widest line,
/// as a line broken at a space need not, on a page whose producer breaks that script inside words at all, but for a
/// line that left room for the next line's first syllable at its end, which ended at a space.
bool endsInsideWord(const PdfBox& box, const PdfBox& next, double margin, bool hangulBrokenAtSpaces) {
    // Tibetan breaks its lines after the mark that ends a syllable, which no space follows.
    constexpr char32_t tsheg = U'\u0F0B';
    // A joiner asks for the form of the letter before it that joins the next, as Devanagari's eyelash ra does.
    constexpr char32_t joiner = U'\u200D';
    const char32_t last = utf8_lastCharacter(box.text);
    if (last == tsheg || last == joiner)
        return true;
    return !hangulBrokenAtSpaces && !box.endsAtSpace && !box.spaceDrawnAtEnd && reachesMargin(box, margin) &&
           breaksBetweenLetters(utf8_lastCharacter(box.text)) && breaksBetweenLetters(utf8_firstCharacter(next.text));
}

/// Whether a line of a script that parts its phrases with spaces, which ends short of the margin, broke inside the
/// phrase that the next line goes on with: inside a word, as Unicode's line breaking and its dictionary find them, or
/// before a word too wide for the room that the line left, as a phrase wider than its line is broken.
bool brokeInsidePhrase(const PdfBox& box, const PdfBox& next, double margin) {
    if (!partsPhrasesWithSpaces(utf8_lastCharacter(box.text)) ||
        !partsPhrasesWithSpaces(utf8_firstCharacter(next.text)))
        return false;
    const PdfBox::Word& phrase = next.words.front();
    const double word = (phrase.right - phrase.left) * shareOfFirstRunBeforeBreak(next.text);
    return margin - box.rect.endAlong(box.rotation) < word || !mayBreakBetween(box.text, next.text);
}

/// Of a word's letters along its line, without the gaps that justification opens between them.
double lettersLength(const PdfBox::Word& word) {
    return word.right - word.left - word.spread;
}

/// Whether the line's last word ends where its next letter would not have fitted: the room after its letters is less
/// than a letter of the next line's first word, as wide as that word's letters are on average, so that the two words
/// together are wider than the line. A producer cuts a word wider than its line there; a whole word alone on its line
/// need only leave less room than a space and the next word, as TeX's do, which never cuts a word without a hyphen.
bool fullToTheLetter(const PdfBox& box, const PdfBox& next, double margin) {
    const PdfBox::Word& rest = next.words.front();
    const std::uint32_t restLength = next.words.size() > 1 ? next.words[1].offset - 1 : next.length;
    const double room = margin - box.rect.endAlong(box.rotation) + box.words.back().spread;
    return restLength > 0 && room < lettersLength(rest) / restLength;
}

/// Whether the line holds a single word that goes on at the start of the next line, cut without a hyphen where the line
/// was full: a word wider than its line, which the producer broke where its next letter would not fit, after a line
/// that ends full too. Such a piece spans the line from its start to the margin with its letters set as they are drawn
/// anywhere, where a word alone on its line that the producer broke after is spread to the margin or ends short of it.
/// Unicode's line breaking ends no word between the two lines' letters.
bool cutAtMargin(const PdfBox& box, const PdfBox& next, double start, double margin, bool lineBeforeFull) {
    const char32_t last = utf8_lastCharacter(box.text);
    const char32_t first = utf8_firstCharacter(next.text);
    return lineBeforeFull && box.text.find(' ') == std::string::npos && u_isalpha(static_cast<UChar32>(last)) &&
           u_isalpha(static_cast<UChar32>(first)) && !isWrittenWithoutSpaces(last) && !isWrittenWithoutSpaces(first) &&
           box.rect.startAlong(box.rotation) <= start + box.fontSize && reachesMargin(box, margin) &&
           box.words.back().spread < box.fontSize / 2 && fullToTheLetter(box, next, margin) &&
           !mayBreakBetween(box.text, next.text);
}

/// A word that a line cut where it was full, as its last letters and the next line's first, in lower case.
struct MarginCut {
    PdfBox* box;
    std::string before;
    std::string after;
    /// The line's word and the next line's first, in lower case without the signs around them.
    std::string word;
    std::string next;
    /// Whether the line is its paragraph's first, which no full line before it shows to be a piece of a word too wide
    /// for its line rather than a whole word that fills it.
    bool first;
};

/// How often the document writes the words that tell where the words at the ends of its lines go on: each cut
/// word, with its hyphen and without, and, where it names no language to tell, the words on either side of each
/// line's end at the margin.
Writings writingsOf(const std::vector<PdfPage>& pages, const std::vector<Cut>& cuts,
                    const std::vector<MarginCut>& marginCuts, std::string_view language) {
    Writings written;
    for (const Cut& cut : cuts) {
        written.emplace(cut.hyphenated, 0);
        written.emplace(cut.joined, 0);
    }
    if (language.empty()) {
        for (const MarginCut& cut : marginCuts) {
            written.emplace(cut.word, 0);
            written.emplace(cut.next, 0);
        }
    }
    if (!written.empty())
        countWritings(pages, written);
    return written;
}

/// Joins the pieces of words cut at the margin. Where the document names its language, whose words a producer may set
/// alone on their lines as closely as such a piece, only where that language breaks no word between them, as it does
/// between two words of a compound: where it has no dictionary here, the space stays. A paragraph's first line is
/// taken for a piece only where that language tells. Where it names none, the two stay apart where the document
/// writes either on its own.
void joinAtMargin(const std::vector<MarginCut>& cuts, const Writings& written, std::string_view language) {
    if (cuts.empty())
        return;
    if (language.empty()) {
        // Each is written once where it stands here: written again, as "und" after a long noun alone on its line, it
        // is a whole word rather than a piece of one.
        for (const MarginCut& cut : cuts)
            cut.box->joinsNext = !cut.first && written.at(cut.word) <= 1 && written.at(cut.next) <= 1;
        return;
    }
    std::vector<std::string> words;
    for (const MarginCut& cut : cuts)
        words.push_back(cut.before + cut.after);
    const auto dictionary =
        platform::HyphenationDictionary::find(language, platform::HyphenationDictionary::folder(), words);
    if (!dictionary)
        return;
    for (const MarginCut& cut : cuts)
        cut.box->joinsNext = dictionary->breaksBetween(cut.before, cut.after) == false;
}

/// Whether the character is a sign of a script that parts its phrases with spaces that ends a sentence or a phrase, as
/// Khmer's khan "។" and Myanmar's "။", "၊" and genitive "၏" do, or the mark that repeats the word before it, Thai's
/// "ๆ" and Lao's "ໆ", which Thai's spelling sets a space after.
bool isSignOfPhrases(char32_t character) {
    constexpr char32_t thaiRepetition = U'\u0E46';
    constexpr char32_t laoRepetition = U'\u0EC6';
    return partsPhrasesWithSpaces(character) && ((U_GET_GC_MASK(static_cast<UChar32>(character)) & U_GC_P_MASK) != 0 ||
                                                 character == thaiRepetition || character == laoRepetition);
}

/// How the document's lines go on after such signs: Khmer and Myanmar write a space after a sentence's stop before the
/// next, and after the signs that end their phrases, where they part their phrases with spaces at all. A text that
/// writes a sign straight before a letter within a line shows that it does not.
class SignsBeforeSpaces {
public:
    explicit SignsBeforeSpaces(const std::vector<PdfPage>& pages) {
        for (const PdfPage& page : pages) {
            for (const PdfBox& box : page.boxes) {
                const auto length = static_cast<std::int32_t>(box.text.size());
                for (std::int32_t at = 0; at < length;) {
                    UChar32 character = 0;
                    U8_NEXT(box.text.data(), at, length, character);
                    if (character < 0 || !partsPhrasesWithSpaces(static_cast<char32_t>(character)) || at == length)
                        continue;
                    std::int32_t after = at;
                    UChar32 next = 0;
                    U8_NEXT(box.text.data(), after, length, next);
                    spaced_ = spaced_ || next == ' ';
                    const auto sign = static_cast<char32_t>(character);
                    if (isSignOfPhrases(sign) && next >= 0 && partsPhrasesWithSpaces(static_cast<char32_t>(next)) &&
                        !isSignOfPhrases(static_cast<char32_t>(next)) &&
                        std::ranges::find(beforeLetters_, sign) == beforeLetters_.end())
                        beforeLetters_.push_back(sign);
                }
            }
        }
    }

    /// Whether a space stood after the sign where a line within its paragraph ends in it.
    bool spaceAfter(char32_t sign) const {
        return spaced_ && std::ranges::find(beforeLetters_, sign) == beforeLetters_.end();
    }

private:
    bool spaced_ = false;
    /// The few signs that the document writes straight before a letter.
    std::vector<char32_t> beforeLetters_;
};

/// How the document's lines go on before the words of such scripts that begin their phrases: a word that the document
/// writes within its lines after a space, more than once, and never straight after a letter, begins a phrase wherever
/// it stands, so a space stood before it where a line within its paragraph ends and the next begins with it. A word
/// that begins a phrase in one place and goes on after a letter in another tells nothing. The words are those that
/// Unicode's line breaking finds in each phrase on its own, as it finds the next line's first.
class WordsAfterSpaces {
public:
    explicit WordsAfterSpaces(const std::vector<PdfPage>& pages) {
        std::vector<std::int32_t> breaks;
        for (const PdfPage& page : pages) {
            for (const PdfBox& box : page.boxes) {
                std::string_view text = box.text;
                for (bool first = true; !text.empty(); first = false) {
                    const std::size_t end = std::min(text.find(' '), text.size());
                    const std::string_view phrase = text.substr(0, end);
                    text.remove_prefix(std::min(end + 1, text.size()));
                    if (!partsPhrasesWithSpaces(utf8_firstCharacter(phrase)))
                        continue;
                    breaksWithin(phrase, breaks);
                    std::int32_t start = 0;
                    // The line's first word may go on from the line before: where it began is not known.
                    if (!first)
                        ++counts_[std::string(firstWordOf(phrase, breaks))].afterSpace;
                    for (const std::int32_t at : breaks) {
                        if (start > 0)
                            ++counts_[std::string(phrase.substr(start, at - start))].afterLetter;
                        start = at;
                    }
                    if (start > 0)
                        ++counts_[std::string(phrase.substr(start))].afterLetter;
                }
            }
        }
    }

    /// Whether a space stood before the line's text where a line within its paragraph ends before it.
    bool spaceBefore(std::string_view line) {
        const std::string_view phrase = line.substr(0, line.find(' '));
        breaksWithin(phrase, breaks_);
        word_.assign(firstWordOf(phrase, breaks_));
        const auto counted = counts_.find(word_);
        return counted != counts_.end() && counted->second.afterSpace >= fewestAfterSpaces &&
               counted->second.afterLetter == 0;
    }

private:
    /// One word after a space may be a name or a phrase's only use of it; two begin phrases as the document writes
    /// them.
    static constexpr int fewestAfterSpaces = 2;

    struct Counts {
        int afterSpace = 0;
        int afterLetter = 0;
    };

    static std::string_view firstWordOf(std::string_view phrase, std::span<const std::int32_t> breaks) {
        return breaks.empty() ? phrase : phrase.substr(0, static_cast<std::size_t>(breaks.front()));
    }

    std::unordered_map<std::string, Counts> counts_;
    std::vector<std::int32_t> breaks_;
    std::string word_;
};

} // namespace

bool continuesCutWord(const PdfBox& box, const PdfBox& next) {
    // A letter of a script without case, as Ethiopic's or Bengali's, goes on with the word as a small letter does.
    const auto first = static_cast<UChar32>(utf8_firstCharacter(next.text));
    return box.end != PdfBox::End::Plain &&
           (u_islower(first) || (u_isalpha(first) && !u_hasBinaryProperty(first, UCHAR_CASED)));
}

void joinCutWords(std::vector<PdfPage>& pages, std::string_view language) {
    std::vector<Cut> cuts;
    std::vector<MarginCut> marginCuts;
    // How the document's lines go on after the signs that end the sentences and phrases of such scripts: read once, for
    // the first line that ends in one within its paragraph.
    std::optional<SignsBeforeSpaces> signs;
    // And before the words that begin their phrases: read once, for the first line that such a word begins.
    std::optional<WordsAfterSpaces> wordsAfterSpaces;
    for (std::size_t page = 0; page < pages.size(); ++page) {
        for (const PdfParagraph& paragraph : pages[page].paragraphs) {
            if (paragraph.continued)
                continue;
            PdfBox* before = nullptr;
            const PdfBox* firstOfParagraph = nullptr;
            bool beforeBrokenAtSpaces = false;
            bool beforeHangulAtSpaces = false;
            bool beforeGivesBreakSpaces = false;
            // Whether a line before `before` ends full, or none does.
            bool beforeFull = false;
            const std::vector<PdfParagraphPart> parts = partsOf(pages, page, paragraph);
            // Where its lines end at the margin.
            double margin = -INFINITY;
            // Where its lines begin.
            double start = INFINITY;
            // How many characters its lines hold to a point of their length.
            double characters = 0;
            double length = 0;
            for (const auto& [on, part] : parts) {
                for (std::size_t box = part->firstBox; box < part->endBox; ++box) {
                    const PdfBox& shown = pages[on].boxes[box];
                    margin = std::max(margin, shown.rect.endAlong(shown.rotation));
                    start = std::min(start, shown.rect.startAlong(shown.rotation));
                    characters += shown.length;
                    length += lengthOf(shown);
                }
            }
            const double density = characters / length;
            for (const auto& [on, part] : parts) {
                for (std::size_t box = part->firstBox; box < part->endBox; ++box) {
                    const PdfBox& next = pages[on].boxes[box];
                    if (before) {
                        join(*before, next, cuts);
                        // A script written without spaces breaks its lines between two letters, which go on as they
                        // stand, as does a line of Chinese or Japanese between one of its letters and a Latin word or
                        // a number; so may one written with spaces, inside a word. Where the page's producer breaks
                        // lines of Thai and its kin only at the spaces that part their phrases, one stood there,
                        // but where a line of one phrase, full to the margin, ends inside a word: its phrase was wider
                        // than the line, and the producer broke it where the line was full.
                        // Where the layout gave the space at which it broke the line, a space stood there, however
                        // full the line: that comes before any guess from the room it leaves.
                        const bool spaceGiven = before->spaceGivenAtEnd && !before->spaceDrawnAtEnd;
                        const bool undecided = !spaceGiven && !before->joinsNext;
                        if (undecided && beforeGivesBreakSpaces && before->rotation == 0 && !before->spaceDrawnAtEnd &&
                            !endsInSignOfAnotherFont(*before) && readsFromTheLeftAlone(*before) &&
                            (reachesMargin(*before, margin) || brokeInsidePhrase(*before, next, margin))) {
                            // It gave none where the line, full, broke inside a word or between two letters of a
                            // script written without spaces, or, short of the margin, inside a phrase of Thai or its
                            // kin. Another line that ends short may have ended its paragraph; a line that holds words
                            // read from the right may end where it does not stand at its right end, nor need a layout
                            // give the space after a sign that a fallback font draws.
                            before->joinsNext = true;
                        } else if (undecided) {
                            const char32_t last = utf8_lastCharacter(before->text);
                            const char32_t first = utf8_firstCharacter(next.text);
                            // A space that the producer drew at the line's end between two phrases of such a script
                            // stood there, however it breaks their lines.
                            const bool phrases = partsPhrasesWithSpaces(last) && partsPhrasesWithSpaces(first);
                            // So did one after a sign that ends a sentence or a phrase, before the next of the
                            // paragraph, where the document parts its phrases with spaces and never writes that sign
                            // straight before a letter within a line.
                            const bool afterSign = phrases && isSignOfPhrases(last) && [&] {
                                if (!signs)
                                    signs.emplace(pages);
                                return signs->spaceAfter(last);
                            }();
                            // And before a word that begins the document's phrases wherever it stands.
                            const auto beforeWordAfterSpaces = [&] {
                                if (!wordsAfterSpaces)
                                    wordsAfterSpaces.emplace(pages);
                                return wordsAfterSpaces->spaceBefore(next.text);
                            };
                            const bool atSpace =
                                (phrases && (before->spaceDrawnAtEnd || before->endsAtSpace)) || afterSign ||
                                (phrases && beforeWordAfterSpaces()) ||
                                (beforeBrokenAtSpaces && phrases &&
                                 !(before->text.find(' ') == std::string::npos && reachesMargin(*before, margin) &&
                                   before->length >= fullLineDensity * density * lengthOf(*before) &&
                                   !mayBreakBetween(before->text, next.text)));
                            before->joinsNext =
                                !atSpace && (joinsWithoutSpace(last, first) || beginsUnderNumerator(*before, next) ||
                                             endsInOpeningBracketBeforeOtherDirection(*before, next) ||
                                             (joinsAnotherScript(last, first) && isMostlyUnspaced(before->text)) ||
                                             endsInsideWord(*before, next, margin, beforeHangulAtSpaces));
                            if (!before->joinsNext && cutAtMargin(*before, next, start, margin, beforeFull))
                                marginCuts.push_back(
                                    {before, lowerCase(lastPartOf(before->text)), lowerCase(firstPartOf(next.text)),
                                     lowerCase(withoutTail(withoutLead(before->text))),
                                     lowerCase(withoutTail(
                                         withoutLead(std::string_view(next.text).substr(0, next.text.find(' '))))),
                                     before == firstOfParagraph});
                        }
                    }
                    if (!before)
                        firstOfParagraph = &pages[on].boxes[box];
                    beforeFull = !before || reachesMargin(*before, margin);
                    before = &pages[on].boxes[box];
                    beforeBrokenAtSpaces = pages[on].phrasesBrokenAtSpaces;
                    beforeHangulAtSpaces = pages[on].hangulBrokenAtSpaces;
                    beforeGivesBreakSpaces = pages[on].breakSpacesGiven;
                }
            }
        }
    }
    const Writings written = writingsOf(pages, cuts, marginCuts, language);
    decide(cuts, written, language);
    joinAtMargin(marginCuts, written, language);
    placeBoxes(pages);
}

} // namespace ust
