#include "sample_books.h"

#include "engine/support/web_page.h"
#include "foundation/identifiers.h"
#include "page_assets.h"

#include <chrono>

using namespace test;
using testing::ElementsAre;

namespace {

/// The script alone, with a page that is as wide as the window, so that its units are pixels.
class PdfScript : public ReaderFixture {
protected:
    void show(bool screenReaderRunning = false) {
        const std::string descriptor =
            R"({"id": "p1", "width": 800, "height": 800, "prevId": "", "nextId": "p2", "boxes": {)" +
            numbered(R"("b%": {"x": 200, "x2": 600, "y": %00, "y2": %20, "parId": "par", "text": "<b>Λέξη %"},)", 7) +
            R"("last": {"x": 0, "x2": 1, "y": 790, "y2": 791, "parId": "end", "text": ""},)"
            // A line close to the window's foot, and a sentence of several lines below it.
            R"("edge": {"x": 200, "x2": 600, "y": 565, "y2": 590, "parId": "low", "text": "Edge"},)"
            R"("tall": {"x": 200, "x2": 600, "y": 540, "y2": 700, "parId": "low", "text": "Tall"}}})";
        ASSERT_TRUE(load("a.txt", "Text"));
        page.runsCommands = false;
        page.show(layout_PDF, screenReaderRunning);
        ust_reader_textSettings_setLayoutOption(
            layoutOption_PdfImage,
            ("data:image/png;base64," + ust::base64Encode(ust::assets::coverPlaceholder)).c_str());
        ust_reader_textSettings_setLayoutOption(layoutOption_PdfLayout, ust::base64Encode(descriptor).c_str());
        ust_reader_textSettings_setLayoutOption(layoutOption_PdfUpdate, "");
        ASSERT_TRUE(page.sends({"updateHighlight"}));
    }

    std::vector<Texts> sent(const std::string& name) {
        std::vector<Texts> found;
        std::ranges::copy_if(page.commands, std::back_inserter(found),
                             [&](const Texts& texts) { return texts[0] == name; });
        return found;
    }

