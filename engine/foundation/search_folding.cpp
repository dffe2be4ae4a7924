#include "foundation/search_folding.h"

#include "foundation/text.h"
#include "foundation/utf8.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/uscript.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>

namespace ust {
namespace {

/// The plain forms of the signs that typography and PDF text maps spell apart from what a keyboard types: a single
/// quote, an apostrophe, the Greek elision mark and a prime as "'", a double quote as '"', a hyphen or dash as "-".
char32_t plainFormOf(char32_t character) {
    switch (character) {
    case U'\u2018':
    case U'\u2019':
    case U'\u201A':
    case U'\u201B':
    case U'\u2032':
    case U'\u02BC':
    case U'\u1FBD':
    case U'\u1FBF':
        return '\'';
    case U'\u201C':
    case U'\u201D':
    case U'\u201E':
    case U'\u201F':
    case U'\u2033':
        return '"';
    case U'\u2010':
    case U'\u2011':
    case U'\u2012':
    case U'\u2013':
    case U'\u2014':
    case U'\u2212':
        return '-';
    }
    return character;
}

/// Whether the character is of Chinese or Japanese writing, which parts no words with spaces: an ideograph, a kana or a
/// sign of both kana, as the prolonged sound mark. Hangul is not, nor a sign that Korean shares with them, as "。":
/// Korean parts its words with spaces.
bool isWrittenWithoutSpaces(UChar32 character) {
    if (character < 0x2E80)
        return false;
    const auto has = [&](UScriptCode script) { return uscript_hasScript(character, script) != 0; };
    return !has(USCRIPT_HANGUL) &&
           (has(USCRIPT_HAN) || has(USCRIPT_HIRAGANA) || has(USCRIPT_KATAKANA) || has(USCRIPT_BOPOMOFO));
}

/// Whether the character is a Latin letter or a digit, of the keyboard or full width.
bool isLatinOrDigit(UChar32 character) {
    if (character < 0x80)
        return (character >= '0' && character <= '9') || ((character | 0x20) >= 'a' && (character | 0x20) <= 'z');
    if (character >= 0xFF10 && character <= 0xFF19)
        return true;
    UErrorCode status = U_ZERO_ERROR;
    return u_isalpha(character) && uscript_getScript(character, &status) == USCRIPT_LATIN && U_SUCCESS(status);
}

/// Whether white space between these two characters is dropped: between Chinese or Japanese and a Latin word or a
/// number, which a typesetter may set apart by a space or by a narrower gap alone, and a writer may type with a space
/// or without.
bool spaceBetweenTellsNothing(UChar32 before, UChar32 after) {
    return (isWrittenWithoutSpaces(before) && isLatinOrDigit(after)) ||
           (isLatinOrDigit(before) && isWrittenWithoutSpaces(after));
}

/// Whether white space between two characters folds to nothing.
bool spaceFoldsAway(UChar32 before, UChar32 after) {
    return closesWhatComesBefore(static_cast<char32_t>(after)) || spaceBetweenTellsNothing(before, after);
}

/// Whether the text holds white space that folds apart from itself: a run of more than one character, one other than
/// a space, or one after words before a mark that folds it away.
bool hasSpaceToFold(std::string_view text) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (!isSpace(text[at]))
            continue;
        const UChar32 next = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : -1;
        if (text[at] != ' ' || (next >= 0 && isSpace(static_cast<char>(next))) ||
            (at > 0 && next >= 0 && closesWhatComesBefore(static_cast<char32_t>(next))))
            return true;
    }
    return false;
}

const UNormalizer2* compatibilityCaseFolding() {
    static const UNormalizer2* const folding = [] {
        UErrorCode status = U_ZERO_ERROR;
        const UNormalizer2* normalizer = unorm2_getNFKCCasefoldInstance(&status);
        return U_SUCCESS(status) ? normalizer : nullptr;
    }();
    return folding;
}

} // namespace

