#include "platform/hyphenation_dictionary.h"

#include "foundation/text.h"
#include "foundation/utf8.h"

#include <hyphen.h>
#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <span>
#include <unordered_set>
#include <vector>

namespace ust::platform {
namespace {

/// Where the system's office suite and other programs find them.
constexpr const char* systemFolder = "/usr/share/hyphen";

/// libhyphen matches its patterns on words of up to this many bytes.
constexpr std::size_t longestWord = 100;

/// The fewest letters before and after a break where the patterns name none.
constexpr int defaultShortestPart = 2;

/// The hash of a text that grows by a byte at a time (Fowler, Noll and Vo's FNV-1a).
struct Fnv {
    std::uint64_t hash = 14695981039346656037ULL;

    Fnv& add(char c) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
        return *this;
    }
};

/// Hashes of the beginnings of patterns, each marked once a word is found to hold it: a table open to its next free
/// place, kept at most half full.
class PatternBeginnings {
public:
    void add(std::uint64_t hash) {
        if (2 * (count_ + 1) > hashes_.size())
            grow();
        const std::size_t at = placeOf(hash);
        if (states_[at] == State::Free) {
            hashes_[at] = hash;
            states_[at] = State::Held;
            ++count_;
        }
    }

    /// Marks it where it begins a pattern; whether it does.
    bool reach(std::uint64_t hash) {
        if (count_ == 0)
            return false;
        const std::size_t at = placeOf(hash);
        if (states_[at] == State::Free)
            return false;
        states_[at] = State::Reached;
        return true;
    }

    bool reached(std::uint64_t hash) const { return count_ > 0 && states_[placeOf(hash)] == State::Reached; }

private:
    enum class State : std::uint8_t { Free, Held, Reached };

    /// Where it stands, or the free place where it would. The high bits of the hash spread best.
    std::size_t placeOf(std::uint64_t hash) const {
        const std::size_t mask = hashes_.size() - 1;
        std::size_t at = static_cast<std::size_t>((hash * 0x9E3779B97F4A7C15ULL) >> shift_) & mask;
        while (states_[at] != State::Free && hashes_[at] != hash)
            at = (at + 1) & mask;
        return at;
    }

    void grow() {
        std::vector<std::uint64_t> hashes = std::move(hashes_);
        std::vector<State> states = std::move(states_);
        const std::size_t size = std::max<std::size_t>(1024, 2 * hashes.size());
        hashes_.assign(size, 0);
        states_.assign(size, State::Free);
        shift_ = 64 - std::countr_zero(size);
        for (std::size_t at = 0; at < hashes.size(); ++at) {
            if (states[at] != State::Free) {
                const std::size_t place = placeOf(hashes[at]);
                hashes_[place] = hashes[at];
                states_[place] = states[at];
            }
        }
    }

    std::vector<std::uint64_t> hashes_;
    std::vector<State> states_;
    std::size_t count_ = 0;
    int shift_ = 64;
};

bool isAsciiLetters(std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, [](char c) { return isAsciiAlphanumeric(c) && !isDigit(c); });
}

bool isDigits(std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, [](char c) { return isDigit(c); });
}

std::string toUpper(std::string_view text) {
    std::string upper(text);
    std::ranges::transform(upper, upper.begin(), [](char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; });
    return upper;
}

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

/// One that stops at a letter that the character set lacks, rather than putting another in its place.
Converter converterTo(const std::string& charset) {
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(charset.c_str(), &status));
    if (U_FAILURE(status))
        return nullptr;
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    return U_SUCCESS(status) ? std::move(converter) : nullptr;
}

std::optional<std::string> encoded(std::string_view utf8, const std::string& charset) {
    if (charset.empty())
        return std::string(utf8);
    UErrorCode status = U_ZERO_ERROR;
    std::vector<UChar> utf16(utf8.size() + 1);
    std::int32_t length = 0;
    u_strFromUTF8(utf16.data(), static_cast<std::int32_t>(utf16.size()), &length, utf8.data(),
                  static_cast<std::int32_t>(utf8.size()), &status);
    const Converter converter = converterTo(charset);
    if (U_FAILURE(status) || !converter)
        return std::nullopt;
    // No character set that patterns are written in takes more than four bytes for a letter.
    std::string bytes(4 * static_cast<std::size_t>(length) + 1, '\0');
    const std::int32_t written = ucnv_fromUChars(converter.get(), bytes.data(), static_cast<std::int32_t>(bytes.size()),
                                                 utf16.data(), length, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    bytes.resize(static_cast<std::size_t>(written));
    return bytes;
}

} // namespace