    const std::string nextOfMode = "ust_reader_navigation_nextOfMode";
    WebPage page;
};

TEST_F(PdfScript, ClicksFindMarksBeforeBoxes) {
    show();
    page.clickAt(300, 210);
    EXPECT_TRUE(page.sends({"navigateId", "b2", "par", "300:210"}));

    page.evaluate("showBookmark('b3', 'false', '9')");
    page.clickAt(190, 310);
    EXPECT_TRUE(page.sends({"ust_bookmark", "9"}));
    page.clickAt(170, 310, 3);
    EXPECT_TRUE(page.sends({"ust_bookmarkMenu", "9"}));
    EXPECT_EQ(sent("navigateId").size(), 1u);
}

TEST_F(PdfScript, TurnsOnlyToPagesThatExist) {
    show();
    page.clickAt(10, 50);
    page.drag(300, 50, 200, 0);
    page.clickAt(790, 50);
    page.drag(500, 50, -200, 40);
    page.press("Next");
    EXPECT_TRUE(page.waitFor([&] { return sent(nextOfMode).size() == 3; }));
    EXPECT_THAT(sent("ust_reader_navigation_prevOfMode"), testing::IsEmpty());
}

TEST_F(PdfScript, AZoomedPagePansAndAsksOnceForASharperPicture) {
    show();
    page.evaluate("adjustZoom('nonsense'); adjustZoom('50')");
    ASSERT_TRUE(page.waitFor([&] { return !sent("renderArea").empty(); }));
    EXPECT_THAT(sent("renderArea")[0], ElementsAre("renderArea", "0", "122", "800", "478", "3.375"));
    page.evaluate("ust_setPdfImageArea_internal($.reader.pdfImage); "
                  "pdfLayout.area.request(pdfLayout.area.wantedArea(Move.byReader))");
    EXPECT_EQ(page.evaluate("$('#PdfRenderAreaImage:visible').length"), "1");
    EXPECT_EQ(sent("renderArea").size(), 1u);

    page.evaluate("window.left = pdfLayout.view.x");
    page.drag(500, 50, -200, 0);
    EXPECT_TRUE(page.becomes("pdfLayout.view.x <= left - 200"));
    page.evaluate("adjustZoom('-50')");
    EXPECT_EQ(page.evaluate("$('#PdfRenderAreaImage:visible').length"), "0");
    EXPECT_THAT(sent(nextOfMode), testing::IsEmpty());
}

TEST_F(PdfScript, TheHighlightIsOutlinedAndBroughtIntoView) {
    show();
    const std::string hasInk =
        "$('canvas')[0].getContext('2d').getImageData(0, 0, 384, 384).data.some((value) => value)";
    page.evaluate("highlightId_fragment('b7')");
    EXPECT_EQ(page.evaluate("pdfLayout.sentence.target"), "null");
    page.evaluate("highlightId_fragment('b7#250#300')");
    EXPECT_TRUE(
        page.becomes(hasInk + " && document.getElementById('par#b7').getBoundingClientRect().bottom < innerHeight"));
    // A word cut at the end of its line is outlined on both lines.
    page.evaluate("highlightId_fragment('b5#500#600#b6#200#260')");
    EXPECT_TRUE(page.becomes("pdfLayout.word.target.id === 'b5' && pdfLayout.wordRest.target.id === 'b6' && "
                             "pdfLayout.wordRest.target.x2 === 260"));
    page.evaluate("highlightId_fragment('b7#250#300')");
    EXPECT_TRUE(page.becomes("pdfLayout.wordRest.target === null"));

    ust_reader_textSettings_setLayoutOption(layoutOption_FocusLines, "2");
    page.evaluate("highlightId('b2')");
    EXPECT_TRUE(page.becomes("$('#focusLinesOverlayTop').height() === (innerHeight - 40) / 2"));
    page.drag(400, 400, 30, -150);
    EXPECT_TRUE(page.sends({"navigateId", "b4", "par", ""}));
}

// The page moves so that the whole outline of the voice, as it is drawn, stands 20 pixels clear of the window's edges:
// a line close to the edge, a sentence of several lines lit at its first word, and the lit line once the keys have
// zoomed in.
TEST_F(PdfScript, TheLitBoxIsWhollyInViewWithAMargin) {
    show();
    // Where the outlines' ink lies in the window, from the canvas that they are drawn on; an edge's smoothing may take
    // a pixel of the margin.
    const std::string ink =
        "(() => { const canvas = $('canvas')[0]; const { width, height } = canvas;"
        " const data = canvas.getContext('2d').getImageData(0, 0, width, height).data;"
        " let [top, bottom, left, right] = [height, -1, width, -1];"
        " for (let y = 0; y < height; ++y) for (let x = 0; x < width; ++x) if (data[(y * width + x) * 4 + 3] > 0) {"
        "  top = Math.min(top, y); bottom = Math.max(bottom, y); left = Math.min(left, x); right = Math.max(right, x); "
        "}"
        " const shown = canvas.getBoundingClientRect(); const across = shown.width / width, down = shown.height / "
        "height;"
        " return { top: shown.top + top * down, bottom: shown.top + (bottom + 1) * down,"
        "  left: shown.left + left * across, right: shown.left + (right + 1) * across }; })()";
    const std::string clear = "(() => { const box = " + ink +
                              "; const { box: drawn, target } = pdfLayout.sentence;"
                              " return pdfLayout.sentence.opacity === 1 && drawn.y === target.y &&"
                              " drawn.y2 === target.y2 && box.top >= 19 &&"
                              " box.bottom <= innerHeight - 19 && box.left >= 19 &&"
                              " box.right <= innerWidth - 19; })()";
    const std::string where = "JSON.stringify(" + ink + ") + ' in ' + innerWidth + 'x' + innerHeight";
    for (const char* lit : {"edge#200#260", "tall#200#260"}) {
        page.evaluate("pdfLayout.view.showPage(pdfLayout.page)");
        page.evaluate(std::string("highlightId_fragment('") + lit + "')");
        EXPECT_TRUE(page.becomes(clear)) << lit << ": " << page.evaluate(where);
    }
    page.evaluate("pdfLayout.view.showPage(pdfLayout.page)");
    page.evaluate("highlightId_fragment('b5#300#350')");
    ASSERT_TRUE(page.becomes(clear)) << page.evaluate(where);
    // Zoomed, the line is wider than the window: its word is in view.
    page.evaluate("adjustZoom('50')");
    EXPECT_TRUE(page.becomes("(() => { const word = pdfLayout.view.toWindow(pdfLayout.word.target);"
                             " return word.top >= 19.5 && word.bottom <= innerHeight - 19.5 && word.left >= 19.5 &&"
                             " word.right <= innerWidth - 19.5; })()"))
        << page.evaluate("JSON.stringify(pdfLayout.view.toWindow(pdfLayout.word.target))");
}

TEST_F(PdfScript, AScreenReaderGetsALabelForEachBox) {
    show(true);
    page.evaluate("highlightId('b2')");
    EXPECT_TRUE(page.becomes("document.activeElement.textContent === '<b>Λέξη 2'"));
    // The page's own move of the caret to the position is not sent back. The host holds the keys until the page has
    // placed the focus and the caret.
    const auto caretIsIn = [&](int box) {
        return page.becomes("getSelection().focusNode?.parentElement?.id === 'par#b" + std::to_string(box) + "'");
    };
    ASSERT_TRUE(page.becomes("placementsOnTheirWay === 0"));
    ASSERT_TRUE(caretIsIn(2));
    page.press("Tab");
    page.press("Return");
    EXPECT_TRUE(page.sends({"navigateId", "b3", "par", ""}));

    // The caret that the screen reader moves to another box takes the reading position with it, once.
    const auto caretInBox = [&](int box) {
        page.evaluate("getSelection().collapse(document.getElementById('par#b" + std::to_string(box) +
                      "').firstChild, 2)");
    };
    caretInBox(5);
    EXPECT_TRUE(page.sends({"navigateId", "b5", "par", ""}));
    caretInBox(5);
    page.evaluate("highlightId('b6')");
    ASSERT_TRUE(caretIsIn(6));
    caretInBox(7);
    EXPECT_TRUE(page.sends({"navigateId", "b7", "par", ""}));
    EXPECT_EQ(sent("navigateId").size(), 3u);
}

// The engine lights the place that the position reached: the paragraph's first line, and the word's, which may begin
// on the line before the caret's. Neither takes the caret back from the line that the screen reader is reading; a line
// lit later than the caret's still takes it.
TEST_F(PdfScript, TheLinesLitAsThePositionFollowsTheCaretLeaveItWhereItIs) {
    show(true);
    page.evaluate("highlightId('b2')");
    ASSERT_TRUE(page.becomes("placementsOnTheirWay === 0"));
    page.evaluate(
        "window.focused = []; document.addEventListener('focusin', (event) => focused.push(event.target.id))");
    page.evaluate("getSelection().collapse(document.getElementById('par#b5').firstChild, 2)");
    ASSERT_TRUE(page.sends({"navigateId", "b5", "par", ""}));
    page.evaluate("highlightId('b1')");
    page.evaluate("highlightId_fragment('b4#500#600#b5#200#250')");
    // Longer than the page takes to place a focus.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    page.waitFor([&] { return std::chrono::steady_clock::now() >= until; });
    EXPECT_EQ(page.evaluate("focused.join()"), "");
    EXPECT_EQ(page.evaluate("getSelection().focusNode?.parentElement?.id"), "par#b5");
    page.evaluate("highlightId('b6')");
    EXPECT_TRUE(page.becomes("getSelection().focusNode?.parentElement?.id === 'par#b6'"));
    EXPECT_EQ(page.evaluate("focused.join()"), "par#b6");
    // After a key, which may step back through the book, a line before the caret's takes it too.
    page.commands.clear();
    page.evaluate("getSelection().collapse(document.getElementById('par#b5').firstChild, 2)");
    ASSERT_TRUE(page.sends({"navigateId", "b5", "par", ""}));
    page.press("Escape");
    page.evaluate("highlightId('b3')");
    EXPECT_TRUE(page.becomes("getSelection().focusNode?.parentElement?.id === 'par#b3'"));
}

// A line lit while the book plays takes the focus of itself. The host hears that it is to hold the keys; a key that
// reached the page before then is refused, to be given again once the focus is there, so it acts from the new line.
TEST_F(PdfScript, ALineLitWhilePlayingHasTheKeysHeldUntilTheFocusIsThere) {
    show(true);
    page.evaluate("highlightId('b2')");
    ASSERT_TRUE(page.becomes("placementsOnTheirWay === 0"));
    page.commands.clear();
    page.evaluate("highlightId('b3')");
    page.press("Down Down");
    ASSERT_TRUE(page.sends({"ust_focusPlaced"}));
    std::vector<Texts> told;
    std::ranges::copy_if(page.commands, std::back_inserter(told), [](const Texts& command) {
        return command[0] == "ust_focusComing" || command[0] == "ust_giveKeysAgain" || command[0] == "ust_focusPlaced";
    });
    EXPECT_THAT(told, ElementsAre(Texts{"ust_focusComing"}, Texts{"ust_giveKeysAgain", "2"}, Texts{"ust_focusPlaced"}));
    EXPECT_TRUE(page.becomes("getSelection().focusNode?.parentElement?.id === 'par#b3'"));
}

// Under a screen reader the line that takes the focus is brought into sight as a lit one is, as the focus itself moves
// nothing. While the book plays, which says each line in its own voice, a line lit is drawn and brought into sight
// without the focus, which the screen reader would read over that voice, and takes the focus once the playing stops.
TEST_F(PdfScript, UnderAScreenReaderTheLineLitIsInSightAndTakesTheFocusOnlyWhileTheBookIsSilent) {
    show(true);
    const auto inSight = [&](const std::string& id) {
        return page.becomes("(() => { const box = pdfLayout.view.toWindow(pdfLayout.findBox('" + id +
                            "')); return box.top >= 20 && box.bottom <= innerHeight - 20; })()");
    };
    page.evaluate("highlightId('edge')");
    EXPECT_TRUE(page.becomes("document.activeElement.id === 'low#edge'"));
    EXPECT_TRUE(inSight("edge")) << page.evaluate("JSON.stringify(pdfLayout.view.toWindow(pdfLayout.findBox('edge')))");
    ASSERT_TRUE(page.becomes("placementsOnTheirWay === 0"));

    page.evaluate("pdfLayout.view.showPage(pdfLayout.page); setIsPlaying(true)");
    page.evaluate(
        "window.focused = []; document.addEventListener('focusin', (event) => focused.push(event.target.id))");
    // Nor are the keys held for a focus to come.
    EXPECT_EQ(page.evaluate("highlightId_fragment('b2#200#260'); highlightId_fragment('tall#200#260'); "
                            "placementsOnTheirWay"),
              "0");
    EXPECT_TRUE(page.becomes("pdfLayout.sentence.target?.id === 'tall' && pdfLayout.sentence.opacity === 1"));
    EXPECT_TRUE(inSight("tall"));
    // Longer than the page takes to place a focus.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    page.waitFor([&] { return std::chrono::steady_clock::now() >= until; });
    EXPECT_EQ(page.evaluate("focused.join()"), "");

    // As the host asks once the playing has stopped.
    page.evaluate("setIsPlaying(false); focusCurrentElementForScreenReader()");
    EXPECT_TRUE(page.becomes("document.activeElement.id === 'low#tall'"));
    EXPECT_EQ(page.evaluate("focused.join()"), "low#tall");
}

// As the keys come back to the page, as when a dialog over it closes, the line of the caret takes the focus again, so
// that the screen reader reads it, as it would not read the focus that the page kept.
TEST_F(PdfScript, ALineTakesTheFocusAgainAsTheKeysComeBackToThePage) {
    show(true);
    page.evaluate("highlightId('b2')");
    ASSERT_TRUE(page.becomes("document.activeElement.id === 'par#b2' && placementsOnTheirWay === 0"));
    page.evaluate("getSelection().collapse(document.getElementById('par#b5').firstChild, 2)");
    ASSERT_TRUE(page.sends({"navigateId", "b5", "par", ""}));
    page.evaluate(
        "window.focused = []; document.addEventListener('focusin', (event) => focused.push(event.target.id))");
    page.evaluate("window.dispatchEvent(new Event('blur')); window.dispatchEvent(new Event('focus'))");
    EXPECT_TRUE(page.becomes("focused.join() === 'par#b5' && placementsOnTheirWay === 0"))
        << page.evaluate("focused.join()");
}

} // namespace
