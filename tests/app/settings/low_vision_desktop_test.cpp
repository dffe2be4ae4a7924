#include "account/data_service.h"
#include "account/user_storage.h"
#include "app/settings/open_book.h"
#include "app/support/contrast.h"
#include "app/support/running_app.h"
#include "reader/reader_module.h"
#include "reader/search_sheet.h"
#include "settings/routes.h"
#include "shell/router.h"
#include "support/book_builder.h"
#include "support/folders.h"
#include "support/pdf_builder.h"
#include "support/screen.h"
#include "support/sound.h"

#include <datasync/reader_settings.h>
#include <gtest/gtest.h>
#include <gtkmm/treeview.h>
#include <ust/bookmarks.h>
#include <ust/text_settings.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>

namespace lq {
namespace {

using test::contrast;
using test::Rgb;

/// The colour at a point of a shot; a point outside it fails the test and gives a colour no screen shows.
Rgb pixelAt(const Cairo::RefPtr<Cairo::ImageSurface>& shot, int x, int y) {
    if (x < 0 || y < 0 || x >= shot->get_width() || y >= shot->get_height()) {
        ADD_FAILURE() << "(" << x << ", " << y << ") lies outside the shot of " << shot->get_width() << " by "
                      << shot->get_height();
        return {-1, -1, -1};
    }
    const unsigned char* pixel = shot->get_data() + y * shot->get_stride() + x * 4;
    return {pixel[2], pixel[1], pixel[0]};
}

/// The six colours of the reader's settings.
struct Colours {
    static Colours stored() {
        return {datasync_lq_settings_getTextColor(),         datasync_lq_settings_getBackgroundColor(),
                datasync_lq_settings_getSentenceTextColor(), datasync_lq_settings_getSentenceHighlightColor(),
                datasync_lq_settings_getWordTextColor(),     datasync_lq_settings_getWordHighlightColor()};
    }
    void store() const {
        datasync_lq_settings_beginChanges();
        datasync_lq_settings_setTextColor(text);
        datasync_lq_settings_setBackgroundColor(background);
        datasync_lq_settings_setSentenceTextColor(sentenceText);
        datasync_lq_settings_setSentenceHighlightColor(sentence);
        datasync_lq_settings_setWordTextColor(wordText);
        datasync_lq_settings_setWordHighlightColor(word);
        datasync_lq_settings_endChanges();
    }

    int text;
    int background;
    int sentenceText;
    int sentence;
    int wordText;
    int word;
};

class LowVision : public OpenBook {
protected:
    /// The size and the colours go back to what they were for the tests that come after in the process, which look at
    /// the page in them, or at the settings as the reader left them.
    ~LowVision() override {
        LQDataService::instance().getTextSettings().textSize = ownTextSize_;
        datasync_lq_settings_setTextSize(sharedTextSize_);
        colours_.store();
        LQReaderModule::instance().settings.setColors();
    }

    void showLargestText() {
        openTextSettings();
        slide("Text size", 1000);
        closeSheet();
    }

private:
    const int ownTextSize_ = LQDataService::instance().getTextSettings().textSize;
    const int sharedTextSize_ = datasync_lq_settings_getTextSize();
    const Colours colours_ = Colours::stored();
};

/// Whether the page can scroll sideways: whether anything of it reaches past the window's side. Asked once the page is
/// laid out in the largest text, the block that leads on to what follows too, so that a page that fits only on its way
/// there is not taken for one that fits.
const std::string fitsTheWindow =
    "document.querySelector('.nextDocument_inner').getBoundingClientRect().height > 100 &&"
    " document.documentElement.scrollWidth <= document.documentElement.clientWidth";
const std::string laidOutLarge = "document.querySelector('.nextDocument_inner')?.getBoundingClientRect().height > 100";
/// The words of the page's headings and table cells that are broken across lines though they would fit whole in the
/// width of their block, a cell's being as wide as its table: only a word wider than its line is to be broken, and a
/// column squeezed narrower than a word of it, where the table has room for the word, breaks it needlessly.
const std::string wordsBrokenThatFit = R"(
    [...document.querySelectorAll('h1, h2, h3, h4, h5, h6, td, th')].flatMap((block) => {
        const style = getComputedStyle(block);
        const row = block.closest('tr') ? getComputedStyle(block.closest('tr')) : null;
        const sides = ['paddingLeft', 'paddingRight', 'borderLeftWidth', 'borderRightWidth']
            .reduce((sum, side) => sum + parseFloat(style[side]) + (row ? parseFloat(row[side]) : 0), 0);
        const width = (block.closest('table') ?? block).getBoundingClientRect().width - sides;
        const walker = document.createTreeWalker(block, NodeFilter.SHOW_TEXT);
        const broken = [];
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
            for (const word of node.data.matchAll(/\S+/g)) {
                const range = document.createRange();
                range.setStart(node, word.index);
                range.setEnd(node, word.index + word[0].length);
                const lines = [...range.getClientRects()].filter((line) => line.width > 0);
                if (lines.length > 1 && lines.reduce((sum, line) => sum + line.width, 0) <= width)
                    broken.push(word[0]);
            }
        }
        return broken;
    }).join(' '))";

TEST_F(LowVision, NothingOfAPageIsWiderThanTheWindowInTheLargestText) {
    LQRouter::instance().window().resize(640, 700);
    const test::TempFolder folder;
    // A heading of words too wide for a line and of words that fit, and a table whose words each fit a column.
    const std::string chapter =
        "<h1>1847.</h1><p>There was no possibility of taking a walk that day.</p>"
        "<pre>Reader, I married him.    (Chapter 38)</pre><h2>Possibility of taking a walk that day</h2>"
        "<table><tr><td>Top left</td><td>Top right</td></tr>"
        "<tr><td>Bottom left</td><td>Bottom right</td></tr></table>";
    const test::Epub epub{.chapters = {chapter, "<p>The second chapter.</p>"}};
    open({.fileType = FileType::Book,
          .id = "wide",
          .title = "Wide",
          .locations = {{"application/epub+zip", folder.write("wide.epub", epub.files().zipped()), true}}});
    ASSERT_TRUE(pageGives("document.querySelector('.nextDocument_inner') !== null", "true"));
    showLargestText();
    ASSERT_TRUE(pageGives("getComputedStyle(document.documentElement).fontSize", "160px"));
    ASSERT_TRUE(pageGives(laidOutLarge, "true"));
    EXPECT_EQ(evaluate(fitsTheWindow), "true");
    EXPECT_EQ(evaluate(wordsBrokenThatFit), "");

    // The text of a PDF, read on: a page that scrolls sideways follows the reading there, and the lines lose their
    // start, "adipiscing elit." showing as "g elit.".
    LQUserStorage::instance().setBool(true, "inPDFtextonly");
    const std::string pdf =
        test::Pdf{.pages = {test::pageOfLines({"Lorem ipsum dolor sit amet, consectetur", "adipiscing elit."}),
                            test::pageOfLines({"The second page."})}}
            .bytes();
    open({.fileType = FileType::Book,
          .id = "pdf",
          .title = "Printed",
          .locations = {{"application/pdf", folder.write("printed.pdf", pdf), true}}});
    ASSERT_TRUE(pageGives("document.body.textContent.includes('adipiscing')", "true"));
    ASSERT_TRUE(pageGives("getComputedStyle(document.documentElement).fontSize", "160px"));
    ASSERT_TRUE(pageGives(laidOutLarge, "true"));
    // As the engine moves the reading position to the sentence.
    const std::string sentence = "[...document.querySelectorAll('.sentence')].find((sentence) =>"
                                 " sentence.textContent.includes('adipiscing'))";
    evaluate("highlightId(" + sentence + ".id)");
    ASSERT_TRUE(pageGives("sentenceHighlight.element === " + sentence, "true"));
    EXPECT_EQ(evaluate(fitsTheWindow), "true");
    // Nothing of the page lies to the left of the window, and each line of the sentence starts within it.
    EXPECT_EQ(evaluate("[scrollX, [..." + sentence + ".getClientRects()].every((line) => line.left >= 0)].join(' ')"),
              "0 true");
}

