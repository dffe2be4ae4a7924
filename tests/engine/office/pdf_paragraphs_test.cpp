#include "document/conductor.h"
#include "engine/support/printed_pdf.h"
#include "engine/support/reader_fixture.h"
#include "engine/support/source_words.h"
#include "office/pdf.h"
#include "platform/hyphenation_dictionary.h"
#include "support/pdf_builder.h"

#include <ust/contents.h>
#include <ust/load.h>
#include <ust/position.h>
#include <ust/renderer.h>
#include <ust/text_settings.h>

#include <regex>

namespace ust {
namespace {

using test::pageOfLines;
using testing::ElementsAre;
using testing::HasSubstr;

/// Each paragraph as its words, without the signs around them; a sign alone, such as a list's bullet, is none.
using Words = std::vector<std::vector<std::string>>;

Words wordsOf(const std::vector<std::string>& paragraphs) {
    Words all;
    for (const std::string& paragraph : paragraphs) {
        std::vector<std::string>& words = all.emplace_back(test::wordsWithoutSigns(paragraph, ",.;:!?()\"'-"));
        std::erase(words, "\xE2\x80\xA2");
    }
    return all;
}

std::string without(std::string text, const std::regex& pattern, const char* replacement = " ") {
    return std::regex_replace(text, pattern, replacement);
}

/// The paragraphs that a producer was given: a LaTeX document's parted by empty lines, a groff one's by ".PP", a text's
/// each line, and an office document's each paragraph of its own but the cells of a table's row, which make one. Items
/// of lists, captions and rows stand apart in each.
std::vector<std::string> paragraphsOf(const std::filesystem::path& source) {
    const std::string text = test::readFile(source);
    std::vector<std::string> paragraphs;
    if (source.extension() == ".tex") {
        // Each item, caption and row of a table stands apart, and the commands and environments that hold them go.
        const std::size_t begin = text.find("\\begin{document}") + 16;
        std::string body = text.substr(begin, text.find("\\end{document}") - begin);
        body = without(body, std::regex(R"(\\linebreak\s*)"), "");
        // As LaTeX numbers the only table of a document.
        body = without(body, std::regex(R"(\\caption\{([^}]*)\})"), "\n\nTable 1: $1\n\n");
        body = without(body, std::regex(R"(\\item(\[([^\]]*)\])?|\\\\)"), "\n\n$2 ");
        body = without(body, std::regex(R"(\\[a-z]+(\{[a-z]*\}|\[[^\]]*\])*|&)"));
        for (std::size_t at = 0; at < body.size();) {
            const std::size_t end = std::min(body.find("\n\n", at), body.size());
            paragraphs.push_back(body.substr(at, end - at));
            at = end + 2;
        }
    } else if (source.extension() == ".ms") {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (line == ".PP")
                paragraphs.emplace_back();
            else if (!line.starts_with('.'))
                paragraphs.back() += ' ' + line;
        }
    } else if (source.extension() == ".txt") {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            paragraphs.push_back(line);
    } else {
        const std::regex element(R"(<table:table-row>([\s\S]*?)</table:table-row>|<text:p[^>]*>([\s\S]*?)</text:p>)");
        for (auto match = std::sregex_iterator(text.begin(), text.end(), element); match != std::sregex_iterator();
             ++match)
            paragraphs.push_back(without((*match)[1].matched ? (*match)[1] : (*match)[2], std::regex("<[^>]+>")));
    }
    std::erase_if(paragraphs,
                  [](const std::string& paragraph) { return paragraph.find_first_not_of(" \n") == std::string::npos; });
    return paragraphs;
}

/// Its documents' languages break words as the fixture's dictionary of English has it, whatever the system has.
class PdfParagraphs : public test::ReaderFixture {
protected:
    PdfParagraphs() : systemDictionaries_(platform::HyphenationDictionary::folder()) {
        // English breaks "burning" after "burn" and "well-known" after "well", but not "reenter".
        folder.write("hyphen/hyph_en_US.dic", "UTF-8\nLEFTHYPHENMIN 2\nRIGHTHYPHENMIN 2\nn1i\nl1k\n");
        platform::HyphenationDictionary::folder() = folder / "hyphen";
    }
    ~PdfParagraphs() override { platform::HyphenationDictionary::folder() = systemDictionaries_; }

