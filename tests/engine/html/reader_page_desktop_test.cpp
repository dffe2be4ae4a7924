#include "sample_books.h"

#include "engine/support/web_page.h"
#include "foundation/memorystream.h"
#include "foundation/serializer.h"
#include "foundation/stream_handles.h"
#include "support/folders.h"

#include <ust/contents.h>

#include <ust/bookmarks.h>
#include <ust/navigation.h>
#include <ust/position.h>
#include <ust/renderer.h>
#include <ust/search.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

using namespace test;
using testing::Contains;
using testing::Pair;

namespace {

const std::string currentWord = "$.reader.currentWordElement?.[0]";

std::string word(const std::string& text) {
    return "$('.word').toArray().find((word) => word.textContent === '" + text + "')";
}

class ReaderPage : public ReaderFixture {
protected:
    void show(const Epub& book, bool screenReaderRunning = false) {
        ASSERT_TRUE(load(book));
        page.show(layout_Automatic, screenReaderRunning);
    }

    bool highlights(const std::string& text) { return page.becomes(currentWord + "?.textContent === '" + text + "'"); }

    bool isInView(const std::string& element) {
        return page.becomes("{ const box = " + element +
                            ".getBoundingClientRect(); box.top >= 0 && box.bottom <= innerHeight }");
    }

    std::string styleOf(const std::string& element, const std::string& property) {
        return page.evaluate("getComputedStyle(" + element + ")." + property);
    }

    bool reports(int event, const std::string& argument) {
        return page.waitFor([&] { return testing::Value(page.events(), Contains(Pair(event, argument))); });
    }