/// A screen's width and height, and the scale that the desktop draws at; the desktop's text is of its usual size.
class TablesOnScreen : public LowVision, public testing::WithParamInterface<test::ScreenWithText> {};

// At 400 % a table of two columns squeezed its narrow column to a few letters a line, "anothe" over "r", and a screen
// reader that reads a cell line by line read the pieces. In every text size each word of a table is whole, and where
// the columns cannot fit their words in the window the rows stand one under another, each cell under its column's
// header, so that the page still never scrolls sideways. A word wider than the window breaks, in a table as in a list.
TEST_P(TablesOnScreen, EachWordOfATableIsWholeAndThePageNeverScrollsSideways) {
    const auto [width, height, scale, textScale] = GetParam();
    if (!test::onScreen(width, height, scale))
        return;
    const std::string longest = "Pneumonoultramicroscopicsilicovolcanoconiosis";
    const std::string chapter =
        "<h1>Terms</h1><p>Before the table.</p><table><tr><th>Term</th><th>Meaning</th></tr>"
        "<tr><td>another</td><td>One more of the same kind, as a second cup of tea after the first one.</td></tr>"
        "<tr><td>Hermitian</td><td>Equal to its own conjugate transpose, as the matrices of observables are.</td></tr>"
        "</table><table><tr><td>" +
        longest + "</td><td>A word.</td></tr></table><p>" + longest + "</p><p>After the word.</p>";
    const test::TempFolder folder;
    const test::Epub epub{.chapters = {chapter, "<p>The second chapter.</p>"}};
    open({.fileType = FileType::Book,
          .id = "terms",
          .title = "Terms",
          .locations = {{"application/epub+zip", folder.write("terms.epub", epub.files().zipped()), true}}});
    ASSERT_TRUE(pageGives("document.querySelector('.nextDocument_inner') !== null", "true"));
    const std::string cell =
        "[...document.querySelectorAll('td')].find((cell) => cell.textContent.trim() === 'another')";
    const std::string meaning = cell + ".nextElementSibling";
    // Whether a cell stands under the one before it in its row, rather than beside it.
    const std::string stacked =
        "(" + meaning + ".getBoundingClientRect().top >= " + cell + ".getBoundingClientRect().bottom - 1)";
    const std::string brokenOutside = "(() => { const range = document.createRange(); "
                                      "range.selectNodeContents([...document.querySelectorAll('p')].at(-2)); return "
                                      "[...range.getClientRects()]"
                                      ".filter((line) => line.width > 0).length > 1; })()";
    for (const int size : {200, 400, 1000, 200}) {
        SCOPED_TRACE(std::to_string(size) + " %");
        openTextSettings();
        slide("Text size", size);
        closeSheet();
        ASSERT_TRUE(
            pageGives("getComputedStyle(document.documentElement).fontSize", std::to_string(size * 16 / 100) + "px"));
        // Once the block that leads on is laid out in lines of that size.
        ASSERT_TRUE(pageGives("document.querySelector('.nextDocument_inner').getBoundingClientRect().height > " +
                                  std::to_string(size * 16 / 100),
                              "true"));
        const std::string window = evaluate("document.documentElement.clientWidth");
        EXPECT_EQ(evaluate("document.documentElement.scrollWidth"), window);
        EXPECT_EQ(evaluate(wordsBrokenThatFit), "") << window << " px";
        // Twice the size on a wide window leaves the table its columns, and ten times the size stacks it.
        if (size == 200 && std::stoi(window) >= 1000) {
            EXPECT_EQ(evaluate(stacked), "false") << window << " px";
        }
        if (size < 1000)
            continue;
        EXPECT_EQ(evaluate(stacked), "true") << window << " px";
        EXPECT_EQ(evaluate(brokenOutside), "true") << window << " px";
        // The column's header is drawn above the cell's word, where its lines lie between the top of the cell and the
        // word: some of its pixels stand out from the page's.
        evaluate(cell + ".scrollIntoView({block: 'start', behavior: 'instant'})");
        std::istringstream box(
            evaluate("(() => { const cell = " + cell +
                     "; const range = document.createRange(); range.selectNodeContents(cell);"
                     " const word = range.getClientRects()[0]; const box = cell.getBoundingClientRect();"
                     " return [box.left + 2, box.top + 2, word.left + word.width, word.top - 1].map(Math.round).join(' "
                     "'); })()"));
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        ASSERT_TRUE(box >> left >> top >> right >> bottom);
        ASSERT_GT(bottom - top, size / 10) << "no room above the word for its header";
        // The shot has the screen's pixels, and the page may be lower than the header.
        const Cairo::RefPtr<Cairo::ImageSurface> shot = pageShot();
        ASSERT_TRUE(shot);
        const int pixels = shot->get_width() / std::stoi(window);
        bottom = std::min(bottom, shot->get_height() / pixels);
        const Rgb page = pixelAt(shot, left * pixels, top * pixels);
        int ink = 0;
        for (int y = top * pixels; y < bottom * pixels; ++y)
            for (int x = left * pixels; x < right * pixels; ++x)
                ink += contrast(pixelAt(shot, x, y), page) > 3;
        const int area = (right - left) * (bottom - top) * pixels * pixels;
        EXPECT_GT(ink, area / 50) << "the header is not drawn above the cell";
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, TablesOnScreen,
                         testing::Values(test::ScreenWithText{1280, 900, 1, 1}, test::ScreenWithText{1024, 768, 1, 1},
                                         test::ScreenWithText{800, 600, 1, 1}, test::ScreenWithText{1024, 768, 2, 1}),
                         [](const auto& screen) { return test::nameOf(screen.param); });

TEST_F(LowVision, AnHtmlFilesDrawingIsSeenWithThePaintThatItsStyleNames) {
    LQReaderModule::instance().settings.setColorsByTheme(0);
    open({.fileType = FileType::Text,
          .id = "drawing",
          .title = "Drawing",
          .text = test::xhtmlOf("<h1>The bay</h1><p>Before the map.</p><p><svg xmlns='http://www.w3.org/2000/svg' "
                                "width='120' height='60'><defs><linearGradient id='sea'><stop offset='0' "
                                "stop-color='#00a000'/><stop offset='1' stop-color='#00a000'/></linearGradient></defs>"
                                "<rect width='120' height='60' style='fill: url( \"#sea\" )'/></svg></p>"
                                "<p>After the map.</p>")});
    ASSERT_TRUE(pageGives("document.querySelector('svg rect') !== null", "true"));
    // In whatever text size the settings hold, the drawing is brought into the window before it is looked at.
    evaluate("document.querySelector('svg').scrollIntoView({block: 'center', behavior: 'instant'})");
    std::istringstream centre(evaluate("(() => { const box = document.querySelector('svg rect')"
                                       ".getBoundingClientRect(); return Math.round(box.left + box.width / 2) + ' ' +"
                                       " Math.round(box.top + box.height / 2); })()"));
    int x = 0;
    int y = 0;
    ASSERT_TRUE(centre >> x >> y);
    const Cairo::RefPtr<Cairo::ImageSurface> shot = pageShot();
    ASSERT_TRUE(shot);
    const Rgb seen = pixelAt(shot, x, y);
    EXPECT_EQ(seen, (Rgb{0x00, 0xA0, 0x00})) << testing::PrintToString(seen);
}

// The simplified layout drew a listing's lines each from the margin, its indentation gone, and its blank line not at
// all. In both layouts a listing's lines begin where their spaces put them, and in the largest text they still wrap
// to the window.
TEST_F(LowVision, AListingIsDrawnWithItsIndentationInBothLayouts) {
    LQRouter::instance().window().resize(640, 700);
    const test::TempFolder folder;
    const std::string listing =
        "<p>Before the listing.</p><pre>while (reading)\n        turn(page);\n\nstop  <b>now</b>;\n"
        "    done = true;\n" +
        std::string(8, ' ') + std::string(40, 'x') + " " + std::string(40, 'y') + "</pre><p>After the listing.</p>";
    const std::pair<std::string, std::string> books[] = {
        {"application/epub+zip", folder.write("listing.epub", test::Epub{.chapters = {listing}}.files().zipped())},
        {"text/html", folder.write("listing.html", test::xhtmlOf(listing))},
        {"application/x-dtbook+xml", folder.write("listing.xml", test::dtbookOf("Listing", listing))},
    };
    // The box of the first place of the page that holds the word, in the page's pixels: its top, bottom and right.
    const auto boxOf = [&](const std::string& word) {
        std::istringstream box(
            evaluate("(() => { const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);"
                     " for (let node = walker.nextNode(); node; node = walker.nextNode()) {"
                     "  const at = node.data.indexOf('" +
                     word +
                     "'); if (at < 0) continue; const range = document.createRange(); range.setStart(node, at);"
                     "  range.setEnd(node, at + " +
                     std::to_string(word.size()) +
                     "); const box = range.getClientRects()[0];"
                     "  return [box.top, box.bottom, box.right].map(Math.round).join(' '); } return ''; })()"));
        std::array<int, 3> edges{};
        EXPECT_TRUE(box >> edges[0] >> edges[1] >> edges[2]) << "no line holds " << word;
        return edges;
    };
    // Where the ink of the line of the word begins across the page, in the page's pixels.
    const auto inkStartOfLineWith = [&](const std::string& word) {
        const auto [top, bottom, right] = boxOf(word);
        const Cairo::RefPtr<Cairo::ImageSurface> shot = pageShot();
        const int pixels = shot->get_width() / std::stoi(evaluate("document.documentElement.clientWidth"));
        const Rgb page = pixelAt(shot, 1, top * pixels);
        for (int x = 0; x < right * pixels; ++x)
            for (int y = top * pixels; y < bottom * pixels; ++y)
                if (contrast(pixelAt(shot, x, y), page) > 3)
                    return static_cast<double>(x) / pixels;
        ADD_FAILURE() << "no ink in the line of " << word;
        return -1.0;
    };
    for (const auto& [type, path] : books) {
        SCOPED_TRACE(type);
        open({.fileType = FileType::Book, .id = path, .title = "Listing", .locations = {{type, path, true}}});
        ASSERT_TRUE(pageGives("document.body.textContent.includes('done')", "true"));
        evaluate("document.querySelector('.sentence').scrollIntoView({block: 'start', behavior: 'instant'})");
        const double letter = std::stod(evaluate("parseFloat(getComputedStyle(document.body).fontSize)"));
        const double margin = inkStartOfLineWith("while");
        // Eight spaces and four, whatever the font: a space is wider than a fifth of the text's size.
        EXPECT_GT(inkStartOfLineWith("turn") - margin, 1.6 * letter);
        EXPECT_GT(inkStartOfLineWith("done") - margin, 0.8 * letter);
        EXPECT_LT(inkStartOfLineWith("done"), inkStartOfLineWith("turn"));
        // The blank line stands between its lines as the lines stand one under the other.
        const int step = boxOf("turn")[0] - boxOf("while")[0];
        EXPECT_GT(step, 0);
        EXPECT_GT(boxOf("stop")[0] - boxOf("turn")[0], 3 * step / 2);
        showLargestText();
        ASSERT_TRUE(pageGives("getComputedStyle(document.documentElement).fontSize", "160px"));
        // Once the last words are laid out in lines of that size.
        ASSERT_TRUE(pageGives("[...document.querySelectorAll('.sentence')].at(-1).getBoundingClientRect().height > 100",
                              "true"));
        EXPECT_EQ(evaluate("document.documentElement.scrollWidth <= document.documentElement.clientWidth"), "true");
        openTextSettings();
        slide("Text size", 100);
        closeSheet();
    }
}

TEST_F(LowVision, TheKeyboardsFocusInTheTextIsMarkedInEveryThemeAgainstThePageAndTheHighlight) {
    open({.fileType = FileType::Text,
          .id = "focus",
          .title = "Focus",
          .text = test::xhtmlOf("<h1>Chapter one</h1><p>It was a bright cold day in April, and the clocks were "
                                "striking thirteen.</p><p>Winston Smith slipped quickly through the doors.</p>")});
    ASSERT_TRUE(pageGives("document.querySelectorAll('.sentence').length > 2", "true"));
    // The sentence after the one that is lit, and then the lit one.
    const std::string focusTheSentence = "(() => { const sentences = [...document.querySelectorAll('.sentence')];"
                                         " const lit = sentences.indexOf($.reader.currentElement?.[0]);"
                                         " const sentence = sentences[WHICH]; sentence.focus();"
                                         " const box = sentence.getClientRects()[0];"
                                         " return [document.activeElement === sentence, Math.round(box.left),"
                                         " Math.round(box.top), Math.round(box.bottom)].join(' '); })()";
    // The five themes, and colours of the reader's own: the text's colour that of the highlight, and a grey text that
    // stands out from the page by less than 3:1, so that its own colour would be too faint a mark.
    for (int theme = 0; theme < 7; ++theme) {
        ReaderSettings& settings = LQReaderModule::instance().settings;
        if (theme < 5) {
            settings.setColorsByTheme(theme);
        } else if (theme == 5) {
            settings.setColorsByTheme(0);
            settings.setSentenceHighlightColor(Colour::fromRgb(0x000000));
            settings.setSentenceTextColor(Colour::fromRgb(0xFFFFFF));
        } else {
            settings.setColorsByTheme(0);
            settings.setTextColor(Colour::fromRgb(0x999999));
        }
        for (const char* which : {"lit + 1", "lit"}) {
            std::string script = focusTheSentence;
            script.replace(script.find("WHICH"), 5, which);
            std::istringstream answer(evaluate(script));
            std::string focused;
            int left = 0;
            int top = 0;
            int bottom = 0;
            ASSERT_TRUE(answer >> focused >> left >> top >> bottom && focused == "true") << evaluate(script);
            // The mark stands 2 to 4 pixels outside the sentence; the page, or the highlight, on either side of it.
            const Cairo::RefPtr<Cairo::ImageSurface> shot = pageShot();
            ASSERT_TRUE(shot);
            // Past the rounded corner of a highlight.
            const int x = left + 20;
            const Rgb mark = pixelAt(shot, x, top - 3);
            const Rgb outside = pixelAt(shot, x, top - 8);
            const Rgb inside = pixelAt(shot, x, top + 1);
            EXPECT_GE(contrast(mark, outside), 3) << "theme " << theme << ", " << which;
            EXPECT_GE(contrast(mark, inside), 3) << "theme " << theme << ", " << which;
            // A sentence below is marked as wide.
            EXPECT_EQ(pixelAt(shot, x, bottom + 3), mark) << "theme " << theme << ", " << which;
        }
    }
}

// Ctrl+Tab moves the focus through the sentences of the page: from the one being read once that has moved, so that
// the lit sentence stays in sight, and on from the focus in a run of keys.
TEST_F(LowVision, CtrlTabStartsFromTheReadingPosition) {
    LQRouter::instance().window().resize(640, 480);
    std::string lines;
    for (int line = 1; line <= 40; ++line)
        lines += "<p>Line " + std::to_string(line) + " of the page.</p>";
    open({.fileType = FileType::Text, .id = "lines", .title = "Lines", .text = test::xhtmlOf(lines)});
    ASSERT_TRUE(pageGives("document.querySelectorAll('.sentence').length >= 40", "true"));
    const auto readFrom = [this](int line) {
        const std::string sentence = "[...document.querySelectorAll('.sentence')].find((sentence) =>"
                                     " sentence.textContent === 'Line " +
                                     std::to_string(line) + " of the page.')";
        evaluate("moveReadingPositionTo(" + sentence + ")");
        return pageGives("sentenceHighlight.element === " + sentence, "true");
    };
    // The focused sentence, and whether it and the lit one are wholly in the window.
    const std::string focused = "(() => { const inView = (element) => { const box = element.getBoundingClientRect();"
                                " return box.top >= 0 && box.bottom <= innerHeight; };"
                                " const sentence = document.activeElement;"
                                " return [sentence.textContent, inView(sentence),"
                                " inView(sentenceHighlight.element)].join(' '); })()";
    test::outputOf({"xdotool", "key", "F6"});
    ASSERT_TRUE(readFrom(35));
    const std::pair<const char*, const char*> steps[] = {{"ctrl+Tab", "Line 36 of the page. true true"},
                                                         {"ctrl+Tab", "Line 37 of the page. true true"}};
    for (const auto& [key, expected] : steps) {
        test::outputOf({"xdotool", "key", key});
        EXPECT_TRUE(pageGives(focused, expected)) << key << ": " << evaluate(focused);
    }
    ASSERT_TRUE(readFrom(10));
    test::outputOf({"xdotool", "key", "ctrl+shift+Tab"});
    EXPECT_TRUE(pageGives(focused, "Line 9 of the page. true true")) << evaluate(focused);
}

/// Three shots of a page around a focused box: with its focus mark, without it, and without the mark or the highlight.
struct MarkShots {
    Cairo::RefPtr<Cairo::ImageSurface> marked;
    Cairo::RefPtr<Cairo::ImageSurface> unmarked;
    Cairo::RefPtr<Cairo::ImageSurface> bare;
};

/// What a focus mark around a box of the page changes, measured as WCAG measures a focus indicator: the pixels that
/// differ by 3:1 or more between the focused and the unfocused page, whatever was there, the paper or a highlight.
struct MarkArea {
    /// Those pixels within reach of the box's edges.
    int changed = 0;
    /// The pixels of the edges, outward from each of which it was measured.
    int edge = 0;
    /// The fewest such pixels outward from any pixel of the edges.
    int leastAcross = 0;
};

/// It is measured where nothing printed lies under the mark, as the letters of the line itself reach past its box, and
/// the mark's black over their ink would change nothing there.
MarkArea markArea(const MarkShots& shots, int left, int top, int right, int bottom) {
    constexpr int reach = 8;
    // Clear of the rounded corners of a highlight.
    constexpr int corner = 6;
    const auto inside = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < shots.marked->get_width() && y < shots.marked->get_height();
    };
    const Rgb paper = pixelAt(shots.bare, left + corner, top - reach - 1);
    MarkArea area{.leastAcross = reach};
    // Steps outward from (x, y) by (dx, dy).
    const auto measure = [&](int x, int y, int dx, int dy) {
        int changed = 0;
        for (int step = 0; step < reach; ++step, x += dx, y += dy) {
            if (!inside(x, y) || contrast(pixelAt(shots.bare, x, y), paper) >= 1.1)
                return;
            changed += contrast(pixelAt(shots.marked, x, y), pixelAt(shots.unmarked, x, y)) >= 3;
        }
        area.changed += changed;
        ++area.edge;
        area.leastAcross = std::min(area.leastAcross, changed);
    };
    for (int x = left + corner; x < right - corner; ++x) {
        measure(x, top - 1, 0, -1);
        measure(x, bottom, 0, 1);
    }
    for (int y = top + corner; y < bottom - corner; ++y) {
        measure(left - 1, y, -1, 0);
        measure(right, y, 1, 0);
    }
    return area;
}

