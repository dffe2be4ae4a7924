#include "document/conductor.h"
#include "engine/support/printed_pdf.h"
#include "engine/support/reader_fixture.h"
#include "foundation/utf8.h"
#include "office/pdf.h"
#include "office/pdf_reading_order.h"
#include "support/pdf_builder.h"

#include <glib.h>
#include <spng.h>
#include <ust/contents.h>
#include <ust/load.h>
#include <ust/navigation.h>
#include <ust/position.h>
#include <ust/renderer.h>
#include <ust/search.h>
#include <ust/text_settings.h>

namespace ust {
namespace {

using test::pageOfLines;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;

std::string fromBase64(std::string text) {
    gsize size = 0;
    g_base64_decode_inplace(text.data(), &size);
    return text.substr(0, size);
}

struct Picture {
    explicit Picture(const std::string& dataUri) {
        const std::string png = fromBase64(dataUri.substr(dataUri.find(',') + 1));
        const std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> decoder(spng_ctx_new(0), spng_ctx_free);
        spng_set_png_buffer(decoder.get(), png.data(), png.size());
        spng_ihdr header{};
        spng_get_ihdr(decoder.get(), &header);
        size = {header.width, header.height};
        pixels.resize(std::size_t{4} * header.width * header.height);
        spng_decode_image(decoder.get(), pixels.data(), pixels.size(), SPNG_FMT_RGBA8, 0);
    }

    unsigned colourAt(int x, int y) const {
        const std::uint8_t* pixel = &pixels.at(4 * (y * size.first + x));
        return pixel[0] << 16 | pixel[1] << 8 | pixel[2];
    }

    std::pair<int, int> size;
    std::vector<std::uint8_t> pixels;
};

/// The latest argument of each page function that the engine has called.
std::map<std::string, std::string> sent;

class PdfBook : public test::ReaderFixture {
protected:
    PdfBook() {
        ust_reader_load_set_pdf_password("");
        ust_reader_load_set_pdf_settings(0, 0);
    }

    bool load(const test::Pdf& pdf) { return ReaderFixture::load(std::to_string(++files_) + ".pdf", pdf.bytes()); }
    static PDF& pdf() { return *PDF::of(Conductor::instance().document().get()); }

    static void showAsPages() {
        sent.clear();
        ust_reader_renderer_setOnLoadResource([](const char*) {});
        ust_reader_renderer_setOnEvalJS([](unsigned count, const char** texts, void (*)(const char*)) {
            sent[texts[0]] = count > 1 ? texts[1] : "";
        });
        ust_reader_textSettings_setLayout(layout_PDF, false, "");
        command({"ust_documentReady"});
    }

