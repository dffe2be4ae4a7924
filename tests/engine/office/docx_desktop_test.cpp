#include "engine/support/web_page.h"
#include "support/folders.h"

#include <gmock/gmock.h>
#include <ust/contents.h>
#include <ust/navigation.h>
#include <ust/position.h>

namespace {

class DocxInAWebView : public testing::TestWithParam<const char*> {};

/// The same manual as two producers write it: the office suite's numbering, and pandoc's, whose headings' numbers are
/// their text.
TEST_P(DocxInAWebView, EachListItemShowsItsOwnNumberOnceAndEachStepLightsItsWholeSentence) {
    test::WebPage page;
    page.load(test::sourceFolder() / "tests/engine/office/manual" / GetParam());
    page.show();
    ASSERT_TRUE(page.becomes("document.querySelectorAll('li').length === 9"));

    // The page draws no marker beside the number that each item's text begins with.
    EXPECT_EQ(page.evaluate("[...document.querySelectorAll('li')].map((item) => "
                            "getComputedStyle(item).listStyleType + ' ' + item.innerText).join('|')"),
              "none • A reader|none • A cable|none 1. Unpack the box.|none a) Lift the lid.|"
              "none b) Take out the reader.|none 2. Plug it in.|none 3. Press the button.|"
              "none IV. The fourth part.|none V. The fifth part.");
    // Without markers, a list is a list to a screen reader only where it says so.
    EXPECT_EQ(page.evaluate("[...document.querySelectorAll('ol, ul')].map((list) => list.getAttribute('role'))"
                            ".join()"),
              "list,list,list,list");

    // A step lights its whole sentence, the element that a screen reader is sent to.
    const auto lights = [&](const std::string& sentence) {
        return page.becomes("$.reader.currentElement?.[0]?.textContent === '" + sentence + "'");
    };
    for (const char* sentence : {"1.1 Safety", "Read this first.", "• A reader", "• A cable", "1. Unpack the box."}) {
        ASSERT_TRUE(ust_reader_navigation_nextOfMode(nav_Sentence)) << sentence;
        EXPECT_TRUE(lights(sentence)) << sentence << ": " << page.evaluate("$.reader.currentElement?.[0]?.textContent");
    }
    ASSERT_TRUE(ust_reader_headings_navigateTo(2));
    EXPECT_TRUE(lights("2 Using it")) << page.evaluate("$.reader.currentElement?.[0]?.textContent");
}

INSTANTIATE_TEST_SUITE_P(TwoProducers, DocxInAWebView, testing::Values("manual-from-fodt.docx", "manual-from-md.docx"));

/// Links that hold no runs, as pandoc writes them, to a heading and to a paragraph, and one that holds its words.
TEST(DocxLinks, OneThatHoldsNothingIsNamedByWhereItLeadsAndHeardInItsLine) {
    test::WebPage page;
    page.load(test::sourceFolder() / "tests/engine/office/links/empty-links.docx");
    page.show();
    ASSERT_TRUE(page.becomes("document.querySelectorAll('[aria-label]').length === 3"));
    EXPECT_EQ(page.evaluate("[...document.querySelectorAll(LINKS)].map((link) => link.getAttribute('aria-label'))"
                            ".join('|')"),
              "The top|Where the river runs south and the hills\u2026|the top");
    EXPECT_EQ(page.evaluate("[...document.querySelectorAll('.linkName')].map((name) => name.textContent).join('|')"),
              "The top |Where the river runs south and the hills\u2026 ");
}

/// A table of the office suite's whose cells span rows.
TEST(DocxTables, ACellMergedDownRowsIsOneCellDrawnOverThem) {
    test::WebPage page;
    page.load(test::sourceFolder() / "tests/engine/office/tables/merged-rows.docx");
    page.show();
    ASSERT_TRUE(page.becomes("document.querySelectorAll('tr').length === 5"));
    EXPECT_EQ(
        page.evaluate("[...document.querySelectorAll('tr')].map((row) => [...row.cells].map((cell) => "
                      "cell.innerText.trim() + (cell.rowSpan > 1 ? '^' + cell.rowSpan : '')).join(' ')).join('|')"),
        "Day Time Room|Monday^3 Nine Hall|Ten Library^2|Eleven|Tuesday All day");
    // Each merged cell is drawn down to the foot of its last row, beside the cells of each.
    const auto footOf = [&](const std::string& cell) {
        return "[...document.querySelectorAll('td')].find((td) => td.innerText.trim() === '" + cell +
               "').getBoundingClientRect().bottom";
    };
    EXPECT_EQ(page.evaluate(footOf("Monday") + " === " + footOf("Eleven")), "true");
    EXPECT_EQ(page.evaluate(footOf("Library") + " === " + footOf("Eleven")), "true");
    EXPECT_EQ(page.evaluate("[...document.querySelectorAll('td')].filter((td) => !td.innerText.trim()).length"), "0");
}

} // namespace
