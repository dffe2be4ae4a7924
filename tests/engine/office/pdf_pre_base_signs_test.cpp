#include "office/pdf_pre_base_signs.h"

#include <gmock/gmock.h>

#include <string>

namespace ust {
namespace {

/// A Lao tone mark given before the niggahita that it stands over goes after it, in one glyph or two; one given
/// before the niggahita and aa of the sign am, or after the niggahita already, keeps its place.
TEST(PdfGlyphTexts, PutALaoToneMarkAfterTheNiggahitaThatItStandsOver) {
    const struct {
        std::u32string given;
        bool oneGlyph;
        std::u32string read;
    } cases[] = {
        {U"\u0E95\u0EC8\u0ECD", false, U"\u0E95\u0ECD\u0EC8"},
        {U"\u0E9A\u0ECB\u0ECD\u0EA1", true, U"\u0E9A\u0ECD\u0ECB\u0EA1"},
        {U"\u0E99\u0EC9\u0ECD\u0EB2", false, U"\u0E99\u0EC9\u0ECD\u0EB2"},
        {U"\u0E95\u0ECD\u0EC8", false, U"\u0E95\u0ECD\u0EC8"},
    };
    for (const auto& [given, oneGlyph, read] : cases) {
        std::vector<platform::PdfCharacter> characters;
        for (std::size_t at = 0; at < given.size(); ++at)
            characters.push_back({.code = given[at], .continuesGlyph = oneGlyph && at == 2});
        EXPECT_EQ(holdsGlyphTextsToMend(characters, 0), given != read) << testing::PrintToString(given);
        mendGlyphTexts(characters, 0);
        std::u32string mended;
        for (const platform::PdfCharacter& character : characters)
            mended.push_back(character.code);
        EXPECT_EQ(mended, read) << testing::PrintToString(given);
        // The glyph still begins with its first letter.
        EXPECT_EQ(characters[2].continuesGlyph, oneGlyph);
    }
}

} // namespace
} // namespace ust