std::filesystem::path& HyphenationDictionary::folder() {
    static std::filesystem::path folder = systemFolder;
    return folder;
}

std::optional<std::filesystem::path> HyphenationDictionary::fileFor(std::string_view language,
                                                                    const std::filesystem::path& folder) {
    // Only subtags of letters or digits make the name, so that it never names a file outside the folder.
    const std::vector<std::string_view> subtags = tokenize(language, "-_");
    constexpr std::size_t longestSubtag = 8;
    if (!isAsciiLetters(subtags[0]) || subtags[0].size() < 2 || subtags[0].size() > longestSubtag)
        return std::nullopt;
    const std::string name = "hyph_" + toLower(subtags[0]);
    // The region follows the language and its script; a single letter begins the tag's extensions.
    std::string region;
    for (std::string_view subtag : std::span(subtags).subspan(1)) {
        if (subtag.size() == 1)
            break;
        if ((subtag.size() == 2 && isAsciiLetters(subtag)) || (subtag.size() == 3 && isDigits(subtag))) {
            region = toUpper(subtag);
            break;
        }
    }

    std::error_code error;
    for (const std::string& candidate :
         {region.empty() ? std::string() : name + "_" + region + ".dic", name + ".dic"}) {
        if (!candidate.empty() && std::filesystem::is_regular_file(folder / candidate, error))
            return folder / candidate;
    }
    std::vector<std::filesystem::path> regions;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string file = entry->path().filename().string();
        if (file.starts_with(name + "_") && file.ends_with(".dic") && entry->is_regular_file(error))
            regions.push_back(entry->path());
    }
    if (regions.empty())
        return std::nullopt;
    return *std::ranges::min_element(regions);
}