/// A shot of the page once it has come to rest: two shots a moment apart that are the same.
Cairo::RefPtr<Cairo::ImageSurface> restingShot(const std::function<Cairo::RefPtr<Cairo::ImageSurface>()>& take) {
    Cairo::RefPtr<Cairo::ImageSurface> last = take();
    Cairo::RefPtr<Cairo::ImageSurface> shot;
    const auto same = [](const auto& one, const auto& other) {
        const std::size_t bytes = std::size_t(one->get_stride()) * one->get_height();
        return one->get_width() == other->get_width() && one->get_height() == other->get_height() &&
               std::equal(one->get_data(), one->get_data() + bytes, other->get_data());
    };
    EXPECT_TRUE(test::eventually([&] {
        test::eventually([] { return false; }, std::chrono::milliseconds(200));
        shot = take();
        const Cairo::RefPtr<Cairo::ImageSurface> previous = std::exchange(last, shot);
        return previous && shot && same(previous, shot);
    }));
    return shot;
}

// In the page view of a PDF the focus moves from line to line of the printed page, whose picture the themes do not
// change: the mark is of its own colours, black within white, and stands out against the page and the highlight alike.
TEST_F(LowVision, TheKeyboardsFocusOnAPrintedPageIsMarkedInEveryThemeAgainstThePageAndTheHighlight) {
    // The printed page is shown, whichever view of a PDF the reader chose last, in the window's first size, whatever
    // size the tests before left it.
    LQUserStorage::instance().setBool(false, "inPDFtextonly");
    LQRouter::instance().window().resize(1000, 760);
    const test::TempFolder folder;
    open({.fileType = FileType::Book,
          .id = "printed",
          .title = "Printed",
          .locations = {{"application/pdf",
                         folder.write("lighthouse.pdf",
                                      test::readFile(test::sourceFolder() / "tests/engine/office/pdf/para-latex.pdf")),
                         true}}});
    ASSERT_TRUE(pageGives("document.querySelectorAll('#accessibilityContainer > [id]').length > 3", "true"));
    // The focused line: its id, whether it is the one lit, and its edges in the window.
    struct Line {
        std::string id = "none";
        std::string lit;
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
    };
    const auto focusedLine = [] {
        std::istringstream answer(evaluate(
            "(() => { const line = document.activeElement; const box = $(line).data('box');"
            " if (!box || !line.matches(':focus-visible')) return 'none';"
            " const shown = line.getBoundingClientRect();"
            " return [line.id, box === pdfLayout.sentence.target, ...[shown.left, shown.top, shown.right, shown.bottom]"
            ".map(Math.round)].join(' '); })()"));
        Line line;
        answer >> line.id >> line.lit >> line.left >> line.top >> line.right >> line.bottom;
        return line;
    };
    Line focused;
    // Presses the key, and waits until the focus has moved to another line, or the one focused is lit.
    const auto press = [&](const char* key) {
        const Line before = focused;
        test::outputOf({"xdotool", "key", key});
        return test::eventually([&] {
            focused = focusedLine();
            return focused.id != "none" && (focused.id != before.id || focused.lit != before.lit);
        });
    };
    const std::string unmark = "document.activeElement.style.cssText += 'outline: none; box-shadow: none';";
    const std::string mark = "document.activeElement.style.removeProperty('outline');"
                             " document.activeElement.style.removeProperty('box-shadow');";
    // Default, sepia, grey, night and high contrast: a highlight of yellow, orange, black and dark blue.
    for (int theme = 0; theme < 5; ++theme) {
        LQReaderModule::instance().settings.setColorsByTheme(theme);
        test::outputOf({"xdotool", "key", "F6"});
        // Onto a line, and Enter reads from there, which lights it; then on to the line after, which is not lit.
        for (const char* key : {"ctrl+Tab", "Return", "ctrl+Tab"}) {
            ASSERT_TRUE(press(key)) << "theme " << theme << ", " << key << ": " << focused.id;
            if (key == std::string_view("ctrl+Tab") && focused.lit == "true") {
                ASSERT_TRUE(press("ctrl+Tab")) << "theme " << theme << ": " << focused.id;
            }
            const std::string where = "theme " + std::to_string(theme) + ", " + focused.id + " lit " + focused.lit;
            ASSERT_EQ(focused.lit, key == std::string_view("Return") ? "true" : "false") << where;
            MarkShots shots;
            shots.marked = restingShot(pageShot);
            evaluate(unmark);
            shots.unmarked = restingShot(pageShot);
            evaluate("pdfLayout.canvas.style.visibility = 'hidden'");
            shots.bare = restingShot(pageShot);
            evaluate("pdfLayout.canvas.style.visibility = ''");
            evaluate(mark);
            ASSERT_TRUE(shots.marked && shots.unmarked && shots.bare);
            const MarkArea area = markArea(shots, focused.left, focused.top, focused.right, focused.bottom);
            // As large as a line 2 pixels wide around the box, and seen all the way round.
            EXPECT_GE(area.changed, 2 * area.edge) << where;
            EXPECT_GE(area.leastAcross, 1) << where;
            // Along most of the line's length, above and below.
            EXPECT_GE(area.edge, focused.right - focused.left) << where;
        }
    }
}