    WebPage page;
};

TEST_F(ReaderPage, AClickMovesTheEngineAndASecondOneSpeaks) {
    show({.chapters = {"<p id='a.b:c'>One two. Three <i>four</i> five</p>"}});
    ASSERT_TRUE(highlights("One"));
    EXPECT_TRUE(reports(ust_documentLoadComplete, ""));
    page.click(word("Three"));
    ASSERT_TRUE(highlights("Three"));
    EXPECT_STREQ(ust_reader_currenttext_getWord(), "Three");
    EXPECT_EQ(styleOf(currentWord, "backgroundColor"), "rgb(255, 165, 0)");
    EXPECT_EQ(styleOf(currentWord + ".parentElement", "backgroundColor"), "rgb(255, 255, 0)");
    EXPECT_TRUE(page.becomes(word("One") + ".parentElement.style.backgroundColor === ''"));

    page.evaluate(word("four") + ".click();" + word("four") + ".click()");
    EXPECT_TRUE(reports(ttsSpeak, "four"));
    EXPECT_EQ(page.evaluate("highlightId('a.b:c'); $.reader.currentElement[0].localName"), "p");
}

TEST_F(ReaderPage, TheHighlightScrollsAndCrossesAPageBreak) {
    show({.chapters = {numbered("<p>line%</p>", 100), "<p>Later</p>", "<p>Last</p>"}});
    for (int step = 1; step < 100; ++step)
        ust_reader_navigation_nextOfMode(nav_Word);
    ASSERT_TRUE(highlights("line100"));
    EXPECT_TRUE(isInView(currentWord));

    page.turnPage([] { ust_reader_navigation_nextOfMode(nav_Word); });
    EXPECT_TRUE(highlights("Later"));
    page.turnPage([&] {
        page.evaluate("$('.nextDocument_inner')[0].focus()");
        page.press("Return");
    });
    EXPECT_TRUE(highlights("Last"));
}

TEST_F(ReaderPage, LinksSendTheirCommands) {
    show({.chapters = {"<p><a href='https://example.org/'>out</a> <a href='nav.xhtml'>contents</a> "
                       "<a href='#note'>in</a> <a href='https://example.org/deep'><em>deep</em> down</a> "
                       "<a href='#note'></a></p><object type='application/pdf' data='doc.pdf'>PDF</object>"
                       "<p id='note'>Note</p>"},
          .manifest = "<item id='doc' href='doc.pdf' media-type='application/pdf'/>"},
         true);
    // A link that holds its words stays one, and so does one that holds nothing, named by the words where it leads.
    EXPECT_EQ(page.evaluate("[...document.querySelectorAll(LINKS)].map((link) => link.hasAttribute('href'))"),
              "true,true,true,true,true,true");
    EXPECT_EQ(page.evaluate("document.querySelectorAll(LINKS)[4].getAttribute('aria-label')"), "Note");

    // All that a link holds is the link.
    page.click("$('em .sentence')[0]");
    EXPECT_TRUE(reports(ust_externalLink, "https://example.org/deep"));
    page.click("$('.ust_externalLink .hyperlink_container')[0]");
    EXPECT_TRUE(reports(ust_externalLink, "https://example.org/"));
    page.click("$('.ust_navigationLink .hyperlink_container')[0]");
    EXPECT_TRUE(reports(ust_navigationLink, ""));
    page.evaluate("$('.ust_internalLink')[0].focus()");
    page.press("Return");
    EXPECT_TRUE(page.becomes("$.reader.currentElement?.text() === 'Note'"));
    EXPECT_EQ(page.evaluate("location.hash + location.href.endsWith('#')"), "false");
}

TEST_F(ReaderPage, ALinkThatHoldsNothingIsNamedByWhereItLeads) {
    // To a heading, to the first words of a long paragraph, to a chapter by its name in the contents, and one that
    // holds a bare picture, which keeps the name of its address.
    show({.chapters = {"<p>A <a href='#h'></a>b <a href='#long'></a>c <a href='ch2.xhtml'></a>d "
                       "<a href='#h'><img src='picture.png' alt=''/></a>e</p><h2 id='h'>The <em>second</em> part</h2>"
                       "<p id='long'>One two three four five six seven eight nine ten.</p>",
                       "<p>Far away.</p>"}},
         true);
    EXPECT_EQ(page.evaluate("[...document.querySelectorAll(LINKS)].map((link) => link.getAttribute('aria-label'))"),
              "The second part,One two three four five six seven eight\u2026,Chapter 2,h");
    // Each is heard in its line, where nothing else says where it leads.
    EXPECT_EQ(page.evaluate("document.querySelector('.linkName').textContent"), "The second part ");
}

TEST_F(ReaderPage, TheNameThatALinkIsListedByTakesNoRoomOnThePage) {
    show({.chapters = {"<p id='plain'>Read the next chapter next.</p>"
                       "<p id='linked'>Read <a href='#plain'>the next chapter</a> next.</p>"}},
         true);
    ASSERT_EQ(page.evaluate("getComputedStyle($('.ust_internalLink')[0], '::after').content"), "\"the next chapter\"");
    // Nothing is drawn past the icon that tells the link apart, and its line is no taller than one without a link, in
    // every line spacing.
    const std::string roomTaken =
        "{ const link = $('.ust_internalLink')[0];"
        "  const icon = link.querySelector('.hyperlink_container');"
        "  const height = (id) => document.getElementById(id).getBoundingClientRect().height;"
        "  `${Math.round(link.getBoundingClientRect().right - icon.getBoundingClientRect().right)} "
        "${Math.round(height('linked') - height('plain'))}` }";
    for (const char* percent : {"125", "200"}) {
        page.evaluate(std::string("ust_setLineHeight_internal(") + percent + ")");
        EXPECT_EQ(page.evaluate(roomTaken), "0 0") << percent;
    }
}

TEST_F(ReaderPage, ASentenceThatHoldsALinkIsNamedWithTheWordForALinkWhereTheLinkIsAndEnterFollowsIt) {
    // A link within a sentence, one that is a whole sentence, and one of two sentences, the second of which begins
    // within it; a sentence beside a link holds none.
    const std::string paragraphs = "<h1>Links</h1><p>Go <a href='#far'>north</a> on. Then stop here.</p><p><a "
                                   "href='#far'>All of it linked.</a> Not linked.</p><p><a href='#far'>One inside. Two "
                                   "inside.</a></p><p id='far'>Far place.</p>";
    const std::pair<const char*, std::string> books[] = {
        {"links.html", "<html><head><title>Links</title></head><body>" + paragraphs + "</body></html>"},
        {"links.xml", "<?xml version='1.0'?><dtbook xmlns='http://www.daisy.org/z3986/2005/dtbook/'><head><meta "
                      "name='dc:Title' content='Links'/></head><book><bodymatter><level1>" +
                          paragraphs + "</level1></bodymatter></book></dtbook>"},
    };
    const auto check = [&](const std::string& name) {
        // The word comes from the host, in the reader's language.
        ust_reader_textSettings_setLayoutOption(layoutOption_LinkWord, "Verweis");
        page.show(layout_Automatic, true);
        const std::string sentence = "[...document.querySelectorAll('.sentence')].find((sentence) => "
                                     "sentence.textContent.trim().startsWith(words))";
        const std::string nameOf = "(words) => { const sentence = " + sentence +
                                   "; lendRole(sentence); const name = sentence.getAttribute('aria-label');"
                                   " takeBackRole(); return name; }";
        EXPECT_EQ(page.evaluate("['Go', 'All of', 'Not linked', 'One inside', 'Two inside', 'Then stop'].map(" +
                                nameOf + ").join('|')"),
                  "Go Verweis north on.|Verweis All of it linked.||Verweis One inside.|Verweis Two inside.|")
            << name;
        // Enter on the sentence, as its step left the focus and the caret there, follows its link.
        page.evaluate("{ const words = 'Go'; const sentence = " + sentence +
                      "; lendRole(sentence); sentence.tabIndex = -1; sentence.focus();"
                      " getSelection().collapse(sentence.firstChild, 0); }");
        page.press("Return");
        EXPECT_TRUE(page.becomes("$.reader.currentElement?.text().trim() === 'Far place.'")) << name;
    };
    ASSERT_TRUE(load({.chapters = {paragraphs}}));
    check("links.epub");
    for (const auto& [name, bytes] : books) {
        ASSERT_TRUE(load(name, bytes)) << name;
        check(name);
    }
}

TEST_F(ReaderPage, ALinkOfAnHtmlFileOrADtbookRunsOnInItsParagraphAndIsFollowed) {
    // Links within a sentence, at its end before its mark, and between two sentences; a note's number, which is a
    // word of its own, in its sentence.
    const std::string paragraphs =
        "<h1>Rivers</h1><p>The Nile is long. Read <a href='#note'>the note</a> before the rest <noteref "
        "idref='#note'>1</noteref>. See <a href='#note'>it</a>.</p><p>Towns. <a href='https://example.org/rivers'>A "
        "list of rivers</a> is online.</p>"
        "<p><em>All emphasis.</em></p><p>After.</p><p id='note'>The note says so.</p>";
    const std::pair<const char*, std::string> books[] = {
        {"rivers.html", "<html><head><title>Rivers</title></head><body>" + paragraphs + "</body></html>"},
        {"rivers.xml", "<?xml version='1.0'?><dtbook xmlns='http://www.daisy.org/z3986/2005/dtbook/'><head><meta "
                       "name='dc:Title' content='Rivers'/></head><book><bodymatter><level1>" +
                           paragraphs + "</level1></bodymatter></book></dtbook>"},
    };
    for (const auto& [name, bytes] : books) {
        ASSERT_TRUE(load(name, bytes)) << name;
        page.show(layout_Automatic, true);
        // Each paragraph of the book is one block, in one line, in which its links stand as links, named by their
        // words.
        const std::string blocks = "[...document.querySelectorAll('.text[inner]')].filter((text) =>"
                                   "  !text.parentElement.closest('.text'))";
        EXPECT_EQ(page.evaluate(blocks + ".map((block) => block.textContent.replace(/[\\s\\u200B]+/g, ' ').trim())"
                                         ".join('|')"),
                  "The Nile is long. Read the note before the rest 1. See it.|Towns. A list of rivers is online.|"
                  "All emphasis.|After.|The note says so.")
            << name;
        EXPECT_EQ(page.evaluate(blocks + ".map((block) => {"
                                         "  const walker = document.createTreeWalker(block, NodeFilter.SHOW_TEXT);"
                                         "  const bottoms = new Set();"
                                         "  while (walker.nextNode()) {"
                                         "    const range = document.createRange();"
                                         "    range.selectNodeContents(walker.currentNode);"
                                         "    if (/\\S/.test(walker.currentNode.data))"
                                         "      for (const box of range.getClientRects()) bottoms.add(box.bottom);"
                                         "  }"
                                         "  return bottoms.size;"
                                         "}).join()"),
                  "1,1,1,1,1")
            << name;
        EXPECT_EQ(
            page.evaluate("[...document.querySelectorAll(LINKS)].map((link) =>"
                          "  `${link.closest('p.paragraph') !== null}:${link.getAttribute('aria-label')}`).join('|')"),
            "true:the note|true:it|true:A list of rivers")
            << name;
        page.evaluate("$('.ust_internalLink')[0].focus()");
        page.press("Return");
        EXPECT_TRUE(page.becomes("$.reader.currentElement?.text() === 'The note says so.'")) << name;
        page.click("$('.ust_externalLink .hyperlink_container')[0]");
        EXPECT_TRUE(reports(ust_externalLink, "https://example.org/rivers")) << name;
    }
}

TEST_F(ReaderPage, WordsStandApartOnlyWhereTheBookPutsWhiteSpaceBetweenThem) {
    // Marks after inline elements, a word that they cut, scripts written without spaces, right to left, a line break
    // and formulas, as the web view lays them out and a screen reader reads them.
    const std::string paragraphs =
        "<h1>Words</h1><p>Tales and <em>Other Stories</em>.\u201d Two <em>black</em> stones , un<em>usual</em>ly <a "
        "href='#n'>here</a>; see <span>it</span>.</p><p id='n'>\u4e2d\u6587<strong>\u6c49\u5b57</strong>\u3002 "
        "\u0e44\u0e17\u0e22<em>\u0e20\u0e32\u0e29\u0e32</em>\u0e44\u0e17\u0e22</p><p dir='rtl'>\u05e9\u05dc"
        "\u05d5\u05dd <strong>\u05e2\u05d5\u05dc\u05dd</strong>.</p><p>Roses<br/><strong>bloom</strong></p>";
    const std::string formulas = "<p>Of size <math><mi>n</mi></math>. Then <math><mi>b</mi></math>, with "
                                 "<math><mi>c</mi></math> too</p>";
    // A formula that begins its paragraph, which the words after it go on from, and one set apart from its lines.
    const std::string formulaFirst =
        "<p><math><mi>x</mi></math> is big.</p><p>Where <math display='block'><mi>z</mi></math> holds.</p>";
    const std::string shown =
        "Tales and Other Stories.\u201d Two black stones , unusually here; see it.|\u4e2d\u6587\u6c49\u5b57\u3002 "
        "\u0e44\u0e17\u0e22\u0e20\u0e32\u0e29\u0e32\u0e44\u0e17\u0e22|\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5"
        "\u05dc\u05dd.|Roses bloom";
    const std::tuple<const char*, std::string, std::string> books[] = {
        {"book.epub", Epub{.chapters = {paragraphs + formulas}}.files().zipped(),
         shown + "|Of size n. Then b, with c too"},
        {"book.html", xhtmlOf(paragraphs + formulas + formulaFirst),
         shown + "|Of size n. Then b, with c too|x is big.|Where z holds."},
        {"book.xml", dtbookOf("B", paragraphs), shown},
    };
    for (const auto& [name, bytes, expected] : books) {
        ASSERT_TRUE(load(name, bytes)) << name;
        page.show(layout_Automatic, true);
        // Each of the book's paragraphs as the web view lays it out, the line break as a space, without the joiners
        // that keep a formula to the word before it.
        EXPECT_EQ(page.evaluate(
                      "[...document.querySelectorAll('p.text, div.text')].filter((block) =>"
                      "  !block.parentElement.closest('.text')).map((block) =>"
                      "  block.innerText.replace(/\\u2060/g, '').replace(/[\\s\\u200B]+/g, ' ').trim()).filter(Boolean)"
                      ".join('|')"),
                  expected)
            << name;
        EXPECT_EQ(page.evaluate("document.querySelectorAll('.formula.block').length"),
                  std::string(name) == "book.html" ? "1" : "0")
            << name;
    }
}

TEST_F(ReaderPage, AWebPagesLineBreaksWithinASentenceBreakItsLines) {
    // The page shows each text of a web page as a block, and one that goes on in the line of the text before it is
    // moved there: the break that the book put between them goes with it. Breaks as the book's source may write them,
    // one before an inline element, and one between two sentences.
    for (const char* lineBreak : {"<br/>", " <br/>", "\n<br/>\n  "}) {
        const std::string paragraph = std::string("<p>Line one") + lineBreak + "line two" + lineBreak +
                                      "<em>line</em> three</p><p>Ends here.<br/>Ends too.</p>";
        ASSERT_TRUE(load("lines.html", xhtmlOf("<p>Before.</p>" + paragraph)));
        for (const bool screenReaderRunning : {false, true}) {
            page.show(layout_Automatic, screenReaderRunning);
            EXPECT_EQ(page.evaluate("[...document.querySelectorAll('.ust_page > .text')].map((block) =>"
                                    "  block.innerText.split('\\n').map((line) => line.replace(/\\s+/g, ' ').trim())"
                                    "  .filter(Boolean).join('/')).join('|')"),
                      "Before.|Line one/line two/line three|Ends here./Ends too.")
                << lineBreak << " " << screenReaderRunning;
        }
    }
}

TEST_F(ReaderPage, ADaisyBooksTextsStandApartOnlyWhereTheBookPutsWhiteSpaceBetweenThemAndAreLitAsTheyStand) {
    // Its loader puts a space after every text, which positions count.
    TalkingBook book{.chapters = {{.phrases = std::vector<TalkingBook::Phrase>(8, {"Phrase"})}}};
    BookFiles files = book.daisy202();
    files["text.html"] = xhtmlOf(
        "<h1 id='p1'>Words</h1><p><span id='p2'>Tales and </span><em id='p3'>Other Stories</em><span id='p4'>. Two"
        "</span> <em id='p5'>black</em><span id='p6'> stones, un</span><em id='p7'>usual</em><span id='p8'>ly."
        "</span></p>");
    ASSERT_TRUE(load("a.zip", files.zipped()));
    page.show(layout_Automatic, true);
    EXPECT_EQ(page.evaluate("[...document.querySelectorAll('h1, p')].map((block) => block.innerText).join('|')"),
              "Words|Tales and Other Stories. Two black stones, unusually.");
    // A hit is lit on the letters found, there again when the book is opened at its place.
    ASSERT_TRUE(ust_reader_search_exactIgnoreCase("usual"));
    ASSERT_TRUE(ust_reader_relativeposition_navigateTo(ust_reader_search_getRelativePosition(0)));
    const std::string lit = "$.reader.currentElement?.text() === 'usual'";
    EXPECT_TRUE(page.becomes(lit)) << page.evaluate("$.reader.currentElement?.text()");
    const double place = ust_reader_relativeposition_get();
    ASSERT_TRUE(load("a.zip", files.zipped()));
    page.show(layout_Automatic, true);
    ASSERT_TRUE(ust_reader_relativeposition_navigateTo(place));
    EXPECT_TRUE(page.becomes(lit)) << page.evaluate("$.reader.currentElement?.text()");
    EXPECT_STREQ(ust_reader_currenttext_get(), "usual ");
}

TEST_F(ReaderPage, ADaisyBooksHeadingAndLinesAreLaidOutAndLitApartFromTheSentencesAfterThem) {
    // Without clips the book is text alone, whose page marks its sentences.
    TalkingBook book{.chapters = {{.phrases = std::vector<TalkingBook::Phrase>(6, {"Phrase", 0})}}};
    BookFiles files = book.daisy202();
    files["text.html"] =
        xhtmlOf("<h1 id='p1'>Words</h1><p><span id='p2'>Tales and </span><em id='p3'>Other Stories</em><span id='p4'>. "
                "Two stones.</span></p><div class='line'><span id='p5'>A line</span></div><div class='line'><span "
                "id='p6'>and the next</span></div>");
    const std::string lit = "[$.reader.currentElement?.[0], ...($.reader.currentElementEx ?? [])]"
                            ".map((piece) => piece?.textContent ?? '').join('').trim()";
    for (const int layout : {layout_Automatic, layout_SimplifiedLayout}) {
        ASSERT_TRUE(load("a.zip", files.zipped()));
        page.show(layout, true);
        // The lines as the web view lays them out, where a text that runs on has gone into the line before it.
        EXPECT_EQ(page.evaluate("document.querySelector('.ust_page, body').innerText.split(/\\n+/)"
                                ".map((line) => line.trim()).filter(Boolean).join('|')"),
                  "Words|Tales and Other Stories. Two stones.|A line|and the next|End of Book")
            << layout;
        for (const char* sentence : {"Words", "Tales and Other Stories", "Two stones.", "A line", "and the next"}) {
            EXPECT_TRUE(page.becomes(lit + " === '" + sentence + "'")) << layout << " " << page.evaluate(lit);
            ust_reader_navigation_nextOfMode(nav_Sentence);
        }
    }
}

TEST_F(ReaderPage, AnObjectBeforeALineBreakIsKeptFromItAndOneAtItsBlocksEndOnlyWhereItIsAPicture) {
    // Empty links, which where they lead names, and pictures, at a block's end and before a break.
    ASSERT_TRUE(
        load("a.epub", illustratedEpub("<p>Go to <a href='#n'></a></p><p>Go on to <a href='#n'></a><br/>Next.</p>"
                                       "<p>A <img src='picture.png' alt='Square'/></p>"
                                       "<p>B <img src='picture.png' alt='Round'/><br/>After.</p><p id='n'>Note</p>")
                           .zipped()));
    page.show(layout_Automatic, true);
    ASSERT_TRUE(page.becomes("document.querySelectorAll('.linkName').length === 2"));
    // What follows each object in its line, past the name that is heard after a link: a screen reader reads a word
    // joiner in place of the next line's first letter, which it would read for a bare break; at the block's end a link
    // is read once as it stands, and a picture keeps the hair space that holds its line.
    EXPECT_EQ(
        page.evaluate("[...document.querySelectorAll(`${LINKS}, img`)].map((object) => {"
                      "  let next = object.nextSibling;"
                      "  if (next?.classList?.contains('linkName')) next = next.nextSibling;"
                      "  const text = next?.nodeType === Node.TEXT_NODE ? next.data : next?.localName ?? 'end';"
                      "  return [...text].map((c) => /\\s/.test(c) && c !== '\\u200a' ? '' : c).join('') || 'end';"
                      "}).join('|')"),
        "end|\u2060|\u200a|\u200a");
}

TEST_F(ReaderPage, AnOrderedListCountsFromTheNumbersThatTheBookGivesInItsKindOfNumbers) {
    // A list that starts at 3, an item that takes 7, and an item whose text gives its start number; a lettered list
    // and a Roman one, as HTML's "type" and DTBook's "enum" name them; and bullets.
    const auto lists = [](std::string_view list, std::string_view attributes, std::string_view kind) {
        const std::string open = "<" + std::string(list) + " " + std::string(attributes);
        const std::string close = "</" + std::string(list) + ">";
        return open + " start='3'><li>Three</li><li>Four</li>" + close + open +
               "><li value='7'>Seven</li><li>Eight</li><li list-start='5'>Five</li><li>Six</li>" + close + open + " " +
               std::string(kind) + "='a' start='2'><li>Bee</li><li>Sea</li>" + close + open + " " + std::string(kind) +
               "='I'><li>One</li><li>Two</li>" + close;
    };
    const std::pair<const char*, std::string> books[] = {
        {"lists.html", "<html><head><title>Lists</title></head><body>" + lists("ol", "", "type") +
                           "<ol reversed=''><li>Two</li><li>One</li></ol><ul><li>Dot</li></ul></body></html>"},
        {"lists.xml", "<?xml version='1.0'?><dtbook xmlns='http://www.daisy.org/z3986/2005/dtbook/'><head><meta "
                      "name='dc:Title' content='Lists'/></head><book><bodymatter><level1>" +
                          lists("list", "type='ol'", "enum") +
                          "<list type='ul'><li>Dot</li></list></level1></bodymatter></book></dtbook>"},
        {"lists.epub", Epub{.chapters = {"<ol start='3'><li>Three</li><li>Four</li></ol>"
                                         "<ol><li value='7'>Seven</li><li>Eight</li><li><p>Nine</p></li></ol>"
                                         "<ol start='12'><li><p>Twelve</p></li></ol>"
                                         "<ol type='a' start='2'><li>Bee</li><li>Sea</li></ol>"
                                         "<ol type='I' reversed=''><li>Two</li><li>One</li></ol>"
                                         "<ul><li>Dot</li></ul>"}}
                           .files()
                           .zipped()},
    };
    // Each item's number as the web view counts it, from its list's start and the numbers that items take.
    const std::string numbers =
        "[...document.querySelectorAll('ol:not([reversed])')].map((list) => {"
        "  let number = list.start - 1;"
        "  return [...list.children].map((item) =>"
        "    number = item.hasAttribute('value') ? Number(item.getAttribute('value')) : number + 1"
        "  ).join();"
        "}).join('|')";
    // The number that begins each item's line, as a screen reader reads it, outside the item's sentences, and the
    // sentence after it; a bullet is drawn and has no words. No item draws a marker of the web view's own, which a
    // screen reader reads as a line apart.
    const std::string written =
        "[...document.querySelectorAll('ol, ul')].map((list) => [...list.children].map((item) => {"
        "  const number = item.querySelector('.itemNumber');"
        "  const marker = item.querySelector('.itemMarker');"
        "  const sentence = number?.closest('.sentence') ? 'in a sentence' : sentenceOfNumber(marker)?.textContent;"
        "  return getComputedStyle(item).listStyleType + ' ' + (marker?.querySelector('[data-bullet]')?.dataset.bullet "
        "?? number?.textContent) +"
        "    sentence;"
        "}).join()).join('|')";
    for (const auto& [name, bytes, expected, shown] :
         {std::tuple{books[0].first, books[0].second, "3,4|7,8,5,6|2,3|1,2",
                     "none 3. Three,none 4. Four|none 7. Seven,none 8. Eight,none 5. Five,none 6. Six|"
                     "none b. Bee,none c. Sea|none I. One,none II. Two|none 2. Two,none 1. One|none discDot"},
          {books[1].first, books[1].second, "3,4|7,8,5,6|2,3|1,2",
           "none 3. Three,none 4. Four|none 7. Seven,none 8. Eight,none 5. Five,none 6. Six|"
           "none b. Bee,none c. Sea|none I. One,none II. Two|none discDot"},
          {books[2].first, books[2].second, "3,4|7,8,9|12|2,3",
           "none 3. Three,none 4. Four|none 7. Seven,none 8. Eight,none 9. Nine|none 12. Twelve|"
           "none b. Bee,none c. Sea|none II. Two,none I. One|none discDot"}}) {
        ASSERT_TRUE(load(name, bytes)) << name;
        page.show(layout_Automatic, true);
        EXPECT_EQ(page.evaluate(numbers), expected) << name;
        EXPECT_EQ(page.evaluate(written), shown) << name;
    }
    // A caret on the number, where a screen reader's line step puts it, stands for the item's sentence, and a selection
    // holds the sentences alone.
    page.evaluate("getSelection().collapse($('.itemNumber')[1].firstChild, 0)");
    page.press("Return");
    EXPECT_TRUE(page.becomes("$.reader.currentElement?.text() === 'Four'"));
    // So it does where the keys come back to the page, as from a dialog, and the text at the caret is read.
    EXPECT_EQ(page.evaluate("sentForScreenReader = null; getSelection().collapse($('.itemNumber')[2].firstChild, 0);"
                            "tellPlaceOfCaret()"),
              "true");
    EXPECT_TRUE(page.becomes("document.activeElement.textContent === 'Seven'"))
        << page.evaluate("document.activeElement.outerHTML");
    EXPECT_EQ(page.evaluate("getSelection().selectAllChildren(document.querySelector('ol'));"
                            "selectedText().replace(/\\s+/g, ' ').trim()"),
              "Three Four");
}

TEST_F(ReaderPage, EachItemsNumberIsDrawnWithinThePageAtEveryTextSizeOnTheSideWhereItsLineBegins) {
    const std::string lists = "<ol start='8'><li>Eight</li><li>Nine</li><li>Ten</li></ol><ul><li>Dot</li></ul>";
    const std::string rightToLeft = "<div dir='rtl'><ol start='8'><li>שמונה</li><li>תשע</li><li>עשר</li></ol><ul>"
                                    "<li>נקודה</li></ul></div>";
    show({.chapters = {lists + rightToLeft}});
    ASSERT_TRUE(page.becomes("document.querySelectorAll('.itemMarker').length === 8"));
    // Where each drawn number or bullet lies, from its own box's edges, outside its item's line.
    const std::string outside =
        "[...document.querySelectorAll('.itemMarker')].filter((marker) => {"
        "  const drawn = getComputedStyle(marker, '::before');"
        "  const width = parseFloat(drawn.width) + parseFloat(drawn.paddingInlineEnd) + "
        "parseFloat(drawn.marginInlineEnd);"
        "  const box = marker.getBoundingClientRect();"
        "  const item = marker.closest('li').getBoundingClientRect();"
        "  const rightToLeft = getComputedStyle(marker).direction === 'rtl';"
        "  const edge = rightToLeft ? box.right + width : box.left - width;"
        "  const beforeLine = rightToLeft ? box.right >= item.right - 1 : box.left <= item.left + 1;"
        "  return !beforeLine || edge < 0 || edge > document.documentElement.clientWidth;"
        "}).map((marker) => marker.textContent || marker.dataset.bullet).join()";
    for (const char* percent : {"100", "400", "1000"}) {
        page.evaluate(std::string("ust_setTextSize_internal(") + percent + ")");
        EXPECT_EQ(page.evaluate(outside), "") << percent;
    }
}

// In text ten times its size, each level of a nested list took its room for the marker again, two and a half times the
// text's size: in a window 800 pixels wide the second level began at 856 pixels, and the third at 1256, out of sight.
// A level within another takes no more than a tenth of the window, and each level stays within it, past the last.
TEST_F(ReaderPage, EachLevelOfANestedListIsWithinTheWindowAtEveryTextSize) {
    show({.chapters = {"<ul><li>Fish<ul><li>Cod<ol><li>Herring</li><li>Sprats</li></ol></li></ul></li></ul>"}});
    ASSERT_TRUE(page.becomes("document.querySelectorAll('li').length === 4"));
    const std::string levels = "[...document.querySelectorAll('li')].slice(0, 3).map((item) => {"
                               "  const box = item.getBoundingClientRect();"
                               "  return box.width > 0 && box.right <= innerWidth ? Math.round(box.left) : 'out';"
                               "}).join()";
    for (const char* percent : {"100", "400", "1000"}) {
        page.evaluate(std::string("ust_setTextSize_internal(") + percent + ")");
        std::istringstream starts(page.evaluate(levels));
        std::vector<int> lefts;
        for (std::string left; std::getline(starts, left, ',');)
            lefts.push_back(left == "out" ? -1 : std::stoi(left));
        ASSERT_EQ(lefts.size(), 3u) << percent;
        EXPECT_TRUE(lefts[0] >= 0 && lefts[0] < lefts[1] && lefts[1] < lefts[2]) << percent << ": " << starts.str();
        // A number drawn in the room of the level around it is still within the page.
        EXPECT_EQ(page.evaluate("[...document.querySelectorAll('.itemMarker')].filter((marker) => {"
                                "  const drawn = getComputedStyle(marker, '::before');"
                                "  const width = parseFloat(drawn.width) + parseFloat(drawn.paddingInlineEnd) + "
                                "parseFloat(drawn.marginInlineEnd);"
                                "  return marker.getBoundingClientRect().left - width < 0;"
                                "}).length"),
                  "0")
            << percent;
    }
    // At the usual size a level takes the room that it always took.
    page.evaluate("ust_setTextSize_internal(100)");
    EXPECT_EQ(page.evaluate("document.querySelectorAll('li')[1].getBoundingClientRect().left - "
                            "document.querySelectorAll('li')[0].getBoundingClientRect().left"),
              "40");
}

// A list's first level took two and a half times the text's size for its marker: in text ten times its size, 400
// pixels, which in a window of 512 page pixels (1024 at twice the scale) left a long word no room, and the page
// scrolled sideways. Each kind of book's lists, its own or a word processor's, keep within the window.
TEST_F(ReaderPage, NoListScrollsThePageSidewaysAtAnyTextSizeOrWindowWidth) {
    std::ifstream word(sourceFolder() / "tests/engine/office/lists/long-word.docx", std::ios::binary);
    const std::pair<std::string, std::string> books[] = {
        {"book.docx", std::string(std::istreambuf_iterator<char>(word), {})},
        {"book.epub", Epub{.chapters = {"<ol><li>Unmistakably<ul><li>Incomprehensibilities</li></ul></li>"
                                        "<li>Wonderful</li></ol>"}}
                          .files()
                          .zipped()},
        {"book.xml", dtbookOf("Lists", "<list type='ol'><li>Unmistakably<list type='ul'><li>"
                                       "Incomprehensibilities</li></list></li><li>Wonderful</li></list>")}};
    for (const auto& [name, bytes] : books) {
        ASSERT_TRUE(load(name, bytes)) << name;
        page.show(layout_Automatic, false);
        ASSERT_TRUE(page.becomes("document.querySelectorAll('li').length === 3")) << name;
        // 800, 1024 and 1280 pixels wide at twice the scale, and 800 and 1280 at the usual one.
        for (const int width : {400, 512, 640, 800, 1280}) {
            ASSERT_TRUE(page.resize(width)) << name << " " << width;
            for (const char* percent : {"100", "400", "1000"}) {
                page.evaluate(std::string("ust_setTextSize_internal(") + percent + ")");
                EXPECT_EQ(page.evaluate("document.scrollingElement.scrollWidth <= innerWidth"), "true")
                    << name << " " << width << " px at " << percent
                    << "%: " << page.evaluate("document.scrollingElement.scrollWidth");
            }
        }
    }
}

/// Each heading's size beside the text's, "h1 2.00" and so on, and the words of the page's headings that are broken
/// across lines though they fit the line whole at the text's size, in the heading's own face.
std::string headingsOfPage(WebPage& page) {
    return page.evaluate(
        "(() => {"
        "  const text = parseFloat(getComputedStyle(document.documentElement).fontSize);"
        "  const said = [];"
        "  for (const heading of document.querySelectorAll('h1, h2, h3, h4, h5, h6')) {"
        "    const size = parseFloat(getComputedStyle(heading).fontSize) / text;"
        "    said.push(heading.localName + ' ' + size.toFixed(2));"
        "    const texts = document.createTreeWalker(heading, NodeFilter.SHOW_TEXT);"
        "    for (let node; (node = texts.nextNode());) {"
        "      for (const word of node.data.matchAll(/\\S+/g)) {"
        "        const range = document.createRange();"
        "        range.setStart(node, word.index);"
        "        range.setEnd(node, word.index + word[0].length);"
        "        const lines = new Set([...range.getClientRects()].filter((box) => box.width > 1)"
        "          .map((box) => Math.round(box.bottom)));"
        "        if (lines.size < 2) continue;"
        "        const whole = document.createElement('span');"
        "        whole.style.cssText = `font-size: ${text}px; white-space: nowrap; position: absolute`;"
        "        whole.textContent = word[0];"
        "        node.parentNode.append(whole);"
        "        if (whole.getBoundingClientRect().width <= heading.clientWidth) said.push('broken ' + word[0]);"
        "        whole.remove();"
        "      }"
        "    }"
        "  }"
        "  return said.join('|');"
        "})()");
}

// In text ten times its size on a narrow window, a heading drawn at twice the text's size broke nearly every word of
// it within the word, and a screen reader read the pieces. A heading keeps each word that fits its line at the text's
// size whole, is never smaller than the text, stays larger where the line has room, and is drawn as before in
// ordinary text on a window wide enough for it.
TEST_F(ReaderPage, AHeadingKeepsItsWordsWholeAtEveryTextSizeAndWidth) {
    const std::string words = "Copyright Introduction Bibliography Remembrances";
    show({.chapters = {"<h1>" + words + "</h1><h2>" + words + "</h2><h3>" + words + "</h3><h4>Notes</h4><h5>" + words +
                       "</h5><p>Words of the book.</p>"}});
    ASSERT_TRUE(page.becomes("document.querySelectorAll('h1, h2, h3, h4, h5').length === 5"));
    const std::string asBefore = "h1 2.00|h2 1.50|h3 1.17|h4 1.00|h5 0.83";
    for (const int width : {1200, 1000, 780, 400}) {
        ASSERT_TRUE(page.resize(width)) << width;
        for (const int percent : {100, 200, 400, 1000}) {
            page.evaluate("ust_setTextSize_internal(" + std::to_string(percent) + ")");
            const std::string headings = headingsOfPage(page);
            const std::string at = std::to_string(width) + " px at " + std::to_string(percent) + '%';
            EXPECT_THAT(headings, testing::Not(testing::HasSubstr("broken"))) << at;
            for (const char* level : {"h1 0.", "h2 0.", "h3 0."})
                EXPECT_THAT(headings, testing::Not(testing::HasSubstr(level))) << at;
            if (width >= 780 && percent <= 200) {
                EXPECT_EQ(headings, asBefore) << at;
            } else if (width >= 780 && percent == 400) {
                EXPECT_THAT(headings, testing::Not(testing::StartsWith("h1 1.00"))) << at;
            }
        }
    }
}

/// Each heading of the page as its level, its size beside the text's and, for one of words between spaces, "broken"
/// where a word of it is broken across lines though it fits the line whole at the text's size, and "tight" where its
/// longest word, drawn whole, takes nearly all of its line.
std::vector<std::string> headingWordsOfPage(WebPage& page) {
    const std::string said =
        page.evaluate("(() => {"
                      "  const text = parseFloat(getComputedStyle(document.documentElement).fontSize);"
                      "  return [...document.querySelectorAll('h1, h2, h3, h4, h5, h6')].map((heading) => {"
                      "    const size = parseFloat(getComputedStyle(heading).fontSize);"
                      "    const said = [heading.localName, (size / text).toFixed(2)];"
                      "    if (!/^[\\p{Script=Latin}\\s]+$/u.test(heading.textContent)) return said.join(' ');"
                      "    const widthAt = (word, px) => {"
                      "      const whole = document.createElement('span');"
                      "      whole.style.cssText = `font-size: ${px}px; white-space: nowrap; position: absolute`;"
                      "      whole.textContent = word;"
                      "      heading.append(whole);"
                      "      const width = whole.getBoundingClientRect().width;"
                      "      whole.remove();"
                      "      return width;"
                      "    };"
                      "    const room = heading.clientWidth;"
                      "    let longest = 0;"
                      "    let broken = false;"
                      "    const texts = document.createTreeWalker(heading, NodeFilter.SHOW_TEXT);"
                      "    for (let node; (node = texts.nextNode());) {"
                      "      for (const word of node.data.matchAll(/\\S+/g)) {"
                      "        longest = Math.max(longest, widthAt(word[0], size));"
                      "        const range = document.createRange();"
                      "        range.setStart(node, word.index);"
                      "        range.setEnd(node, word.index + word[0].length);"
                      "        const lines = new Set([...range.getClientRects()].filter((box) => box.width > 1)"
                      "          .map((box) => Math.round(box.bottom)));"
                      "        broken ||= lines.size > 1 && widthAt(word[0], text) <= room;"
                      "      }"
                      "    }"
                      "    if (broken) said.push('broken');"
                      "    if (longest >= 0.9 * room) said.push('tight');"
                      "    return said.join(' ');"
                      "  }).join('|');"
                      "})()");
    std::vector<std::string> headings;
    for (std::size_t start = 0, end = 0; end != std::string::npos; start = end + 1)
        headings.push_back(said.substr(start, (end = said.find('|', start)) - start));
    return headings;
}

// A word longer than the style sheet leaves room for, as a compound may be, broke within it in large text on a wide
// window and in very large text on any. A heading draws each word that fits its line at the text's size whole, drawn
// no smaller than that needs: as large as its level where its words fit, else as large as leaves its longest word
// room, and never smaller than the text. A heading of a script without spaces breaks between its parts as the text's
// lines do, and is drawn as large as one of short words. Each holds as the window is made wider or narrower.
TEST_F(ReaderPage, AHeadingIsDrawnAsLargeAsLeavesItsLongestWordWhole) {
    const std::vector<std::string> headings = {
        "<h1>Notes</h1>",
        "<h1>Acknowledgements Characteristics</h1>",
        "<h1>Donaudampfschifffahrtsgesellschaft</h1>",
        "<h1>中华人民共和国的历史与文化发展概况</h1>",
        "<h1>ประวัติศาสตร์ของประเทศไทยในยุคสมัยใหม่</h1>",
        "<h2>Notes</h2>",
        "<h2>Acknowledgements</h2>",
        "<h3>Notes</h3>",
        "<h3>Characteristics</h3>",
    };
    std::string chapter;
    for (const std::string& heading : headings)
        chapter += heading + "<p>Words of the book.</p>";
    show({.chapters = {chapter}});
    ASSERT_TRUE(page.becomes("document.querySelectorAll('h1, h2, h3').length === 9"));
    const auto sizeOf = [](const std::string& heading) { return heading.substr(3, 4); };
    const auto expectWholeWords = [&](int width, int percent) {
        const std::string at = std::to_string(width) + " px at " + std::to_string(percent) + '%';
        const std::vector<std::string> drawn = headingWordsOfPage(page);
        ASSERT_EQ(drawn.size(), headings.size()) << at;
        const std::map<char, std::string> ofLevel = {{'1', drawn[0]}, {'2', drawn[5]}, {'3', drawn[7]}};
        for (const std::string& heading : drawn) {
            EXPECT_THAT(heading, testing::Not(testing::HasSubstr("broken"))) << at;
            EXPECT_GE(std::stod(sizeOf(heading)), 1) << heading << ' ' << at;
            const std::string& level = ofLevel.at(heading[1]);
            if (sizeOf(heading) != sizeOf(level) && sizeOf(heading) != "1.00") {
                EXPECT_THAT(heading, testing::HasSubstr("tight")) << at;
            }
        }
        EXPECT_EQ(sizeOf(drawn[3]), sizeOf(drawn[0])) << at;
        EXPECT_EQ(sizeOf(drawn[4]), sizeOf(drawn[0])) << at;
        if (width >= 780 && percent == 100) {
            EXPECT_EQ(drawn[0] + drawn[1] + drawn[5] + drawn[6] + drawn[7] + drawn[8],
                      "h1 2.00h1 2.00h2 1.50h2 1.50h3 1.17h3 1.17")
                << at;
        }
    };
    int width = 1000;
    ASSERT_TRUE(page.resize(width));
    for (const int percent : {100, 200, 400, 1000}) {
        page.evaluate("ust_setTextSize_internal(" + std::to_string(percent) + ")");
        expectWholeWords(width, percent);
        for (const int wider : {1200, 780, 400, 1000}) {
            ASSERT_TRUE(page.resize(width = wider)) << width;
            expectWholeWords(width, percent);
        }
    }

    // A size that the book gives a heading of its own is drawn smaller as the style sheet's is, and again where there
    // is room.
    show({.chapters = {"<h2 style='font-size: 3em'>Acknowledgements</h2><p>Words of the book.</p>"}});
    const std::string size = "(parseFloat(getComputedStyle(document.querySelector('h2')).fontSize)"
                             " / parseFloat(getComputedStyle(document.documentElement).fontSize)).toFixed(2)";
    page.evaluate("ust_setTextSize_internal(400)");
    EXPECT_LT(page.number(size), 3);
    page.evaluate("ust_setTextSize_internal(100)");
    EXPECT_EQ(page.evaluate(size), "3.00");

    // The words that speech reads for a drawing in a heading, where the reader asks to see them.
    show({.chapters = {"<h2><svg xmlns='http://www.w3.org/2000/svg' width='40' height='40'><title>Acknowledgements"
                       "</title><rect width='40' height='40'/></svg></h2><p>Words of the book.</p>"}});
    ASSERT_TRUE(page.resize(1200));
    page.evaluate("ust_setTextSize_internal(400)");
    page.evaluate("ust_setShowAltText_internal('true')");
    EXPECT_THAT(headingWordsOfPage(page), testing::ElementsAre(testing::Not(testing::HasSubstr("broken"))));
}

// The same in the pages written for a DAISY book, of either version, and for a Word document from an office suite.
TEST_F(ReaderPage, AHeadingOfEveryFormatIsNoLargerThanTheTextWhereItsWordsWouldBreak) {
    const TalkingBook daisy{
        .chapters = {{.phrases = {{"Remembrances Bibliography"}, {"Words of the book."}}, .mp3 = ""}}};
    const std::pair<std::string, std::string> books[] = {
        {"a.zip", daisy.daisy202().zipped()},
        {"b.zip", daisy.daisy3().zipped()},
        {"c.docx", readFile(sourceFolder() / "tests/engine/office/manual/manual-from-fodt.docx")},
    };
    ASSERT_TRUE(page.resize(400));
    for (const auto& [name, bytes] : books) {
        ASSERT_TRUE(load(name, bytes)) << name;
        page.show();
        ASSERT_TRUE(page.becomes("document.querySelector('h1, h2, h3') !== null")) << name;
        page.evaluate("ust_setTextSize_internal(1000)");
        const std::string headings = headingsOfPage(page);
        EXPECT_THAT(headings, testing::Not(testing::HasSubstr("broken"))) << name;
        EXPECT_THAT(headings, testing::MatchesRegex("h[1-6] 1\\.00(\\|h[1-6] 1\\.00)*")) << name;
    }
}

TEST_F(ReaderPage, ARightToLeftBlockOfLinesIsLaidOutFromTheLeftAndDrawnAsBeforeAtEveryTextSize) {
    // The page takes its direction from its first words outside an element that has a direction of its own.
    show({.chapters = {"<p>פרק ראשון.</p><p>The End סוף.</p>"}});
    ASSERT_TRUE(page.becomes("document.body.dir === 'auto'"));
    // Each block's style, whether English words stand among its Hebrew ones, and whether it is laid out from the left:
    // not where its sides, its first line, its justified lines or its direction would change, nor where its lines
    // would break elsewhere. Kept spaces are drawn as before on a line of their own; wrapped, they are not.
    const std::tuple<const char*, bool, bool> blocks[] = {
        {"", false, true},
        {"text-align: center; padding-right: 3em", false, true},
        {"text-align: left", false, true},
        {"text-align: end", false, true},
        {"text-align: justify", false, false},
        {"text-indent: 2em", false, false},
        {"margin-inline-start: 3em", false, false},
        {"border-inline-end: 5px solid", false, false},
        {"direction: ltr", false, false},
        {"display: list-item; list-style-position: inside", false, false},
        {"white-space: pre-wrap; width: 60vw", false, false},
        {"white-space: break-spaces; width: 7em", false, false},
        {"", true, false},
    };
    std::string made;
    for (const auto& [style, mixed, laidOut] : blocks)
        made += std::string("blockOf('") + style + "', " + (mixed ? "mixed" : "words") + "),";
    // Hebrew with figures, punctuation and brackets. The last block holds a block of its own after its words.
    page.evaluate(
        "const words = '<span class=\"sentence\">בראשית ברא (אלוהים) את השמים ואת הארץ בשנת 1948, ל-3 "
        "חברים.</span> <span class=\"sentence\">והארץ הייתה [תוהו] ובוהו, 12.5% מהזמן, וחושך על פני תהום "
        "ורוח אלוהים מרחפת על פני המים.</span>';"
        "const mixed = words.replace('ואת', 'The Little Prince (ואת');"
        "const blockOf = (style, inner) => {"
        "  const block = document.createElement('p');"
        "  block.setAttribute('style', style);"
        "  block.innerHTML = inner;"
        "  return block;"
        "};"
        "window.blocks = [" +
        made +
        "];"
        "const holder = document.createElement('div');"
        "holder.innerHTML = words + '<p>' + words + '</p>';"
        "blocks.push(holder);"
        "document.body.append(...blocks);"
        // Where each text's pieces are drawn, from the top of its block.
        "window.drawn = (block) => {"
        "  const top = block.getBoundingClientRect().top;"
        "  const walker = document.createTreeWalker(block, NodeFilter.SHOW_TEXT);"
        "  const boxes = [];"
        "  while (walker.nextNode()) {"
        "    const range = document.createRange();"
        "    range.selectNodeContents(walker.currentNode);"
        "    for (const box of range.getClientRects()) boxes.push(`${box.left},${box.top - top},${box.width}`);"
        "  }"
        "  return boxes.join(' ');"
        "};"
        "window.sizes = [100, 104, 106, 130, 190, 300, 450, 1000];"
        "window.before = sizes.map((size) => {"
        "  ust_setTextSize_internal(size);"
        "  return blocks.map(drawn);"
        "});"
        "ust_setTextSize_internal(100);");
    page.evaluate("layRightToLeftLinesFromTheLeft()");
    for (const char* size : {"0", "1", "2", "3", "4", "5", "6", "7"}) {
        page.evaluate(std::string("ust_setTextSize_internal(sizes[") + size + "])");
        for (std::size_t index = 0; index <= std::size(blocks); ++index) {
            const std::string block = std::to_string(index);
            EXPECT_EQ(page.evaluate("drawn(blocks[" + block + "])"),
                      page.evaluate(std::string("before[") + size + "][" + block + "]"))
                << (index < std::size(blocks) ? std::get<0>(blocks[index]) : "a block that holds one") << " at "
                << page.evaluate(std::string("sizes[") + size + "]");
        }
    }
    for (std::size_t index = 0; index < std::size(blocks); ++index)
        EXPECT_EQ(
            page.evaluate("String(blocks[" + std::to_string(index) + "].querySelector('.rightToLeftWords') !== null)"),
            std::get<2>(blocks[index]) ? "true" : "false")
            << std::get<0>(blocks[index]);
    // Only the inner block is a block of lines alone.
    EXPECT_EQ(page.evaluate("blocks.at(-1).style.direction + '|' + blocks.at(-1).querySelector('p').style.direction"),
              "|ltr");
}

TEST_F(ReaderPage, AnInlineTextThatBeginsABlockBeginsItsOwnLine) {
    // Each block of the book is a line of its own, though each begins with an inline element, as a link, a span with
    // an id or a passage in another language is; within a block, a link stays in the line of the words before it.
    const std::string blocks = "<div><span id='a'>One.</span></div><div><span id='b'>Two.</span></div>"
                               "<h1>Title</h1><p><a href='#end'>Link</a> goes on.</p>"
                               "<p>First.</p><p><em xml:lang='fr'>Bonjour</em> dit-il.</p>";
    const std::string cells = "<tr><td><a href='#end'>Cell</a> one</td><td><a href='#end'>Cell</a> two</td></tr>"
                              "</table><p>See <a href='#end'>the note</a>.</p><p id='end'>End.</p>";
    const std::string items =
        "<li><a href='#end'>Item</a> one</li><li><a href='#end'>Item</a>, <a href='#end'>two</a> and on</li>";
    const std::pair<const char*, std::string> books[] = {
        {"blocks.html", "<html><head><title>Blocks</title></head><body>" + blocks + "<ul>" + items + "</ul><table>" +
                            cells + "</body></html>"},
        {"blocks.xml", "<?xml version='1.0'?><dtbook xmlns='http://www.daisy.org/z3986/2005/dtbook/'><head><meta "
                       "name='dc:Title' content='Blocks'/></head><book><bodymatter><level1>" +
                           blocks + "<list type='ul'>" + items + "</list><table>" + cells +
                           "</level1></bodymatter></book></dtbook>"},
    };
    for (const auto& [name, bytes] : books) {
        ASSERT_TRUE(load(name, bytes)) << name;
        page.show(layout_Automatic, true);
        // A list's element, which holds its items, is no line.
        const std::string lines = "[...document.querySelectorAll('[section]:not(ul, ol)')]"
                                  ".filter((block) => !block.parentElement.closest('[section]:not(ul, ol)'))"
                                  ".filter((block) => /\\S/.test(block.textContent))";
        EXPECT_EQ(page.evaluate(lines + ".map((block) => block.textContent.replace(/[\\s\\u200B\\u2060]+/g, ' ')"
                                        ".trim()).join('|')"),
                  "One.|Two.|Title|Link goes on.|First.|Bonjour dit-il.|Item one|Item, two and on|Cell one|Cell two|"
                  "See the note.|End.")
            << name;
        // Each is drawn in one line, which has room for it: the words after a link that begins an item or a cell go
        // on in the link's line.
        EXPECT_EQ(page.evaluate(lines +
                                ".map((block) => {"
                                "  const walker = document.createTreeWalker(block, NodeFilter.SHOW_TEXT);"
                                "  const bottoms = new Set();"
                                "  while (walker.nextNode()) {"
                                "    const range = document.createRange();"
                                "    range.selectNodeContents(walker.currentNode);"
                                "    if (/\\S/.test(walker.currentNode.data.replace(/[\\u200B\\u2060]/g, '')))"
                                "      for (const box of range.getClientRects()) bottoms.add(Math.round(box.bottom));"
                                "  }"
                                "  return bottoms.size;"
                                "}).join()"),
                  "1,1,1,1,1,1,1,1,1,1,1,1")
            << name;
        // A link that begins a list item stands in its item, and an HTML file's list goes on past it.
        EXPECT_EQ(page.evaluate("[...document.querySelectorAll(LINKS)].filter((link) => link.closest(" +
                                std::string(name == std::string_view("blocks.html") ? "'ul li'" : "'li'") +
                                ")).map((link) => link.getAttribute('aria-label')).join()"),
                  "Item,Item,two")
            << name;
    }
}

TEST_F(ReaderPage, ALinksIconCoversNoneOfTheWordsBesideIt) {
    show({.chapters = {"<p>An empty <a href='#n'></a>Empty follows.</p><p>Read <a href='#n'>Chapter</a> next.</p>"
                       "<p id='n'>Note</p>"}});
    // The empty link, which where it leads names, is one to be reached too.
    ASSERT_TRUE(page.becomes("document.querySelectorAll('.hyperlink_container').length === 2"));
    ust_reader_textSettings_setLayoutOption(layoutOption_TextSize, "1000");
    // Each icon is drawn, and apart from the words on either side of it.
    EXPECT_EQ(page.evaluate("[...document.querySelectorAll('.hyperlink_container')].map((icon) => {"
                            "  const words = [...document.querySelectorAll('.word')];"
                            "  const after = words.find((word) => icon.compareDocumentPosition(word) & 4);"
                            "  const before = words.findLast((word) => icon.compareDocumentPosition(word) & 2);"
                            "  const box = icon.getBoundingClientRect();"
                            "  const covers = (word) => { const other = word.getBoundingClientRect();"
                            "    return box.left < other.right && other.left < box.right && box.top < other.bottom &&"
                            "        other.top < box.bottom; };"
                            "  return box.width > 0 && !covers(before) && !covers(after);"
                            "}).join()"),
              "true,true");
}

TEST_F(ReaderPage, EachSettingTakesEffectAtOnceAndOnTheNextPage) {
    const std::string root = "document.documentElement";
    const std::string sentence = "$.reader.currentElement[0]";
    const std::tuple<int, const char*, std::string, const char*, const char*> cases[] = {
        {layoutOption_TextSize, "200", root, "fontSize", "32px"},
        {layoutOption_TextFont, "Tiresias", root, "fontFamily", "Tiresias"},
        {layoutOption_Margins, "0", root, "marginRight", "0px"},
        {layoutOption_LetterSpacing, "3", root, "letterSpacing", "4px"},
        {layoutOption_LineHeight, "200", root, "lineHeight", "64px"},
        {layoutOption_TextColor, "#010101", root, "color", "rgb(1, 1, 1)"},
        {layoutOption_BackgroundColor, "#020202", root, "backgroundColor", "rgb(2, 2, 2)"},
        {layoutOption_SentenceTextColor, "#030303", sentence, "color", "rgb(3, 3, 3)"},
        {layoutOption_SentenceHighlightColor, "#040404", sentence, "backgroundColor", "rgb(4, 4, 4)"},
        {layoutOption_WordTextColor, "#050505", currentWord, "color", "rgb(5, 5, 5)"},
        {layoutOption_WordHighlightColor, "#060606", currentWord, "backgroundColor", "rgb(6, 6, 6)"},
        {layoutOption_ShowAltText, "true", "$('aside')[0]", "display", "block"},
    };
    show({.chapters = {"<p>Word</p><aside>Aside</aside>"}});
    ASSERT_TRUE(highlights("Word"));
    for (const auto& [key, value, element, property, expected] : cases) {
        EXPECT_NE(styleOf(element, property), expected);
        ust_reader_textSettings_setLayoutOption(key, value);
        EXPECT_EQ(styleOf(element, property), expected);
    }
    page.turnPage([] { runCommand({"reload"}); });
    ASSERT_TRUE(highlights("Word"));
    for (const auto& [key, value, element, property, expected] : cases)
        EXPECT_EQ(styleOf(element, property), expected);

    for (const auto& [key, element] :
         {std::pair{layoutOption_SentenceHighlightStatus, sentence}, {layoutOption_WordHighlightStatus, currentWord}}) {
        ust_reader_textSettings_setLayoutOption(key, "0");
        ust_reader_textSettings_refresh();
        EXPECT_EQ(styleOf(element, "backgroundColor"), "rgba(0, 0, 0, 0)");
    }
}

TEST_F(ReaderPage, EveryFontLoads) {
    show({.chapters = {"<p>Word</p>"}});
    page.evaluate("document.fonts.forEach((font) => font.load())");
    EXPECT_TRUE(page.becomes("[...document.fonts].every((font) => font.status === 'loaded')"));
    EXPECT_EQ(page.evaluate("[...new Set([...document.fonts].map((font) => font.family.replaceAll('\"', '')))]"),
              "Open Sans,Tiresias,OpenDyslexic,Comic Neue,Libre Baskerville,Century Gothic,Luciole,Arial,"
              "Times New Roman,Atkinson Hyperlegible");
}

TEST_F(ReaderPage, TablesNotesPicturesAndFormulasShow) {
    ASSERT_TRUE(load("a.epub", illustratedEpub(R"(<p>Start</p>
        <table><tr><td colspan='2'><p>Wide</p></td></tr><tr><td>Left</td><td>Right</td></tr></table>
        <div epub:type='footnote'><p>Note</p></div><img src='picture.png' alt='Chain'/>
        <svg xmlns:xlink='http://www.w3.org/1999/xlink' height='20'><image xlink:href='picture.png' width='20' height='20'/></svg>
        <p><math><mfrac><mi>x</mi><mn>2</mn></mfrac></math></p><img src='picture.png' alt='Again'/>)")
                                   .zipped()));
    page.show();
    for (const std::string& check : Texts{
             word("Right") + ".offsetLeft >= 0 && $('td')[0].offsetWidth > $('td')[1].offsetWidth + 20",
             word("Note") + ".offsetWidth > 0",
             "$('img[alt=Chain]')[0].naturalWidth === 90",
             // The page carries the picture once, and the script shows it again.
             "$('img[alt=Again]')[0].naturalWidth === 90 && $('img[alt=Again]')[0].hasAttribute('data-picture-of')",
             "$('image')[0].href.baseVal.startsWith('data:image/png;base64,') && $('image')[0].getBBox().width === 20",
             "$(drawingOf($('.formula')[0])).find('mi')[0].getBoundingClientRect().bottom <= "
             "$(drawingOf($('.formula')[0])).find('mn')[0].getBoundingClientRect().top",
         })
        EXPECT_EQ(page.evaluate(check), "true") << check;

    page.click("$(drawingOf($('.formula')[0])).find('mi')[0]");
    EXPECT_TRUE(page.becomes("drawingOf($('.formula')[0]).style.backgroundColor === 'yellow'"));
}

TEST_F(ReaderPage, EachCellOfATableStandsInItsRowAndTakesItsOwnPlaceInTheGridWhateverTheBookWasWrittenIn) {
    // A screen reader knows a cell's row and column only by the table's own structure: a cell is a child of its row,
    // a row of the table or of its row group, and the cells that spans cover take no place of their own. A header
    // row, a cell across two columns, one down two rows, and a table within a cell.
    const std::string inner =
        "<table><tr><td>Inner one</td><td>Inner two</td></tr><tr><td>Inner three</td><td>Inner four</td></tr></table>";
    const std::string chapter = "<p>Before the table.</p><table><tr><th>Name</th><th>Kind</th><th>Size</th></tr>"
                                "<tr><td colspan='2'>Wide one</td><td>After wide</td></tr><tr><td rowspan='2'>Tall "
                                "one</td><td>Beside tall</td><td>Far right</td></tr><tr><td>Under beside</td><td><p>"
                                "Holds</p>" +
                                inner + "</td></tr></table><p>After the table.</p>";
    const auto paragraph = [](const std::string& text) { return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>"; };
    const auto cell = [&](const std::string& text, const std::string& properties = "") {
        return "<w:tc><w:tcPr>" + properties + "</w:tcPr>" + (text.empty() ? "<w:p/>" : paragraph(text)) + "</w:tc>";
    };
    const std::string wordInner = "<w:tbl><w:tr>" + cell("Inner one") + cell("Inner two") + "</w:tr><w:tr>" +
                                  cell("Inner three") + cell("Inner four") + "</w:tr></w:tbl>";
    const std::string document =
        "<w:document xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main'><w:body>" +
        paragraph("Before the table.") + "<w:tbl><w:tr><w:trPr><w:tblHeader/></w:trPr>" + cell("Name") + cell("Kind") +
        cell("Size") + "</w:tr><w:tr>" + cell("Wide one", "<w:gridSpan w:val='2'/>") + cell("After wide") +
        "</w:tr><w:tr>" + cell("Tall one", "<w:vMerge w:val='restart'/>") + cell("Beside tall") + cell("Far right") +
        "</w:tr><w:tr>" + cell("", "<w:vMerge/>") + cell("Under beside") + "<w:tc>" + paragraph("Holds") + wordInner +
        "<w:p/></w:tc></w:tr></w:tbl>" + paragraph("After the table.") + "</w:body></w:document>";
    const BookFiles word{{"[Content_Types].xml", "<Types><Override PartName='/word/document.xml' ContentType="
                                                 "'application/vnd.openxmlformats-officedocument.wordprocessingml."
                                                 "document.main+xml'/></Types>"},
                         {"word/document.xml", document}};
    const std::pair<const char*, std::string> books[] = {
        {"table.epub", Epub{.chapters = {chapter}}.files().zipped()},
        {"table.html", xhtmlOf(chapter)},
        {"table.xml", dtbookOf("Table", chapter)},
        {"table.docx", word.zipped()},
    };
    // Each table's cells as a screen reader finds them: by the rows of the table, each cell placed in the first column
    // that no span from a row above covers, with its spans where it has any.
    const std::string grid = R"({
        const inTable = (table, element) => element.closest("table") === table;
        const wellPlaced = [...document.querySelectorAll("td, th")].every((cell) => {
            const row = cell.parentElement;
            return row.localName === "tr" && row.closest("table").rows[row.rowIndex] === row &&
                [...row.cells].includes(cell);
        });
        const tables = [...document.querySelectorAll("table")].map((table) => {
            const covered = new Set();
            const places = [];
            for (const [rowIndex, row] of [...table.rows].entries()) {
                let column = 0;
                for (const cell of row.cells) {
                    while (covered.has(`${rowIndex},${column}`)) ++column;
                    for (let down = 0; down < cell.rowSpan; ++down)
                        for (let across = 0; across < cell.colSpan; ++across)
                            covered.add(`${rowIndex + down},${column + across}`);
                    const words = [...cell.querySelectorAll(".sentence")].find((sentence) => inTable(table, sentence));
                    const spans = cell.rowSpan > 1 || cell.colSpan > 1 ? ` ${cell.rowSpan}x${cell.colSpan}` : "";
                    places.push(`${cell.localName} ${words?.textContent.trim()} ${rowIndex + 1},${column + 1}${spans}`);
                    column += cell.colSpan;
                }
            }
            return places.join("|");
        });
        `${wellPlaced}\n${tables.join("\n")}`
    })";
    for (const auto& [name, bytes] : books) {
        ASSERT_TRUE(load(name, bytes)) << name;
        page.show(layout_Automatic, true);
        EXPECT_EQ(page.evaluate(grid), "true\n"
                                       "th Name 1,1|th Kind 1,2|th Size 1,3|td Wide one 2,1 1x2|td After wide 2,3|"
                                       "td Tall one 3,1 2x1|td Beside tall 3,2|td Far right 3,3|td Under beside 4,2|"
                                       "td Holds 4,3\n"
                                       "td Inner one 1,1|td Inner two 1,2|td Inner three 2,1|td Inner four 2,2")
            << name;
        // A line step from a cell's last line goes to the next cell of the document, whichever table holds it: the
        // cell's own text before the table within it, then that table's cells, whatever lines they are drawn on.
        page.evaluate("getSelection().collapse(document.createTreeWalker($('.sentence')[0], "
                      "NodeFilter.SHOW_TEXT).nextNode(), 0)");
        const auto reached = [&](const char* key, int steps) {
            std::string texts;
            for (int step = 0; step < steps; ++step) {
                page.evaluate("window.reachedBefore = sentForScreenReader");
                page.press(key);
                EXPECT_TRUE(page.becomes("placementsOnTheirWay === 0 && sentForScreenReader !== reachedBefore"))
                    << name << " " << key << " after " << texts;
                texts += page.evaluate("sentForScreenReader?.textContent.trim()") + "|";
            }
            return texts;
        };
        EXPECT_EQ(reached("Down", 14), "Name|Kind|Size|Wide one|After wide|Tall one|Beside tall|Far right|"
                                       "Under beside|Holds|Inner one|Inner two|Inner three|Inner four|")
            << name;
        EXPECT_EQ(reached("Up", 13), "Inner three|Inner two|Inner one|Holds|Under beside|Far right|Beside tall|"
                                     "Tall one|After wide|Wide one|Size|Kind|Name|")
            << name;
    }
}