    static bool command(std::vector<const char*> texts) {
        return ust_reader_js_execute(static_cast<int>(texts.size()), texts.data(), [](const char*) {});
    }

private:
    int files_ = 0;
};

TEST_F(PdfBook, OutlineAndLabelsLeadToTheirPages) {
    ASSERT_TRUE(
        load({.pages = {pageOfLines({"Cover"}), pageOfLines({"Preface"}), pageOfLines({"One"}), pageOfLines({"Two"})},
              .outline = {{u"Πρόλογος", 0}, {u"Część 1", 2, {{u"Deeper", 2, {{u"Deepest", 3}}}}}, {u"Last", 3}},
              .entries = "/PageLabels<</Nums[0<</S/r>>2<</S/D>>]>>"}));
    EXPECT_THAT(headings(), ElementsAre("1:Πρόλογος", "1:Część 1", "2:Deeper", "3:Deepest", "1:Last"));
    EXPECT_THAT(pages(), ElementsAre("i", "ii", "1", "2"));
    ASSERT_TRUE(ust_reader_headings_navigateTo(3));
    EXPECT_STREQ(ust_reader_currenttext_get(), " Two");
    ASSERT_TRUE(ust_reader_pages_navigateTo(1));
    EXPECT_STREQ(ust_reader_currenttext_get(), " Preface");

    // However deep an outline nests, each of its entries is a heading, in order, the deepest at the deepest level.
    test::Pdf::OutlineEntry deep{u"Level 40", 1};
    for (int level = 39; level > 0; --level)
        deep = {u"Level " + std::u16string(1, u'0' + level / 10) + std::u16string(1, u'0' + level % 10), 0, {deep}};
    ASSERT_TRUE(load({.pages = {pageOfLines({"One"}), pageOfLines({"Two"})}, .outline = {deep, {u"Last", 1}}}));
    const std::vector<std::string> all = headings();
    ASSERT_EQ(all.size(), 41u);
    EXPECT_EQ(all[0], "1:Level 01");
    EXPECT_EQ(all[39], "6:Level 40");
    EXPECT_EQ(all[40], "1:Last");
}

TEST_F(PdfBook, KeepsEveryScriptAndPlainsThePunctuation) {
    ASSERT_TRUE(load({.pages = {pageOfLines({"λόγος – żółć", "ﬁne…"})}}));
    EXPECT_THAT(texts(), ElementsAre("λόγος - żółć fine..."));
    for (const char* word : {"λόγος", "żółć"}) {
        ust_reader_search_exactIgnoreCase(word);
        EXPECT_EQ(ust_reader_search_getCount(), 1u) << word;
    }
}

TEST_F(PdfBook, ReadsRightToLeftLinesWholeInTheirOwnOrder) {
    const std::vector<test::Pdf::Page> lines = {
        // Arabic drawn from the right, as it is written, beside a word of the other direction.
        {.lines = {{72, 100, "habibi"}, {150, 100, "حَبيبي", true}}},
        // A line mostly in Hebrew begins at its right end.
        {.lines = {{72, 100, "shalom"}, {200, 100, "שלום ולש", true}}},
        // Hebrew stored in the order in which it is shown, as some producers write it: the number that follows it
        // stands to its left.
        {.lines = {{72, 100, "abc defg םולש 12"}}},
        // Glyphs that stand for several letters, whose text the file gives in the order in which it is read.
        {.lines = {{200, 100, "الله لا", true}}},
        // Shown in order, each point given before its letter, at whose origin it stands.
        {.lines = {{72, 100, "םֹולָש"}}},
    };
    for (const char* turn : {"/Rotate 90", "/Rotate 180", ""}) {
        test::Pdf pdf{.pages = lines};
        for (test::Pdf::Page& page : pdf.pages)
            page.entries = turn;
        ASSERT_TRUE(load(pdf)) << turn;
        EXPECT_THAT(texts(), ElementsAre("habibi حَبيبي", "שלום ולש shalom", "abc defg 12 שלום", "الله لا", "שָלוֹם"))
            << turn;
    }

    // Each letter keeps its own box, so a tap finds the word under it.
    showAsPages();
    for (const auto& [tap, word] : {std::pair{"190:100", "שלום"}, {"160:100", "ולש"}, {"80:100", "shalom"}}) {
        ASSERT_TRUE(command({"navigateId", "b2", "par_1", tap}));
        EXPECT_STREQ(ust_reader_currenttext_getWord(), word) << tap;
    }

    // A producer that puts the advance of the whole Arabic word on its first letter, and draws its other letters, the
    // space after it and the first letter of the next word without a width at the next letter's place: a letter
    // without a width keeps its place in the order of drawing, which in a right-to-left word is that of reading.
    const std::string zeroWidth = "BT/F 10 Tf 72 692 Td 500 Tz(" + test::encoded("ح") + ")Tj 100 Tz/Z 10 Tf(" +
                                  test::encoded("َبيبي") + " h)Tj/F 10 Tf(abibi)Tj ET";
    for (const char* turn : {"/Rotate 90", ""}) {
        ASSERT_TRUE(load({.pages = {{.drawing = zeroWidth, .entries = turn}}}));
        EXPECT_THAT(texts(), ElementsAre("حَبيبي habibi")) << turn;
    }
}

TEST_F(PdfBook, ReadsTheLettersOfAGlyphInTheOrderThatTheFileGivesThem) {
    // Glyphs drawn from the left, as they are shown, with a kerning after each, as an office suite sets them: the
    // box that Poppler gives the last letter of a ligature reaches to the next glyph, so its letters differ in width.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"لا"}, "لا"},     {{"لا", "إ"}, "إلا"},     {{"ب", "لا", "ط", "ل", "ا"}, "الطلاب"},
        {{"الله"}, "الله"}, {{"الله", "ب"}, "بالله"},
    };
    for (const int kerning : {-40, 40}) {
        for (const auto& [glyphs, text] : cases) {
            std::string shown;
            for (const std::string& glyph : glyphs)
                shown += '(' + test::encoded(glyph) + ')' + std::to_string(kerning);
            ASSERT_TRUE(load({.pages = {{.drawing = "BT/F 10 Tf 200 692 Td[" + shown + "]TJ ET"}}})) << text;
            EXPECT_THAT(texts(), ElementsAre(text)) << kerning;
        }
    }
}

/// Each line of a text set in one font reads as the text itself.
struct SetLine {
    std::string family;
    std::string text;
    double letterSpacing = 0;
};

TEST_F(PdfBook, ReadsEachLineAsItsTextWasWritten) {
    const SetLine lines[] = {
        // Vowel signs before, above and after their letter, and letters joined below.
        {"Lohit Devanagari", "जो हिंदी में लिखा गया है"},
        {"Lohit Tamil", "தமிழ் மொழி மிகவும் பழமையான மொழி"},
        {"Lohit Bengali", "আমি বাংলায় গান গাই"},
        // Points above and below, drawn as one with their letter.
        {"DejaVu Sans", "בְּרֵאשִׁית בָּרָא אֱלֹהִים"},
        // Right to left, with the lam-alef glyph and vowel marks.
        {"DejaVu Sans", "لا إلا الطلاب الله حَبِيبِي"},
        // Letters that the font joins in a ligature.
        {"DejaVu Sans", "official fine"},
        // Begun by a letter of its own direction, and holding numbers and words of the other.
        {"DejaVu Sans", "טלפון 03-1234567"},
        {"DejaVu Sans", "שלום 2024"},
        {"DejaVu Sans", "قرأت كتاب Harry Potter and the Philosopher's Stone أمس"},
        {"DejaVu Sans", "Hello שלום world"},
        // Outside the Basic Multilingual Plane.
        {"DejaVu Serif", "Let 𝑥 be the variable"},
        // Condensed, and spaced out.
        {"DejaVu Sans", "Condensed whole line of several words here", -1.5},
        {"DejaVu Sans", "Spaced Title Words", 3},
        {"DejaVu Sans", "Spaced Title Words", 6},
    };
    for (const SetLine& line : lines) {
        test::PrintedPdf pdf;
        pdf.text(72, 72, 0, line.text, {.font = line.family, .size = 12, .letterSpacing = line.letterSpacing});
        ASSERT_TRUE(ReaderFixture::load(line.family + ".pdf", pdf.bytes())) << line.text;
        EXPECT_THAT(texts(), ElementsAre(line.text)) << line.family;
    }
}

TEST(PdfLine, ReadsALineWhetherItsLettersComeInTheOrderOfReadingOrOfShowing) {
    // "שלום 2024", 10 points, each character 6 wide: the Hebrew from 150 leftwards, the number from 96 rightwards.
    const auto word = [](std::u32string text, double start, double step) {
        PdfLineWord word{.fontSize = 10};
        for (const char32_t code : text) {
            const double left = step < 0 ? start + step : start;
            word.characters.push_back({.code = code, .box = {left, 90, left + 6, 100}});
            start += step;
        }
        return word;
    };
    const auto read = [](const PdfLine& line) {
        std::string text;
        for (const platform::PdfCharacter& character : readingOrder(line))
            appendUtf8(text, character.code);
        return text;
    };
    const PdfLineWord number = word(U"2024", 96, 6);
    EXPECT_EQ(read({.words = {word(U"שלום", 150, -6), number}}), "שלום 2024") << "in the order of reading";
    EXPECT_EQ(read({.words = {number, word(U"םולש", 126, 6)}}), "שלום 2024") << "in the order of showing";
}

TEST_F(PdfBook, PartsWordsWhereThePageSetsThemApart) {
    test::Pdf::Page page;
    // Cells of a table whose rows are far apart, entries of a contents page with their page numbers, a word set in
    // two pieces that touch, a heading whose letters are spaced out, and a formula.
    for (int row = 0; row < 3; ++row) {
        page.lines.push_back({72, 100 + 20 * row, std::array{"Continent", "Capital", "Currency"}[row]});
        page.lines.push_back({150, 100 + 20 * row, std::array{"Asia", "Jakarta", "Rupiah"}[row]});
    }
    page.lines.push_back({72, 200, "1 Foo"});
    page.lines.push_back({72 + 30 + 18, 200, "2"});
    page.lines.push_back({72, 250, "exam"});
    page.lines.push_back({72 + 24 + 0.5, 250, "ple"});
    page.lines.push_back({72 + 24 + 0.5 + 18 + 1.5, 250, "apart"});
    for (int letter = 0; letter < 6; ++letter)
        page.lines.push_back({72.0 + letter * 8 + (letter > 2 ? 6 : 0), 300, std::string(1, "TWOONE"[letter])});
    // A formula's signs, each set apart as its typesetter spaces them, on a page that draws its spaces.
    for (int piece = 0; piece < 5; ++piece)
        page.lines.push_back(
            {87.0 + (piece - 1) * 9 - (piece == 0 ? 6 : 0), 350, std::array{"(x", "<", "2", "+", "1"}[piece]});
    ASSERT_TRUE(load({.pages = {page}}));
    std::string text;
    for (const std::string& paragraph : texts())
        text += paragraph + '\n';
    for (const char* words :
         {"Continent Asia", "Capital Jakarta", "Currency Rupiah", "1 Foo 2", "example apart", "TWO ONE", "(x < 2 + 1"})
        EXPECT_THAT(text, HasSubstr(words));
}

TEST_F(PdfBook, FindsParagraphsByGapsAndShortLines) {
    test::Pdf::Page page = pageOfLines(std::vector<std::string>(14, "a full line of text here"));
    page.lines[3].text = "ends.";
    for (std::size_t line = 9; line < page.lines.size(); ++line)
        page.lines[line].y += 20;
    ASSERT_TRUE(load({.pages = {page}}));
    std::vector<std::size_t> fullLines;
    for (const std::string& text : texts())
        fullLines.push_back(std::ranges::count(text, 'x'));
    EXPECT_THAT(fullLines, ElementsAre(3, 5, 5));
}

TEST_F(PdfBook, EndsParagraphsAtAnIndentOrAWiderGapThoughTheirLastLinesAreFull) {
    // Lines of one length, each paragraph's last too: only the indent of the second and the wider gap before the
    // third tell where they begin.
    test::Pdf::Page page;
    int y = 100;
    for (int paragraph = 0; paragraph < 3; ++paragraph) {
        for (int line = 0; line < 4; ++line) {
            const bool indented = line == 0 && paragraph < 2;
            const std::string text = "paragraph " + std::to_string(paragraph) + " line " + std::to_string(line) +
                                     (indented ? " text" : " set full");
            page.lines.push_back({indented ? 72.0 + 18 : 72.0, y, text});
            y += 12;
        }
        y += paragraph == 1 ? 6 : 0;
    }
    ASSERT_TRUE(load({.pages = {page}}));
    std::vector<std::string> firstWords;
    for (const std::string& text : texts())
        firstWords.push_back(text.substr(0, text.find(" line")));
    EXPECT_THAT(firstWords, ElementsAre("paragraph 0", "paragraph 1", "paragraph 2"));
    EXPECT_THAT(headings(), ElementsAre("1:paragraph 0 line 0 text")) << "the first line stands for its paragraph";
}

TEST_F(PdfBook, SaysWhyAFileDoesNotOpenAndKeepsTheOpenOne) {
    ASSERT_TRUE(load({.pages = {pageOfLines({"A"})}}));
    ASSERT_TRUE(load({.pages = {{.drawing = "1 0 0 rg 0 0 612 792 re f"}}}));
    const test::Pdf locked{.pages = {{}}, .securityHandler = "Standard", .password = "sesame"};
    const std::pair<std::string, int> failures[] = {
        {"%PDF-1.4 and no more", Err_Damaged},
        {locked.bytes(), Err_PDF_requires_password},
        {test::Pdf{.pages = {{}}, .securityHandler = "Unheard"}.bytes(), Err_Locked},
    };
    for (const auto& [bytes, error] : failures) {
        EXPECT_FALSE(ReaderFixture::load("bad.pdf", bytes));
        EXPECT_EQ(ust_reader_load_errors_getLatest(), error);
    }
    EXPECT_FALSE(load({}));
    EXPECT_THAT(texts(), testing::IsEmpty()) << "a scan has pages and no text";
    EXPECT_THAT(pages(), ElementsAre("1"));
    EXPECT_EQ(Picture(pdf().writePageImage(0, 100).value()).colourAt(50, 50), 0xFF0000u);

    ust_reader_load_set_pdf_password("sesame");
    EXPECT_TRUE(load(locked));
    EXPECT_TRUE(load({.pages = {{}}, .securityHandler = "Standard"})) << "this one needs no password";
}

TEST_F(PdfBook, TellsADamagedFileAndOpensWhatItCanOfIt) {
    test::Pdf pdf{.pages = {pageOfLines({"One"}), pageOfLines({"Two"}), pageOfLines({"Three"})}};
    pdf.pages[1].object = "42";
    ASSERT_TRUE(load(pdf));
    EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_Damaged);
    EXPECT_THAT(loadErrors(), testing::Contains(HasSubstr("Damaged part")));
    EXPECT_THAT(texts(), ElementsAre("One", "Three"));