void SearchFolding::fold(std::string_view text) {
    folded_.clear();
    starts_.clear();
    ends_.clear();
    const UNormalizer2* folding = compatibilityCaseFolding();
    if (!folding || (std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; }) &&
                     !hasSpaceToFold(text))) {
        folded_.resize(text.size());
        std::ranges::transform(text, folded_.begin(), [](char c) { return toLower(c); });
        return;
    }
    folded_.reserve(text.size());
    starts_.reserve(text.size());
    ends_.reserve(text.size());
    piece_.clear();
    std::size_t pieceStart = 0;
    // The character before, white space aside; -1 where there is none or it begins no character.
    UChar32 previous = -1;
    for (std::int32_t at = 0, size = static_cast<std::int32_t>(text.size()); at < size;) {
        const std::int32_t start = at;
        UChar32 character = 0;
        U8_NEXT(text.data(), at, size, character);
        // A run of white space of any kind is one space, as a line break pasted from a page or the spaces of a
        // justified line are to the reader, or nothing before a comma, a full stop or a closing bracket and between
        // Chinese or Japanese and a Latin word or a number.
        if (character >= 0 && u_isUWhiteSpace(character)) {
            std::int32_t past = at;
            UChar32 following = -1;
            while (past < size) {
                std::int32_t after = past;
                U8_NEXT(text.data(), after, size, following);
                if (following < 0 || !u_isUWhiteSpace(following))
                    break;
                past = after;
            }
            if (!piece_.empty())
                foldPiece(piece_, pieceStart, static_cast<std::size_t>(start));
            piece_.clear();
            if (past == size || following < 0 || previous < 0 || !spaceFoldsAway(previous, following)) {
                folded_ += ' ';
                starts_.push_back(static_cast<std::uint32_t>(start));
                ends_.push_back(static_cast<std::uint32_t>(past));
            }
            pieceStart = static_cast<std::size_t>(past);
            at = past;
            continue;
        }
        previous = character;
        // A byte that begins no character stands for itself, as the end of a text cut within a character does.
        if (character < 0) {
            if (!piece_.empty())
                foldPiece(piece_, pieceStart, static_cast<std::size_t>(start));
            piece_.clear();
            folded_.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(at - start)));
            for (std::int32_t byte = start; byte < at; ++byte) {
                starts_.push_back(static_cast<std::uint32_t>(byte));
                ends_.push_back(static_cast<std::uint32_t>(byte + 1));
            }
            pieceStart = static_cast<std::size_t>(at);
            continue;
        }
        character = static_cast<UChar32>(plainFormOf(static_cast<char32_t>(character)));
        // A piece ends where the next character folds apart from what stands before it.
        if (!piece_.empty() && unorm2_hasBoundaryBefore(folding, character)) {
            foldPiece(piece_, pieceStart, static_cast<std::size_t>(start));
            piece_.clear();
            pieceStart = static_cast<std::size_t>(start);
        }
        UChar units[2];
        std::int32_t length = 0;
        U16_APPEND_UNSAFE(units, length, character);
        piece_.append(units, static_cast<std::size_t>(length));
    }
    if (!piece_.empty())
        foldPiece(piece_, pieceStart, text.size());
}

void SearchFolding::foldPiece(std::u16string_view piece, std::size_t sourceStart, std::size_t sourceEnd) {
    const UNormalizer2* folding = compatibilityCaseFolding();
    UErrorCode status = U_ZERO_ERROR;
    // A compatibility form may stand for many characters, as a ligature of Arabic words does.
    pieceFolded_.resize(std::max<std::size_t>(piece.size() * 4, 32));
    std::int32_t length =
        unorm2_normalize(folding, piece.data(), static_cast<std::int32_t>(piece.size()), pieceFolded_.data(),
                         static_cast<std::int32_t>(pieceFolded_.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        pieceFolded_.resize(static_cast<std::size_t>(length));
        length = unorm2_normalize(folding, piece.data(), static_cast<std::int32_t>(piece.size()), pieceFolded_.data(),
                                  length, &status);
    }
    const std::size_t before = folded_.size();
    if (U_FAILURE(status))
        length = 0;
    for (std::int32_t at = 0; at < length;) {
        UChar32 character = 0;
        U16_NEXT(pieceFolded_.data(), at, length, character);
        appendUtf8(folded_, static_cast<char32_t>(character));
    }
    starts_.insert(starts_.end(), folded_.size() - before, static_cast<std::uint32_t>(sourceStart));
    ends_.insert(ends_.end(), folded_.size() - before, static_cast<std::uint32_t>(sourceEnd));
}

std::pair<std::size_t, std::size_t> SearchFolding::sourceOf(std::size_t start, std::size_t end) const {
    if (starts_.empty())
        return {start, end};
    if (start >= starts_.size())
        return {ends_.empty() ? 0 : ends_.back(), ends_.empty() ? 0 : ends_.back()};
    // An empty match stands before the piece that holds its place.
    return {starts_[start], end > start ? ends_[end - 1] : starts_[start]};
}

bool SearchFolding::spaceFoldsAwayBetween(std::string_view before, std::string_view after) {
    if (before.empty() || after.empty())
        return false;
    UChar32 last = -1;
    UChar32 first = -1;
    std::int32_t end = static_cast<std::int32_t>(before.size());
    U8_PREV(before.data(), 0, end, last);
    std::int32_t start = 0;
    U8_NEXT(after.data(), start, static_cast<std::int32_t>(after.size()), first);
    return last >= 0 && first >= 0 && spaceFoldsAway(last, first);
}

} // namespace ust