TEST_F(ReaderPage, ALineStepTellsEachFixedLineOfARightToLeftParagraphOnceEachWay) {
    // The web view gives a screen reader such lines with the next, so each step over them is the page's to take. The
    // space before a line break, as a Word document's break leaves it, is not drawn: the line above ends before it.
    const std::vector<std::string> lines = {"שורה ראשונה עם Genesis", "שורה שנייה עם King James",
                                            "השורה השלישית עם DNA ו 1611", "שורה רביעית ואחרונה"};
    const auto chapterOf = [&](const std::string& lineBreak) {
        std::string paragraph;
        for (const std::string& line : lines)
            paragraph += (paragraph.empty() ? "" : lineBreak) + line;
        return "<?xml version='1.0' encoding='UTF-8'?>\n<html xmlns='http://www.w3.org/1999/xhtml' lang='he' "
               "dir='rtl'><head><meta charset='utf-8'/><title>שורות</title></head><body><p>לפני השורות.</p><p>" +
               paragraph + "</p><p>אחרי השורות.</p></body></html>";
    };
    BookFiles epub = Epub{.chapters = {""}}.files();
    epub["OEBPS/ch1.xhtml"] = chapterOf(" <br/>");
    const std::pair<const char*, std::string> books[] = {
        {"fixed-lines.docx", readFile(sourceFolder() / "tests/engine/office/lines/fixed-lines.docx")},
        {"fixed-lines.epub", epub.zipped()},
        {"fixed-lines.html", chapterOf("\n<br/>\n  ")},
    };
    std::string expected;
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        expected += *line + "|";
    for (auto line = lines.begin() + 1; line != lines.end(); ++line)
        expected += *line + "|";
    for (const auto& [name, bytes] : books) {
        ASSERT_TRUE(load(name, bytes)) << name;
        page.show(layout_Automatic, true);
        page.evaluate("window.keysUp = 0; addEventListener('keyup', () => ++keysUp, true);"
                      "getSelection().collapse($('.sentence:contains(\"אחרי השורות\")').contents()[0], 0)");
        // What each step tells the screen reader, once the page has placed the focus and the caret.
        std::string told;
        for (const char* key : {"Up", "Up", "Up", "Up", "Down", "Down", "Down"}) {
            const std::string before = page.evaluate("keysUp");
            page.press(key);
            EXPECT_TRUE(page.becomes("keysUp > " + before + " && placementsOnTheirWay === 0")) << name;
            told += page.evaluate("elementWithLentRole ? elementWithLentRole.getAttribute('aria-label') ?? "
                                  "wordsOfSentence(elementWithLentRole) : ''") +
                    "|";
        }
        EXPECT_EQ(told, expected) << name;
    }
}