    pdf.pages = {pdf.pages[1], pdf.pages[1]};
    EXPECT_FALSE(load(pdf));
    EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_Damaged) << "it names pages, and none can be read";
    EXPECT_FALSE(load({}));
    EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_PDF_no_pages);

    // As a broken download is, where the pages would have come after the catalogue.
    const std::string cut =
        "%PDF-1.4\n1 0 obj\n<</Type/Catalog/Pages 2 0 R>>\nendobj\n2 0 obj\n<</Type/Pages/Count 1/Ki";
    EXPECT_FALSE(ReaderFixture::load("cut.pdf", cut));
    EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_Damaged);
}

TEST_F(PdfBook, OpensTheFirstPdfOfAnArchive) {
    const auto archived = [](const test::Pdf& pdf) {
        return test::BookFiles{{"cover.jpg", "no book"}, {"book/Scan.PDF", pdf.bytes()}, {"other.pdf", ""}}.zipped();
    };
    ASSERT_TRUE(ReaderFixture::load("book.zip", archived({.pages = {pageOfLines({"Inside"})}})));
    EXPECT_THAT(texts(), ElementsAre("Inside"));
    EXPECT_EQ(Picture(pdf().writePageImage(0, 100).value()).size.first, 100) << "pages are drawn from the archive";

    const test::Pdf locked{.pages = {{}}, .securityHandler = "Standard", .password = "sesame"};
    EXPECT_FALSE(ReaderFixture::load("locked.zip", archived(locked)));
    EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_PDF_requires_password);
    ust_reader_load_set_pdf_password("sesame");
    EXPECT_TRUE(ReaderFixture::load("locked.zip", archived(locked)));

    EXPECT_FALSE(ReaderFixture::load("none.zip", test::BookFiles{{"a.txt", "text"}}.zipped(), "application/pdf+zip"));
    EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_FileNotFound);
}