    bool load(const test::Pdf& pdf) { return ReaderFixture::load(std::to_string(++files_) + ".pdf", pdf.bytes()); }
    static PDF& pdf() { return *PDF::of(Conductor::instance().document().get()); }

private:
    std::filesystem::path systemDictionaries_;
    int files_ = 0;
};

TEST_F(PdfParagraphs, ReadEachProducersParagraphsAndCutWordsAsTheyWereWritten) {
    // Justified, with first lines indented, as LaTeX, groff and an office suite set them; with words hyphenated at the
    // ends of lines, some of which have hyphens of their own; with a list, a table with its caption, and text after
    // them. The German one is hyphenated by the office suite's own dictionary. Hebrew and Arabic paragraphs set from
    // the right, their first lines indented from the right, as XeLaTeX and LuaLaTeX set them, XeLaTeX's Arabic as the
    // shapes of its letters; an English line among Hebrew ones, flush left where they stand flush right, as Pango sets
    // each paragraph in its own direction.
    for (const char* name : {"para-latex.tex", "para-latex-structure.tex", "hyphen-latex.tex", "para-groff.ms",
                             "para-writer.fodt", "para-xelatex-rtl.tex", "para-lualatex-rtl.tex",
                             "lines-pango-english-in-hebrew.txt", "hyphen-writer-de.fodt"}) {
        const std::filesystem::path source = test::sourceFolder() / "tests/engine/office/pdf" / name;
        std::filesystem::path printed = source;
        printed.replace_extension(".pdf");
        ASSERT_TRUE(ReaderFixture::load(printed.filename(), test::readFile(printed)));
        EXPECT_EQ(wordsOf(texts()), wordsOf(paragraphsOf(source))) << name;
    }
    EXPECT_THAT(headings(), ElementsAre("1:Das ehemalige Dampfschiff")) << "the first line stands for the file";
}

TEST_F(PdfParagraphs, PartListItemsATablesCaptionAndRowsAndWhatFollowsThem) {
    test::Pdf::Page page = pageOfLines({"The steps are these:", "1. open the box and take out", "the parts",
                                        "2. put them together", "3. switch it on", "Then it works for years."});
    page.lines[2].x += 3 * 6;
    // The caption set off by a wider gap, the cells of each row far apart.
    int y = page.lines.back().y + 18;
    page.lines.push_back({72, y, "Table 2: Prices"});
    for (const auto& [name, price] : {std::pair{"Name", "Price"}, {"Tea", "3"}, {"Cake", "4"}}) {
        y += 12;
        page.lines.push_back({72, y, name});
        page.lines.push_back({150, y, price});
    }
    page.lines.push_back({72, y + 12, "Prices change often, as everyone knows."});
    ASSERT_TRUE(load({.pages = {page}}));
    EXPECT_THAT(texts(),
                ElementsAre("The steps are these:", "1. open the box and take out the parts", "2. put them together",
                            "3. switch it on", "Then it works for years.", "Table 2: Prices", "Name Price", "Tea 3",
                            "Cake 4", "Prices change often, as everyone knows."));
}

TEST_F(PdfParagraphs, PartTheItemsOfAListThatReadsFromTheRight) {
    // Each item's further lines go on at the right margin of its text, left of its bullet.
    test::PrintedPdf pdf;
    const test::PrintedStyle style{.font = "DejaVu Sans", .size = 12};
    test::PrintedStyle hanging = style;
    hanging.indent = -10;
    double y = 72;
    y += pdf.text(72, y, 0, "רשימת הדברים שצריך לעשות:", style);
    for (const char* item : {"• לקנות לחם וחלב במכולת שליד הבית הישן שלנו", "• לשלם את החשבונות"})
        y += pdf.text(72, y, 160, item, hanging);
    pdf.text(72, y, 0, "וזה הכול להיום.", style);
    ASSERT_TRUE(ReaderFixture::load("list.pdf", pdf.bytes()));
    EXPECT_THAT(texts(), ElementsAre("רשימת הדברים שצריך לעשות:", "- לקנות לחם וחלב במכולת שליד הבית הישן שלנו",
                                     "- לשלם את החשבונות", "וזה הכול להיום."));
}

TEST_F(PdfParagraphs, JoinWordsCutAtTheEndOfALineWithoutTheHyphenThatCutThem) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"it was burn-", "ing brightly"}, "it was burning brightly"},
        // A hyphen of the word's own, as the document writes it elsewhere.
        {{"a well-known tale", "of the well-", "known keeper"}, "a well-known tale of the well-known keeper"},
        // A soft hyphen, and a hyphen of another kind, each put there by the producer.
        {{"das Dampf\u00AD", "schiff"}, "das Dampfschiff"},
        {{"a hyphen\u2010", "ated word"}, "a hyphenated word"},
        // Not a word that goes on: a name, a number, a dash, a sign alone.
        {{"Miss Smith-", "Jones came"}, "Miss Smith- Jones came"},
        {{"from 1990-", "onwards"}, "from 1990- onwards"},
        {{"a pause–", "then more"}, "a pause- then more"},
        {{"and so -", "on"}, "and so - on"},
    };
    for (const auto& [lines, text] : cases) {
        ASSERT_TRUE(load({.pages = {pageOfLines(lines)}}));
        EXPECT_THAT(texts(), ElementsAre(text));
    }
}

