#include "platform/pdf_file.h"
#include "support/deflated.h"
#include "support/pdf_builder.h"
#include "support/process_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace ust {
namespace {

void put16(std::string& to, unsigned value) {
    to += static_cast<char>(value >> 8 & 0xFF);
    to += static_cast<char>(value & 0xFF);
}

void put32(std::string& to, std::uint32_t value) {
    put16(to, value >> 16);
    put16(to, value & 0xFFFF);
}

/// A TrueType program of two glyphs, the second a bar from the baseline up to one and a half times the size; where a
/// `character` is given, its map of Unicode gives it the glyph `mapped`. Its tables are followed by `padding` bytes
/// that no table holds.
std::string tallFontProgram(std::size_t padding, unsigned character = 0, unsigned mapped = 1) {
    constexpr unsigned top = 1500;
    std::string glyph;
    put16(glyph, 1);
    for (const unsigned edge : {0U, 0U, 500U, top})
        put16(glyph, edge);
    put16(glyph, 3);
    put16(glyph, 0);
    glyph += std::string(4, '\x01');
    for (const unsigned step : {0U, 500U, 0U, 0x10000U - 500U})
        put16(glyph, step);
    for (const unsigned step : {0U, 0U, top, 0U})
        put16(glyph, step);
    std::string head;
    put32(head, 0x10000);
    put32(head, 0x10000);
    put32(head, 0);
    put32(head, 0x5F0F3CF5);
    put16(head, 0);
    put16(head, 1000);
    head += std::string(16, '\0');
    for (const unsigned edge : {0U, 0U, 500U, top})
        put16(head, edge);
    put16(head, 0);
    put16(head, 8);
    put16(head, 2);
    put16(head, 0);
    put16(head, 0);
    std::string hhea;
    put32(hhea, 0x10000);
    put16(hhea, 800);
    put16(hhea, 0x10000 - 200);
    put16(hhea, 0);
    put16(hhea, 500);
    hhea += std::string(22, '\0');
    put16(hhea, 2);
    std::string maxp;
    put32(maxp, 0x10000);
    put16(maxp, 2);
    put16(maxp, 4);
    put16(maxp, 1);
    maxp += std::string(4, '\0');
    put16(maxp, 2);
    maxp += std::string(16, '\0');
    std::string hmtx;
    for (int metric = 0; metric < 2; ++metric) {
        put16(hmtx, 500);
        put16(hmtx, 0);
    }
    std::string loca;
    for (const std::size_t offset : {std::size_t{0}, std::size_t{0}, glyph.size()})
        put16(loca, static_cast<unsigned>(offset / 2));
    // A map of Unicode of a range for the character, and the range that ends every such map.
    std::string cmap;
    put16(cmap, 0);
    put16(cmap, 1);
    put16(cmap, 3);
    put16(cmap, 1);
    put32(cmap, 12);
    for (const unsigned field : {4U, 32U, 0U, 4U, 4U, 1U, 0U, character, 0xFFFFU, 0U, character, 0xFFFFU,
                                 (0x10000U + mapped - character) & 0xFFFF, 1U, 0U, 0U})
        put16(cmap, field);
    std::vector<std::pair<const char*, std::string*>> tables = {{"glyf", &glyph}, {"head", &head}, {"hhea", &hhea},
                                                                {"hmtx", &hmtx},  {"loca", &loca}, {"maxp", &maxp}};
    if (character != 0)
        tables.insert(tables.begin(), {"cmap", &cmap});
    std::string program;
    put32(program, 0x10000);
    put16(program, static_cast<unsigned>(tables.size()));
    put16(program, 64);
    put16(program, 2);
    put16(program, static_cast<unsigned>(tables.size()) * 16 - 64);
    std::size_t offset = 12 + 16 * tables.size();
    for (const auto& [tag, table] : tables) {
        program += tag;
        put32(program, 0);
        put32(program, static_cast<std::uint32_t>(offset));
        put32(program, static_cast<std::uint32_t>(table->size()));
        offset += (table->size() + 3) / 4 * 4;
    }
    for (const auto& [tag, table] : tables)
        program += *table + std::string((4 - table->size() % 4) % 4, '\0');
    return program + std::string(padding, '\0');
}

/// A page that draws `codes`, in hexadecimal, in each of `fonts` fonts of codes of two bytes, one under another, each
/// font its own but all of the same `program`, whose text map gives the codes the text that `characters` gives them.
/// The fonts embed one copy of the program between them, or each a copy of its own.
std::string pageInFonts(int fonts, const std::string& program, const std::string& codes,
                        const std::string& characters = "1 beginbfchar<0001><0041>endbfchar", bool copyEach = false) {
    std::vector<std::string> objects;
    const auto add = [&](std::string object) {
        objects.push_back(std::move(object));
        return std::to_string(objects.size()) + " 0 R";
    };
    const auto stream = [](const std::string& bytes, const std::string& entries = "") {
        const std::string packed = test::deflated(bytes, test::zlibWindow);
        return "<</Length " + std::to_string(packed.size()) + "/Filter/FlateDecode" + entries + ">>stream\n" + packed +
               "\nendstream";
    };
    const auto embedded = [&] {
        const std::string file = add(stream(program, "/Length1 " + std::to_string(program.size())));
        return add("<</Type/FontDescriptor/FontName/Tall/Flags 4/FontBBox[0 0 500 1500]"
                   "/ItalicAngle 0/Ascent 800/Descent -200/CapHeight 700/StemV 80/FontFile2 " +
                   file + ">>");
    };
    const std::string map = add(stream("/CIDInit/ProcSet findresource begin 12 dict begin begincmap/CMapName/Tall def "
                                       "1 begincodespacerange<0000><FFFF>endcodespacerange " +
                                       characters +
                                       " "
                                       "endcmap CMapName currentdict/CMap defineresource pop end end"));
    const std::string shared = embedded();
    std::string resources;
    std::string drawing;
    for (int font = 0; font < fonts; ++font) {
        const std::string descendant =
            add("<</Type/Font/Subtype/CIDFontType2/BaseFont/Tall/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)"
                "/Supplement 0>>/FontDescriptor " +
                (copyEach ? embedded() : shared) + "/CIDToGIDMap/Identity/DW 500>>");
        resources += "/F" + std::to_string(font) + " " +
                     add("<</Type/Font/Subtype/Type0/BaseFont/Tall/Encoding/Identity-H/DescendantFonts[" + descendant +
                         "]/ToUnicode " + map + ">>");
        drawing += "BT/F" + std::to_string(font) + " 2 Tf " + std::to_string(20 + font % 10 * 50) + " " +
                   std::to_string(780 - font / 10 * 3) + " Td<" + codes + ">Tj ET\n";
    }
    const std::string contents = add(stream(drawing));
    const std::string pages = std::to_string(objects.size() + 2) + " 0 R";
    const std::string page = add("<</Type/Page/Parent " + pages + "/MediaBox[0 0 612 792]/Resources<</Font<<" +
                                 resources + ">>>>/Contents " + contents + ">>");
    add("<</Type/Pages/Kids[" + page + "]/Count 1>>");
    const std::string catalog = add("<</Type/Catalog/Pages " + pages + ">>");
    return test::fileOfObjects(objects, "/Root " + catalog);
}

/// Of the characters of the page's words, how many have their glyphs' ink.
std::size_t inkedOn(const std::string& pdf) {
    auto opened = platform::PdfFile::openContents(pdf, "");
    const platform::PdfPageText page = std::get<platform::PdfFile>(opened).readPage(0).value();
    std::size_t inked = 0;
    std::size_t characters = 0;
    for (const platform::PdfWord& word : page.words) {
        characters += word.characters.size();
        inked += static_cast<std::size_t>(std::ranges::count_if(word.characters, &platform::PdfCharacter::inked));
    }
    EXPECT_GT(characters, 0u);
    return inked;
}

/// The fonts of a file whose programs tell the ink of its glyphs are read up to a bound, which a file of many fonts
/// reaches: 256 fonts, 64 MB of programs. Each font's glyph reaches past its box, as its program tells. A program
/// that the file embeds once for many fonts is read once.
TEST(PdfGlyphInk, ReadsTheFontsOfAFileUpToTheirBounds) {
    const std::string characters = "1 beginbfchar<0001><0041>endbfchar";
    EXPECT_EQ(inkedOn(pageInFonts(20, tallFontProgram(0), "0001")), 20u) << "a few fonts tell their ink";
    EXPECT_EQ(inkedOn(pageInFonts(260, tallFontProgram(0), "0001")), 256u) << "the fonts past the 256th tell none";
    EXPECT_EQ(inkedOn(pageInFonts(70, tallFontProgram(std::size_t{1} << 20), "0001", characters, true)), 63u)
        << "nor those past 64 MB of programs";
    EXPECT_EQ(inkedOn(pageInFonts(70, tallFontProgram(std::size_t{1} << 20), "0001")), 70u)
        << "one program of many fonts is read once";
}

/// A font of codes of two bytes may draw its highest code: the glyphs noted for all fonts together are bounded, not
/// 65,536 codes in each of them.
TEST(PdfGlyphInk, BoundsTheCodesNotedForAllFontsTogether) {
    if (!test::residentPeakIsMeasured)
        GTEST_SKIP() << "the thread sanitizer's shadow hides the peak";
    const std::string pdf = pageInFonts(200, tallFontProgram(0), "FFFF");
    const test::ForkedRun run = test::runForked([&] {
        auto opened = platform::PdfFile::openContents(pdf, "");
        return std::get<platform::PdfFile>(opened).readPage(0).has_value();
    });
    EXPECT_TRUE(run.succeeded);
    EXPECT_LT(run.peak - test::sanitizerResidentOverhead, std::int64_t{64} << 20);
}

/// A glyph that the text map gives the replacement character is read as the character that the font's program maps to
/// it, and as nothing where the program's map of Unicode gives none the glyph, as a kashida that a producer stretches a
/// word by. A program without such a map tells nothing, and the glyph that a font draws for the characters it lacks
/// keeps the replacement character.
TEST(PdfGlyphInk, ReadsAGlyphOfNoTextAsItsProgramMapsIt) {
    const std::string characters = "3 beginbfchar<0000><FFFD><0001><FFFD><0002><0041>endbfchar";
    const struct {
        unsigned character;
        unsigned glyph;
        const char* codes;
        std::u32string read;
    } cases[] = {
        {U'K', 1, "00020001", U"AK"},
        {U'K', 0, "00020001", U"A"},
        {0, 0, "00020001", U"A\uFFFD"},
        {U'K', 1, "00020000", U"A\uFFFD"},
    };
    for (const auto& [character, glyph, codes, expected] : cases) {
        const std::string pdf = pageInFonts(1, tallFontProgram(0, character, glyph), codes, characters);
        auto opened = platform::PdfFile::openContents(pdf, "");
        const platform::PdfPageText page = std::get<platform::PdfFile>(opened).readPage(0).value();
        std::u32string read;
        for (const platform::PdfWord& word : page.words) {
            for (const platform::PdfCharacter& character : word.characters)
                read += character.code;
        }
        EXPECT_EQ(read, expected) << codes << " " << character << " " << glyph;
    }
}

} // namespace
} // namespace ust
