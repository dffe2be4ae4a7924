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
    page.clickAt(page.number(line + ".left + " + line + ".width * 13 / 20"),
                 page.number(line + ".top + " + line + ".height / 2"));
    EXPECT_TRUE(page.waitFor([] { return ust_reader_currenttext_getWord() == std::string("ends"); }));

    page.evaluate("adjustZoom(50)");
    EXPECT_TRUE(page.becomes("document.getElementById('PdfRenderAreaImage').naturalWidth > 0"));

    page.evaluate("document.querySelector('.loadNext').click()");
    EXPECT_TRUE(page.becomes("document.getElementById('par_1#b6')?.textContent === 'overleaf'"));
    EXPECT_EQ(ust_reader_pages_getCurrent(), 1u);
}

INSTANTIATE_TEST_SUITE_P(WholeAndCropped, PdfInAWebView, testing::Values("", "/CropBox[50 400 400 750]"));

/// The screen reader gets each line of the page as it is printed: the rows of a matrix or of cases, and what stands
/// after its brackets level with them, in their formula's line, which takes the focus wherever in it the reading is,
/// though each row keeps a box of its own; the lines of text around the formula stay lines of their own.
TEST(PdfPageView, GivesTheScreenReaderTheRowsOfAMatrixInTheLineOfTheirFormula) {
    const struct {
        const char* file;
        std::vector<std::string> lines;
        const char* row;
    } cases[] = {
        {"matrices-latex.pdf",
         {"A rotation by a quarter turn is the matrix", "R = (0 −1 1 0 )",
          "whose square is minus the identity, and the product", "Ax = [1 2 3 4 5 6 7 8 9 ] [x y z ] = b",
          "is solved by elimination. With an array the map", "f(x, y) = ( x + y 1 0 x − y )",
          "stands in tall brackets. In a sentence the matrix M = (a b c d )",
          "has the determinant ad − bc, which ends the text.", "The system", "{ x + y = 1 x − y = 0 2x = 1",
          "has one solution, and the column v = (a b c d ) stands in tall brackets", "in its sentence."},
         "1 0"},
        {"cases-latex.pdf",
         {"The sign of a real number is defined by", "sgn x = {1 if x > 0, 0 if x = 0, −1 if x < 0,",
          "which takes three values, the step function by", "H(x) = {0 if x < 0, 1 2 if x = 0, 1 if x > 0,",
          "which is halfway at zero, and the absolute value by", "|x| = {x for x > 0, 0 for x = 0, −x for x < 0.",
          "Their product is x again, and the set {−1, 0, 1} holds every value", "of the first."},
         "if x = 0,"},
        {"matrices-xelatex.pdf",
         {"A rotation by a quarter turn is the matrix", "𝑅 = ( 0 −1 1 0 )",
          "whose square is minus the identity, and the product", "𝐴𝑥 = [ 1 2 3 4 5 6 7 8 9 ] [ 𝑥 𝑦 𝑧 ] = 𝑏",
          "is solved by elimination. With an array the map", "𝑓(𝑥, 𝑦) = ( 𝑥 + 𝑦 1 0 𝑥 − 𝑦 )",
          "stands in tall brackets. In a sentence the matrix 𝑀 = ( 𝑎 𝑏 𝑐 𝑑 )",
          "has the determinant 𝑎𝑑 − 𝑏𝑐, which ends the text.", "The system", "{ 𝑥 + 𝑦 = 1 𝑥 − 𝑦 = 0 2𝑥 = 1",
          "has one solution, and the column 𝑣 = ( 𝑎 𝑏 𝑐 𝑑 ) stands in tall brackets", "in its sentence."},
         "1 0 )"},
    };
    for (const auto& [file, lines, row] : cases) {
        test::WebPage page;
        page.load(test::sourceFolder() / "tests/engine/office/pdf" / file);
        page.show(layout_PDF, true);
        const std::string labels =
            "[...document.querySelectorAll('#accessibilityContainer [id]')].map((label) => label.textContent)";
        ASSERT_TRUE(page.becomes(labels + ".length > 0")) << file;
        std::string printed;
        for (const std::string& line : lines)
            printed += (printed.empty() ? "" : "|") + line;
        EXPECT_EQ(page.evaluate(labels + ".join('|')"), printed) << file;
        // The engine lights a word of the matrix's second row, which has a box of its own.
        const std::string box = "pdfLayout.boxes.find((box) => box.text === '" + std::string(row) + "')";
        ASSERT_EQ(page.evaluate(box + " !== undefined"), "true") << file;
        page.evaluate("highlightId_fragment(" + box + ".id + '#210#212')");
        EXPECT_TRUE(page.becomes("document.activeElement?.textContent === '" + lines[1] + "'"))
            << file << ": " << page.evaluate("document.activeElement?.textContent");
    }
}

} // namespace
