#include "platform/pdf_text_map.h"

#include "platform/pdf_file.h"
#include "support/pdf_builder.h"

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

/// A page of one line in Courier, whose glyphs from code 128 on are named by `names` and given text by `map`.
std::string pageInCourier(const std::string& names, const std::string& map, const std::string& codes) {
    const std::string cmap = "/CIDInit/ProcSet findresource begin 12 dict begin begincmap/CMapName/Named def "
                             "1 begincodespacerange<00><FF>endcodespacerange " +
                             map + " endcmap CMapName currentdict/CMap defineresource pop end end";
    const std::string drawing = "BT/T 10 Tf 72 700 Td<" + codes + ">Tj ET";
    const std::vector<std::string> objects{
        "<</Type/Catalog/Pages 2 0 R>>",
        "<</Type/Pages/Kids[3 0 R]/Count 1>>",
        "<</Type/Page/Parent 2 0 R/MediaBox[0 0 612 792]/Resources<</Font<</T 4 0 R>>>>/Contents 6 0 R>>",
        "<</Type/Font/Subtype/Type1/BaseFont/Courier/Encoding<</Differences[128" + names + "]>>/ToUnicode 5 0 R>>",
        "<</Length " + std::to_string(cmap.size()) + ">>stream\n" + cmap + "\nendstream",
        "<</Length " + std::to_string(drawing.size()) + ">>stream\n" + drawing + "\nendstream"};
    return test::fileOfObjects(objects, "/Root 1 0 R");
}