std::unique_ptr<HyphenationDictionary> HyphenationDictionary::find(std::string_view language,
                                                                   const std::filesystem::path& folder,
                                                                   const std::vector<std::string>& words) {
    const auto file = fileFor(language, folder);
    if (!file)
        return nullptr;
    std::ifstream stream(*file, std::ios::binary);
    if (!stream)
        return nullptr;
    const std::string contents((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    // The first line names the character set, in which the words are matched as the patterns are written.
    const std::size_t firstLine = std::min(contents.find('\n'), contents.size());
    std::string charset(trimmed(std::string_view(contents).substr(0, firstLine)));
    if (charset == "UTF-8")
        charset.clear();
    else if (!converterTo(charset))
        return nullptr;

    // libhyphen takes seconds to read the many patterns of some languages, and most match none of the words: those
    // are left out. A pattern matches where its letters stand in a word, "." marking the word's ends, and where
    // compounds' parts are read apart, any piece may be a part with marks of its own. The beginnings of the patterns
    // are noted as their hashes, and each piece of a word that is one marks it: two pieces that share a hash only keep
    // a pattern more, which leads no word elsewhere. A piece that begins no pattern begins no longer piece that does,
    // so each word is read from each of its places only as far as some pattern goes with it, however many words the
    // document asks for.
    struct Entry {
        std::string_view text;
        /// Its letters without the digits between them, up to any spelling that a break changes.
        std::string letters;
        bool keyword;
    };
    std::vector<Entry> entries;
    PatternBeginnings beginnings;
    for (const std::string_view line : tokenize(std::string_view(contents).substr(firstLine), "\n")) {
        const std::string_view entry = trimmed(line);
        if (entry.empty() || entry.front() == '%' || entry.front() == '#')
            continue;
        // A keyword and its values, such as the least letters on either side of a break, or the start of the patterns
        // for the parts of compounds.
        if (entry.front() >= 'A' && entry.front() <= 'Z') {
            entries.push_back({entry, {}, true});
            continue;
        }
        std::string letters;
        Fnv beginning;
        for (const char c : entry.substr(0, entry.find('/'))) {
            if (!isDigit(c)) {
                letters += c;
                beginnings.add(beginning.add(c).hash);
            }
        }
        entries.push_back({entry, std::move(letters), false});
    }
    const bool parts = contents.find("\nNEXTLEVEL") != std::string::npos;
    beginnings.reach(Fnv().add('.').hash);
    for (const std::string& word : std::unordered_set<std::string>(words.begin(), words.end())) {
        const auto bytes = encoded(word, charset);
        if (!bytes || bytes->size() > longestWord)
            continue;
        const std::string whole = "." + *bytes + ".";
        for (std::size_t start = 0; start < whole.size(); ++start) {
            Fnv piece;
            Fnv marked = Fnv().add('.');
            bool pieceGoesOn = true;
            bool markedGoesOn = parts;
            for (std::size_t at = start; at < whole.size() && (pieceGoesOn || markedGoesOn); ++at) {
                const char c = whole[at];
                pieceGoesOn = pieceGoesOn && beginnings.reach(piece.add(c).hash);
                if (!parts || c == '.')
                    continue;
                markedGoesOn = markedGoesOn && beginnings.reach(marked.add(c).hash);
                if (pieceGoesOn)
                    beginnings.reach(Fnv(piece).add('.').hash);
                if (markedGoesOn)
                    beginnings.reach(Fnv(marked).add('.').hash);
            }
        }
    }
    std::string kept(std::string_view(contents).substr(0, firstLine));
    kept += '\n';
    // It takes at each place the values of the longest pattern that it has read up to there, not of every pattern that
    // ends there. So the beginnings of the longer patterns that the words reach stay, without their values, to lead
    // each word through the same places as the whole file would.
    std::unordered_set<std::string> levelPatterns;
    std::unordered_set<std::string> levelBeginnings;
    const auto endLevel = [&] {
        for (const std::string& beginning : levelBeginnings) {
            if (!levelPatterns.contains(beginning))
                kept.append(beginning).append("\n");
        }
        levelPatterns.clear();
        levelBeginnings.clear();
    };
    for (Entry& entry : entries) {
        if (entry.keyword) {
            if (entry.text.starts_with("NEXTLEVEL"))
                endLevel();
            kept.append(entry.text).append("\n");
            continue;
        }
        std::size_t reached = 0;
        for (Fnv beginning;
             reached < entry.letters.size() && beginnings.reached(beginning.add(entry.letters[reached]).hash);)
            ++reached;
        if (reached == entry.letters.size()) {
            kept.append(entry.text).append("\n");
            levelPatterns.insert(std::move(entry.letters));
        } else if (reached > 0) {
            levelBeginnings.insert(entry.letters.substr(0, reached));
        }
    }
    endLevel();

    FILE* patternFile = fmemopen(kept.data(), kept.size(), "r");
    HyphenDict* patterns = patternFile ? hnj_hyphen_load_file(patternFile) : nullptr;
    if (patternFile)
        std::fclose(patternFile);
    if (!patterns)
        return nullptr;
    return std::unique_ptr<HyphenationDictionary>(new HyphenationDictionary(patterns, std::move(charset)));
}

HyphenationDictionary::HyphenationDictionary(HyphenDict* patterns, std::string charset)
    : patterns_(patterns), shortestBefore_(patterns->lhmin > 0 ? patterns->lhmin : defaultShortestPart),
      shortestAfter_(patterns->rhmin > 0 ? patterns->rhmin : defaultShortestPart), charset_(std::move(charset)) {
    // libhyphen takes the larger of the least letters asked and those of the patterns: the patterns' own are asked
    // for each word instead.
    patterns_->lhmin = 1;
    patterns_->rhmin = 1;
}

HyphenationDictionary::~HyphenationDictionary() {
    hnj_hyphen_free(patterns_);
}

std::optional<bool> HyphenationDictionary::breaksBetween(std::string_view before, std::string_view after,
                                                         int shortestPart) const {
    const std::size_t letters = utf8_bytePositionToCharacterPosition(before);
    const auto word = encoded(std::string(before) + std::string(after), charset_);
    if (letters == 0 || after.empty() || !word || word->size() > longestWord)
        return std::nullopt;
    // An odd number for a letter marks a break after it. libhyphen counts letters, not the bytes of UTF-8.
    std::vector<char> breaks(word->size() + 5, '\0');
    char** replacements = nullptr;
    int* positions = nullptr;
    int* cuts = nullptr;
    // The compounds' parts keep the least letters of the patterns.
    const int failed =
        hnj_hyphen_hyphenate3(patterns_, word->data(), static_cast<int>(word->size()), breaks.data(), nullptr,
                              &replacements, &positions, &cuts, shortestPart > 0 ? shortestPart : shortestBefore_,
                              shortestPart > 0 ? shortestPart : shortestAfter_, 0, 0);
    // Patterns that spell a word otherwise where it breaks, as some languages do, name what changes.
    if (replacements) {
        for (std::size_t at = 0; at < word->size(); ++at)
            std::free(replacements[at]);
        std::free(replacements);
    }
    std::free(positions);
    std::free(cuts);
    if (failed)
        return std::nullopt;
    return (breaks[letters - 1] & 1) != 0;
}

} // namespace ust::platform
