#include "platform/pdf_file.h"
#include "support/folders.h"
#include "support/pdf_builder.h"
#include "support/process_memory.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

namespace ust {
namespace {

std::string fixture(const std::string& name) {
    return test::readFile(test::sourceFolder() / "tests/engine/office/pdf" / name);
}

void put(std::string& to, const platform::PdfRect& box) {
    char written[96];
    std::snprintf(written, sizeof written, " [%.4f %.4f %.4f %.4f]", box.left, box.top, box.right, box.bottom);
    to += written;
}

/// All that a page's reading gives, in a line for each word and list of glyphs.
std::string shown(const std::optional<platform::PdfPageText>& page) {
    if (!page)
        return "none";
    std::string shown = page->label + " " + std::to_string(page->width) + " " + std::to_string(page->height) + "\n";
    for (const platform::PdfWord& word : page->words) {
        shown += std::to_string(word.fontSize) + " " + std::to_string(word.rotation) + " " + std::to_string(word.slope);
        if (word.baseline)
            put(shown, *word.baseline);
        for (const platform::PdfCharacter& character : word.characters) {
            shown += " " + std::to_string(character.code) + " " + std::to_string(character.inkBelowTop) + " " +
                     std::to_string(character.inkAboveBottom) + " " + std::to_string(character.block) +
                     (character.continuesGlyph ? "c" : "") + (character.mathematical ? "m" : "") +
                     (character.inAnotherFont ? "f" : "") + (character.bold ? "b" : "");
            put(shown, character.box);
        }
        shown += "\n";
    }
    for (const auto* glyphs :
         {&page->spaces, &page->textless, &page->textlessInk, &page->advances, &page->unseenSpaces}) {
        for (const platform::PdfRect& glyph : *glyphs)
            put(shown, glyph);
        shown += "\n";
    }
    for (const platform::PdfDot& dot : page->dots)
        put(shown, dot.extent);
    return shown;
}

platform::PdfFile opened(const std::string& pdf) {
    auto file = platform::PdfFile::openContents(pdf, "");
    return std::move(std::get<platform::PdfFile>(file));
}

/// Each page as a file opened for it alone reads it.
std::vector<std::string> eachAlone(const std::string& pdf) {
    std::vector<std::string> pages;
    for (int page = 0; page < opened(pdf).pageCount(); ++page)
        pages.push_back(shown(opened(pdf).readPage(page)));
    return pages;
}

/// Each page as one reading of the file's pages reads it, from the first on or from the last back.
std::vector<std::string> eachInTurn(const std::string& pdf, bool backwards) {
    const platform::PdfFile file = opened(pdf);
    platform::PdfPageReader reader(file);
    std::vector<std::string> pages(static_cast<std::size_t>(file.pageCount()));
    for (int turn = 0; turn < file.pageCount(); ++turn) {
        const int page = backwards ? file.pageCount() - 1 - turn : turn;
        pages[static_cast<std::size_t>(page)] = shown(reader.read(page));
    }
    return pages;
}

std::string inflated(std::string_view packed) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return {};
    std::string bytes;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    int status = Z_OK;
    while (status == Z_OK) {
        char chunk[4096];
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        bytes.append(chunk, sizeof chunk - stream.avail_out);
    }
    inflateEnd(&stream);
    return bytes;
}

/// The file with the embedded Type 1 program of the font `name` damaged past its first bytes, so that it no longer
/// decodes; empty where the file embeds no such program.
std::string withProgramBroken(std::string pdf, const std::string& name) {
    for (std::size_t at = 0; (at = pdf.find("/Length1", at)) != std::string::npos; ++at) {
        const std::size_t start = pdf.find("stream", at);
        const std::size_t entries = pdf.rfind("<<", at);
        if (start == std::string::npos || entries == std::string::npos)
            return {};
        const std::string dictionary = pdf.substr(entries, start - entries);
        const std::size_t length = dictionary.find("/Length ");
        if (length == std::string::npos)
            continue;
        const std::size_t data = start + (pdf[start + 6] == '\r' ? 8 : 7);
        const std::size_t size = std::stoul(dictionary.substr(length + 8));
        if (inflated(std::string_view(pdf).substr(data, size)).find("+" + name + " def") == std::string::npos)
            continue;
        for (std::size_t byte = data + 2; byte < data + size; ++byte)
            pdf[byte] = static_cast<char>(~pdf[byte]);
        return pdf;
    }
    return {};
}

/// A file of the objects, numbered from 1, the first its catalogue. Where `lost` names one, the table of objects leads
/// nowhere for it, and a reader finds it only by rebuilding the table.
std::string fileOf(const std::vector<std::string>& objects, std::size_t lost = 0) {
    return test::fileOfObjects(objects, "/Root 1 0 R", lost);
}

/// The objects of a file of pages that each draw a line in the fonts of `fonts`, for the page, after those objects
/// that `objects` already holds; its page tree is the second.
void addPages(std::vector<std::string>& objects, const std::vector<std::string>& fonts) {
    std::string kids;
    for (std::size_t page = 0; page < fonts.size(); ++page) {
        const std::string contents = "BT/F1 12 Tf 20 100 Td(Line " + std::to_string(page) + " of the page)Tj ET";
        kids += std::to_string(objects.size() + 1) + " 0 R ";
        objects.push_back("<</Type/Page/Parent 2 0 R/MediaBox[0 0 300 200]/Resources<</Font<<" + fonts[page] +
                          ">>>>/Contents " + std::to_string(objects.size() + 2) + " 0 R>>");
        objects.push_back("<</Length " + std::to_string(contents.size()) + ">>stream\n" + contents + "\nendstream");
    }
    objects[1] = "<</Type/Pages/Kids[" + kids + "]/Count " + std::to_string(fonts.size()) + ">>";
}

/// A file of three pages that draw a line each in one font. The last page names the font by the generation
/// `lastNamesFontBy`, and where `lastContentsLost` the table leads nowhere for its contents.
std::string threePagesInOneFont(int lastNamesFontBy, bool lastContentsLost) {
    std::vector<std::string> objects{"<</Type/Catalog/Pages 2 0 R>>", "",
                                     "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>"};
    addPages(objects, {"/F1 3 0 R", "/F1 3 0 R", "/F1 3 " + std::to_string(lastNamesFontBy) + " R"});
    return fileOf(objects, lastContentsLost ? objects.size() : 0);
}

/// What is kept of a font stands for the object that the file's table leads to, and for nothing else: a reference to
/// another generation of its number leads nowhere, as it does where nothing is kept, and the table of a file damaged
/// past the pages read is still rebuilt, so that no page after the damage is lost.
TEST(PdfFonts, ReadAsTheFileReadsWhereAFontIsNamedByAnotherGenerationOrTheTableIsDamaged) {
    const struct {
        int lastNamesFontBy;
        bool lastContentsLost;
        std::size_t lastWords;
    } cases[] = {{0, false, 5}, {1, false, 0}, {0, true, 5}};
    for (const auto& [lastNamesFontBy, lastContentsLost, lastWords] : cases) {
        const std::string pdf = threePagesInOneFont(lastNamesFontBy, lastContentsLost);
        const std::vector<std::string> alone = eachAlone(pdf);
        EXPECT_EQ(eachInTurn(pdf, false), alone) << lastNamesFontBy << lastContentsLost;
        EXPECT_EQ(opened(pdf).readPage(2).value().words.size(), lastWords) << lastNamesFontBy << lastContentsLost;
        const platform::PdfFile file = opened(pdf);
        platform::PdfPageReader reader(file);
        for (int page = 0; page < 3; ++page)
            reader.read(page);
        EXPECT_EQ(file.rebuilt(), lastNamesFontBy != 0 || lastContentsLost);
    }
}

/// A font's objects that lead from one to another without end are read only so far, and the page reads as it does
/// alone.
TEST(PdfFonts, ReadAFontWhoseObjectsLeadOnWithoutEnd) {
    std::vector<std::string> objects{"<</Type/Catalog/Pages 2 0 R>>", "",
                                     "<</Type/Font/Subtype/Type1/BaseFont/Helvetica/FirstChar 32/LastChar 32"
                                     "/Widths 4 0 R>>"};
    for (int link = 0; link < 200'000; ++link)
        objects.push_back("[" + std::to_string(objects.size() + 2) + " 0 R]");
    objects.back() = "[500]";
    addPages(objects, {"/F1 3 0 R", "/F1 3 0 R"});
    const std::string pdf = fileOf(objects);
    EXPECT_EQ(eachInTurn(pdf, false), eachAlone(pdf));
}

/// A file may name any number of fonts: what is read of them is kept for no more than the bound of them, and does not
/// stay for the rest.
TEST(PdfFonts, KeepNoMoreFontsThanTheirBound) {
    if (!test::residentPeakIsMeasured)
        GTEST_SKIP() << "the thread sanitizer's shadow hides the peak";
    // 10,000 fonts, 100 to a page, each with widths of its own for 400 codes, which take 64 MB as Poppler reads them.
    std::vector<std::string> objects{"<</Type/Catalog/Pages 2 0 R>>", ""};
    std::string widths;
    for (int code = 0; code < 400; ++code)
        widths += "0 ";
    std::vector<std::string> fonts(100);
    for (std::string& named : fonts) {
        for (int font = 1; font <= 100; ++font) {
            named += "/F" + std::to_string(font) + " " + std::to_string(objects.size() + 1) + " 0 R";
            objects.push_back("<</Type/Font/Subtype/Type1/BaseFont/Helvetica/FirstChar 0/LastChar 399/Widths[" +
                              widths + "]>>");
        }
    }
    addPages(objects, fonts);
    const std::string pdf = fileOf(objects);
    const test::ForkedRun run = test::runForked([&] {
        const platform::PdfFile file = opened(pdf);
        platform::PdfPageReader reader(file);
        bool read = true;
        for (int page = 0; page < file.pageCount(); ++page)
            read = read && reader.read(page).has_value();
        return read;
    });
    EXPECT_TRUE(run.succeeded);
    EXPECT_LT(run.peak - test::sanitizerResidentOverhead, std::int64_t{32} << 20);
}

/// The pages of a file read one after another share the fonts that they draw in, which are made once for the file:
/// each reads as it reads alone, whichever page is read first, in every producer's fonts.
TEST(PdfFonts, ReadEachPageOfAFileAsItReadsAlone) {
    for (const char* name : {"pages-latex-pdflscape-chapter.pdf", "pages-xelatex-columns.pdf", "columns-lualatex.pdf",
                             "para-chromium-few-lines.pdf", "pages-writer.pdf"}) {
        const std::string pdf = fixture(name);
        const std::vector<std::string> alone = eachAlone(pdf);
        ASSERT_GE(alone.size(), 4u) << name;
        EXPECT_EQ(eachInTurn(pdf, false), alone) << name;
        EXPECT_EQ(eachInTurn(pdf, true), alone) << name;
    }
}

/// A font whose program is damaged reads the same way on every page that draws in it, and the page that does not
/// reads as it does where the font is whole.
TEST(PdfFonts, ReadABrokenFontAlikeOnEveryPageAndLeaveThePagesWithoutIt) {
    const std::string whole = fixture("pages-latex-pdflscape-chapter.pdf");
    // Its first page draws in two other fonts, the rest in this one too.
    const std::string broken = withProgramBroken(whole, "CMSL10");
    ASSERT_FALSE(broken.empty());
    const std::vector<std::string> alone = eachAlone(broken);
    EXPECT_EQ(eachInTurn(broken, false), alone);
    EXPECT_EQ(eachInTurn(broken, true), alone);
    const std::vector<std::string> wholeAlone = eachAlone(whole);
    EXPECT_EQ(alone[0], wholeAlone[0]);
    EXPECT_NE(alone[1], wholeAlone[1]) << "the damage shows";
}

} // namespace
} // namespace ust