/// In a font of text, as Courier is, a glyph that its text map gives no letters, only a character of private use, is
/// read by its name, and a kashida, which stretches an Arabic word, is read as nothing; every other glyph as the map or
/// its name gives it, but for a glyph that the name alone tells.
TEST(PdfTextMap, ReadsAGlyphOfAFontOfTextByItsNameWhereItsTextTellsNoLetters) {
    const struct {
        const char* map;
        const char* codes;
        std::u32string read;
    } cases[] = {
        {"1 beginbfchar<80><E000>endbfchar", "41808142", U"AfiB"},
        {"1 beginbfchar<80><0066>endbfchar", "41808142", U"AfB"},
        {"1 beginbfchar<82><0627>endbfchar", "41828142", U"A\u0627B"},
        // TeX's bar of a map's arrow, which its text map leaves out, is read as the map's sign.
        {"1 beginbfchar<80><E000>endbfchar", "4183", U"A\u21A6"},
    };
    for (const auto& [map, codes, expected] : cases) {
        auto opened = PdfFile::openContents(pageInCourier("/fi/uni0640/uni062D/mapstochar", map, codes), "");
        const PdfPageText page = std::get<PdfFile>(opened).readPage(0).value();
        std::u32string read;
        for (const PdfWord& word : page.words) {
            for (const PdfCharacter& character : word.characters)
                read += character.code;
        }
        EXPECT_EQ(read, expected) << map << " " << codes;
    }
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

TEST(PdfTextMap, ReadsTheLettersThatAGlyphsNameTells) {
    const std::pair<const char*, std::u32string> names[] = {
        {"fi", U"fi"},
        {"ffl", U"ffl"},
        {"f_f_i", U"ffi"},
        {"f_l.alt", U"fl"},
        {"uniFB01", U"\uFB01"},
        {"uni00660069", U"fi"},
        {"u1F600", U"\U0001F600"},
        {"T_h", U"Th"},
        {"a", U"a"},
        // Names that tell no letters, or a part of which tells none.
        {"a28", U""},
        {"space", U""},
        {"f_a28", U""},
        {"uniD800", U""},
        {"uni00G6", U""},
        // Glyph names write their hexadecimal digits in capitals.
        {"uni00e9", U""},
        {"u110000", U""},
        {".notdef", U""},
        {"", U""},
    };
    for (const auto& [name, letters] : names)
        EXPECT_EQ(lettersOfGlyphName(name), letters) << name;
}

TEST(PdfTextMap, ReadsTheSlotsOfTexsT1EncodingWhereTheyAreNeitherAsciiNorLatin1) {
    const std::pair<unsigned, std::u32string> slots[] = {
        {13, U"\u201A"},
        {21, U"\u2013"},
        {28, U"fi"},
        {31, U"ffl"},
        // The first and last of the letters that Latin-1 lacks, and the signs after them.
        {128, U"\u0102"},
        {138, U"\u0141"},
        {185, U"\u017A"},
        {191, U"\u00A3"},
        // Latin-1's letters, and where the encoding parts from them.
        {192, U"\u00C0"},
        {215, U"\u0152"},
        {223, U"SS"},
        {233, U"\u00E9"},
        {247, U"\u0153"},
        {255, U"\u00DF"},
        // An accent alone, the compound word mark, and ASCII.
        {0, U""},
        {12, U""},
        {23, U""},
        {32, U""},
        {97, U""},
        {127, U""},
        {256, U""},
    };
    for (const auto& [code, text] : slots)
        EXPECT_EQ(textOfTexBitmapSlot(code), text) << code;
}

TEST(PdfTextMap, ReadsTexsBigSymbolsByTheirNames) {
    const std::pair<const char*, std::optional<std::u32string_view>> names[] = {
        // A delimiter in each of its four sizes, and the first and last stems.
        {"parenleftbig", U"("},
        {"bracketrightBig", U"]"},
        {"braceleftbigg", U"{"},
        {"angbracketrightBigg", U"\u27E9"},
        {"angbracketleftbig", U"\u27E8"},
        {"floorleftBig", U"\u230A"},
        {"ceilingrightbigg", U"\u2309"},
        {"backslashbig", U"\\"},
        {"slashBigg", U"/"},
        {"radicalbig", U"\u221A"},
        // An operator in its two forms.
        {"summationtext", U"\u2211"},
        {"integraldisplay", U"\u222B"},
        {"contintegraltext", U"\u222E"},
        {"circleplusdisplay", U"\u2A01"},
        {"unionsqtext", U"\u2A06"},
        {"uniontext", U"\u22C3"},
        {"unionmultidisplay", U"\u2A04"},
        {"logicalordisplay", U"\u22C1"},
        // A tall bracket's top reads as it, its other pieces as nothing; a radical's bottom as its sign.
        {"parenlefttp", U"("},
        {"bracerighttp", U"}"},
        {"braceleftmid", U""},
        {"parenrightex", U""},
        {"bracketleftbt", U""},
        {"braceex", U""},
        {"radicalbt", U"\u221A"},
        {"radicalvertex", U""},
        // Not these glyphs: a stem or a size alone, another size, the bars that every size stacks, the wide accents,
        // a size written in other letters, and names of text.
        {"parenleft", std::nullopt},
        {"summation", std::nullopt},
        {"big", std::nullopt},
        {"parenleftBIG", std::nullopt},
        {"summationbig", std::nullopt},
        {"parenlefttext", std::nullopt},
        {"vextendsingle", std::nullopt},
        {"hatwide", std::nullopt},
        {"arrowvertex", std::nullopt},
        {"a", std::nullopt},
        {"quoteright", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [name, text] : names)
        EXPECT_EQ(textOfTexBigSymbol(name), text) << name;
}

/// TeX's names of glyphs of mathematics that the glyph list lacks, or reads as characters of private use; none for the
/// list's own names, a name's form after a point, or a near name.
TEST(TexMathGlyph, ReadsTheNamesTheGlyphListLacks) {
    const std::pair<std::string_view, std::optional<std::u32string_view>> names[] = {
        {"Digamma", U"\u03DD"},   {"rho1", U"\u03F1"},      {"pi1", U"\u03D6"},      {"epsilon1", U"\u03F5"},
        {"floorleft", U"\u230A"}, {"oneoldstyle", U"1"},    {"dotlessj", U"\u0237"}, {"zerooldstyle", U"0"},
        {"rho", std::nullopt},    {"theta1", std::nullopt}, {"phi1", std::nullopt},  {"rho1.alt", std::nullopt},
        {"rho2", std::nullopt},   {"", std::nullopt},
    };
    for (const auto& [name, text] : names)
        EXPECT_EQ(textOfTexMathGlyph(name), text) << name;
}

} // namespace
} // namespace ust::platform