TEST_F(ReaderPage, FocusLinesCoverThePageAndMoveByKeyAndWheel) {
    show({.chapters = {numbered("<p>first% second%</p>", 7), "<p>Later</p>"}});
    ASSERT_TRUE(highlights("first1"));
    page.evaluate("$('html').css('line-height', '30px')");
    ust_reader_textSettings_setLayoutOption(layoutOption_ScrollType, "center-word");
    ust_reader_textSettings_setLayoutOption(layoutOption_FocusLines, "3");
    EXPECT_EQ(page.evaluate("Math.round($('.overlay.bottom').offset().top - $('.overlay.top').height())"), "92");

    page.press("Down");
    ASSERT_TRUE(highlights("first4"));
    EXPECT_TRUE(page.becomes("Math.abs(middleOf(" + currentWord + ") - scrollY - innerHeight / 2) < 6"));
    constexpr int wheelDown = 5;
    page.clickAt(400, 300, wheelDown);
    ASSERT_TRUE(highlights("first7"));
    page.turnPage([&] {
        page.press("Down");
        page.press("Down");
    });
    ASSERT_TRUE(highlights("Later"));

    ust_reader_textSettings_setLayoutOption(layoutOption_FocusLines, "0");
    EXPECT_EQ(page.evaluate("$('.overlay:visible').length + $('.overlay-spacer').height()"), "0");
}