/// How many rows of the box, from `left` to `right`, stand out at 3:1 from the fill across nearly all of it, as a line
/// drawn under the text does: the letters themselves leave gaps in every row.
int ruledRows(const Cairo::RefPtr<Cairo::ImageSurface>& shot, const Rgb& fill, int left, int top, int right,
              int bottom) {
    int rows = 0;
    for (int y = top; y < bottom; ++y) {
        int standing = 0;
        for (int x = left; x < right; ++x)
            standing += contrast(pixelAt(shot, x, y), fill) >= 3;
        rows += standing * 10 >= (right - left) * 9;
    }
    return rows;
}

// The themes' fills stand out from the page, and the word's from the sentence's, by less than 3:1, as yellow on white
// does: the lit sentence is underlined in its text's colour as well, and the lit word more thickly. Fills that stand
// out, as a reader may choose, are left as they are.
TEST_F(LowVision, ALitSentenceAndWordWhoseFillsAreFaintAreUnderlined) {
    open({.fileType = FileType::Text,
          .id = "underlined",
          .title = "Underlined",
          .text = test::xhtmlOf("<h1>Walking</h1><p>Winston walked home through the cold and empty streets of the "
                                "town.</p><p>Nobody was about.</p>")});
    ASSERT_TRUE(pageGives("document.querySelectorAll('.sentence').length > 2", "true"));
    const std::string sentence = "[...document.querySelectorAll('.sentence')].find((sentence) =>"
                                 " sentence.textContent.startsWith('Winston'))";
    const std::string word = "$.reader.currentWordElement?.[0]";
    ReaderSettings& settings = LQReaderModule::instance().settings;
    // Theme, or -1 for the default theme with a black sentence and a grey word that stand out.
    for (const int theme : {0, 1, 2, 3, 4, -1}) {
        settings.setColorsByTheme(std::max(theme, 0));
        if (theme < 0) {
            settings.setSentenceHighlightColor(Colour::fromRgb(0x000000));
            settings.setSentenceTextColor(Colour::fromRgb(0xFFFFFF));
            settings.setWordHighlightColor(Colour::fromRgb(0x777777));
            settings.setWordTextColor(Colour::fromRgb(0xFFFFFF));
        }
        evaluate("window.lit = " + sentence + "; moveReadingPositionTo(lit);");
        ASSERT_TRUE(pageGives("sentenceHighlight.element === lit && lit.contains(" + word + ")", "true")) << theme;
        std::istringstream boxes(
            evaluate("[lit.getClientRects()[0], " + word +
                     ".getBoundingClientRect()].flatMap((box) =>"
                     " [box.left, box.top, box.right, box.bottom].map(Math.round)).concat("
                     " rgbOf(sentenceHighlight.backgroundColor), rgbOf(wordHighlight.backgroundColor)).join(' ')"));
        int line[4] = {};
        int lit[4] = {};
        Rgb sentenceFill{};
        Rgb wordFill{};
        ASSERT_TRUE(boxes >> line[0] >> line[1] >> line[2] >> line[3] >> lit[0] >> lit[1] >> lit[2] >> lit[3] >>
                    sentenceFill[0] >> sentenceFill[1] >> sentenceFill[2] >> wordFill[0] >> wordFill[1] >> wordFill[2])
            << theme;
        const Cairo::RefPtr<Cairo::ImageSurface> shot = restingShot([] { return pageShot(); });
        ASSERT_TRUE(shot);
        // Clear of the rounded corners, and of the word on the sentence's first line.
        const int sentenceRows = ruledRows(shot, sentenceFill, lit[2] + 4, line[1], line[2] - 12, line[3]);
        const int wordRows = ruledRows(shot, wordFill, lit[0] + 3, lit[1], lit[2] - 3, lit[3]);
        if (theme >= 0) {
            EXPECT_GE(sentenceRows, 1) << "theme " << theme;
            EXPECT_GT(wordRows, sentenceRows) << "theme " << theme;
        } else {
            EXPECT_EQ(sentenceRows, 0);
            EXPECT_EQ(wordRows, 0);
        }
    }
}

