/// The hyphenation patterns of one language, as the system keeps them for its office suite, read with libhyphen: where
/// the language breaks the words of a document at the end of a line. Whoever finds one owns it; any thread may ask it.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _HyphenDict;

namespace ust::platform {

class HyphenationDictionary {
public:
    /// The folder that the dictionaries of documents' languages are found in: the system's, unless a test names
    /// another before any document loads.
    static std::filesystem::path& folder();

    /// The file in `folder` for a language tag such as "de-DE": the one of its region, else the one of the language
    /// alone, else that of any region of the language. Nothing for a tag that is none or names no such file.
    static std::optional<std::filesystem::path> fileFor(std::string_view language, const std::filesystem::path& folder);
    /// The dictionary of that file for the given words (UTF-8 in lower case), nothing where there is none or it
    /// cannot be read. It tells the breaks of those words alone: it holds only the patterns that they match.
    static std::unique_ptr<HyphenationDictionary> find(std::string_view language, const std::filesystem::path& folder,
                                                       const std::vector<std::string>& words);

    ~HyphenationDictionary();
    HyphenationDictionary(const HyphenationDictionary&) = delete;
    HyphenationDictionary& operator=(const HyphenationDictionary&) = delete;

    /// Whether the language breaks the word made of the letters `before` and `after` between them: UTF-8 in lower
    /// case, as patterns are written. Nothing where it cannot tell, as for a letter that its patterns cannot spell.
    /// `shortestPart` is the fewest letters that may stand on either side of a break, 0 for as many as the language
    /// asks: patterns tell breaks nearer a word's end than their language allows, where other producers put them.
    std::optional<bool> breaksBetween(std::string_view before, std::string_view after, int shortestPart = 0) const;

private:
    HyphenationDictionary(_HyphenDict* patterns, std::string charset);

    _HyphenDict* patterns_;
    /// The fewest letters before and after a break that the language asks.
    int shortestBefore_;
    int shortestAfter_;
    /// The character set that its patterns are written in, as their file names it; empty for UTF-8.
    std::string charset_;
};

} // namespace ust::platform