TEST_F(ReaderPage, ABookmarkMarkAnswersTheMouseAndTheMenuKey) {
    show({.chapters = {"<p>Word</p>"}});
    const std::string mark = "$('.bookmark_container')[0]";
    ust_reader_bookmark_add(7);
    runCommand({"ust_documentReady"});
    ASSERT_TRUE(page.becomes("$('.bookmark_container').length === 1 && " + mark + ".offsetWidth > 10"));
    page.click(mark);
    EXPECT_TRUE(reports(ust_bookmark, "7"));
    page.evaluate(mark + ".focus()");
    page.press("Menu");
    EXPECT_TRUE(reports(ust_bookmarkMenu, "7"));
}

TEST_F(ReaderPage, ASentenceThatHoldsABookmarkMarkIsReadWhenTheFocusReachesIt) {
    show({.chapters = {"<h1>A First Course</h1><p>By an author.</p>"}}, true);
    ust_reader_bookmark_add(7);
    runCommand({"ust_documentReady"});
    ASSERT_TRUE(page.becomes("$('.bookmark_container').length === 1"));
    ust_reader_renderer_focusScreenReader(false);
    const std::string focused = "document.activeElement";
    // The screen reader passes over a focus on an object that holds a control; the mark is back once the reader moves.
    EXPECT_TRUE(page.becomes(focused + ".getAttribute('role') === 'listitem' && " + focused +
                             ".contains($('.bookmark_container')[0])"));
    EXPECT_EQ(page.evaluate("$('.bookmark_container').attr('aria-hidden')"), "true");
    // The host holds the keys until the caret is there too.
    ASSERT_TRUE(page.becomes("placementsOnTheirWay === 0"));
    page.press("Right");
    EXPECT_TRUE(
        page.becomes("$('[role=listitem]').length === 0 && $('.bookmark_container[aria-hidden]').length === 0"));
}