// The outlines of the lit line and word on a printed page are drawn in the highlights' colours, which the themes give
// as yellow and orange, 1.1:1 and 1.5:1 on white paper: such an outline is drawn darker, until it stands out 3:1. One
// that stands out by itself, as a mid grey does, is drawn as it is.
TEST_F(LowVision, AnOutlineOnAPrintedPageThatIsFaintOnThePaperIsDrawnDarker) {
    LQUserStorage::instance().setBool(false, "inPDFtextonly");
    LQRouter::instance().window().resize(1000, 760);
    const test::TempFolder folder;
    open({.fileType = FileType::Book,
          .id = "edged",
          .title = "Edged",
          .locations = {{"application/pdf",
                         folder.write("lighthouse.pdf",
                                      test::readFile(test::sourceFolder() / "tests/engine/office/pdf/para-latex.pdf")),
                         true}}});
    ASSERT_TRUE(pageGives("document.querySelectorAll('#accessibilityContainer > [id]').length > 3", "true"));
    ReaderSettings& settings = LQReaderModule::instance().settings;
    // Theme, or -1 for the default theme with a grey sentence.
    for (const int theme : {0, 1, 2, 3, 4, -1}) {
        settings.setColorsByTheme(std::max(theme, 0));
        if (theme < 0)
            settings.setSentenceHighlightColor(Colour::fromRgb(0x777777));
        // The sentence's outline round the second line, at rest, where it stands in the window.
        evaluate("pdfLayout.word.moveTo(null); pdfLayout.sentence.moveTo(null);"
                 " pdfLayout.sentence.moveTo($(document.querySelectorAll('#accessibilityContainer > [id]')[1])"
                 ".data('box'));");
        ASSERT_TRUE(pageGives("pdfLayout.sentence.opacity", "1")) << theme;
        std::istringstream answer(
            evaluate("(() => { const ring = pdfLayout.view.toWindow(Outline.around(pdfLayout.sentence.box));"
                     " return [ring.left + ring.width / 2, ring.top].map(Math.round).concat("
                     " rgbOf($.reader.sentenceBackgroundColor)).join(' '); })()"));
        int x = 0;
        int top = 0;
        Rgb colour{};
        ASSERT_TRUE(answer >> x >> top >> colour[0] >> colour[1] >> colour[2]) << theme;
        const Cairo::RefPtr<Cairo::ImageSurface> shot = restingShot(pageShot);
        ASSERT_TRUE(shot);
        // Across the outline's top, the pixel that stands out most from the paper.
        const Rgb paper{255, 255, 255};
        Rgb drawn = paper;
        for (int y = top - 6; y <= top + 6; ++y) {
            if (const Rgb pixel = pixelAt(shot, x, y); contrast(pixel, paper) > contrast(drawn, paper))
                drawn = pixel;
        }
        EXPECT_GE(contrast(drawn, paper), 3) << "theme " << theme;
        // Black and dark blue of the night and the high-contrast themes, and grey, stand out as they are.
        if (contrast(colour, paper) >= 3) {
            EXPECT_EQ(drawn, colour) << "theme " << theme;
        }
    }
}

/// The colour that most pixels of the box have, and the one of them that stands out most from it.
std::pair<Rgb, Rgb> fillAndInk(const Cairo::RefPtr<Cairo::ImageSurface>& shot, int left, int top, int right,
                               int bottom) {
    std::map<Rgb, int> counts;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            ++counts[pixelAt(shot, x, y)];
    if (counts.empty())
        return {};
    const Rgb fill = std::ranges::max_element(counts, {}, [](const auto& count) { return count.second; })->first;
    Rgb ink = fill;
    for (const auto& [colour, count] : counts) {
        if (contrast(colour, fill) > contrast(ink, fill))
            ink = colour;
    }
    return {fill, ink};
}

