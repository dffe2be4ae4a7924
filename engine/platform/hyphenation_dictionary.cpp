#include "platform/hyphenation_dictionary.h"

#include "foundation/text.h"
#include "foundation/utf8.h"

#include <hyphen.h>
#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <span>
#include <vector>

namespace ust::platform {
namespace {

/// Where the system's office suite and other programs find them.
constexpr const char* systemFolder = "/usr/share/hyphen";

/// libhyphen matches its patterns on words of up to this many bytes.
constexpr std::size_t longestWord = 100;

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

std::shared_ptr<const HyphenationDictionary> HyphenationDictionary::find(std::string_view language,
                                                                         const std::filesystem::path& folder) {
    const auto file = fileFor(language, folder);
    if (!file)
        return nullptr;
    // Reading a large dictionary takes libhyphen seconds, so each is read once for the process.
    static std::mutex mutex;
    static std::map<std::filesystem::path, std::shared_ptr<const HyphenationDictionary>> read;
    const std::lock_guard lock(mutex);
    if (const auto known = read.find(*file); known != read.end())
        return known->second;
    std::shared_ptr<const HyphenationDictionary>& dictionary = read[*file];
    HyphenDict* patterns = hnj_hyphen_load(file->c_str());
    if (!patterns)
        return nullptr;
    // The first line of the file names the character set; libhyphen only notes whether it is UTF-8.
    std::string charset =
        patterns->utf8 ? std::string() : std::string(patterns->cset, strnlen(patterns->cset, MAX_NAME));
    if (!charset.empty() && !converterTo(charset)) {
        hnj_hyphen_free(patterns);
        return nullptr;
    }
    dictionary.reset(new HyphenationDictionary(patterns, std::move(charset)));
    return dictionary;
}

HyphenationDictionary::HyphenationDictionary(HyphenDict* patterns, std::string charset)
    : patterns_(patterns), charset_(std::move(charset)) {}

HyphenationDictionary::~HyphenationDictionary() {
    hnj_hyphen_free(patterns_);
}

std::optional<bool> HyphenationDictionary::breaksBetween(std::string_view before, std::string_view after) const {
    const std::size_t letters = utf8_bytePositionToCharacterPosition(before);
    const auto word = encoded(std::string(before) + std::string(after), charset_);
    if (letters == 0 || after.empty() || !word || word->size() > longestWord)
        return std::nullopt;
    // An odd number for a letter marks a break after it. libhyphen counts letters, not the bytes of UTF-8.
    std::vector<char> breaks(word->size() + 5, '\0');
    char** replacements = nullptr;
    int* positions = nullptr;
    int* cuts = nullptr;
    const int failed = hnj_hyphen_hyphenate2(patterns_, word->data(), static_cast<int>(word->size()), breaks.data(),
                                             nullptr, &replacements, &positions, &cuts);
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