TEST_F(ReaderPage, AScreenReaderGetsSentencesTheFocusAndTheCaret) {
    show({.chapters = {"<p>One two. Three four. Five</p>", "<p>Later</p>"}}, true);
    EXPECT_EQ(page.evaluate("$('.word').length + $('.sentence[tabindex]').length"), "0");
    ust_reader_navigation_nextOfMode(nav_Sentence);
    ust_reader_renderer_focusScreenReader(false);
    const std::string focused = "document.activeElement";
    // The space before the sentence is drawn on the line above, where a caret on it would be another place.
    EXPECT_TRUE(page.becomes(focused + ".textContent === 'Three four.'"));
    EXPECT_TRUE(page.becomes(
        focused + ".getAttribute('role') + '|' + getSelection().focusNode?.data === 'listitem|Three four.'"));
    EXPECT_EQ(page.evaluate(focused + ".parentElement.textContent.replace(/\\s+/g, ' ').trim()"),
              "One two. Three four. Five");
    // A modifier alone, as where a key of the program's begins, and the program's keys themselves, which may show an
    // alert, leave the screen reader where it is.
    for (const char* key : {"Control_L", "Shift_L", "ctrl+i", "alt+b", "ctrl+shift+b", "F7", "F10"}) {
        page.press(key);
        EXPECT_EQ(page.evaluate(focused + ".getAttribute('role')"), "listitem") << key;
    }

    page.evaluate("getSelection().collapse($('.sentence')[2].firstChild, 0)");
    page.press("Return");
    EXPECT_TRUE(page.waitFor([] { return ust_reader_currenttext_getWord() == std::string("Five"); }));
    EXPECT_TRUE(page.becomes("$('[role=listitem]').length === 0"));

    page.turnPage([&] {
        page.evaluate("getSelection().collapse($('.nextDocument_prompt')[0].firstChild, 0)");
        page.press("Return");
    });
    EXPECT_TRUE(page.becomes("$.reader.currentElement?.text() === 'Later'"));
}