TEST_F(PdfBook, SizesItsPicturesByTheViewAndWithinBounds) {
    ust_reader_load_set_pdf_settings(0, 0.5);
    ASSERT_TRUE(load({.pages = {{.drawing = "0 0 1 rg 100 592 100 100 re f"}}}));
    EXPECT_EQ(Picture(pdf().writePageImage(0, 1000).value()).size, std::pair(996, 1289));
    EXPECT_EQ(Picture(pdf().writePageImage(0, 400).value()).size, std::pair(400, 517));
    EXPECT_EQ(Picture(pdf().writePageImage(0, -1).value()).size, std::pair(1224, 1584));

    const Picture region(pdf().writePageImage(0, -1, 3, PdfRect{150, 150, 250, 200}).value());
    EXPECT_EQ(region.size, std::pair(400, 200));
    EXPECT_EQ(region.colourAt(190, 100), 0x0000FFu);
    EXPECT_EQ(region.colourAt(210, 100), 0xFFFFFFu);

    EXPECT_LE(Picture(pdf().writePageImage(0, -1, 1e9, PdfRect{0, 0, 1e6, 1e5}).value()).size.first, 8192);
    EXPECT_FALSE(pdf().writePageImage(0, -1, 1, PdfRect{10, 10, 5, 20}));
    EXPECT_FALSE(pdf().writePageImage(1, -1));
}