// The web view drew a selection in a pale blue of its own, from which the page stood out 1.2:1 to 1.4:1, and the words
// of a link that holds them, as the one to a printed document does, in its blue, which stood out from the night
// theme's grey page 1.3:1; a link's icon is blue, which stood out from that page 1.8:1. A selection is the page's
// colours turned round, a link's words are in the text's colour, and an icon that its blue would leave faint is drawn
// in black or white.
TEST_F(LowVision, SelectedTextAndALinkStandOutInEveryTheme) {
    LQRouter::instance().window().resize(1000, 700);
    const test::TempFolder folder;
    const test::Epub epub{.chapters = {"<h1>Walking</h1><p>Winston walked home.</p><p>He went <a "
                                       "href='https://example.org/town'>through the town</a> and on.</p>"
                                       "<object type='application/pdf' data='map.pdf'>The map</object><p>Nobody was "
                                       "about.</p>",
                                       "<p>The second chapter.</p>"},
                          .manifest = "<item id='map' href='map.pdf' media-type='application/pdf'/>"};
    open({.fileType = FileType::Book,
          .id = "linked",
          .title = "Linked",
          .locations = {{"application/epub+zip", folder.write("linked.epub", epub.files().zipped()), true}}});
    ASSERT_TRUE(pageGives("document.querySelectorAll('.hyperlink_container').length", "1"));
    ASSERT_TRUE(pageGives("document.querySelector('.nextDocument_inner') !== null", "true"));
    // The selected words, the link's icon and the words of the link to the printed map, as boxes in the window.
    const std::string boxes =
        "(() => { const words = document.querySelectorAll('p')[0];"
        " const link = document.querySelector('a'); const icon = link.querySelector("
        "'.hyperlink_container'); const range = document.createRange();"
        " const map = document.createRange();"
        " map.selectNodeContents(document.querySelector('.ust_ebrailleLink'));"
        " range.selectNodeContents(words); getSelection().removeAllRanges();"
        " getSelection().addRange(range);"
        " return [range.getClientRects()[0], icon.getBoundingClientRect(), map.getClientRects()[0]]"
        ".flatMap((box) => [box.left, box.top, box.right, box.bottom].map(Math.round)).join(' ');"
        " })()";
    ReaderSettings& settings = LQReaderModule::instance().settings;
    for (const int theme : {0, 1, 2, 3, 4}) {
        settings.setColorsByTheme(theme);
        // The lit sentence lies apart from the words measured.
        evaluate("moveReadingPositionTo([...document.querySelectorAll('.sentence')].find((sentence) =>"
                 " sentence.textContent.startsWith('Nobody')))");
        std::istringstream answer(evaluate(boxes));
        int selected[4] = {};
        int icon[4] = {};
        int map[4] = {};
        for (int* box : {selected, icon, map})
            for (int side = 0; side < 4; ++side)
                answer >> box[side];
        ASSERT_TRUE(answer && icon[2] > icon[0]) << "theme " << theme << ": " << evaluate(boxes);
        const Cairo::RefPtr<Cairo::ImageSurface> shot = restingShot(pageShotWithSelection);
        ASSERT_TRUE(shot);
        const Rgb page = pixelAt(shot, 2, 2);
        // The selection's fill stands out from the page, and its words from the fill, as the text does.
        const auto [fill, words] = fillAndInk(shot, selected[0], selected[1], selected[2], selected[3]);
        EXPECT_GE(contrast(fill, page), 3) << "theme " << theme;
        EXPECT_GE(contrast(words, fill), 4.5) << "theme " << theme;
        // The icon is drawn in part of its box, on the page.
        const auto [iconGround, iconInk] = fillAndInk(shot, icon[0], icon[1], icon[2], icon[3]);
        EXPECT_GE(contrast(iconInk, page), 3) << "theme " << theme;
        EXPECT_EQ(iconGround, page) << "theme " << theme;
        EXPECT_GE(contrast(fillAndInk(shot, map[0], map[1], map[2], map[3]).second, page), 4.5) << "theme " << theme;
    }
    evaluate("getSelection().removeAllRanges()");
}

// A bookmark's mark is orange, which stood out from the night theme's grey page 1.7:1: there it is drawn in white.
TEST_F(LowVision, ABookmarksMarkStandsOutInEveryTheme) {
    LQRouter::instance().window().resize(1000, 700);
    const test::TempFolder folder;
    const test::Epub epub{.chapters = {"<h1>Walking</h1><p>Winston walked home.</p><p>Nobody was about.</p>",
                                       "<p>The second chapter.</p>"}};
    open({.fileType = FileType::Book,
          .id = "marked",
          .title = "Marked",
          .locations = {{"application/epub+zip", folder.write("marked.epub", epub.files().zipped()), true}}});
    ASSERT_TRUE(pageGives("document.querySelector('.nextDocument_inner') !== null", "true"));
    ASSERT_TRUE(ust_reader_bookmark_add(101));
    ust_reader_textSettings_refresh();
    ASSERT_TRUE(pageGives("document.querySelectorAll('.bookmark_container').length", "1"));
    const std::string box =
        "(() => { const mark = document.querySelector('.bookmark_container').getBoundingClientRect();"
        " return [mark.left, mark.top, mark.right, mark.bottom].map(Math.round).join(' '); })()";
    ReaderSettings& settings = LQReaderModule::instance().settings;
    for (const int theme : {0, 1, 2, 3, 4}) {
        settings.setColorsByTheme(theme);
        // The lit sentence lies apart from the mark.
        evaluate("moveReadingPositionTo([...document.querySelectorAll('.sentence')].find((sentence) =>"
                 " sentence.textContent.startsWith('Nobody')))");
        ASSERT_TRUE(pageGives("document.querySelectorAll('.bookmark_container').length", "1"));
        std::istringstream answer(evaluate(box));
        int mark[4] = {};
        for (int& side : mark)
            answer >> side;
        ASSERT_TRUE(answer && mark[2] > mark[0]) << "theme " << theme << ": " << evaluate(box);
        const Cairo::RefPtr<Cairo::ImageSurface> shot = restingShot(pageShot);
        ASSERT_TRUE(shot);
        const Rgb page = pixelAt(shot, 2, 2);
        // The colour of the mark's body, which most of what it draws has: a few of its pixels are white in every theme.
        std::map<Rgb, int> drawn;
        for (int y = mark[1]; y < mark[3]; ++y)
            for (int x = mark[0]; x < mark[2]; ++x)
                if (const Rgb pixel = pixelAt(shot, x, y); pixel != page)
                    ++drawn[pixel];
        ASSERT_FALSE(drawn.empty()) << "theme " << theme;
        const Rgb body = std::ranges::max_element(drawn, {}, [](const auto& count) { return count.second; })->first;
        EXPECT_GE(contrast(body, page), 3) << "theme " << theme;
    }
}