TEST_F(ReaderPage, ANarratedBookShowsAndFollowsClicksAndParagraphs) {
    const TalkingBook book = talkingBook(3);
    for (const BookFiles& files : {book.daisy3(), book.daisy202()}) {
        ASSERT_TRUE(load("a.zip", files.zipped()));
        page.show();
        ASSERT_TRUE(page.becomes("$.reader.currentElement?.[0].id === 'p1'"));
        page.click("$('#p5 .word')[0] ?? $('#p5')[0]");
        ASSERT_TRUE(page.becomes("$.reader.currentElement?.text().trim() === 'Phrase 5'"));
        EXPECT_EQ(runCommand({"getCurrPos"}).replies, Texts{"4"});
    }
    page.evaluate("navigateByParagraph('false')");
    EXPECT_TRUE(page.becomes("$.reader.currentElement?.[0].id === 'p4'"));
}

TEST_F(ReaderPage, ChaptersThatShareIdsOnOnePageAreEachLitMarkedAndTappedInTheirOwnPlace) {
    // Each chapter's phrases are "p1" to "p3", and the two chapters share one page.
    ASSERT_TRUE(load("a.epub", talkingBook(3).epub3().zipped()));
    page.show();
    const std::string lit = "$.reader.currentElement?.[0]";
    const auto lights = [&](const std::string& text, const std::string& file) {
        return page.becomes(lit + "?.textContent.trim() === '" + text + "' && " + lit + ".closest('[section]')" +
                            ".getAttribute('section') === '" + file + "'");
    };
    ASSERT_TRUE(lights("Phrase 1", "ch1.xhtml"));
    ASSERT_EQ(page.evaluate("$('[section]').length"), "6") << "both chapters are on the page";
    for (const std::string phrase : {"Phrase 2", "Phrase 3", "Phrase 4", "Phrase 5"}) {
        ust_reader_navigation_nextOfMode(nav_EngineDefault);
        EXPECT_TRUE(lights(phrase, phrase < "Phrase 4" ? "ch1.xhtml" : "ch2.xhtml")) << phrase;
    }

    // A bookmark in the second chapter, kept in the bookmark file and read when the book is opened again.
    ASSERT_TRUE(ust_reader_bookmark_add(7));
    const auto file = std::make_shared<ust::serializer::MemoryWriter>();
    ASSERT_TRUE(ust_reader_bookmark_write(ust::addWriteStream(file)));
    ASSERT_TRUE(load("a.epub", talkingBook(3).epub3().zipped()));
    page.show();
    ASSERT_TRUE(ust_reader_bookmark_read(ust::addReadStream(std::make_shared<ust::memorystream>(file->bytes()))));
    runCommand({"ust_documentReady"});
    EXPECT_TRUE(page.becomes("$('.bookmark_container').closest('[section]').text().trim() === 'Phrase 5'"));

    // A tap, the contents and paragraph steps reach the second chapter's own phrases.
    page.click("$('[section]').toArray().find((text) => text.textContent.trim() === 'Phrase 6')");
    EXPECT_TRUE(lights("Phrase 6", "ch2.xhtml"));
    page.evaluate("navigateByParagraph('false')");
    EXPECT_TRUE(lights("Phrase 5", "ch2.xhtml"));
    ust_reader_navigation_nextOfMode(nav_EngineDefault);
    EXPECT_STREQ(ust_reader_currenttext_get(), "Phrase 6 ");
    const unsigned last = ust_reader_headings_getCount() - 1;
    ASSERT_STREQ(ust_reader_headings_getText(last), "Phrase 4");
    ASSERT_TRUE(ust_reader_headings_navigateTo(last));
    EXPECT_TRUE(lights("Phrase 4", "ch2.xhtml"));
}

