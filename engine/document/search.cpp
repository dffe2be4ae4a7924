#include "document/search.h"

#include "document/inline_elements.h"
#include "foundation/search_folding.h"

namespace ust {
namespace {

/// Whether the text goes on in the paragraph of the text before it, as the words of an emphasis, a link or those after
/// them do: no block begins or ends between them, in the same file. A loader that tells no blocks, as those of plain
/// text, Word and PDF, makes texts of elements that stand apart, each a paragraph.
bool goesOnFrom(const Text& before, const Text& text) {
    return !text.beginsBlock && !setsBlocksApart(text.element) && text.srcFile == before.srcFile;
}

/// Whether the book puts white space between the two texts, which their contents leave out.
bool spacedFrom(const Text& before, const Text& text) {
    return before.spaceAfter || before.breaksLineAfter || text.spaceBefore || before.element == "br";
}

/// The end of a paragraph's folded texts so far, where a match may yet begin that runs on into the texts after it: as
/// many bytes as a match may hold past its first, each with the text and the byte of the text that it came from.
class OpenEnd {
public:
    explicit OpenEnd(std::string_view wanted) : wanted_(wanted), kept_(wanted.empty() ? 0 : wanted.size() - 1) {}

    void clear() {
        bytes_.clear();
        origins_.clear();
    }

    /// Joins the folded text to the end, which `goesOn` tells whether it goes on in, and gives `found(item, byte)`
    /// each match, in order, that begins before the text and runs on into it or past it, with where it begins; false
    /// where `found` stopped.
    template <class Found>
    bool join(Text& item, const SearchFolding& folding, bool goesOn, bool spaced, Found found) {
        if (!goesOn)
            clear();
        if (kept_ == 0)
            return true;
        std::string_view folded = folding.folded();
        // A space that the loader put after the words is none of the book's.
        if (item.addedSpaceAfter && folded.ends_with(' '))
            folded.remove_suffix(1);
        std::size_t from = 0;
        if (!bytes_.empty()) {
            // White space where the two texts meet folds as it does within one: one space, or none.
            Origin space{origins_.back().item, static_cast<std::uint32_t>(origins_.back().item->content.size())};
            const bool white = spaced || bytes_.back() == ' ' || folded.starts_with(' ');
            if (bytes_.back() == ' ') {
                space = origins_.back();
                bytes_.pop_back();
                origins_.pop_back();
            }
            from = folded.starts_with(' ') ? 1 : 0;
            if (white && !SearchFolding::spaceFoldsAwayBetween(bytes_, folded.substr(from))) {
                bytes_ += ' ';
                origins_.push_back(space);
            }
        }
        const std::size_t open = bytes_.size();
        // A match that begins before the text ends within as many of its bytes as the end holds.
        const bool whole = folded.size() - from <= 2 * kept_;
        append(item, folding, from, whole ? folded.size() : from + kept_);
        // A space at the end may yet fold away before the text after, so no match that ends with it is known yet.
        const bool spaceOpen = whole && !bytes_.empty() && bytes_.back() == ' ';
        const std::size_t known = bytes_.size() - (spaceOpen ? 1 : 0);
        for (std::size_t at = bytes_.find(wanted_); at < open && at + wanted_.size() <= known;
             at = bytes_.find(wanted_, at + 1)) {
            if (!found(*origins_[at].item, origins_[at].byte))
                return false;
        }
        const std::size_t keep = kept_ + ((whole ? spaceOpen : folded.ends_with(' ')) ? 1 : 0);
        if (!whole) {
            clear();
            append(item, folding, folded.size() - keep, folded.size());
        } else if (bytes_.size() > keep) {
            const auto cut = static_cast<std::ptrdiff_t>(bytes_.size() - keep);
            bytes_.erase(0, static_cast<std::size_t>(cut));
            origins_.erase(origins_.begin(), origins_.begin() + cut);
        }
        return true;
    }

private:
    struct Origin {
        Text* item;
        std::uint32_t byte;
    };

    void append(Text& item, const SearchFolding& folding, std::size_t from, std::size_t to) {
        bytes_.append(folding.folded(), from, to - from);
        for (std::size_t at = from; at < to; ++at)
            origins_.push_back({&item, static_cast<std::uint32_t>(folding.sourceOf(at, at).first)});
    }

    std::string_view wanted_;
    const std::size_t kept_;
    std::string bytes_;
    std::vector<Origin> origins_;
};

} // namespace

SearchResults searchIgnoringCase(const Document& document, std::string_view wanted) {
    constexpr std::size_t mostHits = 32769;
    SearchFolding query;
    query.fold(wanted);
    const std::string& foldedWanted = query.folded();
    SearchResults results;
    SearchFolding text;
    const auto holds = [&](std::string_view content) {
        text.fold(content);
        return text.folded().find(foldedWanted);
    };
    // One hit for each text, the first that begins in it.
    const auto keep = [&](Text& item, std::size_t from, std::size_t to) {
        if (!results.hits.empty() && results.hits.back().item == &item)
            return true;
        if (results.hits.size() == mostHits) {
            results.complete = false;
            return false;
        }
        results.hits.push_back({&item, from, to});
        return true;
    };
    // A match that runs on from a text into those after it in its paragraph is the first text's, up to its end.
    OpenEnd openEnd(foldedWanted);
    const Text* previous = nullptr;
    const auto search = [&](Text& item) {
        if (results.hits.size() == mostHits) {
            results.complete = false;
            return false;
        }
        const std::size_t start = holds(item.content);
        const bool goesOn = previous && goesOnFrom(*previous, item);
        if (!openEnd.join(item, text, goesOn, goesOn && spacedFrom(*previous, item),
                          [&](Text& at, std::size_t from) { return keep(at, from, at.content.size()); }))
            return false;
        previous = &item;
        if (start != std::string::npos) {
            const auto [from, to] = text.sourceOf(start, start + foldedWanted.size());
            return keep(item, from, to);
        }
        return true;
    };
    bool searching = true;
    // The lines of a group that waits to be made are read as they are, and only a group that holds a hit is made.
    // Each line is a paragraph, which no match runs on from or into.
    document.textIndex.forEachEntry(
        [&](Text& text) { searching = searching && search(text); },
        [&](const DeferredTexts& texts) {
            if (results.hits.size() == mostHits)
                results.complete = searching = false;
            if (!searching)
                return;
            openEnd.clear();
            previous = nullptr;
            bool hit = false;
            texts.forEachContent([&](const std::string& content) { hit = hit || holds(content) != std::string::npos; });
            if (hit)
                searching = texts.group().forEachChild<Text>(search);
        });
    return results;
}

} // namespace ust
