#include "account/user_storage.h"
#include "app/settings/open_book.h"
#include "app/support/contrast.h"
#include "reader/reader_module.h"
#include "settings/routes.h"
#include "shell/router.h"
#include "support/book_builder.h"
#include "support/folders.h"
#include "support/pdf_builder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace lq {
namespace {

using test::contrast;
using test::Rgb;

Rgb pixelAt(const Cairo::RefPtr<Cairo::ImageSurface>& shot, int x, int y) {
    const unsigned char* pixel = shot->get_data() + y * shot->get_stride() + x * 4;
    return {pixel[2], pixel[1], pixel[0]};
}

class LowVision : public OpenBook {
protected:
    void showLargestText() {
        openTextSettings();
        slide("Text size", 1000);
        closeSheet();
    }
};

/// Whether the page can scroll sideways: whether anything of it reaches past the window's side. Asked once the page is
/// laid out in the largest text, the block that leads on to what follows too, so that a page that fits only on its way
/// there is not taken for one that fits.
const std::string fitsTheWindow =
    "document.querySelector('.nextDocument_inner').getBoundingClientRect().height > 100 &&"
    " document.documentElement.scrollWidth <= document.documentElement.clientWidth";
const std::string laidOutLarge = "document.querySelector('.nextDocument_inner')?.getBoundingClientRect().height > 100";

TEST_F(LowVision, NothingOfAPageIsWiderThanTheWindowInTheLargestText) {
    LQRouter::instance().window().resize(640, 700);
    const test::TempFolder folder;
    const std::string chapter = "<h1>1847.</h1><p>There was no possibility of taking a walk that day.</p>"
                                "<pre>Reader, I married him.    (Chapter 38)</pre>";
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
    // The five themes, and colours of the reader's own in which the text's colour is that of the highlight.
    for (int theme = 0; theme < 6; ++theme) {
        ReaderSettings& settings = LQReaderModule::instance().settings;
        if (theme < 5) {
            settings.setColorsByTheme(theme);
        } else {
            settings.setColorsByTheme(0);
            settings.setSentenceHighlightColor(Colour::fromRgb(0x000000));
            settings.setSentenceTextColor(Colour::fromRgb(0xFFFFFF));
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

} // namespace
} // namespace lq