TEST_F(ReaderPage, ChaptersThatShareIdsOnOnePageEachReferToTheirOwnElements) {
    // Each element is marked with its chapter, "%"; a list of print pages puts both chapters on one page.
    const std::string chapter =
        "<p id='named' data-chapter='%'>Named %</p><svg xmlns='http://www.w3.org/2000/svg' "
        "xmlns:xlink='http://www.w3.org/1999/xlink' aria-labelledby='named  title' aria-describedby='about' "
        "data-chapter='%'><title id='title' data-chapter='%'>Title %</title><desc id='about' data-chapter='%'>About "
        "%</desc><defs><linearGradient id='paint' data-chapter='%'/><clipPath id='clip' data-chapter='%'><rect "
        "width='50' height='9'/></clipPath></defs><rect id='box' data-chapter='%' width='%0' height='5' "
        "fill='URL(#paint)' style='clip-path: url( #clip )'/><use href='#box' xlink:href='#box' "
        "data-chapter='%'/></svg>"
        "<table><tr><th id='head' data-chapter='%'>Head %</th></tr><tr><td headers='head' data-chapter='%'>Cell %"
        "</td></tr></table>" +
        numbered("<p id='p%'>Page %</p>", 5);
    const auto chapterNumbered = [&](const char* number) {
        return std::regex_replace(chapter, std::regex("%"), number);
    };
    BookFiles files =
        Epub{.chapters = {chapterNumbered("1"), chapterNumbered("2")},
             .pages = "<li><a href='ch1.xhtml#named'>1</a></li>" + numbered("<li><a href='ch2.xhtml#p%'>%</a></li>", 5)}
            .files();
    // A name with a space, which parts the ids of a list.
    for (auto& [name, file] : files) {
        name = std::regex_replace(name, std::regex("ch2"), "ch 2");
        file = std::regex_replace(file, std::regex("ch2\\.xhtml"), "ch 2.xhtml");
    }
    ASSERT_TRUE(load("a.epub", files.zipped()));
    page.show();
    ASSERT_EQ(page.evaluate("$('[data-chapter]').length"), "20") << "both chapters are on the page";

    // What each reference of each element leads to, as the browser reads it.
    const std::string references = R"js({
        const ids = (element, name) => element.getAttribute(name)?.split(/\s+/) ?? [];
        const painted = (value) => [...value.matchAll(/url\("#((?:[^"\\]|\\.)*)"\)/g)].map((url) => JSON.parse(`"${url[1]}"`));
        const said = [];
        for (const element of document.querySelectorAll("[data-chapter]")) {
            const style = getComputedStyle(element);
            const targets = [...ids(element, "aria-labelledby"), ...ids(element, "aria-describedby"),
                ...ids(element, "headers"), ...painted(style.fill), ...painted(style.clipPath),
                ...(element.localName === "use" ? [element.href.baseVal.slice(1), element.getAttribute("xlink:href").slice(1)] : [])];
            for (const id of targets)
                said.push(element.dataset.chapter + ">" + (document.getElementById(id)?.dataset.chapter ?? "none"));
            if (element.localName === "use") said.push(element.dataset.chapter + ":" + element.getBBox().width);
        }
        said.join(" ");
    })js";
    EXPECT_EQ(page.evaluate(references), "1>1 1>1 1>1 1>1 1>1 1>1 1>1 1:10 1>1 2>2 2>2 2>2 2>2 2>2 2>2 2>2 2:20 2>2");
}

TEST_F(ReaderPage, AHeadingThatIsADrawingIsReadByItsTitleAndLitAsAPicture) {
    show(
        {.chapters = {"<p>Before.</p><h2><svg xmlns='http://www.w3.org/2000/svg' width='40' height='40'><title>A drawn "
                      "river</title><rect width='40' height='40'/></svg></h2><p>After.</p>"}});
    const std::string drawing = "$('h2 > svg')[0]";
    ASSERT_EQ(page.evaluate(drawing + ".getAttribute('role') + ' ' + " + drawing + ".hasAttribute('aria-hidden')"),
              "img false");
    // The words that speech reads for it are hidden, and shown as a picture's description is where the reader asks.
    EXPECT_EQ(styleOf("$('h2 > .alttext')[0]", "display"), "none");
    ASSERT_TRUE(ust_reader_navigation_nextOfMode(nav_EngineDefault));
    ASSERT_STREQ(ust_reader_currenttext_get(), "A drawn river");
    // As for a picture, the drawing stands for its hidden words where the focus goes to what is read.
    EXPECT_TRUE(page.becomes("highlightTarget?.closest('.alttext') && standInFor(highlightTarget) === " + drawing));
    page.evaluate("ust_setShowAltText_internal('true')");
    EXPECT_EQ(styleOf("$('h2 > .alttext')[0]", "display"), "block");
    EXPECT_EQ(page.evaluate(drawing + ".getAttribute('aria-hidden')"), "true")
        << "the description is read in its place";
}

TEST_F(ReaderPage, ANoteIsLitWhereItIsReferredToAndInItsPlace) {
    const TalkingBook book{
        .chapters = {{{{"Story"}, {"Told"}}}, {{{"Notes"}, {"A note heard", 1, false, true}, {"Last"}}}}};
    // A DAISY 2.02 reference reads the note, and a DAISY 3 one the note's own phrase.
    const std::pair<BookFiles, std::vector<std::string>> cases[] = {
        {book.daisy202(), {"p1 Story", "p2 Told", "note_p4 A note heard", "p3 Notes", "p4 A note heard", "p5 Last"}},
        {book.daisy3(), {"p1 Story", "p2 Told", "p4 A note heard", "p3 Notes", "p4 A note heard", "p5 Last"}},
    };
    for (const auto& [files, steps] : cases) {
        ASSERT_TRUE(load("a.zip", files.zipped()));
        page.show();
        // By the id that the engine knows, its words, and an element of its own at each step.
        for (const std::string& lit : steps) {
            EXPECT_TRUE(page.becomes("{ const lit = $.reader.currentElement?.[0]; const seen = (window.seen ||= []);"
                                     "const ok = lit && !seen.includes(lit) && (lit.getAttribute('textId') ?? lit.id) +"
                                     "' ' + lit.textContent.trim() === '" +
                                     lit + "'; if (ok) seen.push(lit); ok }"))
                << lit << ", not " << page.evaluate("$.reader.currentElement?.[0].outerHTML");
            ust_reader_navigation_nextOfMode(nav_EngineDefault);
        }
    }
}

TEST_F(ReaderPage, AHeadingReachesTheAudioBooksPageAsText) {
    const char* heading = "\"\\\" \\\n</script><script>ran = 1</script><!-- '";
    ASSERT_TRUE(load("a.zip", talkingBook(1).daisy202().zipped()));
    ust_reader_textSettings_setLayoutOption(layoutOption_HeadingText, heading);
    ust_reader_textSettings_setLayoutOption(layoutOption_TextColor, "</style><script>ran = 1</script>");
    page.show();
    EXPECT_EQ(page.evaluate("$.reader.initialHeadingText"), heading);
    EXPECT_EQ(page.evaluate("$('.heading').text()"), heading);
    EXPECT_TRUE(page.becomes("$('.thumbnail')[0].naturalWidth === 384 && !window.ran"));
}

TEST_F(ReaderPage, AHostileBookRunsNothingAndLeaksNothing) {
    const std::string chapter = R"x(
        <h1 id='"&gt;&lt;script&gt;ran=1&lt;/script&gt;' class='" onclick="ran=1'>"&lt;/script&gt;&lt;script&gt;ran=1&lt;/script&gt;</h1>
        <script>ran=1</script><style>@import 'http://example.org/';</style><iframe srcdoc='x' src='http://example.org/'/>
        <p onclick='ran=1' ONMOUSEOVER='ran=1' style='background:url(http://example.org/)'>Text</p>
        <a href=' javascript:ran=1'>Script</a><a href='--&gt;&lt;img src=x onerror=ran=1&gt;'>Comment</a>
        <img src='../../etc/passwd' alt='" onerror="ran=1'/><img src='http://example.org/a.png'/>
        <object type='application/pdf' data='../../etc/passwd'/><embed src='http://example.org/'/>
        <meta http-equiv='refresh' content='0;url=http://example.org/'/><form action='http://example.org/'>Form</form>
        <svg onload='ran=1'><script>ran=1</script><a href='javascript:ran=1'><set attributeName='href' to='javascript:ran=1'/></a>
        <use href='http://example.org/a.svg#a'/><foreignObject><iframe/></foreignObject></svg>
        <math href='javascript:ran=1'><mi>&lt;img src=x onerror=ran=1&gt;</mi></math><p id='idmap'>End</p>)x";
    ASSERT_TRUE(load(Epub{.chapters = {chapter}}));
    for (const int layout : {layout_Epub3, layout_Daisy202Fulltext, layout_SimplifiedLayout}) {
        page.show(layout);
        EXPECT_EQ(page.evaluate(R"(
            const fetches = /^\s*(on|src=(?!$)|data=(?!$)|srcdoc|action|style=.*url\(|[^=]*=\s*javascript:|href=http)/i;
            const own = $('body *').not('.nextDocument_outer *');
            [window.ran ?? [], own.filter('script, style, iframe, embed, meta, form, set').toArray().map((e) => e.outerHTML),
             own.toArray().flatMap((e) => [...e.attributes].map((a) => `${a.name}=${a.value}`)).filter((a) => fetches.test(a))
            ].flat())"),
                  "")
            << layout;
        EXPECT_EQ(page.evaluate("$('body').text().includes('</script>') && $('body').text().includes('End')"), "true");
    }
}

} // namespace
