#include "engine/support/web_page.h"
#include "support/folders.h"
#include "support/pdf_builder.h"

#include <gmock/gmock.h>
#include <ust/contents.h>
#include <ust/load.h>
#include <ust/position.h>

namespace {

/// The share of the page picture's ink that lies inside the boxes, which a screen reader also gets as labels.
constexpr char inkInBoxes[] = R"((() => {
    const image = document.getElementById("PdfPageImage");
    const canvas = Object.assign(document.createElement("canvas"), {width: image.naturalWidth, height: image.naturalHeight});
    const context = canvas.getContext("2d");
    const ink = () => context.getImageData(0, 0, canvas.width, canvas.height).data.filter((value) => value < 128).length;
    context.drawImage(image, 0, 0);
    const all = ink();
    const shown = image.getBoundingClientRect();
    context.scale(canvas.width / shown.width, canvas.height / shown.height);
    context.fillStyle = "white";
    for (const label of document.querySelectorAll("#accessibilityContainer [id]")) {
        const box = label.getBoundingClientRect();
        context.fillRect(box.left - shown.left, box.top - shown.top, box.width, box.height);
    }
    return 1 - ink() / all;
})())";

class PdfInAWebView : public testing::TestWithParam<const char*> {};

TEST_P(PdfInAWebView, BoxesLieOnTheirLinesAndAnswerThePointer) {
    test::Pdf::Page first = test::pageOfLines(
        {"żółć the first line", "λόγος the second", "a third line", "the fourth", "żółć fifth ends here"});
    first.entries = GetParam();
    const test::TempFolder folder;
    test::WebPage page;
    ust_reader_load_set_pdf_settings(120, 0.445);
    page.load(folder.write("book.pdf", test::Pdf{.pages = {first, test::pageOfLines({"overleaf"})}}.bytes()));
    page.show(layout_PDF);
    ASSERT_TRUE(page.becomes("document.getElementById('par_0#b5') !== null"));
    EXPECT_TRUE(page.becomes(std::string(inkInBoxes) + " > 0.95")) << page.evaluate(inkInBoxes);

    // "ends" takes the characters 11 to 15 of the line's 20.
    const std::string line = "document.getElementById('par_0#b5').getBoundingClientRect()";
    page.clickAt(std::stod(page.evaluate(line + ".left + " + line + ".width * 13 / 20")),
                 std::stod(page.evaluate(line + ".top + " + line + ".height / 2")));
    EXPECT_TRUE(page.waitFor([] { return ust_reader_currenttext_getWord() == std::string("ends"); }));

    page.evaluate("adjustZoom(50)");
    EXPECT_TRUE(page.becomes("document.getElementById('PdfRenderAreaImage').naturalWidth > 0"));

    page.evaluate("document.querySelector('.loadNext').click()");
    EXPECT_TRUE(page.becomes("document.getElementById('par_1#b6')?.textContent === 'overleaf'"));
    EXPECT_EQ(ust_reader_pages_getCurrent(), 1u);
}

INSTANTIATE_TEST_SUITE_P(WholeAndCropped, PdfInAWebView, testing::Values("", "/CropBox[50 400 400 750]"));

} // namespace
