#include "platform/hyphenation_dictionary.h"
#include "support/folders.h"

#include <gtest/gtest.h>

namespace ust::platform {
namespace {

/// Patterns as libhyphen reads them: the character set, the least letters on either side of a break, and a digit
/// between two letters for each place, an odd one allowing a break there; "." stands for an end of the word. At each
/// place libhyphen takes the values of the longest beginning of a pattern that it has read up to there: in "burning",
/// that of "rnix", whose values are none, and not those of "n1i".
constexpr std::string_view patterns = "LEFTHYPHENMIN 2\nRIGHTHYPHENMIN 2\nn1i\nrnix5\ne1m\n% a comment\n.un1\n";

TEST(HyphenationDictionary, FindsTheFileOfTheRegionThenOfTheLanguageThenOfAnyRegion) {
    const test::TempFolder folder;
    const std::filesystem::path dictionaries = folder / "hyphen";
    for (const char* file : {"hyph_de_DE.dic", "hyph_de.dic", "hyph_pt_PT.dic", "hyph_pt_BR.dic", "hyph_sr_Latn.dic"})
        test::writeFile(dictionaries / file, "");
    test::writeFile(dictionaries / "hyph_en_US.dic/oops", "");
    // What a tag that makes a path of its own would reach.
    test::writeFile(dictionaries / "hyph_x/hyph_fr.dic", "");
    test::writeFile(dictionaries / "fr.dic", "");
    const std::pair<const char*, const char*> cases[] = {
        {"de-DE", "hyph_de_DE.dic"},
        {"de-AT", "hyph_de.dic"},
        {"de", "hyph_de.dic"},
        {"DE_de", "hyph_de_DE.dic"},
        // A script and a variant stand between the language and its region, an extension after it.
        {"de-Latn-DE-1996", "hyph_de_DE.dic"},
        {"de-x-DE", "hyph_de.dic"},
        {"pt", "hyph_pt_BR.dic"},
        {"pt-AO", "hyph_pt_BR.dic"},
        {"sr", "hyph_sr_Latn.dic"},
        // None, a folder of that name, and a tag that would make a path of its own.
        {"fr-FR", nullptr},
        {"en-US", nullptr},
        {"", nullptr},
        {"-DE", nullptr},
        {"d", nullptr},
        {"x/../fr", nullptr},
        {"de-../../DE", "hyph_de.dic"},
    };
    for (const auto& [language, file] : cases) {
        const auto found = HyphenationDictionary::fileFor(language, dictionaries);
        EXPECT_EQ(found, file ? std::optional(dictionaries / file) : std::nullopt) << language;
    }
    EXPECT_EQ(HyphenationDictionary::fileFor("de", folder / "missing"), std::nullopt);
}

TEST(HyphenationDictionary, BreaksWhereItsPatternsAllowInTheCharacterSetTheyAreWrittenIn) {
    const test::TempFolder folder;
    folder.write("hyph_en.dic", "UTF-8\n" + std::string(patterns) +
                                    "\xC3\xB3"
                                    "1l\n");
    // The same letter "ó" in the one byte that Latin-1 gives it.
    folder.write("hyph_pl.dic", "ISO8859-1\n" + std::string(patterns) +
                                    "\xF3"
                                    "1l\n");
    folder.write("hyph_xx.dic", "NO-SUCH-SET\n" + std::string(patterns));
    EXPECT_EQ(HyphenationDictionary::find("xx", folder.path(), {"tanning"}), nullptr);
    EXPECT_EQ(HyphenationDictionary::find("fr", folder.path(), {"tanning"}), nullptr);

    const std::string longWord(200, 'i');
    const struct {
        const char* language;
        const char* before;
        const char* after;
        std::optional<bool> breaks;
    } cases[] = {
        {"en", "tann", "ing", true},
        // As the whole file has it, though the word is read with the patterns that it matches alone.
        {"en", "burn", "ing", false},
        {"en", "un", "do", true},
        {"en", "re", "enter", false},
        // The patterns allow it, but not a single letter before the break.
        {"en", "e", "mail", false},
        {"en", "tanni", "ng", false},
        {"en", "z\xC3\xB3", "lo", true},
        {"pl", "z\xC3\xB3", "lo", true},
        {"pl", "tann", "ing", true},
        // "ł" is no letter of Latin-1.
        {"pl", "z\xC5\x82\xC3\xB3", "lo", std::nullopt},
        {"en", "", "ing", std::nullopt},
        {"en", "tann", "", std::nullopt},
        {"en", "tann", longWord.c_str(), std::nullopt},
    };
    // Each read for its word alone, as it holds only the patterns that its words match.
    for (const auto& [language, before, after, breaks] : cases) {
        const auto dictionary =
            HyphenationDictionary::find(language, folder.path(), {std::string(before) + std::string(after)});
        ASSERT_NE(dictionary, nullptr) << language;
        EXPECT_EQ(dictionary->breaksBetween(before, after), breaks) << language << " " << before << "|" << after;
    }
}

TEST(HyphenationDictionary, KeepsThePatternsThatMatchTheEndsOfACompoundsParts) {
    // The patterns before NEXTLEVEL part a compound, here "self" from what follows it; those after it break each part
    // as a word of its own, with ends of its own that the whole word does not show.
    const test::TempFolder folder;
    folder.write("hyph_xx.dic",
                 "UTF-8\nLEFTHYPHENMIN 1\nRIGHTHYPHENMIN 1\nf1s\nNEXTLEVEL\n.ship1\nse1lf.\n.sh1ip.\nm1ent\n");
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        // A part's start, its end, and both.
        {"selfship", "ment"},
        {"se", "lfshipment"},
        {"selfsh", "ip"},
    };
    for (const auto& [before, after] : cases) {
        const auto dictionary =
            HyphenationDictionary::find("xx", folder.path(), {std::string(before) + std::string(after)});
        ASSERT_NE(dictionary, nullptr);
        EXPECT_EQ(dictionary->breaksBetween(before, after), true) << before << "|" << after;
    }
}

TEST(HyphenationDictionary, TellsTheSystemsBreaksOfEnglishAndGerman) {
    struct Case {
        const char* before;
        const char* after;
        bool breaks;
        /// The fewest letters on either side of a break; 0 for as many as the language asks.
        int shortestPart = 0;
    };
    const std::pair<const char*, std::vector<Case>> languages[] = {
        // A hyphen of a compound's own falls where the language also breaks the word: only the document tells it.
        // English breaks no word before its last two letters, though its patterns tell where they would.
        {"en-US",
         {{"burn", "ing", true},
          {"self", "evident", true},
          {"re", "enter", false},
          {"e", "mail", false},
          {"record", "ed", false},
          {"record", "ed", true, 2},
          {"quick", "ly", true, 2},
          {"kind", "er", false, 2},
          {"burn", "ing", true, 2}}},
        {"de-DE",
         {{"ehemali", "ge", true},
          {"dampf", "schiff", true},
          {"b\xC3\xA4"
           "cke",
           "rei", true},
          {"us", "amerikanisch", false}}},
    };
    for (const auto& [language, cases] : languages) {
        std::vector<std::string> words;
        for (const Case& word : cases)
            words.push_back(std::string(word.before) + word.after);
        const auto dictionary = HyphenationDictionary::find(language, HyphenationDictionary::folder(), words);
        if (!dictionary) {
            GTEST_SKIP() << "the system has no hyphenation dictionary of " << language;
        }
        for (const Case& word : cases)
            EXPECT_EQ(dictionary->breaksBetween(word.before, word.after, word.shortestPart), word.breaks)
                << word.before << "|" << word.after << " " << word.shortestPart;
    }
}

} // namespace
} // namespace ust::platform
