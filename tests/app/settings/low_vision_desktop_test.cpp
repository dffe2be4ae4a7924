#include "account/user_storage.h"
#include "app/settings/open_book.h"
#include "reader/reader_module.h"
#include "settings/routes.h"
#include "shell/router.h"
#include "support/book_builder.h"
#include "support/folders.h"
#include "support/pdf_builder.h"

#include <gtest/gtest.h>

namespace lq {
namespace {

class LowVision : public OpenBook {
protected:
    void showLargestText() {
        openTextSettings();
        slide("Text size", 1000);
        closeSheet();
    }
};

/// Whether the page can scroll sideways: whether anything of it reaches past the window's side.
const std::string fitsTheWindow = "document.documentElement.scrollWidth <= document.documentElement.clientWidth";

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
    EXPECT_TRUE(pageGives(fitsTheWindow, "true"));

    // The text of a PDF.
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
    EXPECT_TRUE(pageGives(fitsTheWindow, "true"));
}

} // namespace
} // namespace lq
