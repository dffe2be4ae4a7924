/// Text as a search compares it, so that what a reader types or pastes finds what a book holds however either spells
/// it: the compatibility forms of Unicode and its canonical orders as one (a compatibility ideograph as its
/// ideograph, a letter with its marks in any order), letter case ignored in every script, and each curly quote,
/// apostrophe or dash as its plain form, as a PDF page and a keyboard give them, any run of white space as one space,
/// as a line break or a tab pasted from a page reads, white space before a comma, a full stop, a closing bracket or
/// another mark that closes what comes before as nothing, as a reading leaves it out, and white space between Chinese
/// or Japanese and a Latin letter or a digit as nothing, as writers type it or leave it out and typesetters draw it or
/// set a narrower gap alone. Any thread; a folding is owned by its caller.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ust {

class SearchFolding {
public:
    /// Folds `text`, keeping where each of its bytes came from. Of ASCII whose white space is single spaces it holds
    /// the text lower-cased.
    void fold(std::string_view text);

    const std::string& folded() const { return folded_; }

    /// Where the folded bytes from `start` to `end` came from in the text: from the start of the piece that gave the
    /// first to the end of the piece that gave the last, a piece being as little of the text as folds on its own.
    std::pair<std::size_t, std::size_t> sourceOf(std::size_t start, std::size_t end) const;

    /// Whether white space between two folded texts, one after the other, folds to nothing, as it does between Chinese
    /// or Japanese and a Latin word or a number.
    static bool spaceFoldsAwayBetween(std::string_view before, std::string_view after);

private:
    void foldPiece(std::u16string_view piece, std::size_t sourceStart, std::size_t sourceEnd);

    std::string folded_;
    /// For each folded byte, where its piece starts and ends in the text; empty where each byte stands for its own.
    std::vector<std::uint32_t> starts_;
    std::vector<std::uint32_t> ends_;
    std::u16string piece_;
    std::u16string pieceFolded_;
};

} // namespace ust