// The lines around a table's cells and a box beside the text were grey, which stood out from the night theme's grey
// page 1.8:1 and a box's lighter grey from the light pages 2.2:1: each stands out from the page by 3:1.
TEST_F(LowVision, TheLinesOfCellsAndBoxesStandOutFromThePageInEveryTheme) {
    LQRouter::instance().window().resize(1000, 700);
    const test::TempFolder folder;
    const test::Epub epub{.chapters = {"<h1>Terms</h1><table><tr><td>Top left</td><td>Top right</td></tr></table>"
                                       "<aside><p>A word beside the text.</p></aside><p>After the box.</p>",
                                       "<p>The second chapter.</p>"}};
    open({.fileType = FileType::Book,
          .id = "ruled",
          .title = "Ruled",
          .locations = {{"application/epub+zip", folder.write("ruled.epub", epub.files().zipped()), true}}});
    ASSERT_TRUE(pageGives("document.querySelector('.nextDocument_inner') !== null", "true"));
    ReaderSettings& settings = LQReaderModule::instance().settings;
    // A box beside the text is shown with the descriptions of pictures.
    settings.showAltText(true);
    ASSERT_TRUE(pageGives("getComputedStyle(document.querySelector('aside')).display", "block"));
    // The left edge of the first cell and of the box, and a point halfway down each.
    const std::string edges = "[document.querySelector('td'), document.querySelector('aside')].flatMap((block) => {"
                              " const box = block.getBoundingClientRect();"
                              " return [box.left, (box.top + box.bottom) / 2].map(Math.floor); }).join(' ')";
    for (const int theme : {0, 1, 2, 3, 4}) {
        settings.setColorsByTheme(theme);
        // Away from what is measured.
        evaluate("moveReadingPositionTo([...document.querySelectorAll('.sentence')].find((sentence) =>"
                 " sentence.textContent.startsWith('After')))");
        std::istringstream answer(evaluate(edges));
        const Cairo::RefPtr<Cairo::ImageSurface> shot = restingShot(pageShot);
        ASSERT_TRUE(shot);
        const Rgb page = pixelAt(shot, 2, 2);
        for (const char* block : {"cell", "box"}) {
            int left = 0;
            int middle = 0;
            ASSERT_TRUE(answer >> left >> middle) << theme;
            // The line's pixel that stands out most, where it may fall between two.
            double most = 0;
            for (int x = left - 1; x <= left + 1; ++x)
                most = std::max(most, contrast(pixelAt(shot, x, middle), page));
            EXPECT_GE(most, 3) << "theme " << theme << ", the " << block;
        }
    }
    settings.showAltText(datasync_lq_settings_getShowAltText());
}

// The red box that marks a note's number stood out from the night theme's grey page by 1.8:1: it stands out from the
// page by 3:1 in every theme, and keeps its red where that does.
TEST_F(LowVision, TheBoxOfANotesNumberStandsOutFromThePageInEveryTheme) {
    const test::TempFolder folder;
    const test::TalkingBook book{
        .chapters = {{.phrases = {{"Rivers"}, {"The Nile runs north."}, {"1"}, {"Far away."}}}}};
    // The number is a phrase of its own, as a book's narration reads it where the text refers to the note.
    test::BookFiles files = book.daisy202();
    std::string& text = files["text.html"];
    const std::string number = "<p id='p3'>1</p>";
    ASSERT_NE(text.find(number), std::string::npos);
    text.replace(text.find(number), number.size(), "<p><a class='noteref' id='p3' href='#p4'>1</a></p>");
    open({.id = "noted",
          .title = "Noted",
          .locations = {{"application/x-daisy202+zip", folder.write("noted.zip", files.zipped()), true}}});
    ASSERT_TRUE(pageGives("String(document.querySelector('.noteref_span') !== null)", "true"));
    ReaderSettings& settings = LQReaderModule::instance().settings;
    const Rgb red{255, 0, 0};
    for (const int theme : {0, 1, 2, 3, 4}) {
        settings.setColorsByTheme(theme);
        // Away from what is measured.
        evaluate("moveReadingPositionTo([...document.querySelectorAll('.sentence, .text')].find((text) =>"
                 " text.textContent.startsWith('Far')))");
        std::istringstream answer(
            evaluate("(() => { const box = document.querySelector('.noteref_span').getBoundingClientRect();"
                     " return [box.left, (box.top + box.bottom) / 2].map(Math.floor).join(' '); })()"));
        int left = 0;
        int middle = 0;
        ASSERT_TRUE(answer >> left >> middle) << theme;
        const Cairo::RefPtr<Cairo::ImageSurface> shot = restingShot(pageShot);
        ASSERT_TRUE(shot);
        const Rgb page = pixelAt(shot, 2, 2);
        // The box's pixel that stands out most, where its line may fall between two.
        Rgb drawn = page;
        for (int x = left - 1; x <= left + 1; ++x) {
            if (const Rgb pixel = pixelAt(shot, x, middle); contrast(pixel, page) > contrast(drawn, page))
                drawn = pixel;
        }
        EXPECT_GE(contrast(drawn, page), 3) << "theme " << theme;
        if (contrast(red, page) >= 3) {
            EXPECT_EQ(drawn, red) << "theme " << theme;
        }
    }
}

/// The first tree view within the widget, or null.
Gtk::TreeView* treeViewIn(Gtk::Widget& widget) {
    if (auto* view = dynamic_cast<Gtk::TreeView*>(&widget))
        return view;
    if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
        for (Gtk::Widget* child : container->get_children()) {
            if (Gtk::TreeView* view = treeViewIn(*child))
                return view;
        }
    }
    return nullptr;
}

// The chapter's Continue button was edged in the program's orange, which stands out from a white page by 2:1: its edge
// stands out from the page by 3:1 at least in every theme, as its words do.
TEST_F(LowVision, TheContinueButtonsEdgeStandsOutFromThePageInEveryTheme) {
    const test::TempFolder folder;
    const test::Epub epub{.chapters = {"<p>The first chapter.</p>", "<p>The second chapter.</p>"}};
    open({.fileType = FileType::Book,
          .id = "continue",
          .title = "Continue",
          .locations = {{"application/epub+zip", folder.write("continue.epub", epub.files().zipped()), true}}});
    ASSERT_TRUE(pageGives("document.querySelector('.nextDocument_inner') !== null", "true"));
    ReaderSettings& settings = LQReaderModule::instance().settings;
    for (const int theme : {0, 1, 2, 3, 4}) {
        settings.setColorsByTheme(theme);
        std::istringstream box(
            evaluate("(() => { const button = document.querySelector('.nextDocument_inner');"
                     " button.scrollIntoView({block: 'center'}); const box = button.getBoundingClientRect();"
                     " return [box.left, box.top, box.right, box.bottom].map(Math.round).join(' '); })()"));
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        ASSERT_TRUE(box >> left >> top >> right >> bottom) << theme;
        const Cairo::RefPtr<Cairo::ImageSurface> shot = restingShot([] { return pageShot(); });
        ASSERT_TRUE(shot);
        // Halfway down each side, clear of the rounded corners: the edge, the page outside it and the page within.
        const int middle = (top + bottom) / 2;
        for (const auto& [edge, outside, inside] :
             {std::tuple{left, left - 6, left + 6}, std::tuple{right - 1, right + 5, right - 7}}) {
            const Rgb drawn = pixelAt(shot, edge, middle);
            EXPECT_GE(contrast(drawn, pixelAt(shot, outside, middle)), 3) << "theme " << theme << " at " << edge;
            EXPECT_GE(contrast(drawn, pixelAt(shot, inside, middle)), 3) << "theme " << theme << " at " << edge;
        }
    }
}

