#include "platform/pdf_text_map.h"

#include <gmock/gmock.h>

namespace ust::platform {
namespace {

std::vector<unsigned> mappedOf(const std::bitset<256>& codes) {
    std::vector<unsigned> mapped;
    for (unsigned code = 0; code < codes.size(); ++code) {
        if (codes[code])
            mapped.push_back(code);
    }
    return mapped;
}

TEST(PdfTextMap, TellsTheCodesThatItGivesText) {
    const struct {
        const char* map;
        std::vector<unsigned> mapped;
    } maps[] = {
        // Characters, one with two letters, and one given as a glyph's name; the code between them is left out.
        {"2 beginbfchar\n<01> <0020>\n<03> <0644 0627>\nendbfchar 1 beginbfchar <04> /alef endbfchar", {1, 3, 4}},
        // Ranges, one of a text for each code, one given with codes of two bytes; an empty text gives none.
        {"beginbfrange <10> <12> <0627> <0020> <0021> [<0628> <062A>] endbfrange", {16, 17, 18, 32, 33}},
        {"beginbfchar <05> <> endbfchar beginbfrange <06> <07> <> endbfrange", {}},
        // Past the codes of one byte, and a comment.
        {"% <09> <0041>\nbeginbfchar <0100> <0041> <FF> <0042> endbfchar", {255}},
    };
    for (const auto& [map, mapped] : maps)
        EXPECT_EQ(mappedOf(codesWithText(map)), mapped) << map;
}

TEST(PdfTextMap, TakesAMapThatCannotBeToldForOneThatGivesEveryCodeText) {
    for (const char* map : {"/Other usecmap beginbfchar <01> <0020> endbfchar", "beginbfchar <01> endbfchar",
                            "beginbfrange <01> <02> [<0020> endbfrange", "beginbfrange <01> endbfrange",
                            "beginbfrange <01> <02> endbfrange"})
        EXPECT_TRUE(codesWithText(map).all()) << map;
}

} // namespace
} // namespace ust::platform