TEST_F(PdfParagraphs, KeepAHyphenAtALinesEndWhereTheDocumentsLanguageWouldNotBreakTheWord) {
    const struct {
        const char* catalog;
        std::vector<std::string> lines;
        const char* text;
    } cases[] = {
        {"/Lang(en-US)", {"it was burn-", "ing brightly"}, "it was burning brightly"},
        {"/Lang(en-GB)", {"as we re-", "enter the hall"}, "as we re-enter the hall"},
        {"/Lang(en-US)", {"the co-", "chairs and the well-", "known"}, "the co-chairs and the wellknown"},
        // The document's own writing tells where its language's patterns would break.
        {"/Lang(en-US)",
         {"a well-known tale of the well-", "known keeper"},
         "a well-known tale of the well-known keeper"},
        // A soft hyphen is always the line's.
        {"/Lang(en-US)", {"as we re\u00AD", "enter the hall"}, "as we reenter the hall"},
        // Without a language, or without its dictionary, the document alone tells.
        {"", {"as we re-", "enter the hall"}, "as we reenter the hall"},
        {"/Lang(fr-FR)", {"as we re-", "enter the hall"}, "as we reenter the hall"},
        {"/Lang<FEFF0065006E>", {"as we re-", "enter the hall"}, "as we re-enter the hall"},
    };
    for (const auto& [catalog, lines, text] : cases) {
        ASSERT_TRUE(load({.pages = {pageOfLines(lines)}, .entries = catalog}));
        EXPECT_THAT(texts(), ElementsAre(text)) << catalog;
    }
}

TEST_F(PdfParagraphs, LightBothPartsOfACutWordAndLeadTapsOnEitherToItsStart) {
    ASSERT_TRUE(load({.pages = {pageOfLines({"the keeper kept every-", "thing he saw"})}}));
    std::map<std::string, std::string> sent;
    static auto* latest = &sent;
    ust_reader_renderer_setOnLoadResource([](const char*) {});
    ust_reader_renderer_setOnEvalJS([](unsigned count, const char** texts, void (*)(const char*)) {
        (*latest)[texts[0]] = count > 1 ? texts[1] : "";
    });
    ust_reader_textSettings_setLayout(layout_PDF, false, "");
    const auto command = [](std::vector<const char*> texts) {
        return ust_reader_js_execute(static_cast<int>(texts.size()), texts.data(), [](const char*) {});
    };
    command({"ust_documentReady"});

    // "every-" stands from 72 + 16 * 6 to 72 + 22 * 6, "thing" from 72 to 102.
    for (const char* tap : {"170:100", "80:112"}) {
        ASSERT_TRUE(command({"navigateId", tap[0] == '1' ? "b1" : "b2", "par_0", tap}));
        EXPECT_STREQ(ust_reader_currenttext_getWord(), "everything") << tap;
        EXPECT_EQ(sent["highlightId_fragment"], "b1#168#204#b2#72#102") << tap;
    }
    ASSERT_TRUE(command({"navigateId", "b2", "par_0", "130:112"}));
    EXPECT_STREQ(ust_reader_currenttext_getWord(), "saw");
    EXPECT_EQ(sent["highlightId_fragment"], "b2#126#144");
}

TEST_F(PdfParagraphs, HeadAFileWithoutOutlineByItsFirstLineOrItsFirstPagesLabel) {
    ASSERT_TRUE(load({.pages = {pageOfLines({"A first line of many words", "and a second one"})}}));
    EXPECT_THAT(headings(), ElementsAre("1:A first line of many words"));
    // Small print, whose lines lie closer together than the lines of a box may.
    ASSERT_TRUE(ReaderFixture::load(
        "small.pdf", test::readFile(test::sourceFolder() / "tests/engine/office/pdf/para-latex-small.pdf")));
    EXPECT_THAT(headings(), ElementsAre("1:The lighthouse keeper kept a notebook of everything that passed the "
                                        "headland: the colour of the water at"));

    ASSERT_TRUE(load({.pages = {{.drawing = "0 0 1 rg 100 592 100 100 re f"}, pageOfLines({"Text"})},
                      .entries = "/PageLabels<</Nums[0<</S/r>>]>>"}));
    EXPECT_THAT(headings(), ElementsAre("1:Page i"));
    ASSERT_TRUE(ust_reader_headings_navigateTo(0));
    EXPECT_STREQ(ust_reader_headings_getText(ust_reader_headings_getCurrent()), "Page i");
}

TEST_F(PdfParagraphs, TellAFileWhoseEndIsCutOffAsDamaged) {
    std::string bytes = test::Pdf{.pages = {pageOfLines({"Whole"})}}.bytes();
    bytes.erase(bytes.rfind("%%EOF"));
    ASSERT_TRUE(ReaderFixture::load("cut.pdf", bytes));
    EXPECT_THAT(texts(), ElementsAre("Whole"));
    EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_PDF_load_error);
    EXPECT_THAT(loadErrors(), testing::Contains(HasSubstr("its end, which is cut off")));
}

TEST_F(PdfParagraphs, JudgeTheFirstLineOfAPageWithoutALineBeforeIt) {
    // Enough lines to judge their spacing, the first indented as a paragraph's first line is.
    test::Pdf::Page page = pageOfLines(std::vector<std::string>(8, "a line of the same length"));
    page.lines[0].x += 18;
    ASSERT_TRUE(load({.pages = {page}}));
    EXPECT_EQ(texts().size(), 1u);
}

} // namespace
} // namespace ust
