#include "document/conductor.h"
#include "engine/support/reader_fixture.h"
#include "foundation/identifiers.h"
#include "foundation/memorystream.h"
#include "foundation/stream_handles.h"
#include "foundation/utf8.h"
#include "office/docx_html_generator.h"
#include "office/docx_render_hints.h"

#include <ust/bookmarks.h>
#include <ust/contents.h>
#include <ust/load.h>
#include <ust/meta.h>
#include <ust/position.h>
#include <ust/stream.h>

#include <regex>
#include <span>

namespace ust {
namespace {

using testing::AllOf;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsSupersetOf;
using testing::Not;

constexpr char wordNamespace[] = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr char relationshipsNamespace[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr char drawingNamespace[] = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr char placingNamespace[] = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
constexpr char dublinCoreNamespace[] = "http://purl.org/dc/elements/1.1/";
constexpr char mathNamespace[] = "http://schemas.openxmlformats.org/officeDocument/2006/math";

std::string part(const std::string& root, const std::string& content) {
    return '<' + root + " xmlns:w='" + wordNamespace + "' xmlns:r='" + relationshipsNamespace + "' xmlns:wp='" +
           placingNamespace + "' xmlns:a='" + drawingNamespace +
           "' xmlns:mc='http://schemas.openxmlformats.org/markup-compatibility/2006' xmlns:dc='" + dublinCoreNamespace +
           "' xmlns:m='" + mathNamespace + "'>" + content + "</" + root + '>';
}

std::string value(const std::string& element, const std::string& text) {
    return '<' + element + " w:val='" + text + "'/>";
}

std::string run(const std::string& text, const std::string& properties = "") {
    return "<w:r><w:rPr>" + properties + "</w:rPr><w:t xml:space='preserve'>" + text + "</w:t></w:r>";
}

std::string paragraph(const std::string& content, const std::string& properties = "") {
    return "<w:p><w:pPr>" + properties + "</w:pPr>" + content + "</w:p>";
}

std::string styled(const std::string& style, const std::string& text) {
    return paragraph(run(text), value("w:pStyle", style));
}

std::string listItem(int numbering, int level, const std::string& text) {
    return paragraph(run(text), "<w:numPr>" + value("w:ilvl", std::to_string(level)) +
                                    value("w:numId", std::to_string(numbering)) + "</w:numPr>");
}

/// A formula's run, as Word writes it: with formats of its own and those of a text run.
std::string math(const std::string& text) {
    return "<m:r><m:rPr><m:sty m:val='p'/></m:rPr><w:rPr><w:i/></w:rPr><m:t>" + text + "</m:t></m:r>";
}

std::string formula(const std::string& content) {
    return "<m:oMath>" + content + "</m:oMath>";
}

std::string drawing(const std::string& relationship, const std::string& description) {
    return "<w:r><w:drawing><wp:docPr descr='" + description + "'/><a:blip r:embed='" + relationship +
           "'/></w:drawing></w:r>";
}

std::string relationship(const std::string& id, const std::string& target, bool external = false) {
    return "<Relationship Id='" + id + "' Target='" + target + (external ? "' TargetMode='External'/>" : "'/>");
}

/// With more numberings and styles where a test needs them.
test::BookFiles package(const std::string& body, const std::string& numberings = "", const std::string& styles = "") {
    const auto style = [](const std::string& id, const std::string& name, const std::string& properties = "") {
        return "<w:style w:styleId='" + id + "'>" + value("w:name", name) + "<w:pPr>" + properties +
               "</w:pPr></w:style>";
    };
    const auto level = [](const std::string& index, const std::string& format, const std::string& more = "") {
        return "<w:lvl w:ilvl='" + index + "'>" + value("w:numFmt", format) + more + "</w:lvl>";
    };
    return {
        {"[Content_Types].xml", "<Types><Override PartName='/word/document.xml' ContentType='application/vnd."
                                "openxmlformats-officedocument.wordprocessingml.document.main+xml'/></Types>"},
        {"docProps/core.xml", part("properties", "<dc:title> A  Report </dc:title><dc:creator> </dc:creator>")},
        {"word/styles.xml",
         part("w:styles", style("T", "Title") + style("H3", "Heading 3") + style("H9", "heading 9") +
                              style("Own", "Mine", value("w:outlineLvl", "7")) + style("C", "TOC 1") +
                              style("L", "List Bullet", "<w:numPr>" + value("w:numId", "2") + "</w:numPr>") + styles)},
        {"word/numbering.xml",
         part("w:numbering",
              "<w:abstractNum w:abstractNumId='7'>" + level("0", "decimal") + level("1", "lowerLetter") +
                  level("2", "lowerRoman") + "</w:abstractNum><w:abstractNum w:abstractNumId='8'>" +
                  level("0", "bullet") + "</w:abstractNum><w:num w:numId='1'>" + value("w:abstractNumId", "7") +
                  "</w:num><w:num w:numId='2'>" + value("w:abstractNumId", "8") + "</w:num><w:num w:numId='3'>" +
                  value("w:abstractNumId", "7") + "<w:lvlOverride w:ilvl='0'>" + value("w:startOverride", "5&quot;") +
                  "</w:lvlOverride></w:num><w:abstractNum w:abstractNumId='9'>" +
                  level("0", "decimal", value("w:start", "1")) +
                  level("1", "decimal", value("w:start", "1") + value("w:lvlRestart", "0")) +
                  "</w:abstractNum><w:num w:numId='4'>" + value("w:abstractNumId", "7") +
                  "</w:num><w:num w:numId='5'>" + value("w:abstractNumId", "9") + "</w:num>" + numberings)},
        {"word/document.xml", part("w:document", "<w:body>" + body + "</w:body>")},
    };
}

std::size_t countOf(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

std::string repeated(const std::string& text, int count) {
    std::string all;
    while (count-- > 0)
        all += text;
    return all;
}

class Docx : public test::ReaderFixture {
protected:
    bool load(const test::BookFiles& files) { return load(files.zipped()); }
    bool load(std::string_view bytes) { return ReaderFixture::load("book.docx", bytes); }

    static std::vector<std::string> pageBodies(bool markWords = false, std::uint32_t pageSize = 20 << 20) {
        const auto generator = std::make_shared<DocxHTMLGenerator>();
        generator->markWords = markWords;
        generator->documentMaxSize = pageSize;
        generator->attach(*Conductor::instance().document());
        std::vector<std::string> bodies;
        while (bodies.size() < generator->pages().size())
            bodies.push_back(generator->pageBody(bodies.size()));
        generator->detach();
        return bodies;
    }

    /// The only page, without its sentence spans and its script.
    static std::string structure() {
        const std::string body = pageBodies().at(0);
        std::string kept;
        // For each open span, whether it is a sentence's.
        std::vector<bool> open;
        static const std::regex tag(R"(<span [^>]*>|</span>)");
        std::size_t from = 0;
        const std::string page = body.substr(0, body.find("<script>\nvar idmap"));
        for (std::sregex_iterator found(page.begin(), page.end(), tag), end; found != end; ++found) {
            kept += page.substr(from, static_cast<std::size_t>(found->position()) - from);
            from = static_cast<std::size_t>(found->position() + found->length());
            const bool closes = found->str() == "</span>";
            const bool isSentence =
                closes ? !open.empty() && open.back() : found->str().find("class=\"sentence\"") != std::string::npos;
            if (closes && !open.empty())
                open.pop_back();
            else if (!closes)
                open.push_back(isSentence);
            if (!isSentence)
                kept += found->str();
        }
        return kept + page.substr(from);
    }
};

TEST_F(Docx, ReadsTheTextInOrderAndOnce) {
    const std::string cell = "<w:tc>" + paragraph(run("cell")) + paragraph(run("more")) + "</w:tc><w:tc><w:p/></w:tc>";
    const std::string box = "<w:drawing>" + paragraph(run("boxed"), value("w:pStyle", "H3")) + "</w:drawing>";
    ASSERT_TRUE(load(package(
        styled("T", "Title") + styled("C", "Contents 1") + "<w:p/>" + styled("H3", "Three") + styled("Own", "Eight") +
        styled("H9", "Nine") + paragraph("<w:r><w:t>A</w:t><w:tab/><w:t>B</w:t><w:br/><w:t>C\nD</w:t></w:r>") +
        "<w:tbl><w:tr>" + cell + "</w:tr></w:tbl>" +
        paragraph(run("before") + "<w:r><mc:AlternateContent><mc:Choice>" + box + "</mc:Choice><mc:Fallback>" + box +
                  "</mc:Fallback></mc:AlternateContent></w:r><w:moveFrom>" + run("gone") + "</w:moveFrom>" +
                  run("after")))));
    EXPECT_THAT(texts(),
                ElementsAre("Title", "Three", "Eight", "Nine", "A B CD", "cell", "more", "before boxed after"));
    EXPECT_THAT(headings(), ElementsAre("1:Title", "3:Three", "6:Eight"));
    EXPECT_THAT(structure(), AllOf(testing::StartsWith("<h1>Title</h1><h3>Three</h3><h6>Eight</h6><p>Nine</p>"),
                                   HasSubstr("B <br/>CD</p><table><tr><td><span>cell</span><br/><span>more</span></td>"
                                             "<td></td></tr></table>")));
}

TEST_F(Docx, ListsAlwaysBalance) {
    ASSERT_TRUE(load(package(listItem(1, 0, "a") + listItem(1, 1, "b") + listItem(1, 2, "c") + listItem(1, 1, "d") +
                             listItem(1, 0, "e") + listItem(1, 2, "f") + listItem(0, 0, "plain") + listItem(3, 0, "g") +
                             styled("L", "h"))));
    // The numbers are the items' own text, so the lists draw none. A level that says nothing of its text shows its
    // number and a full stop.
    const std::string open = R"(<ol class="ust_labelled" role="list">)";
    EXPECT_EQ(structure(), open + "<li>1. a</li>" + open + "<li>a. b</li>" + open +
                               "<li>i. c</li></ol><li>b. d</li></ol><li>2. e</li>" + open +
                               "<li>i. f</li></ol></ol><p>plain</p>" + open +
                               "<li>5. g</li></ol><ul class=\"ust_labelled\" role=\"list\"><li>• h</li></ul>");
}

TEST_F(Docx, ListsGoOnCountingAsWordDoes) {
    const std::string between = paragraph(run("between"));
    const std::string body =
        // The count goes on across other paragraphs, also one that is left out of the reading, and across instances
        // of one abstract numbering, until one says that it starts again, which it does once.
        listItem(1, 0, "a") + listItem(1, 0, "b") + between + listItem(1, 0, "c") + listItem(1, 0, "") + between +
        listItem(4, 0, "d") + listItem(3, 0, "e") + between + listItem(3, 0, "f") + listItem(1, 0, "g") +
        // A deeper level starts again when a shallower one is used, unless it says never.
        listItem(1, 1, "g.a") + listItem(1, 1, "g.b") + listItem(1, 0, "h") + listItem(1, 1, "h.a") +
        listItem(5, 0, "i") + listItem(5, 1, "i.a") + listItem(5, 0, "j") + listItem(5, 1, "j.b");
    ASSERT_TRUE(load(package(body)));
    EXPECT_THAT(texts(), ElementsAre("1. a", "2. b", "between", "3. c", "between", "5. d", "5. e", "between", "6. f",
                                     "7. g", "a. g.a", "b. g.b", "8. h", "a. h.a", "1. i", "1. i.a", "2. j", "2. j.b"));
}

/// An abstract numbering and an instance of it, both with this id, whose levels are given whole.
std::string numbering(int id, const std::string& levels) {
    const std::string number = std::to_string(id);
    return "<w:abstractNum w:abstractNumId='" + number + "'>" + levels + "</w:abstractNum><w:num w:numId='" + number +
           "'>" + value("w:abstractNumId", number) + "</w:num>";
}

std::string numberLevel(int index, const std::string& format, const std::string& text, const std::string& more = "") {
    return "<w:lvl w:ilvl='" + std::to_string(index) + "'>" + value("w:start", "1") + value("w:numFmt", format) + more +
           value("w:lvlText", text) + "</w:lvl>";
}

TEST_F(Docx, ListItemsReadTheirNumbersAsWordWritesThem) {
    const struct {
        const char* format;
        int number;
        const char* shown;
    } cases[] = {
        {"decimal", 7, "7."},
        {"upperRoman", 14, "XIV."},
        {"lowerRoman", 4, "iv."},
        {"upperLetter", 28, "BB."},
        {"lowerLetter", 27, "aa."},
        {"ordinal", 22, "22nd."},
        {"ordinal", 13, "13th."},
        {"cardinalText", 1, "One."},
        {"cardinalText", 21, "Twenty-one."},
        {"cardinalText", 110, "One hundred ten."},
        {"ordinalText", 12, "Twelfth."},
        {"ordinalText", 23, "Twenty-third."},
        {"ordinalText", 100, "One hundredth."},
        {"hebrew1", 15, "טו."},
        {"hebrew1", 21, "כא."},
        {"hebrew2", 23, "אא."},
        {"arabicAlpha", 10, "ر."},
        {"arabicAbjad", 3, "ج."},
        {"decimalFullWidth", 12, "１２."},
        {"decimalZero", 7, "07."},
        {"decimalZero", 12, "12."},
        {"decimalEnclosedCircle", 3, "③."},
        {"chicago", 6, "††."},
        {"japaneseCounting", 23, "二十三."},
        {"chineseCounting", 101, "一百零一."},
        {"ideographLegalTraditional", 10, "壹拾."},
        {"koreanCounting", 11, "십일."},
        {"koreanLegal", 27, "스물일곱."},
        {"russianLower", 10, "к."},
        {"thaiLetters", 3, "ค."},
        {"ganada", 15, "가."},
        {"hex", 255, "FF."},
        {"noSuchFormat", 4, "4."},
        // Past the largest number that the word processor counts to, letters would fill the memory.
        {"lowerLetter", 2147483647, "2147483647."},
    };
    std::string numberings;
    std::string body;
    std::vector<std::string> expected;
    int id = 20;
    for (const auto& [format, number, shown] : cases) {
        numberings += numbering(id, "<w:lvl w:ilvl='0'>" + value("w:start", std::to_string(number)) +
                                        value("w:numFmt", format) + value("w:lvlText", "%1.") + "</w:lvl>");
        body += listItem(id++, 0, "item");
        expected.push_back(shown + std::string(" item"));
    }
    // Bullets are the characters that their fonts draw, and a custom format shows its pattern's digits.
    const std::string font = "<w:rPr><w:rFonts w:ascii='Symbol' w:hAnsi='Symbol'/></w:rPr>";
    numberings +=
        numbering(90, numberLevel(0, "bullet", "\xEF\x82\xB7", font) +
                          numberLevel(1, "bullet", "\xEF\x82\xA7", "<w:rPr><w:rFonts w:ascii='Wingdings'/></w:rPr>") +
                          numberLevel(2, "bullet", "o", "<w:rPr><w:rFonts w:ascii='Courier New'/></w:rPr>") +
                          // A private code of a font that no table knows, as the office suite writes its bullets.
                          numberLevel(3, "bullet", "\xEF\x82\x95", "<w:rPr><w:rFonts w:ascii='starbats'/></w:rPr>") +
                          numberLevel(4, "bullet", "\xEE\x80\x8A", "<w:rPr><w:rFonts w:ascii='OpenSymbol'/></w:rPr>") +
                          numberLevel(5, "bullet", "\xE2\x9E\xA2", "<w:rPr><w:rFonts w:ascii='OpenSymbol'/></w:rPr>")) +
        numbering(91, "<w:lvl w:ilvl='0'>" + value("w:start", "7") +
                          "<w:numFmt w:val='custom' w:format='001, 002, 003, ...'/>" + value("w:lvlText", "%1)") +
                          "</w:lvl>");
    body += listItem(90, 0, "dot") + listItem(90, 1, "square") + listItem(90, 2, "circle") + listItem(90, 3, "star") +
            listItem(90, 4, "open") + listItem(90, 5, "arrow") + listItem(91, 0, "padded") +
            listItem(20 + static_cast<int>(std::size(cases)) - 1, 0, "still");
    for (const char* item :
         {"• dot", "▪ square", "o circle", "• star", "• open", "➢ arrow", "007) padded", "2147483647. still"})
        expected.emplace_back(item);
    ASSERT_TRUE(load(package(body, numberings)));
    EXPECT_THAT(texts(), testing::ElementsAreArray(expected));
}

/// The office suite draws its bullets by private codes of a font of its own, which would show as boxes.
TEST_F(Docx, TheOfficeSuitesBulletsAreShownAsBullets) {
    const std::filesystem::path file = test::sourceFolder() / "tests/engine/office/bullets/bullets.docx";
    ASSERT_TRUE(ReaderFixture::load("bullets.docx", test::readFile(file)));
    EXPECT_THAT(texts(), ElementsAre("At the market.", "• Fresh fish", "• Cod from the north", "• Herring from the bay",
                                     "• Warm bread"));
}

TEST_F(Docx, ListItemsTellEveryLevelOfTheirNumber) {
    const std::string levels = numberLevel(0, "upperRoman", "%1.") + numberLevel(1, "lowerLetter", "%1.%2.") +
                               numberLevel(2, "decimal", "%1.%2.%3.") +
                               numberLevel(3, "decimal", "(%4)", value("w:suff", "nothing")) +
                               // Legal numbering writes every level as decimal.
                               numberLevel(4, "lowerRoman", "%1.%2.%3.%5", "<w:isLgl/>" + value("w:suff", "space"));
    ASSERT_TRUE(load(package(listItem(30, 1, "before any first level") + listItem(30, 0, "one") +
                                 listItem(30, 1, "one a") + listItem(30, 2, "deep") + listItem(30, 2, "deeper") +
                                 listItem(30, 3, "close") + listItem(30, 4, "legal") + listItem(30, 1, "one b") +
                                 listItem(30, 2, "again") + listItem(31, 0, "first") + listItem(31, 0, "second"),
                             numbering(30, levels) + numbering(31, numberLevel(0, "decimal", "Step %1:")))));
    EXPECT_THAT(texts(), ElementsAre("I.a. before any first level", "I. one", "I.a. one a", "I.a.1. deep",
                                     "I.a.2. deeper", "(1)close", "1.1.2.1 legal", "I.b. one b", "I.b.1. again",
                                     "Step 1: first", "Step 2: second"));
    // The number is said where it is shown, and the list draws none of its own.
    EXPECT_THAT(structure(), AllOf(HasSubstr("<li>I.a.1. deep</li>"), Not(HasSubstr("start=")),
                                   Not(HasSubstr("list-style-type:decimal"))));
}

TEST_F(Docx, ListsThatFollowAListStyleTakeItsLevels) {
    // Instance 51 has the levels of the list style, whose own numbering is 50, and starts its first level again at 5.
    const std::string numberings = numbering(50, value("w:styleLink", "Outline") + numberLevel(0, "decimal", "%1)") +
                                                     numberLevel(1, "lowerLetter", "%1.%2)")) +
                                   "<w:abstractNum w:abstractNumId='51'>" + value("w:numStyleLink", "Outline") +
                                   "</w:abstractNum><w:num w:numId='51'>" + value("w:abstractNumId", "51") +
                                   "<w:lvlOverride w:ilvl='0'>" + value("w:startOverride", "5") +
                                   "</w:lvlOverride></w:num>";
    const std::string styles = "<w:style w:type='numbering' w:styleId='Outline'>" + value("w:name", "Outline") +
                               "<w:pPr><w:numPr>" + value("w:numId", "50") + "</w:numPr></w:pPr></w:style>";
    ASSERT_TRUE(load(
        package(listItem(51, 0, "five") + listItem(51, 1, "five a") + listItem(51, 0, "six"), numberings, styles)));
    EXPECT_THAT(texts(), ElementsAre("5) five", "5.a) five a", "6) six"));
}

TEST_F(Docx, HeadingsNumberedByTheirStylesKeepTheirNumbers) {
    const auto style = [](const std::string& id, const std::string& name, const std::string& properties) {
        return "<w:style w:type='paragraph' w:styleId='" + id + "'>" + value("w:name", name) + "<w:pPr>" + properties +
               "</w:pPr></w:style>";
    };
    const auto numbered = [](const std::string& numId, const std::string& level) {
        return "<w:numPr>" + (level.empty() ? "" : value("w:ilvl", level)) + value("w:numId", numId) + "</w:numPr>";
    };
    // The first style names its level, the second is named by the numbering's level, and the third has its
    // numbering from the style that it is based on.
    const std::string styles = style("Heading1", "heading 1", numbered("40", "")) +
                               style("Heading2", "heading 2", numbered("40", "")) +
                               "<w:style w:type='paragraph' w:styleId='Heading3'>" + value("w:name", "heading 3") +
                               value("w:basedOn", "Heading2") + "<w:pPr>" + value("w:outlineLvl", "2") +
                               numbered("40", "2") + "</w:pPr></w:style>";
    const std::string levels = numberLevel(0, "decimal", "%1", value("w:pStyle", "Heading1")) +
                               numberLevel(1, "decimal", "%1.%2", value("w:pStyle", "Heading2")) +
                               numberLevel(2, "decimal", "%1.%2.%3");
    ASSERT_TRUE(
        load(package(styled("Heading1", "Introduction") + styled("Heading2", "Background") +
                         styled("Heading3", "History") + styled("Heading2", "Scope") + styled("Heading1", "Methods") +
                         paragraph(run("Unnumbered"),
                                   value("w:pStyle", "Heading1") + "<w:numPr>" + value("w:numId", "0") + "</w:numPr>"),
                     numbering(40, levels), styles)));
    EXPECT_THAT(headings(), ElementsAre("1:1 Introduction", "2:1.1 Background", "3:1.1.1 History", "2:1.2 Scope",
                                        "1:2 Methods", "1:Unnumbered"));
    EXPECT_THAT(structure(), testing::StartsWith("<h1>1 Introduction</h1><h2>1.1 Background</h2>"));
    ASSERT_TRUE(ust_reader_headings_navigateTo(3));
    EXPECT_STREQ(ust_reader_currenttext_get(), "1.2 Scope");
}

/// As two producers write them: the office suite as numbering, pandoc with the headings' numbers as their text.
TEST_F(Docx, NumberedItemsAndHeadingsAreReadAndShownWithTheirNumbers) {
    for (const char* file : {"manual-from-fodt.docx", "manual-from-md.docx"}) {
        ASSERT_TRUE(
            ReaderFixture::load(file, test::readFile(test::sourceFolder() / "tests/engine/office/manual" / file)))
            << file;
        // Each step reads a whole item or heading, its number once.
        EXPECT_THAT(steps(nav_Sentence, true, ust_reader_currenttext_getSentence),
                    ElementsAre("1.1 Safety", "Read this first.", "• A reader", "• A cable", "1. Unpack the box.",
                                "a) Lift the lid.", "b) Take out the reader.", "2. Plug it in.", "3. Press the button.",
                                "2 Using it", "IV. The fourth part.", "V. The fifth part."))
            << file;
        EXPECT_THAT(headings(), ElementsAre("1:1 Getting started", "2:1.1 Safety", "1:2 Using it")) << file;
        ASSERT_TRUE(ust_reader_headings_navigateTo(1));
        EXPECT_STREQ(ust_reader_currenttext_getSentence(), "1.1 Safety") << file;

        // The page shows each sentence as one element, which is what a screen reader reads where the reading stands.
        std::map<std::string, std::string> sentences;
        Conductor::instance().document()->traverseAllSyncs<TextFragment>([&](const TextFragment& fragment) {
            if (fragment.type == TextFragment::Types::Sentence)
                sentences[fragment.id()] = fragment.text();
        });
        const std::string body = pageBodies(true).at(0);
        EXPECT_THAT(body, HasSubstr("var idmap={\n};")) << file;
        static const std::regex tag("<[^>]*>");
        for (const auto& [id, text] : sentences) {
            const std::size_t start = body.find("<span id=\"" + id + '"');
            ASSERT_NE(start, std::string::npos) << text;
            std::size_t end = body.find('>', start);
            for (int depth = 1; depth > 0;) {
                const std::size_t next = body.find("span", end + 1);
                depth += body[next - 1] == '/' ? -1 : 1;
                end = body.find('>', next);
            }
            std::string shown = std::regex_replace(body.substr(start, end + 1 - start), tag, "");
            EXPECT_EQ(std::string_view(shown).substr(0, text.size()), text) << file;
        }
    }
}

/// A formula's structure, its properties first.
std::string withProperties(const std::string& name, const std::string& properties, const std::string& parts) {
    return "<m:" + name + "><m:" + name + "Pr>" + properties + "</m:" + name + "Pr>" + parts + "</m:" + name + ">";
}

std::string mathPart(const std::string& name, const std::string& content) {
    return "<m:" + name + ">" + content + "</m:" + name + ">";
}

std::string chr(const std::string& name, const std::string& value) {
    return "<m:" + name + " m:val='" + value + "'/>";
}

TEST_F(Docx, AFormulasLettersStayInTheirSentence) {
    const auto part = mathPart;
    const std::string matrix = part("m", part("mr", part("e", math("1")) + part("e", math("0"))) +
                                             part("mr", part("e", math("0")) + part("e", math("1"))));
    const std::string fraction = withProperties("f", "", part("num", math("1")) + part("den", math("2")));
    const std::string sum = withProperties("nary", chr("chr", "∑"),
                                           part("sub", math("i=1")) + part("sup", math("n")) + part("e", math("i")));
    const std::string interval =
        withProperties("d", chr("begChr", "[") + chr("endChr", ")"), part("e", math("a")) + part("e", math("b"))) +
        withProperties("d", chr("sepChr", ""), part("e", math("x")) + part("e", math("y")));
    ASSERT_TRUE(load(
        package(paragraph(run("values of ") + formula(math("b")) + run(", ") + formula(math("s")) + run(" and ") +
                          formula(math("f")) + run(" so that")) +
                paragraph(run("half is ") + formula(fraction) + run(" and the sum ") +
                          formula(sum + withProperties("rad", "", part("deg", "") + part("e", math("x")))) + run(".")) +
                paragraph(run("Interval ") + formula(interval) + run(" and ") +
                          formula(withProperties("func", "", part("fName", math("sin")) + part("e", math("x")))) +
                          "<m:oMathPara>" + formula(matrix) +
                          formula(part("sSub", part("e", math("A")) + part("sub", math("1")))) + "</m:oMathPara>" +
                          run("the end")) +
                paragraph(run("Theorem ") + formula(math("x")), value("w:pStyle", "H3")) + "<w:p><m:oMathPara>" +
                formula(math("y")) + "</m:oMathPara></w:p>")));
    EXPECT_THAT(texts(), ElementsAre("values of b, s and f so that", "half is 1/2 and the sum ∑_(i=1)^n i√x.",
                                     "Interval [a|b)(xy) and sin x ■(1&0@0&1) A_1 the end", "Theorem x", "y"));
    EXPECT_THAT(headings(), ElementsAre("1:A Report", "3:Theorem x"));
    // A display formula is a line of its own, and each of its formulas too.
    EXPECT_THAT(structure(), AllOf(HasSubstr("sin x <br/>■(1&amp;0@0&amp;1) <br/>A_1 <br/>the end</p>"),
                                   HasSubstr("<h3>Theorem x</h3><p>y</p>")));
    std::vector<std::string> words;
    Conductor::instance().document()->textIndex.front()->traverse<TextFragment>([&](const TextFragment& fragment) {
        if (fragment.type == TextFragment::Types::Word)
            words.emplace_back(fragment.text());
    });
    EXPECT_THAT(words, ElementsAre("values", "of", "b,", "s", "and", "f", "so", "that"));
}

TEST_F(Docx, FormulasReadInTheLinearFormatOfMathematics) {
    const auto structure = withProperties;
    const auto part = mathPart;
    const auto property = chr;
    const auto upright = [](const std::string& text) {
        return "<m:r><m:rPr><m:sty m:val='p'/></m:rPr><m:t>" + text + "</m:t></m:r>";
    };
    const auto fraction = [&](const std::string& numerator, const std::string& denominator) {
        return structure("f", "", part("num", numerator) + part("den", denominator));
    };
    const auto script = [&](const std::string& name, const std::string& base, const std::string& scripts) {
        return structure(name, "", part("e", base) + scripts);
    };
    const std::string sum = structure("nary", property("chr", "∑"),
                                      part("sub", math("i=1")) + part("sup", math("n")) +
                                          part("e", script("sSub", math("x"), part("sub", math("i")))));
    const std::string limit =
        structure("func", "",
                  part("fName", structure("limLow", "", part("e", math("lim")) + part("lim", math("n→∞")))) +
                      part("e", script("sSup", math("e"), part("sup", math("x") + math("+1")))));
    const struct {
        std::string formula;
        const char* read;
    } cases[] = {
        {script("sSup", math("x"), part("sup", math("2"))) + math("+") + fraction(math("a+b"), math("c+d")),
         "x^2+(a+b)/(c+d)"},
        {fraction(math("1"), math("2")) + math("+") + fraction(math("x"), math("10")), "1/2+x/10"},
        {fraction(script("sSub", math("x"), part("sub", math("i"))), fraction(math("a"), math("b"))), "x_i/(a/b)"},
        {sum, "∑_(i=1)^n x_i"},
        {structure("nary", property("subHide", "1"), part("sub", "") + part("sup", math("b")) + part("e", math("f"))),
         "∫^b f"},
        {limit, "lim_(n→∞) e^(x+1)"},
        // A name written upright is a function's name without the structure of one, as other programs write them.
        {script("sSub", upright("lim"), part("sub", math("n→∞"))) + script("sSup", math("e"), part("sup", math("x"))),
         "lim_(n→∞) e^x"},
        {upright("sin") + math("x") + math("+") + upright("cos") + structure("d", "", part("e", math("y"))),
         "sin x+cos(y)"},
        {script("sSubSup", math("a"), part("sub", math("ij")) + part("sup", math("-1"))), "a_ij^(-1)"},
        // Accents as combining characters, also where the formula gives them as spacing ones.
        {structure("acc", property("chr", "\u0304"), part("e", math("y"))), "y\u0304"},
        {structure("acc", property("chr", "\u00AF"), part("e", math("y"))), "y\u0304"},
        {structure("acc", "", part("e", math("a"))), "a\u0302"},
        {structure("acc", property("chr", "\u203E"), part("e", math("y"))), "y\u0305"},
        {structure("bar", property("pos", "top"), part("e", math("AB"))), "(AB)\u0305"},
        {script("sSup", math("x"), part("sup", script("sSup", math("2"), part("sup", math("k"))))), "x^(2^k)"},
        {structure("acc", property("chr", "\u20D7"), part("e", math("v") + math("+w"))), "(v+w)\u20D7"},
        {structure("rad", "", part("deg", "") + part("e", math("x+1"))), "√(x+1)"},
        {structure("rad", "", part("deg", math("3")) + part("e", math("x"))), "∛x"},
        {structure("rad", "", part("deg", math("n")) + part("e", math("x"))), "√(n&x)"},
        {structure(
             "d", "",
             part("e", structure("f", property("type", "noBar"), part("num", math("n")) + part("den", math("k"))))),
         "(n¦k)"},
        {structure("eqArr", "", part("e", math("x=1")) + part("e", math("y=2"))), "█(x=1@y=2)"},
    };
    std::string body;
    std::vector<std::string> expected;
    for (const auto& [content, read] : cases) {
        body += paragraph(run("so ") + formula(content) + run(" holds"));
        expected.push_back("so " + std::string(read) + " holds");
    }
    ASSERT_TRUE(load(package(body)));
    EXPECT_THAT(texts(), testing::ElementsAreArray(expected));
}

TEST_F(Docx, AFormulaKeepsItsTextWhateverStandsInsideIt) {
    const auto around = [](const std::string& inside) {
        return paragraph(run("so ") + formula(math("E=m") + inside + math("c")) + run(" holds"));
    };
    const std::string box = "<w:drawing><wp:anchor><a:graphic><w:txbxContent>" + paragraph(run("boxed")) +
                            "</w:txbxContent></a:graphic></wp:anchor></w:drawing>";
    const struct {
        const char* what;
        std::string body;
        std::vector<std::string> read;
    } cases[] = {
        {"a bookmark that a cross-reference leads to",
         paragraph(run("so ") + "<m:oMath><w:bookmarkStart w:id='1' w:name='_Ref1'/>" + math("E=mc") +
                   "<w:bookmarkEnd w:id='1'/></m:oMath>" + run(" holds")),
         {"so E=mc holds"}},
        {"proofing, permission and comment marks",
         around("<w:proofErr w:type='spellStart'/><w:permStart w:id='2'/><w:commentRangeStart w:id='3'/>"
                "<w:commentRangeEnd w:id='3'/><w:permEnd w:id='2'/>"),
         {"so E=mc holds"}},
        {"a page-break record in a run",
         paragraph(run("so ") + formula(math("E=m") + "<m:r><w:lastRenderedPageBreak/><m:t>c^2</m:t></m:r>") +
                   run(" holds")),
         {"so E=mc^2 holds"}},
        {"revision marks",
         around("<w:ins w:id='4'>" + math("+") + "</w:ins><w:del w:id='5'>" + math("-") + "</w:del>"),
         {"so E=m+c holds"}},
        {"a choice between alternatives",
         around("<mc:AlternateContent><mc:Choice Requires='w14'>" + math("+b") + "</mc:Choice><mc:Fallback>" +
                math("+f") + "</mc:Fallback></mc:AlternateContent>"),
         {"so E=m+bc holds"}},
        {"a structure inside a choice",
         paragraph(run("so ") +
                   formula("<mc:AlternateContent><mc:Choice Requires='w14'>" +
                           withProperties("f", "", mathPart("num", math("a")) + mathPart("den", math("b"))) +
                           "</mc:Choice></mc:AlternateContent>") +
                   run(" holds")),
         {"so a/b holds"}},
        {"a text box in a formula's run",
         around("<m:r>" + box + "<m:t>+</m:t></m:r>") + paragraph(run("next")) + paragraph(run("last")),
         {"so boxed E=m+c holds", "next", "last"}},
    };
    for (const auto& [what, body, read] : cases) {
        ASSERT_TRUE(load(package(body + paragraph(run("after"))))) << what;
        std::vector<std::string> expected = read;
        expected.emplace_back("after");
        EXPECT_THAT(texts(), testing::ElementsAreArray(expected)) << what;
    }
}

TEST_F(Docx, ABookmarkOrPageBreakInsideAFormulaStillCounts) {
    ASSERT_TRUE(
        load(package(paragraph(run("see ") + "<w:hyperlink w:anchor='eq'>" + run("the formula") + "</w:hyperlink>") +
                     paragraph(run("first page")) +
                     paragraph(formula("<w:bookmarkStart w:id='1' w:name='eq'/>" + math("x") +
                                       "<w:bookmarkEnd w:id='1'/><m:r><w:lastRenderedPageBreak/><m:t>+y</m:t>"
                                       "</m:r>") +
                               run(" ends")))));
    EXPECT_THAT(texts(), ElementsAre("see the formula", "first page", "x+y ends"));
    EXPECT_THAT(pages(), testing::SizeIs(2));
    EXPECT_THAT(structure(), HasSubstr("class=\"ust_internalLink\""));
}

/// A few kilobytes of numbering make no more text than the document holds, however their patterns repeat.
TEST_F(Docx, ListLabelsAndNumbersAreBoundedByTheFile) {
    const std::string chicago =
        numbering(60, "<w:lvl w:ilvl='0'>" + value("w:start", "32767") + value("w:numFmt", "chicago") +
                          value("w:lvlText", repeated("%1", 10'000)) + "</w:lvl>");
    const std::string padded =
        numbering(61, "<w:lvl w:ilvl='0'>" + value("w:start", "1") + "<w:numFmt w:val='custom' w:format='" +
                          std::string(100'000, '0') + "'/>" + value("w:lvlText", repeated("%1", 1'000)) + "</w:lvl>");
    const std::string widePadding = numbering(62, "<w:lvl w:ilvl='0'>" + value("w:start", "7") +
                                                      "<w:numFmt w:val='custom' w:format='00000000000000000000000'/>" +
                                                      value("w:lvlText", "%1.") + "</w:lvl>");
    const std::string body = repeated(listItem(60, 0, "mark"), 4) + repeated(listItem(61, 0, "zero"), 4) +
                             listItem(62, 0, "wide") + listItem(1, 0, "plain");
    ASSERT_TRUE(load(package(body, chicago + padded + widePadding)));
    const std::vector<std::string> read = texts();
    ASSERT_EQ(read.size(), 10u);
    std::size_t total = 0;
    for (const std::string& text : read)
        total += text.size();
    // Each label is cut at a kilobyte, on a character's edge.
    EXPECT_LT(total, 10'000u);
    for (const std::string& text : std::span(read).first(8)) {
        EXPECT_GT(text.size(), 1000u);
        EXPECT_TRUE(utf8_isValid(text));
    }
    EXPECT_THAT(read[0], testing::StartsWith("‡‡‡‡"));
    EXPECT_THAT(read[0], testing::EndsWith(" mark"));
    EXPECT_THAT(read[4], testing::StartsWith("00000000000000010000000000000001"));
    EXPECT_THAT(std::span(read).last(2), ElementsAre("0000000000000007. wide", "1. plain"));
    EXPECT_THAT(loadErrors(), Contains(HasSubstr("A list label longer than 1024 bytes was cut")).Times(1));
}

TEST_F(Docx, StyleChainsEndAtALoop) {
    const auto style = [](const std::string& id, const std::string& basedOn, const std::string& properties = "") {
        return "<w:style w:type='paragraph' w:styleId='" + id + "'>" + value("w:name", id) +
               value("w:basedOn", basedOn) + "<w:pPr>" + properties + "</w:pPr></w:style>";
    };
    const std::string numbered = "<w:numPr>" + value("w:numId", "1") + "</w:numPr>";
    // LA is based on LB, LB on LC, and LC on LA again; Self on itself. S1999 on a long chain that ends in a number.
    std::string styles = style("LA", "LB") + style("LB", "LC", numbered) + style("LC", "LA") + style("Self", "Self") +
                         style("Loose", "Missing") + style("Base", "", numbered);
    for (int link = 0; link < 2000; ++link)
        styles += style("S" + std::to_string(link), link == 0 ? "Base" : "S" + std::to_string(link - 1));
    ASSERT_TRUE(load(package(styled("LA", "a") + styled("LB", "b") + styled("LC", "c") + styled("Self", "self") +
                                 styled("Loose", "loose") + styled("S1999", "deep"),
                             "", styles)));
    EXPECT_THAT(texts(), ElementsAre("1. a", "2. b", "c", "self", "loose", "3. deep"));
    EXPECT_THAT(loadErrors(), IsSupersetOf({"ERRO : A chain of styles comes back to LA, and is cut there\n",
                                            "ERRO : A chain of styles comes back to Self, and is cut there\n"}));
}

TEST_F(Docx, OnlyCharactersComeOut) {
    const auto symbol = [](const std::string& font, const std::string& code) {
        return "<w:r><w:sym w:font='" + font + "' w:char='" + code + "'/></w:r>";
    };
    std::string odd;
    for (const char* code : {"FFFFFFFF", "110000", "D800", "DFFF", "7FFFFFFF", "FFFFFFFFF", "-1", "zz", ""})
        odd += symbol("Arial", code);
    ASSERT_TRUE(load(
        package(paragraph(run("before") + odd + symbol("Arial", "10FFFF") + symbol("Arial", "1F600") + run(" after")) +
                // A character beyond the first plane, also in a symbol font, is itself.
                paragraph(run("\xF0\x9F\x98\x80 \xEF\x81\xA1", "<w:rFonts w:ascii='Symbol'/>")))));
    EXPECT_THAT(texts(), ElementsAre("before\U0010FFFF\U0001F600 after", "\U0001F600 α"));
    for (const std::string& text : texts())
        EXPECT_TRUE(utf8_isValid(text)) << text;
    EXPECT_THAT(loadErrors(), Contains("ERRO : A symbol names no character: D800\n"));
}

/// Word writes its parts on one line; other programs indent them.
TEST_F(Docx, ReadsIndentedParts) {
    test::BookFiles files = package("\n  " + paragraph("\n    " + run("one") + "\n  ") + "\n  <w:tbl>\n <w:tr>\n " +
                                    "<w:tc>\n" + paragraph(run("cell")) + "\n</w:tc></w:tr></w:tbl>\n");
    files["word/document.xml"] = "<?xml version='1.0'?>\n" + files["word/document.xml"] + "\n";
    ASSERT_TRUE(load(files));
    EXPECT_THAT(texts(), ElementsAre("one", "cell"));
}

TEST_F(Docx, HiddenTextIsNeitherShownNorRead) {
    const std::string hiddenStyles =
        "<w:style w:type='character' w:styleId='Secret'>" + value("w:name", "Secret") +
        "<w:rPr><w:vanish/></w:rPr></w:style><w:style w:type='paragraph' w:styleId='Note'>" + value("w:name", "Note") +
        "<w:rPr><w:vanish/></w:rPr></w:style><w:style w:type='paragraph' w:styleId='Aside'>" +
        value("w:name", "Aside") + value("w:basedOn", "Note") + "</w:style>";
    const std::string hiddenMark = "<w:rPr><w:vanish/></w:rPr>";
    ASSERT_TRUE(
        load(package(paragraph(run("visible ") + run("secret ", "<w:vanish/>") + run("web ", "<w:webHidden/>") +
                               run("styled ", value("w:rStyle", "Secret")) + run("shown ", value("w:vanish", "0")) +
                               "<w:r><w:rPr><w:vanish/></w:rPr><w:tab/><w:sym w:font='Symbol' w:char='F061'/></w:r>" +
                               run("after")) +
                         paragraph(run("all hidden", "<w:vanish/>"), hiddenMark) + styled("Note", "a hidden note") +
                         styled("Aside", "an aside") +
                         paragraph(run("but this", value("w:vanish", "false")), value("w:pStyle", "Note")) +
                         // A hidden paragraph mark hides the number, not the text.
                         paragraph(run("text"), "<w:numPr>" + value("w:numId", "1") + "</w:numPr>" + hiddenMark) +
                         listItem(1, 0, "next"),
                     "", hiddenStyles)));
    EXPECT_THAT(texts(), ElementsAre("visible shown after", "but this", "text", "2. next"));
    EXPECT_THAT(structure(), AllOf(HasSubstr("<p>visible shown after</p>"), Not(HasSubstr("secret")),
                                   Not(HasSubstr("padding-left"))));
}

TEST_F(Docx, SymbolsAndTabsReadAsTheyAreShown) {
    const auto symbol = [](const std::string& font, const std::string& code) {
        return "<w:r><w:sym w:font='" + font + "' w:char='" + code + "'/></w:r>";
    };
    ASSERT_TRUE(load(
        package(paragraph(run("arrow ") + symbol("Symbol", "F0AE") + run(" alpha ") + symbol("Symbol", "F061") +
                          run(" check ") + symbol("Wingdings", "F0FC") + run(" sum ") + symbol("Symbol", "E5") +
                          run(" plain ") + symbol("Arial", "2192") + run(" unknown") + symbol("Wingdings 2", "F050")) +
                // Other programs write symbols as text in the symbol fonts.
                paragraph(run("\xEF\x82\xAE\xEF\x81\xA1 a", "<w:rFonts w:ascii='Symbol' w:hAnsi='Symbol'/>") +
                          run(" \xEF\x83\xBC", "<w:rFonts w:hAnsi='Wingdings'/>") +
                          run(" a", "<w:rFonts w:ascii='Courier New'/>")) +
                paragraph(run("c") + "<w:r><w:ptab w:relativeTo='margin' w:alignment='center' w:leader='none'/></w:r>" +
                          run("d") + "<w:r><w:tab/></w:r>" + run("e")))));
    EXPECT_THAT(texts(), ElementsAre("arrow → alpha α check ✓ sum ∑ plain → unknown", "→α α ✓ a", "c d e"));
}

TEST_F(Docx, FormatsTakeEveryWayOfSayingYes) {
    ASSERT_TRUE(load(package(paragraph(run("a", value("w:b", "true") + value("w:i", "on")) +
                                       run("b", value("w:b", "0")) + run("c", value("w:u", "none")) +
                                       run("d", value("w:strike", "1")) + run("&lt;", value("w:u", "wave"))))));
    EXPECT_EQ(structure(), R"(<p><b><i>a</i></b>bc<span style="text-decoration: line-through;">d</span>)"
                           R"(<span style="text-decoration: underline;">&lt;</span></p>)");
}

TEST_F(Docx, SpansCoverExactlyTheirWords) {
    ASSERT_TRUE(load(package(paragraph("<w:r><w:tab/></w:r>" + run("  Un") + run("bré", "<w:b/>") + run("akable  ") +
                                       "<w:r><w:tab/></w:r>" + run(" words. Next  ") + run("one ", "<w:i/>")))));
    const std::string body = pageBodies(true).at(0);
    static const std::regex wordSpan(R"re(<span id="(\w+)" exId="(\w+)" class="word">([^<]*)</span>)re");
    std::map<std::string, std::string> shown;
    std::map<std::string, std::string> extraIds;
    for (std::sregex_iterator span(body.begin(), body.end(), wordSpan), end; span != end; ++span) {
        shown[span->str(2)] += span->str(3);
        if (span->str(1) != span->str(2))
            extraIds[span->str(2)] += (extraIds[span->str(2)].empty() ? "\"" : ", \"") + span->str(1) + '"';
    }

    std::map<std::string, std::string> spoken;
    Conductor::instance().document()->traverseAllSyncs<TextFragment>([&](const TextFragment& fragment) {
        if (fragment.type == TextFragment::Types::Word)
            spoken[fragment.id()] = fragment.text();
    });
    EXPECT_EQ(spoken.size(), 4u);
    EXPECT_EQ(shown, spoken);
    ASSERT_EQ(extraIds.size(), 1u);
    EXPECT_THAT(body, HasSubstr('"' + extraIds.begin()->first + "\" : [" + extraIds.begin()->second + ']'));
}

TEST_F(Docx, PlainParagraphsShowAsParagraphsAndInCellsAsSpans) {
    // Most paragraphs are one run without formats, as in the body and in a cell here, and show as those with more do.
    const std::string cell = "<w:tbl><w:tr><w:tc>" + paragraph(run("a")) + paragraph(run("b", "<w:b/>")) +
                             paragraph(run("c")) + "</w:tc></w:tr></w:tbl>";
    ASSERT_TRUE(load(package(paragraph(run("one")) + paragraph(run("all bold", "<w:b/>")) + cell +
                             paragraph(run("half ") + run("italic", "<w:i/>")) + paragraph(run("two")))));
    EXPECT_THAT(structure(), testing::StartsWith("<p>one</p><p><b>all bold</b></p><table><tr><td><span>a</span><br/>"
                                                 "<span><b>b</b></span><br/><span>c</span></td></tr></table><p>half "
                                                 "<i>italic</i></p><p>two</p>"));
}

TEST_F(Docx, AHeaderRowsCellsAreHeadersAndACellKeepsTheColumnsItSpans) {
    const auto cell = [&](const std::string& text, const std::string& properties = "") {
        return "<w:tc>" + properties + paragraph(run(text)) + "</w:tc>";
    };
    const std::string table = "<w:tbl><w:tr><w:trPr><w:tblHeader/></w:trPr>" + cell("Name") + cell("Score") +
                              "</w:tr><w:tr><w:trPr><w:tblHeader w:val='0'/></w:trPr>" + cell("Dana") + cell("Ten") +
                              "</w:tr><w:tr>" + cell("Both", "<w:tcPr><w:gridSpan w:val='2'/></w:tcPr>") +
                              cell("Odd", "<w:tcPr><w:gridSpan w:val='2\" onclick=\"x'/></w:tcPr>") + "</w:tr></w:tbl>";
    ASSERT_TRUE(load(package(table)));
    EXPECT_THAT(structure(), testing::StartsWith("<table><tr><th><span>Name</span></th><th><span>Score</span></th></tr>"
                                                 "<tr><td><span>Dana</span></td><td><span>Ten</span></td></tr><tr><td "
                                                 "colspan=\"2\"><span>Both</span></td><td><span>Odd</span></td></tr>"
                                                 "</table>"));
}

/// The rows of the document's tables as the engine holds them, a row a line: each cell's words, and "^" and the number
/// of rows that it spans where it spans more than one.
std::vector<std::string> tableShape() {
    std::vector<std::string> rows;
    Conductor::instance().document()->traverseAllSyncs<Seq>([&](Seq& row) {
        const auto* hints = row.getGenericData<DocxRenderHints>();
        if (!hints || hints->tag != "tr")
            return true;
        std::string shown;
        row.forEachChild<Seq>([&](Seq& cell) {
            const auto* cellHints = cell.getGenericData<DocxRenderHints>();
            if (cellHints->continuesCellAbove)
                return true;
            std::string words;
            cell.traverse<Text>([&](const Text& text) {
                words += (words.empty() ? "" : "+") + std::string(text.content);
                return true;
            });
            shown += (shown.empty() ? "" : " | ") + words;
            if (cellHints->rowSpan > 1)
                shown += '^' + std::to_string(cellHints->rowSpan);
            return true;
        });
        rows.push_back(shown);
        return true;
    });
    return rows;
}

// The office suite writes a cell that spans rows as a cell that starts a merge and, in each row below, an empty cell
// that goes on with it. They were read as cells of their own, and a screen reader heard an empty cell in each.
TEST_F(Docx, ACellMergedDownRowsIsOneCellThatSpansThemAsTheOfficeSuiteWritesIt) {
    ASSERT_TRUE(load(test::readFile(test::sourceFolder() / "tests/engine/office/tables/merged-rows.docx")));
    EXPECT_THAT(tableShape(), ElementsAre("Day | Time | Room", "Monday^3 | Nine | Hall", "Ten | Library^2", "Eleven",
                                          "Tuesday | All day"));
    const std::string page = structure();
    EXPECT_THAT(page, HasSubstr("<td rowspan=\"3\"><span>Monday</span></td>"));
    EXPECT_THAT(page, HasSubstr("<tr><td><span>Ten</span></td><td rowspan=\"2\"><span>Library</span></td></tr>"));
    EXPECT_THAT(page, HasSubstr("<tr><td><span>Eleven</span></td></tr>"));
    // Three cells fewer than the rows' cells in the file.
    EXPECT_EQ(countOf(page, "<td"), 11u) << page;
}

TEST_F(Docx, ACellGoesOnWithTheMergeAboveOnlyWhereOneEndsInTheRowAboveOverTheSameColumns) {
    const auto cell = [&](const std::string& text, const std::string& properties = "") {
        return "<w:tc><w:tcPr>" + properties + "</w:tcPr>" + (text.empty() ? "<w:p/>" : paragraph(run(text))) +
               "</w:tc>";
    };
    const std::string restart = value("w:vMerge", "restart");
    // Word writes a cell that goes on with the merge as a bare element.
    const std::string goesOn = "<w:vMerge/>";
    const auto table = [](std::initializer_list<std::string> rows) {
        std::string all = "<w:tbl>";
        for (const std::string& row : rows)
            all += "<w:tr>" + row + "</w:tr>";
        return all + "</w:tbl>";
    };
    const struct {
        std::string body;
        std::vector<std::string> shape;
    } cases[] = {
        // The words of a cell that goes on follow those of the cell that it is part of.
        {table({cell("A", restart) + cell("B"), cell("more", goesOn) + cell("C"), cell("", goesOn) + cell("D")}),
         {"A+more^3 | B", "C", "D"}},
        // With no merge begun above, or after a cell that ended it, a cell that says it goes on is a cell.
        {table({cell("A") + cell("B"), cell("X", goesOn) + cell("C")}), {"A | B", "X | C"}},
        {table({cell("A", restart), cell("B"), cell("C", value("w:vMerge", "continue"))}), {"A", "B", "C"}},
        // A row that has no cell in the column ends the merge there too.
        {table({cell("X") + cell("A", restart), cell("Y"), cell("Z") + cell("C", goesOn)}), {"X | A", "Y", "Z | C"}},
        // A cell that says it goes on twice goes on once, and the one below still goes on with the cell drawn.
        {table({cell("A", restart), cell("B", goesOn + goesOn), cell("C", goesOn)}), {"A+B+C^3", "", ""}},
        // Nor over other columns: the grid's column that a row leaves out, or a cell that spans more of them.
        {table({cell("A", restart) + cell("B"),
                "<w:trPr>" + value("w:gridBefore", "1") + "</w:trPr>" + cell("C", goesOn)}),
         {"A | B", "C"}},
        {table({cell("A", value("w:gridSpan", "2") + restart), cell("B", goesOn) + cell("C")}), {"A", "B | C"}},
        {table({cell("A", value("w:gridSpan", "2") + restart), cell("B", value("w:gridSpan", "2") + goesOn)}),
         {"A+B^2", ""}},
        // A table within the merged cell keeps its own.
        {table({cell("A", restart) + cell("B"), "<w:tc><w:tcPr>" + goesOn + "</w:tcPr>" +
                                                    table({cell("in", restart), cell("", goesOn)}) + "<w:p/></w:tc>" +
                                                    cell("C")}),
         {"A+in^2 | B", "in^2", "", "C"}},
    };
    for (const auto& [body, shape] : cases) {
        ASSERT_TRUE(load(package(body + paragraph(run("After"))))) << body;
        EXPECT_EQ(tableShape(), shape) << body;
    }
}

TEST_F(Docx, AParagraphLongerThanAPageShowsOnAsManyAsItFillsWithEachWordOnce) {
    // Some 400 KB in one paragraph, which its long stretches cut into fragments, with a tab, a bold word and a line
    // break inside.
    std::string words;
    for (int word = 0; word < 80'000; ++word)
        words += "w" + std::to_string(word) + (word % 13 == 12 ? ". " : " ");
    const std::size_t middle = words.find(" w40001 ");
    ASSERT_TRUE(load(package(paragraph(run("Before")) +
                             paragraph(run(words.substr(0, middle)) + "<w:r><w:tab/></w:r>" + run(" bold ", "<w:b/>") +
                                       "<w:r><w:br/></w:r>" + run(words.substr(middle))) +
                             "<w:tbl><w:tr><w:tc>" + paragraph(run("After")) + "</w:tc></w:tr></w:tbl>" +
                             paragraph(run("Last")))));
    constexpr std::uint32_t pageSize = 2'000'000;
    // Dividing it and showing one of its pages makes the words of only what that page shows.
    const int atOpen = paragraphsWaiting();
    ASSERT_GT(atOpen, 4);
    const auto generator = std::make_shared<DocxHTMLGenerator>();
    generator->markWords = true;
    generator->documentMaxSize = pageSize;
    generator->attach(*Conductor::instance().document());
    ASSERT_GT(generator->pages().size(), 3u);
    generator->pageBody(2);
    EXPECT_GE(paragraphsWaiting(), atOpen - 3);
    generator->detach();

    const auto bodies = pageBodies(true, pageSize);
    EXPECT_GT(bodies.size(), 4u);
    EXPECT_THAT(bodies.front(), HasSubstr("Before"));
    // What follows starts a page, which goes on as any other.
    EXPECT_THAT(bodies.back(), AllOf(HasSubstr("After"), HasSubstr("Last")));
    static const std::regex wordSpan(R"re(<span id="\w+" exId="(\w+)" class="word">([^<]*)</span>)re");
    std::map<std::string, std::string> shown;
    std::size_t bold = 0;
    std::size_t breaks = 0;
    for (const std::string& body : bodies) {
        EXPECT_LT(body.size(), 2 * pageSize + 4096);
        EXPECT_EQ(countOf(body, "<span"), countOf(body, "</span>"));
        bold += countOf(body, "<b>");
        breaks += countOf(body, "<br/>");
        for (std::sregex_iterator span(body.begin(), body.end(), wordSpan), end; span != end; ++span)
            shown[span->str(1)] += span->str(2);
    }
    EXPECT_EQ(bold, 1u);
    EXPECT_EQ(breaks, 1u);
    // Every word is shown once.
    std::string shownText;
    static const std::regex tagOrScript(R"(<script>[^<]*</script>|<[^>]*>|\s)");
    for (const std::string& body : bodies)
        shownText += std::regex_replace(body, tagOrScript, "");
    std::string all = "Before" + words.substr(0, middle) + "bold" + words.substr(middle) + "AfterLast";
    std::erase_if(all, [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
    EXPECT_TRUE(shownText == all);
    std::map<std::string, std::string> spoken;
    Conductor::instance().document()->traverseAllSyncs<TextFragment>([&](const TextFragment& fragment) {
        if (fragment.type == TextFragment::Types::Word)
            spoken[fragment.id()] = fragment.text();
    });
    EXPECT_EQ(spoken.size(), 80'004u);
    EXPECT_TRUE(shown == spoken);
}

TEST_F(Docx, AListItemLongerThanAPageShowsInItsListOnEachPageItFills) {
    std::string words;
    for (int word = 0; word < 80'000; ++word)
        words += "w" + std::to_string(word) + (word % 13 == 12 ? ". " : " ");
    ASSERT_TRUE(load(package(listItem(1, 0, "Before") + listItem(1, 0, words) + listItem(1, 0, "After"))));
    constexpr std::uint32_t pageSize = 2'000'000;
    const auto bodies = pageBodies(true, pageSize);
    EXPECT_GT(bodies.size(), 3u);
    std::string shownText;
    static const std::regex tagOrScript(R"(<script>[^<]*</script>|<[^>]*>|\s)");
    for (const std::string& body : bodies) {
        EXPECT_LT(body.size(), 2 * pageSize + 4096);
        EXPECT_THAT(body, HasSubstr(R"(<ol class="ust_labelled" role="list"><li>)"));
        EXPECT_EQ(countOf(body, "<ol"), countOf(body, "</ol>"));
        EXPECT_EQ(countOf(body, "<li>"), countOf(body, "</li>"));
        shownText += std::regex_replace(body, tagOrScript, "");
    }
    std::string all = "1.Before2." + words + "3.After";
    std::erase_if(all, [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
    EXPECT_TRUE(shownText == all) << shownText.substr(0, 40);
}

TEST_F(Docx, PicturesComeFromTheBodysOwnRelationshipsAndOnlyFromThePackage) {
    const std::string secret = folder.write("secret.png", "SECRET");
    test::BookFiles files = package(paragraph(drawing("rId1", "A &quot;cat&quot;") + drawing("rId2", "") +
                                              drawing("rId3", "") + drawing("rId4", "")));
    files["word/_rels/aheader.xml.rels"] = part("Relationships", relationship("rId1", "media/logo.png"));
    files["word/_rels/document.xml.rels"] =
        part("Relationships", relationship("rId1", "media/cat.PNG") + relationship("rId2", "/word/media/dog.png") +
                                  relationship("rId3", "../secret.png") + relationship("rId4", secret, true));
    files["word/media/logo.png"] = "LOGO";
    files["word/media/cat.PNG"] = "CAT";
    files["word/media/dog.png"] = "DOG";
    ASSERT_TRUE(load(files));
    EXPECT_THAT(texts(), ElementsAre("A \"cat\""));
    EXPECT_THAT(structure(),
                AllOf(HasSubstr("alt=\"A &quot;cat&quot;\" src=\"data:image/png;base64," + base64Encode("CAT")),
                      HasSubstr(base64Encode("DOG")), Not(HasSubstr(base64Encode("LOGO"))),
                      Not(HasSubstr(base64Encode("SECRET")))));
}

TEST_F(Docx, TellsWhoeverLooksIntoItWhatItFound) {
    test::BookFiles files = package(paragraph(drawing("rId1", "")));
    files["[Content_Types].xml"].insert(std::string_view("<Types>").size(),
                                        "<Default Extension='png' ContentType='image/png'/>");
    files["word/_rels/document.xml.rels"] = part("Relationships", relationship("rId1", "media/cat.png"));
    files["word/media/cat.png"] = "CAT";
    // A process lists the elements at its first document alone: one of its own, which has read none before, is
    // asked before this one reads any.
    const auto listsElementsOnce = [&] {
        const auto listed = [] { return std::ranges::count(loadErrors(), "ERRO : Supported word elements:\n"); };
        const bool first = load(files) && listed() == 1 && std::ranges::count(loadErrors(), "ERRO : w:tc -> td\n") == 1;
        const bool next = load(files) && listed() == 0;
        // Its own folder, which exiting leaves.
        std::filesystem::remove_all(folder.path());
        std::exit(first && next ? 0 : 1);
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(listsElementsOnce(), testing::ExitedWithCode(0), "");
    ASSERT_TRUE(load(files));
    std::vector<std::string> entries;
    for (const std::string& line : loadErrors()) {
        if (line.starts_with("ERRO : FILE: "))
            entries.push_back(line.substr(std::string_view("ERRO : FILE: ").size()));
    }
    EXPECT_THAT(entries,
                ElementsAre("[Content_Types].xml\n", "docProps/core.xml\n", "word/styles.xml\n", "word/numbering.xml\n",
                            "word/document.xml\n", "word/_rels/document.xml.rels\n", "word/media/cat.png\n"));
    EXPECT_THAT(loadErrors(),
                IsSupersetOf({"ERRO : Extension: image/png - png\n",
                              "ERRO : Override: application/vnd.openxmlformats-officedocument.wordprocessingml."
                              "document.main+xml - /word/document.xml\n"}));
    EXPECT_THAT(loadErrors(), Not(Contains("ERRO : Found image at: word/media/cat.png\n")));
    pageBodies();
    EXPECT_THAT(loadErrors(), Contains("ERRO : Found image at: word/media/cat.png\n"));
}

TEST_F(Docx, LinksLeadToTheirBookmarksAndAddresses) {
    const auto link = [](const std::string& attribute) {
        return "<w:hyperlink " + attribute + ">" + run("see") + "</w:hyperlink>";
    };
    const auto bookmark = [](const std::string& name) { return "<w:bookmarkStart w:name='" + name + "'/>"; };
    test::BookFiles files = package(
        paragraph(link("w:anchor='second'") + link("w:anchor='between'") + link("w:anchor='nowhere'") +
                  link("r:id='a'") + link("r:id='b'") + link("r:id='c'")) +
        paragraph(bookmark("first") + bookmark("second") + run("one")) + bookmark("between") + styled("H3", "two"));
    files["word/_rels/document.xml.rels"] =
        part("Relationships", relationship("a", "https://example.org/?&quot;", true) +
                                  relationship("b", "https://example.org/?&quot;", true) +
                                  relationship("c", "javascript:alert(1)", true));
    ASSERT_TRUE(load(files));

    const std::string body = structure();
    static const std::regex anchor(
        R"re(<a [^>]*class="ust_(\w+)Link"[^>]*?(?: (?:target_id|link)="([^"]*)"[^>]*)?></a>see)re");
    std::vector<std::string> links;
    for (std::sregex_iterator found(body.begin(), body.end(), anchor), end; found != end; ++found)
        links.push_back(found->str(1) + ' ' + found->str(2));
    const auto& texts = Conductor::instance().document()->textIndex;
    EXPECT_THAT(links,
                ElementsAre("internal " + texts[1]->id(), "internal " + texts[2]->id(), "ignore ",
                            "external https://example.org/?&quot;", "external https://example.org/?&quot;", "ignore "));
    // Each is named by its words, a web address too.
    static const std::regex named(R"re(<a [^>]*alt="see")re");
    EXPECT_EQ(std::distance(std::sregex_iterator(body.begin(), body.end(), named), std::sregex_iterator()), 6);

    // As the office suite writes them: all of a link's words across its runs, or else its pictures' descriptions or
    // titles, and only else its address, or the bookmark it leads to; never the words after it.
    ASSERT_TRUE(load(test::readFile(test::sourceFolder() / "tests/engine/office/links/links.docx")));
    const std::string written = structure();
    static const std::regex alt(R"re(<a [^>]*alt="([^"]*)")re");
    std::vector<std::string> names;
    for (std::sregex_iterator found(written.begin(), written.end(), alt), end; found != end; ++found)
        names.push_back(found->str(1));
    EXPECT_THAT(names, ElementsAre("Read the reader’s guide", "Map of the bay", "Logo of the library",
                                   "https://example.org/bare", "See the map here", "the top", "#top"));

    // A link that holds nothing, or a bare picture that leads to a bookmark that the office suite made and named, as
    // for a table of contents, is named by the words where it leads.
    ASSERT_TRUE(load(
        package(paragraph(run("Go: ") + "<w:hyperlink w:anchor='_Toc5'></w:hyperlink>") +
                paragraph(run("Or: ") + "<w:hyperlink w:anchor='_Toc5'>" + drawing("none", "") + "</w:hyperlink>") +
                paragraph(bookmark("_Toc5") + run("Chapter\ttwo")))));
    const std::string toContents = structure();
    EXPECT_EQ(countOf(toContents, R"(alt="" target_id)"), 2u);
    EXPECT_EQ(countOf(toContents, R"(data-leads-to="Chapter two")"), 2u);
}

TEST_F(Docx, PrintPagesStartAtAText) {
    const std::string pageBreak = "<w:r><w:lastRenderedPageBreak/></w:r>";
    ASSERT_TRUE(
        load(package(paragraph(pageBreak + run("one")) + paragraph(run("two")) + paragraph(pageBreak + run("three")))));
    EXPECT_THAT(pages(), ElementsAre("1", "2", "3"));
    for (const auto& [page, text] : {std::pair{2, "three"}, {0, "one"}}) {
        ASSERT_TRUE(ust_reader_pages_navigateTo(page));
        EXPECT_STREQ(ust_reader_currenttext_get(), text);
    }
}

TEST_F(Docx, ShownPagesBreakAtHeadingsAndNeverInAList) {
    const std::string plain = paragraph(run("x"));
    ASSERT_TRUE(load(package(repeated(plain, 100) + styled("H3", "heading") + repeated(listItem(2, 0, "item"), 300) +
                             paragraph(run("after")) + repeated(plain, 151))));
    const auto bodies = pageBodies();
    ASSERT_EQ(bodies.size(), 4u);
    EXPECT_THAT(bodies[1], AllOf(testing::StartsWith("<h3>"), HasSubstr("</ul><script>")));
    EXPECT_THAT(bodies[2], HasSubstr("after"));
}

TEST_F(Docx, ShownPagesEndPastTheirSizeAndInAListOnlyAtTwiceIt) {
    constexpr std::uint32_t pageSize = 20000;
    const std::string long_ = paragraph(run(repeated("Words of a long paragraph. ", 40)));
    ASSERT_TRUE(load(package(repeated(long_, 100) + repeated(listItem(1, 0, "An item of a long list"), 3000))));
    const auto bodies = pageBodies(true, pageSize);
    EXPECT_GT(bodies.size(), 20u);
    // The count goes on where a page starts the list again.
    int items = 0;
    for (const std::string& body : bodies) {
        EXPECT_LT(body.size(), 2 * pageSize + 4096);
        if (items > 0) {
            EXPECT_THAT(body, testing::StartsWith(R"(<ol class="ust_labelled" role="list"><li><span)"));
            EXPECT_THAT(body, HasSubstr(R"(class="word">)" + std::to_string(items + 1) + ".</span>"));
        }
        for (std::size_t at = body.find("<li>"); at != std::string::npos; at = body.find("<li>", at + 1))
            ++items;
    }
    EXPECT_EQ(items, 3000);
    EXPECT_LT(bodies.front().size(), pageSize + 4096);
}

TEST_F(Docx, APicturePastThePixelBudgetIsToldInItsPlace) {
    test::BookFiles files = package(paragraph(drawing("rId1", "Map of the bay")));
    files["word/_rels/document.xml.rels"] = part("Relationships", relationship("rId1", "media/map.png"));
    files["word/media/map.png"] = test::blackPng(20000, 20000);
    ASSERT_TRUE(load(files));
    EXPECT_THAT(structure(), AllOf(HasSubstr("Picture too large to show: Map of the bay"), Not(HasSubstr("<img"))));
}

TEST_F(Docx, OpensInsideAnArchiveAndRefusesWhatIsNoDocument) {
    test::BookFiles files = package(paragraph(run("kept")) + paragraph(run("also")));
    ASSERT_TRUE(ReaderFixture::load("outer.zip",
                                    test::BookFiles{{"a.png", ""}, {"Inner.DOCX", files.zipped()}}.zipped(),
                                    "application/msword+zip"));
    EXPECT_THAT(texts(), ElementsAre("kept", "also"));

    const int stream = ust_stream_loadFileStream(folder.write("meta.docx", files.zipped()).c_str());
    ASSERT_TRUE(ust_meta_open(stream, "meta.docx", "", 0));
    EXPECT_EQ(ust_meta_getMetaCount(), 1u);
    EXPECT_STREQ(ust_meta_getMetaValue(0), "A Report");
    ust_meta_free();
    ust_stream_destroyStream(stream);

    for (const char* missing : {"word/document.xml", "[Content_Types].xml"}) {
        files.remove(missing);
        EXPECT_FALSE(load(files));
        EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_FileNotFound);
    }
    EXPECT_TRUE(load(package("")));
    EXPECT_EQ(pageBodies().size(), 1u);
}

TEST_F(Docx, ReadsPastFaultsAndTellsOfEachPartThatItCouldNotReadToItsEnd) {
    const test::BookFiles whole =
        package(styled("H3", "Heading") + listItem(1, 0, "item") + paragraph(run("middle")) + paragraph(run("last")));
    ASSERT_TRUE(load(whole));
    ASSERT_THAT(texts(), ElementsAre("Heading", "1. item", "middle", "last"));
    ASSERT_EQ(ust_reader_load_errors_getLatest(), Err_NoError);

    const auto replaced = [&](const std::string& entry, const std::string& from, const std::string& to) {
        test::BookFiles files = whole;
        std::string& text = files[entry];
        text.replace(text.find(from), from.size(), to);
        return files;
    };
    const auto cut = [](test::BookFiles files, const std::string& entry, const std::string& before) {
        files[entry].resize(files[entry].find(before));
        return files;
    };
    const std::vector<std::string> all = {"Heading", "1. item", "middle", "last"};
    // Styles nested deeper than the tree of a small part holds.
    const auto nestedStyles = [&](int depth) {
        return replaced("word/styles.xml", "</w:styles>",
                        repeated("<w:x>", depth) + repeated("</w:x>", depth) + "</w:styles>");
    };
    test::BookFiles withRelationships = whole;
    withRelationships["word/_rels/document.xml.rels"] = part("Relationships", relationship("rId1", "media/a.png"));
    const struct {
        const char* fault;
        test::BookFiles files;
        std::vector<std::string> texts;
        /// The part that the reader is told was damaged.
        const char* damaged;
    } cases[] = {
        {"a bare <", replaced("word/document.xml", "middle", "a < b"), {"Heading", "1. item", "a b", "last"}, nullptr},
        {"a wrong end tag", replaced("word/document.xml", "middle</w:t>", "middle</w:x>"), all, nullptr},
        {"an unknown entity", replaced("word/document.xml", "middle", "mid&nosuch;dle"), all, nullptr},
        {"a wrong encoding",
         replaced("word/document.xml", "<w:document", "<?xml version='1.0' encoding='UTF-16'?><w:document"), all,
         nullptr},
        {"a body cut short",
         cut(whole, "word/document.xml", "dle</w:t>"),
         {"Heading", "1. item", "mid"},
         "word/document.xml"},
        {"a broken start tag", replaced("word/document.xml", "<w:body>", "<w:body"), all, "word/document.xml"},
        {"styles cut short", cut(whole, "word/styles.xml", "<w:style w:styleId='H9'"), all, "word/styles.xml"},
        {"numbering cut short",
         cut(whole, "word/numbering.xml", "<w:num "),
         {"Heading", "item", "middle", "last"},
         "word/numbering.xml"},
        {"properties cut short", cut(whole, "docProps/core.xml", "</dc:title>"), all, "docProps/core.xml"},
        {"relationships cut short", cut(withRelationships, "word/_rels/document.xml.rels", "/>"), all,
         "word/_rels/document.xml.rels"},
        {"content types cut short", cut(whole, "[Content_Types].xml", "</Types>"), all, "[Content_Types].xml"},
        {"styles nested 200 deep", nestedStyles(199), all, nullptr},
        {"styles nested 201 deep", nestedStyles(200), all, "word/styles.xml"},
    };
    for (const auto& [fault, files, texts, damaged] : cases) {
        ASSERT_TRUE(load(files)) << fault;
        EXPECT_THAT(ReaderFixture::texts(), testing::ElementsAreArray(texts)) << fault;
        if (!damaged) {
            EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_NoError) << fault;
            continue;
        }
        EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_XmlParseError) << fault;
        EXPECT_THAT(loadErrors(),
                    Contains("ERRO : Damaged part, read only up to its fault: " + std::string(damaged) + '\n'))
            << fault;
    }

    // What a cut style part still held is kept, and so is the list that a cut numbering part had already defined.
    ASSERT_TRUE(load(cut(whole, "word/styles.xml", "<w:style w:styleId='Own'")));
    EXPECT_THAT(headings(), ElementsAre("3:Heading"));
    ASSERT_TRUE(load(cut(whole, "word/numbering.xml", "<w:num w:numId='2'")));
    EXPECT_THAT(structure(), HasSubstr("<li>1. item</li>"));
}

/// Word nests tables to any depth, and a file may nest anything.
std::string inTables(int depth, const std::string& content) {
    return repeated("<w:tbl><w:tr><w:tc>", depth) + content + repeated("</w:tc></w:tr></w:tbl>", depth);
}

TEST_F(Docx, ReadsEveryParagraphOfTablesNestedToAnyDepthInItsPlace) {
    // Past the depth that a page shows, the tables are the deepest cell's paragraphs, in their order.
    for (const int depth : {2, 32, 33, 70, 1000, 100'000}) {
        const std::string cell = inTables(1, listItem(1, 0, "deepest")) + paragraph(run("back up"));
        ASSERT_TRUE(load(package(paragraph(run("before")) + inTables(depth - 1, cell) + paragraph(run("after")))))
            << depth;
        EXPECT_THAT(texts(), ElementsAre("before", "1. deepest", "back up", "after")) << depth;
        EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_NoError) << depth;
        const std::string page = structure();
        EXPECT_EQ(countOf(page, "<table>"), static_cast<std::size_t>(std::min(depth, 32))) << depth;
        EXPECT_LT(page.find("deepest"), page.find("back up")) << depth;
        EXPECT_LT(page.find("back up"), page.find("after")) << depth;
    }

    // As the office suite saves a page of tables and lists nested 70 deep.
    ASSERT_TRUE(ReaderFixture::load("nested.docx",
                                    test::readFile(test::sourceFolder() / "tests/engine/loaders/nested/nested.docx")));
    EXPECT_THAT(texts(), ElementsAre("before", "deepest", "between", "• deepest item", "after"));
    EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_NoError);

    // A formula's elements past the depth that is rendered are its letters, in their order.
    std::string formula = math("x");
    for (int level = 0; level < 10'000; ++level)
        formula = mathPart("d", mathPart("e", math("a") + formula + math("b")));
    ASSERT_TRUE(load(package(paragraph(run("is ") + "<m:oMath>" + formula + "</m:oMath>" + run(" then")))));
    const std::vector<std::string> read = texts();
    ASSERT_EQ(read.size(), 1u);
    const std::string letters = std::regex_replace(read[0], std::regex("[()]"), "");
    EXPECT_EQ(letters, "is " + repeated("a", 10'000) + "x" + repeated("b", 10'000) + " then");
    EXPECT_THAT(read[0], testing::StartsWith("is (a(a(a"));
    EXPECT_LT(std::ranges::count(read[0], '('), 64);

    // Lists nest no deeper on a page than a word processor's nine levels.
    std::string levels;
    std::string items;
    for (int level = 0; level < 20; ++level) {
        levels += "<w:lvl w:ilvl='" + std::to_string(level) + "'>" + value("w:numFmt", "decimal") + "</w:lvl>";
        items += listItem(20, level, "level " + std::to_string(level));
    }
    ASSERT_TRUE(load(package(items + paragraph(run("after")), "<w:abstractNum w:abstractNumId='20'>" + levels +
                                                                  "</w:abstractNum><w:num w:numId='20'>" +
                                                                  value("w:abstractNumId", "20") + "</w:num>")));
    EXPECT_EQ(texts().back(), "after");
    EXPECT_EQ(countOf(structure(), "<ol"), 9u);
}

TEST_F(Docx, EveryParagraphLinksToItsPartAndIdWhereverItIsTold) {
    // The link that a bookmark keeps, a heading and a page lead to and the position tells is the body's name and the
    // paragraph's id, for a paragraph, a heading, a list item and one in a table's cell alike.
    const std::string pageBreak = "<w:r><w:lastRenderedPageBreak/></w:r>";
    ASSERT_TRUE(load(package(paragraph(run("one")) + styled("H3", "heading") + listItem(1, 0, "item") +
                             inTables(1, paragraph(run("cell"))) + paragraph(pageBreak + run("last")))));
    const auto book = Conductor::instance().document();
    std::vector<std::string> links;
    for (Text* text : book->textIndex) {
        const std::string link = "/word/document.xml#" + text->id();
        links.push_back(link);
        EXPECT_EQ(text->src(), link);
        EXPECT_EQ(text->source(), link);
        EXPECT_EQ(text->srcFile, "/word/document.xml");
        EXPECT_EQ(text->srcFragment(), text->id());
        Conductor::instance().jumpTo(DocumentPosition::atText(book, text));
        EXPECT_EQ(ust_reader_position_getSrc(), link);
        EXPECT_EQ(ust_reader_position_getTextFile(), text->srcFile.str());
        ASSERT_TRUE(ust_reader_bookmark_add(static_cast<unsigned>(links.size())));
    }
    ASSERT_EQ(links.size(), 5u);
    const auto heading = std::ranges::find(book->headings, "heading", &Heading::label);
    ASSERT_NE(heading, book->headings.end());
    EXPECT_EQ(heading->link, links[1]);
    ASSERT_EQ(book->pages.size(), 2u);
    EXPECT_EQ(book->pages[0].link, links[0]);
    EXPECT_EQ(book->pages[1].link, links[4]);

    const auto bookmarks = std::make_shared<serializer::MemoryWriter>();
    ASSERT_TRUE(ust_reader_bookmark_write(addWriteStream(bookmarks)));
    EXPECT_EQ(countOf(bookmarks->bytes(), "/word/document.xml#"), links.size());
    for (const std::string& link : links)
        EXPECT_THAT(bookmarks->bytes(), HasSubstr(link));
}

/// As a download that broke off leaves it: the archive's table of entries, which stands at its end, is gone.
TEST_F(Docx, AFileCutShortIsToldAsDamaged) {
    const std::string whole = package(paragraph(run("kept")) + paragraph(run(repeated("more words ", 500)))).zipped();
    for (const double share : {0.05, 0.5, 0.99}) {
        const auto size = static_cast<std::size_t>(static_cast<double>(whole.size()) * share);
        EXPECT_FALSE(load(whole.substr(0, size))) << share;
        EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_Damaged) << share;
    }
    // A fault in the compressed data of a part: the body's leaves nothing to open, and the styles' only themselves.
    const auto damaged = [&](const std::string& entry) {
        std::string bytes = whole;
        const std::size_t data = bytes.find(entry) + entry.size() + 40;
        for (std::size_t at = data; at < data + 8; ++at)
            bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
        return bytes;
    };
    EXPECT_FALSE(load(damaged("word/document.xml")));
    EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_Damaged);
    ASSERT_TRUE(load(damaged("word/styles.xml")));
    EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_XmlParseError);
    EXPECT_THAT(texts(), testing::Contains("kept"));
    // What is no archive at all is of another format.
    for (const std::string& other : {std::string("PK"), std::string("<w:document/>"), std::string()}) {
        EXPECT_FALSE(load(other)) << other;
        EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_FileNotFound) << other;
    }
}

/// A real file whose body is damaged half-way: the paragraphs before the damage are read, and the damage is told.
TEST_F(Docx, AFileWithADamagedBodyOpensWhatCameBeforeTheDamage) {
    const std::string whole = test::readFile(test::sourceFolder() / "tests/engine/office/paragraphs/paragraphs.docx");
    ASSERT_TRUE(load(whole));
    const std::vector<std::string> all = texts();
    ASSERT_EQ(all.size(), 40u);
    ASSERT_TRUE(load(test::damagedHalfWay(whole, "word/document.xml")));
    EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_XmlParseError);
    EXPECT_THAT(loadErrors(), Contains(HasSubstr("Damaged part, read only up to its fault: word/document.xml")));
    // What the damage made of the rest is no text of the book's.
    const std::vector<std::string> kept = texts();
    ASSERT_GE(kept.size(), 10u);
    EXPECT_THAT(std::span(kept).first(10), testing::ElementsAreArray(std::span(all).first(10)));
    EXPECT_THAT(kept, Not(Contains(all.back())));

    // A checksum that does not match: the body is read whole, and told as damaged all the same.
    ASSERT_TRUE(load(test::withWrongChecksum(whole, "word/document.xml")));
    EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_XmlParseError);
    EXPECT_EQ(texts(), all);

    // Cut there, the archive has lost its table of entries, and with it every part.
    const auto [start, size] = test::compressedDataOf(whole, "word/document.xml");
    EXPECT_FALSE(load(std::string_view(whole).substr(0, start + size / 2)));
    EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_Damaged);
}

TEST_F(Docx, AnEncipheredFileIsToldAsLocked) {
    for (const bool everyEntry : {true, false}) {
        EXPECT_FALSE(load(test::encipheredZip(package(paragraph(run("kept"))), everyEntry))) << everyEntry;
        EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_Locked) << everyEntry;
    }
}

TEST_F(Docx, ReadsTheSameWhateverPrefixesItsPartsUse) {
    test::BookFiles plain = package(styled("T", "Title") + listItem(1, 0, "a") +
                                    paragraph(run("b", "<w:b/>") + drawing("rId1", "A cat") + formula(math("x"))));
    plain["word/_rels/document.xml.rels"] = part("Relationships", relationship("rId1", "media/cat.png"));
    plain["word/media/cat.png"] = "CAT";
    // Without the serial numbers of the items, which differ from load to load.
    static const std::regex serial("\"[0-9A-F]{16}\"");
    const auto read = [&](const test::BookFiles& files) {
        if (!load(files))
            return std::string("not loaded");
        return std::regex_replace(structure(), serial, "") + '\n' + testing::PrintToString(headings()) +
               ust_reader_meta_getDublinCoreMetaData(DC_Title);
    };
    const std::string expected = read(plain);
    ASSERT_THAT(expected,
                AllOf(HasSubstr("<h1>Title</h1>"), HasSubstr("<li>1. a</li>"), HasSubstr("<b>b</b>"),
                      HasSubstr("<br />x</p>"), HasSubstr(base64Encode("CAT")), testing::EndsWith("A Report")));

    for (const auto& [change, twin] : test::respeltTwins(
             plain,
             {{"word/document.xml", "w", "x", wordNamespace},
              {"word/document.xml", "r", "rel", relationshipsNamespace},
              {"word/document.xml", "a", "draw", drawingNamespace},
              {"word/document.xml", "wp", "place", placingNamespace},
              {"word/document.xml", "m", "math", mathNamespace},
              {"word/styles.xml", "w", "x", wordNamespace},
              {"word/numbering.xml", "w", "x", wordNamespace},
              {"docProps/core.xml", "dc", "d", dublinCoreNamespace},
              {"word/_rels/document.xml.rels", "", "p", "http://schemas.openxmlformats.org/package/2006/relationships"},
              {"[Content_Types].xml", "", "t", "http://schemas.openxmlformats.org/package/2006/content-types"}}))
        EXPECT_EQ(read(twin), expected) << change;
}

} // namespace
TEST_F(Docx, APictureWithoutADescriptionIsLeftToBeNamedAndOneMarkedDecorativeIsNotToBeRead) {
    const std::string decorative = "<a:extLst><a:ext uri='{C183D7F6-B498-43B3-948B-1728B52AA6E4}'><adec:decorative "
                                   "xmlns:adec='http://schemas.microsoft.com/office/drawing/2017/decorative' val='1'/>"
                                   "</a:ext></a:extLst>";
    const struct {
        std::string drawing;
        const char* alt;
    } cases[] = {
        {drawing("rId1", ""), "<img src="},
        {"<w:r><w:drawing><wp:docPr descr=''>" + decorative + "</wp:docPr><a:blip r:embed='rId1'/></w:drawing></w:r>",
         R"(<img alt="" src=)"},
        {drawing("rId1", "A cat"), R"(<img alt="A cat" src=)"}};
    for (const auto& [picture, alt] : cases) {
        test::BookFiles files = package(paragraph(picture));
        files["word/_rels/document.xml.rels"] = part("Relationships", relationship("rId1", "media/cat.png"));
        files["word/media/cat.png"] = "CAT";
        ASSERT_TRUE(load(files));
        EXPECT_THAT(structure(), HasSubstr(alt)) << picture;
    }
}

} // namespace ust