// The themes mark the found word of a search's result with the sentence's fill, yellow in most, which stands out from
// a light row by less than 3:1: the word is underlined as well, in the list's own text colour. So on the selected row
// and on the others.
TEST_F(LowVision, TheWordFoundInTheSearchResultsStandsOutFromItsRowInEveryTheme) {
    open({.fileType = FileType::Text,
          .id = "found",
          .title = "Found",
          .text = test::xhtmlOf("<h1>Walking</h1><p>Winston walked home through the cold streets.</p>"
                                "<p>Julia walked beside him.</p>")});
    ReaderSettings& settings = LQReaderModule::instance().settings;
    for (const int theme : {0, 1, 2, 3, 4}) {
        settings.setColorsByTheme(theme);
        const int fillRgb = datasync_lq_settings_getSentenceHighlightColor();
        const Rgb fill{fillRgb >> 16 & 0xFF, fillRgb >> 8 & 0xFF, fillRgb & 0xFF};
        LQUserStorage::instance().setValue("walked", "searchText");
        Sheet::present(std::make_unique<LQSearchInBookTableViewController>());
        Gtk::TreeView* view = treeViewIn(LQRouter::instance().frontWindow());
        ASSERT_TRUE(view) << theme;
        // The rows drawn as the screen shows them, on a colour that no theme has, once the fill is drawn in both.
        Cairo::RefPtr<Cairo::ImageSurface> shot;
        struct Found {
            Gdk::Rectangle row;
            int left;
            int top;
            int right;
            int bottom;
        };
        std::array<Found, 2> found;
        ASSERT_TRUE(test::eventually([&] {
            shot = Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, view->get_allocated_width(),
                                               view->get_allocated_height());
            const Cairo::RefPtr<Cairo::Context> context = Cairo::Context::create(shot);
            context->set_source_rgb(1 / 255.0, 2 / 255.0, 3 / 255.0);
            context->paint();
            gtk_widget_draw(GTK_WIDGET(view->gobj()), context->cobj());
            shot->flush();
            for (std::size_t index = 0; index < found.size(); ++index) {
                Gdk::Rectangle& area = found[index].row;
                view->get_background_area(Gtk::TreePath(std::to_string(index)), *view->get_column(0), area);
                int x = 0;
                int y = 0;
                view->convert_bin_window_to_widget_coords(area.get_x(), area.get_y(), x, y);
                area.set_x(x);
                area.set_y(y);
                if (area.get_height() <= 0 || y + area.get_height() > shot->get_height() ||
                    x + area.get_width() > shot->get_width())
                    return false;
                found[index] = {area, x + area.get_width(), y + area.get_height(), -1, -1};
                for (int at = y; at < y + area.get_height(); ++at) {
                    for (int across = x; across < x + area.get_width(); ++across) {
                        if (pixelAt(shot, across, at) == fill) {
                            found[index].left = std::min(found[index].left, across);
                            found[index].right = std::max(found[index].right, across);
                            found[index].top = std::min(found[index].top, at);
                            found[index].bottom = std::max(found[index].bottom, at);
                        }
                    }
                }
                if (found[index].right - found[index].left < 10)
                    return false;
            }
            return true;
        })) << "theme "
            << theme << ": the found words' fill is not drawn in both rows";
        for (const Found& word : found) {
            // The row beside the text, past its end.
            const Rgb row = pixelAt(shot, word.row.get_x() + word.row.get_width() - 3, (word.top + word.bottom) / 2);
            EXPECT_TRUE(contrast(fill, row) >= 3 ||
                        ruledRows(shot, row, word.left + 1, word.top, word.right, word.bottom + 2) >= 1)
                << "theme " << theme << ", the row at " << word.row.get_y() << ": the fill stands out "
                << contrast(fill, row) << ":1";
            // The words after the found one stand out from the row as text does, on the selected row too.
            const Rgb ink =
                fillAndInk(shot, word.right + 2, word.top, word.row.get_x() + word.row.get_width() - 3, word.bottom + 1)
                    .second;
            EXPECT_GE(contrast(ink, row), 4.5) << "theme " << theme << ", the row at " << word.row.get_y();
        }
        closeSheet();
    }
}

/// A screen's size and the scale that the desktop draws at.
class AudioBookOnScreen : public LowVision, public testing::WithParamInterface<test::ScreenWithText> {};

// The page of a book without text shows its cover over the caption of what is being heard. The cover took 70 % of the
// window's height whatever the text's size, so that at 325 % the caption was cut at the window's foot, and at twice the
// scale it lay out of sight under the cover. At every text size, in every theme, the caption is whole within the
// window, its words each in one line and drawn to be read; the cover takes the room left, and the page never scrolls.
TEST_P(AudioBookOnScreen, TheCaptionOfWhatIsHeardIsWholeInTheWindowAtEveryTextSize) {
    const auto [width, height, scale, textScale] = GetParam();
    if (!test::onScreen(width, height, scale))
        return;
    using Phrase = test::TalkingBook::Phrase;
    constexpr auto none = test::TalkingBook::Texts::None;
    const test::TalkingBook book{
        .chapters = {{{{"The Chimpanzee's Home"}, Phrase{"1", 1, true}, {"A phrase"}}, test::mp3Of({{300, 2}}), none},
                     {{{"Everyday Life"}, {"Last"}}, test::mp3Of({{400, 2}}), none}}};
    const test::TempFolder folder;
    open({.fileType = FileType::Book,
          .id = "heard",
          .title = "Heard",
          .locations = {{"application/x-daisy3+zip", folder.write("heard.zip", book.daisy3().zipped()), true}}});
    const std::string caption = "document.querySelector('.heading')";
    ASSERT_TRUE(pageGives(caption + ".textContent", "The Chimpanzee's Home (1 of 2)"));
    // The caption's box and the window's, and the words of the caption broken across lines.
    const std::string placed = "(() => { const caption = " + caption +
                               "; const box = caption.getBoundingClientRect(); const broken = [];"
                               " const words = caption.firstChild;"
                               " for (const word of words.data.matchAll(/\\S+/g)) {"
                               "   const range = document.createRange(); range.setStart(words, word.index);"
                               "   range.setEnd(words, word.index + word[0].length);"
                               "   if (new Set([...range.getClientRects()].filter((line) => line.width > 0)"
                               "     .map((line) => Math.round(line.top))).size > 1) broken.push(word[0]); }"
                               " return [box.left, box.top, box.right, box.bottom].map(Math.round).join(' ') +"
                               " ' ' + [innerWidth, innerHeight, document.documentElement.scrollHeight].join(' ') +"
                               " ' ' + (broken.join('+') || '-'); })()";
    const std::string cover = "Math.round(document.querySelector('img.thumbnail').getBoundingClientRect().height)";
    ReaderSettings& settings = LQReaderModule::instance().settings;
    for (const int size : {100, 325, 1000}) {
        SCOPED_TRACE(std::to_string(size) + " %");
        openTextSettings();
        slide("Text size", size);
        closeSheet();
        ASSERT_TRUE(
            pageGives("getComputedStyle(document.documentElement).fontSize", std::to_string(size * 16 / 100) + "px"));
        // As it is laid out again at that size.
        test::eventually([] { return false; }, std::chrono::milliseconds(300));
        std::istringstream answer(evaluate(placed));
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        int windowWidth = 0;
        int windowHeight = 0;
        int pageHeight = 0;
        std::string broken;
        ASSERT_TRUE(answer >> left >> top >> right >> bottom >> windowWidth >> windowHeight >> pageHeight >> broken)
            << answer.str();
        EXPECT_TRUE(left >= 0 && top >= 0 && right <= windowWidth && bottom <= windowHeight && bottom > top)
            << answer.str();
        EXPECT_LE(pageHeight, windowHeight);
        EXPECT_EQ(broken, "-");
        // In ordinary text the cover keeps most of the room.
        if (size == 100) {
            EXPECT_GT(std::stoi(evaluate(cover)), windowHeight / 3);
        }
        // The caption's words are drawn, standing out from the page as the theme's text does.
        for (const int theme : {0, 1, 2, 3, 4}) {
            settings.setColorsByTheme(theme);
            const Cairo::RefPtr<Cairo::ImageSurface> shot = restingShot(pageShot);
            ASSERT_TRUE(shot);
            const int pixels = shot->get_width() / windowWidth;
            const Rgb page = pixelAt(shot, left * pixels + 1, top * pixels + 1);
            double strongest = 0;
            int ink = 0;
            for (int y = top * pixels; y < bottom * pixels && y < shot->get_height(); ++y) {
                for (int x = left * pixels; x < right * pixels && x < shot->get_width(); ++x) {
                    const double stands = contrast(pixelAt(shot, x, y), page);
                    strongest = std::max(strongest, stands);
                    ink += stands >= 3;
                }
            }
            EXPECT_GE(strongest, 4.5) << "theme " << theme;
            EXPECT_GT(ink, (right - left) * (bottom - top) * pixels * pixels / 100) << "theme " << theme;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, AudioBookOnScreen,
                         testing::Values(test::ScreenWithText{1280, 900, 1, 1}, test::ScreenWithText{1024, 768, 1, 1},
                                         test::ScreenWithText{800, 600, 1, 1}, test::ScreenWithText{1280, 900, 2, 1},
                                         test::ScreenWithText{800, 600, 2, 1}),
                         [](const auto& screen) { return test::nameOf(screen.param); });

} // namespace
} // namespace lq