TEST_F(PdfBook, HighlightsAndTapsMeetOnEveryLineOfACroppedPage) {
    test::Pdf::Page page =
        pageOfLines({"żółć λόγος one", "λόγος two żółć", "three \"ż\\\" four", "żółć żółć five", "λόγος six seven"});
    page.entries = "/CropBox[50 300 400 750]";
    ASSERT_TRUE(load({.pages = {page, pageOfLines({"next"})}}));
    showAsPages();
    EXPECT_THAT(fromBase64(sent["ust_setPdfLayout_internal"]),
                AllOf(testing::StartsWith(R"({ "id": "p0", "height": 450, "width": 350, "prevId": "", "nextId": "p1", )"
                                          R"("boxes": {"b1": { "x": 22, "x2": 106, "y": 5)"),
                      HasSubstr(R"("parId": "par_0", "text": "three \"ż\\\" four" },"b4")")));

    for (const auto& [box, tap, word, highlight] : {std::tuple{"b5", "64:100", "six", "b5#58#76"},
                                                    {"b5", "23:100", "λόγος", "b5#22#52"},
                                                    {"b2", "300:70", "żółć", "b2#82#106"},
                                                    {"b4", "", "żółć", "b4#22#46"}}) {
        ASSERT_TRUE(command({"navigateId", box, "par_0", tap}));
        EXPECT_STREQ(ust_reader_currenttext_getWord(), word);
        EXPECT_EQ(sent["highlightId_fragment"], highlight);
    }
    EXPECT_STREQ(ust_reader_position_getSyncId(), "b1");
    EXPECT_STREQ(ust_reader_position_getSentenceId(), "par_0");
    EXPECT_FALSE(command({"navigateId", "b6", "par_0", ""}));

    ASSERT_TRUE(ust_reader_pages_navigateTo(1));
    EXPECT_THAT(fromBase64(sent["ust_setPdfLayout_internal"]), HasSubstr(R"("prevId": "p0", "nextId": "")"));
    for (const auto& [viewWidth, pictureWidth] : {std::pair{"400", 400}, {"520", 400}, {"521", 521}, {"300", 521}}) {
        command({"pageSizeUpdate", viewWidth, "500"});
        EXPECT_NEAR(Picture(sent["ust_setPdfImage_internal"]).size.first, pictureWidth, 1) << viewWidth;
    }
}

/// A paragraph that runs on over a page's end is one text, and each of its parts is shown on its own page: a place
/// inside the part on the second page, reached by reading on, a page step, Go to Page, a tap, a search or a stored
/// place, shows the second page and is on it.
TEST_F(PdfBook, ShowsEachPartOfAParagraphOverAPagesEndOnItsPage) {
    std::vector<std::string> first(7, "a full line of text here");
    first.back() = "and the keeper kept every-";
    ASSERT_TRUE(load({.pages = {pageOfLines(first), pageOfLines({"thing that he saw there.", "Then he wrote it down."}),
                                pageOfLines({"The end."})}}));
    showAsPages();
    const auto shown = [] {
        const std::string layout = fromBase64(sent["ust_setPdfLayout_internal"]);
        const std::size_t start = layout.find("\"id\": \"") + 7;
        return layout.substr(start, layout.find('"', start) - start);
    };
    const auto isOnSecondPage = [&](const char* word) {
        EXPECT_STREQ(ust_reader_currenttext_getWord(), word);
        EXPECT_EQ(ust_reader_pages_getCurrent(), 1u) << word;
        EXPECT_EQ(shown(), "p1") << word;
    };
    EXPECT_EQ(shown(), "p0");
    EXPECT_THAT(fromBase64(sent["ust_setPdfLayout_internal"]), HasSubstr(R"("b7": { "x": 72, "x2": 228)"));

    // Go to Page lands on the page's first word of its own, past the end of the word cut before it.
    ASSERT_TRUE(ust_reader_pages_navigateTo(1));
    isOnSecondPage("that");
    EXPECT_THAT(sent["highlightId_fragment"], testing::StartsWith("b8#"));
    EXPECT_THAT(fromBase64(sent["ust_setPdfLayout_internal"]),
                AllOf(HasSubstr(R"("prevId": "p0", "nextId": "p2")"),
                      HasSubstr(R"("parId": "par_0", "text": "thing that he saw there." })")));
    // The cut word stands on the page it begins on, and lights both its parts.
    ASSERT_TRUE(ust_reader_navigation_prevOfMode(nav_Word));
    EXPECT_STREQ(ust_reader_currenttext_getWord(), "everything");
    EXPECT_EQ(ust_reader_pages_getCurrent(), 0u);
    EXPECT_EQ(shown(), "p0");
    EXPECT_EQ(sent["highlightId_fragment"], "b7#192#228#b8#72#102");
    ASSERT_TRUE(ust_reader_navigation_nextOfMode(nav_Word));
    isOnSecondPage("that");
    ASSERT_TRUE(ust_reader_navigation_prevOfMode(nav_Page));
    EXPECT_EQ(shown(), "p0");
    ASSERT_TRUE(ust_reader_navigation_nextOfMode(nav_Page));
    isOnSecondPage("that");
    ASSERT_TRUE(ust_reader_navigation_nextOfMode(nav_Page));
    EXPECT_EQ(shown(), "p2");

    ASSERT_TRUE(command({"navigateId", "b9", "par_0", "80:124"}));
    isOnSecondPage("Then");
    EXPECT_STREQ(ust_reader_position_getSectionId(), "page_0");

    ASSERT_TRUE(ust_reader_search_exactIgnoreCase("wrote"));
    ASSERT_EQ(ust_reader_search_getCount(), 1u);
    EXPECT_EQ(ust_reader_search_getPage(0), 1u);
    ASSERT_TRUE(ust_reader_pages_navigateTo(0));
    ASSERT_TRUE(ust_reader_search_navigateTo(0));
    isOnSecondPage("Then");

    const double place = ust_reader_relativeposition_get();
    EXPECT_EQ(ust_reader_relativeposition_pageAt(place), 1u);
    EXPECT_GT(place, ust_reader_pages_getRelativePosition(1));
    EXPECT_LT(ust_reader_pages_getRelativePosition(1), ust_reader_pages_getRelativePosition(2));
    ASSERT_TRUE(ust_reader_pages_navigateTo(0));
    ASSERT_TRUE(ust_reader_relativeposition_navigateTo(place));
    isOnSecondPage("Then");
}

TEST_F(PdfBook, ReadsEachPageAfreshWhateverThePageBeforeLeftOpen) {
    // A text that stands in for the glyphs drawn after it, never ended: it ends with its page, as every state of a
    // page's drawing does, and the next page reads as it is drawn.
    test::Pdf::Page unended = pageOfLines({"One"});
    unended.drawing = "/Span<</ActualText(Uno)>>BDC";
    ASSERT_TRUE(load({.pages = {unended, pageOfLines({"Two"}), pageOfLines({"Three"})}}));
    EXPECT_THAT(texts(), testing::IsSupersetOf({"Two", "Three"}));
}

} // namespace
} // namespace ust
