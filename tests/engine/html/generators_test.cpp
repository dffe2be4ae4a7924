#include "sample_books.h"

#include "document/conductor.h"
#include "foundation/identifiers.h"
#include "foundation/text.h"
#include "html/daisy202_fulltext_html_generator.h"
#include "html/epub3_html_generator.h"
#include "html/layouts.h"
#include "html/page_ids.h"
#include "html/safe_markup.h"
#include "office/docx_html_generator.h"

#include <numeric>
#include <regex>
#include <set>
#include <sstream>
#include <ust/bookmarks.h>
#include <ust/load.h>
#include <ust/navigation.h>
#include <ust/position.h>
#include <ust/renderer.h>
#include <ust/search.h>

using namespace test;
using testing::AllOf;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::SizeIs;
using testing::StartsWith;

namespace {

std::size_t countOf(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

class Generators : public ReaderFixture {
protected:
    /// The words of each page, without the prompt at its end.
    Texts pageWords(int layout = layout_Automatic) {
        host.layOut(layout);
        Texts words;
        for (const std::string& body : host.bodies())
            words.push_back(wordsOf(body.substr(0, body.find("<hr class=\"nextDocument\""))));
        return words;
    }

    std::string firstBody(int layout = layout_Automatic) {
        host.layOut(layout);
        return withoutMadeUpIds(host.body());
    }

    std::string currentUri() { return ust_reader_renderer_getUri(host.loads().back().c_str()); }

    PageHost host;
};

TEST(Layouts, AreChosenByTheKindOfBook) {
    using enum ust::DocumentType;
    using Format = ust::BookKind::FileFormat;
    const std::tuple<ust::BookKind, int, int> cases[] = {
        {{TextOnly, Format::Daisy2}, layout_Epub3, layout_Epub3_NoWords},
        {{ComplexTextOnly, Format::Epub2}, layout_Epub3, layout_Epub3_NoWords},
        {{TextOnly, Format::Daisy3}, layout_SimplifiedLayout, layout_Simplified_NoWords},
        {{Unknown, Format::Epub3}, layout_SimplifiedLayout, layout_Simplified_NoWords},
        {{StructuredAudioOnly, Format::Daisy2}, layout_AudioBook, layout_AudioBook},
        {{TextAndAudio, Format::Daisy3}, layout_SimplifiedLayout, layout_SimplifiedLayout},
        {{TextAndAudioWordSync, Format::Epub3}, layout_Daisy202Fulltext, layout_Daisy202Fulltext},
    };
    for (const auto& [book, plain, withScreenReader] : cases) {
        EXPECT_EQ(ust::automaticLayout(book, false), plain);
        EXPECT_EQ(ust::automaticLayout(book, true), withScreenReader);
    }
}

TEST_F(Generators, MarkSentencesAndOnRequestWords) {
    ASSERT_TRUE(load("a.txt", "A<b. Two"));
    EXPECT_THAT(firstBody(layout_SimplifiedLayout),
                HasSubstr(R"(<span id="*" class="sentence"><span id="*" class="word">A&lt;b</span>.</span>)"
                          R"(<span id="*" class="sentence"> <span id="*" class="word">Two</span></span>)"));
    EXPECT_THAT(firstBody(layout_Simplified_NoWords),
                HasSubstr(R"(class="paragraph"><span id="*" class="sentence">A&lt;b.)"));
    EXPECT_EQ(currentUri(), "simpleHTMLGenerator/document_0.html");
}

TEST_F(Generators, SimpleLayoutShowsEveryKindOfText) {
    folder.write("picture.png", samplePng());
    ASSERT_TRUE(load("a.html", xhtmlOf("<h2 id='h'>Head</h2><p id='p' dir='rtl'>Right</p><ul><li>Item</li></ul>"
                                       "<table><tr><td>Cell</td></tr></table><img src='picture.png' alt='A \"cat\"'/>"
                                       "<math><mi>x</mi><mo>&lt;</mo></math>")));
    EXPECT_THAT(
        firstBody(layout_Simplified_NoWords),
        AllOf(HasSubstr(R"(class="heading_level_2">)"), HasSubstr(R"( dir="rtl"  class="text" inner="p">)"),
              testing::ContainsRegex(
                  "<ul [^>]*><li [^>]*><div [^>]*><p [^>]*><span [^>]*>Item</span></p></div></li></ul>"),
              HasSubstr("Cell"),
              HasSubstr(R"(<img alt="A &quot;cat&quot;" src="data:image;base64,)" + ust::base64Encode(samplePng())),
              HasSubstr("<math><mi>x</mi><mo>&lt;</mo></math><span")));
}

TEST_F(Generators, SimpleLayoutHoldsEachListsItemsAndNoOther) {
    // The lists' and items' tags and the words, as a screen reader counts the items and reads them.
    const auto shape = [&] {
        const std::string body = firstBody(layout_Simplified_NoWords);
        std::string markup = std::regex_replace(body.substr(0, body.find("<hr class=\"nextDocument\"")),
                                                std::regex(R"(<(/?)(ul|ol|li)\b[^>]*>|<[^>]*>)"), " <$1$2> ");
        markup = std::regex_replace(markup, std::regex("<>"), " ");
        ust::normalizeWhitespace(markup, true);
        return markup;
    };
    const std::string dtbookItems = "<li><sent id='s1'>One.</sent> <sent id='s2'>More.</sent></li><li>Two</li>";
    const std::pair<std::string, std::string> books[] = {
        {"a.html", xhtmlOf("<p>Before</p><ul><li>One.</li><li>Two</li></ul><p>After</p>")},
        {"b.html", xhtmlOf("<ol><li>One. <ul><li>Sub</li></ul>More.</li><li>Two</li></ol><p>After</p>")},
        {"c.xml", dtbookOf("C", "<p>Before</p><list type='ul'>" + dtbookItems + "</list><p>After</p>")},
        {"d.xml", dtbookOf("D", "<list id='l' type='ol'><li><p>One.</p><list type='ul'><li>Sub</li></list><p>More."
                                "</p></li><li>Two</li></list><p>After</p>")},
    };
    const char* expected[] = {
        "Before <ul> <li> One. </li> <li> Two </li> </ul> After",
        "<ol> <li> One. <ul> <li> Sub </li> </ul> More. </li> <li> Two </li> </ol> After",
        "Before <ul> <li> One. More. </li> <li> Two </li> </ul> After",
        "<ol> <li> One. <ul> <li> Sub </li> </ul> More. </li> <li> Two </li> </ol> After",
    };
    for (std::size_t book = 0; book < std::size(books); ++book) {
        ASSERT_TRUE(load(books[book].first, books[book].second)) << books[book].first;
        EXPECT_EQ(shape(), expected[book]) << books[book].first;
    }
    // A DAISY 3 book's items, of which its synchronisation files name the sentences alone, or nothing.
    auto files = TalkingBook{.chapters = {{{{"Head", 0}, {"One.", 0}}}}}.daisy3();
    files["text.xml"] = "<dtbook><book><h1 id='p1'>Head</h1><list type='ul'><li><sent id='p2'>One.</sent> <sent "
                        "id='s'>More.</sent></li><li><sent id='t'>Two</sent></li><li>Three</li></list><p id='a'>"
                        "After</p></book></dtbook>";
    ASSERT_TRUE(load("book.zip", files.zipped()));
    EXPECT_EQ(shape(), "Head <ul> <li> One. More. </li> <li> Two </li> <li> Three </li> </ul> After");
    // A list that no text stands for, as one without an id or any in a narrated book, keeps its kind, its kind of
    // number and the number that it starts at.
    const std::string kinds = "<list type='ol' enum='a' start='3'><li><sent id='p2'>One.</sent><list type='ul'><li>"
                              "<sent id='p3'>Sub</sent></li></list></li><li><sent id='p4'>Two</sent></li></list>";
    for (const double duration : {0.0, 1.0}) {
        auto book =
            TalkingBook{.chapters = {{{{"Head", duration}, {"One.", duration}, {"Sub", duration}, {"Two", duration}}}}}
                .daisy3();
        book["text.xml"] = "<dtbook><book><h1 id='p1'>Head</h1>" + kinds + "</book></dtbook>";
        ASSERT_TRUE(load("kinds.zip", book.zipped()));
        EXPECT_EQ(shape(), "Head <ol> <li> One. <ul> <li> Sub </li> </ul> </li> <li> Two </li> </ol>") << duration;
        EXPECT_THAT(firstBody(layout_Simplified_NoWords),
                    AllOf(HasSubstr(R"(<ol style="list-style-type:lower-alpha;" start="3" inner="ol">)"),
                          HasSubstr(R"(<ul inner="ul">)")))
            << duration;
    }
}

TEST_F(Generators, ADtbooksSentencesGoOnInTheLineOfTheirParagraphOrItemAndItsPicturesStandWhereItPutsThem) {
    auto files = TalkingBook{.chapters = {{{{"Head", 0}, {"One.", 0}, {"Uno.", 0}, {"Dos.", 0}}}}}.daisy3();
    files["text.xml"] = "<dtbook><book><h1 id='p1'>Head</h1><list type='ul'><li><sent id='p2'>One.</sent> <sent "
                        "id='s'>More.</sent></li></list><p><sent id='p3'>Uno.</sent> <sent id='p4'>Dos.</sent>"
                        "</p><p id='a'>Six <img id='i' src='x.png' alt='A cat'/> sat <em>down</em></p><p id='b'>Go "
                        "<a id='k' href='#a'>here</a> now</p></book></dtbook>";
    ASSERT_TRUE(load("book.zip", files.zipped()));
    const std::string body = firstBody(layout_Simplified_NoWords);
    // Each sentence after a paragraph's or an item's first goes on in its line, as the page shows and reads it.
    for (const char* id : {"p2", "p3"})
        EXPECT_THAT(body,
                    HasSubstr(std::string("<div id=\"") + id + R"(" section="text.xml" class="text" inner="sent">)"));
    for (const char* id : {"s", "p4"})
        EXPECT_THAT(body, HasSubstr(std::string("<div id=\"") + id +
                                    R"(" section="text.xml" class="text" inner="sent" data-runs-on="">)"));
    // The words after a picture or a link follow it, the link's in its line.
    EXPECT_EQ(pageWords(layout_Simplified_NoWords).front(), "Head One. More. Uno. Dos. Six A cat sat down Go here now");
    EXPECT_THAT(body, HasSubstr(R"(class="text" inner="span" data-runs-on="">)"));
    // The same where the item has a text of its own, which has no line.
    ASSERT_TRUE(load("c.xml", dtbookOf("C", "<list id='l' type='ul'><li><sent id='s1'>One.</sent> <sent id='s2'>More."
                                            "</sent></li></list>")));
    EXPECT_THAT(firstBody(layout_Simplified_NoWords),
                AllOf(testing::ContainsRegex(R"(<div id="s1"[^>]*inner="sent">)"),
                      testing::ContainsRegex(R"(<div id="s2"[^>]*inner="sent" data-runs-on="">)")));
}

TEST_F(Generators, SimpleLayoutStartsAPageAtAHeadingAfterTwentyTexts) {
    ASSERT_TRUE(load("a.html", xhtmlOf(numbered("<p>a</p>", 19) + "<h1>Early</h1><h4>Deep</h4><h3>Next</h3><p>z</p>")));
    EXPECT_THAT(pageWords(), ElementsAre(EndsWith("a Early Deep"), "Next z"));
}

TEST_F(Generators, ALayoutCanStartAPageAtTheCopyrightNotice) {
    ASSERT_TRUE(load("a.html", xhtmlOf("<p>a</p><p>Copyright</p><p class='Heading-1'>Copyright 2</p>")));
    EXPECT_THAT(pageWords(layout_REZOZ), ElementsAre("a Copyright", "Copyright 2"));
}

TEST_F(Generators, SimpleLayoutEndsAPageAtItsSizeAndLosesNothing) {
    ASSERT_TRUE(load("a.txt", numbered("line%\n", 100)));
    const auto generator = std::make_shared<ust::SimpleHTMLGenerator>();
    generator->documentMaxSize = 2000;
    ust::Document& document = *ust::Conductor::instance().document();
    generator->attach(document);

    std::string all;
    for (const auto& page : generator->pages()) {
        const std::string body = ust::readWhole(document.resourceManager.loadResourceGUID(page->guid)).value();
        EXPECT_LT(body.size(), 2400u);
        all += body;
    }
    EXPECT_EQ(wordsOf(all) + " ", numbered("line% ", 100));
    generator->detach();
    EXPECT_FALSE(ust::readWhole(document.resourceManager.loadResourceGUID(generator->pages().front()->guid)));
}

TEST_F(Generators, ALongPlainTextIsCutIntoPagesThatAWebViewLoadsQuickly) {
    for (const int layout : {layout_SimplifiedLayout, layout_Simplified_NoWords}) {
        ASSERT_TRUE(load("long.txt", numbered("Line % of a long plain text.\n", 20000)));
        host.layOut(layout);
        const Texts bodies = host.bodies();
        EXPECT_GT(bodies.size(), 2u) << layout;
        std::string all;
        for (const std::string& body : bodies) {
            EXPECT_LT(body.size(), 1u << 20) << layout;
            all += wordsOf(body.substr(0, body.find("<hr class=\"nextDocument\""))) + " ";
        }
        EXPECT_TRUE(all == numbered("Line % of a long plain text. ", 20000)) << layout;
    }
}

TEST_F(Generators, MeasuringPagesLeavesLongParagraphsUnmadeAndCutsThemWhereTheirWordsWouldBe) {
    // Texts of some 90 KB, each a long paragraph that waits to be made and a short one after it.
    std::string words;
    for (int word = 0; word < 20'000; ++word)
        words += "w" + std::to_string(word % 97) + (word % 11 == 10 ? ". " : " ");
    constexpr int texts = 8;
    const auto docx = [&] {
        return BookFiles{
            {"[Content_Types].xml", "<Types><Override PartName='/word/document.xml' ContentType='application/vnd."
                                    "openxmlformats-officedocument.wordprocessingml.document.main+xml'/></Types>"},
            {"word/document.xml",
             "<w:document xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main'><w:body>" +
                 numbered("<w:p><w:r><w:t>%" + words + "</w:t></w:r></w:p>", texts) + "</w:body></w:document>"}};
    };
    using Make = std::shared_ptr<ust::SimpleHTMLGenerator> (*)();
    const std::tuple<std::string, std::string, Make, bool> cases[] = {
        {"a.txt", numbered("%" + words + "\n", texts), [] { return std::make_shared<ust::SimpleHTMLGenerator>(); },
         true},
        {"a.txt", numbered("%" + words + "\n", texts), [] { return std::make_shared<ust::SimpleHTMLGenerator>(); },
         false},
        {"a.epub", illustratedEpub(numbered("<p>%" + words + "</p>", texts)).zipped(),
         []() -> std::shared_ptr<ust::SimpleHTMLGenerator> { return std::make_shared<ust::Epub3HTMLGenerator>(); },
         true},
        {"a.docx", docx().zipped(),
         []() -> std::shared_ptr<ust::SimpleHTMLGenerator> { return std::make_shared<ust::DocxHTMLGenerator>(); },
         true},
    };
    for (const auto& [name, bytes, make, markWords] : cases) {
        const std::string label = name + (markWords ? " with words" : "");
        ASSERT_TRUE(load(name, bytes));
        const ust::Document& document = *ust::Conductor::instance().document();
        const int atOpen = paragraphsWaiting();
        ASSERT_GE(atOpen, texts - 1) << label;
        // The place where the book opens has the first made. The page of each text, once with its long paragraph
        // waiting and once with it made.
        const auto pagesOfTexts = [&] {
            const auto generator = make();
            generator->markWords = markWords;
            generator->documentMaxSize = markWords ? 400'000 : 150'000;
            generator->attach(*ust::Conductor::instance().document());
            std::vector<std::ptrdiff_t> pages;
            for (const ust::Text* text : document.textIndex)
                pages.push_back(std::ranges::find(generator->pages(), generator->getManifestItem(*text)) -
                                generator->pages().begin());
            generator->detach();
            return pages;
        };
        const std::vector<std::ptrdiff_t> waiting = pagesOfTexts();
        EXPECT_EQ(paragraphsWaiting(), atOpen) << label;
        EXPECT_GE(std::ranges::max(waiting), 1) << label;
        for (ust::Text* text : document.textIndex)
            text->traverse<ust::TextFragment>([](const ust::TextFragment&) {});
        ASSERT_EQ(paragraphsWaiting(), 0) << label;
        EXPECT_EQ(waiting, pagesOfTexts()) << label;
    }
}

TEST_F(Generators, ALineLongerThanAPageShowsOnAsManyAsItFillsAndReadingTurnsThem) {
    // Some 1 MB in one line of a text, or in one paragraph of a book's own markup, whose pieces wait to be made until
    // they are reached.
    std::string line;
    for (int word = 0; word < 150'000; ++word)
        line += "w" + std::to_string(word) + (word % 13 == 12 ? ". " : " ");
    std::string withoutSpaces = "Title" + line + "End";
    std::erase(withoutSpaces, ' ');
    const Epub epub{.chapters = {"<h1>Title</h1><div><blockquote><p>" + line + "</p></blockquote></div><p>End</p>"}};
    const struct {
        std::function<bool()> load;
        int layout;
        int layoutWithoutWords;
        /// How each page after the first starts, its elements opened again.
        std::string continues;
    } cases[] = {
        {[&] { return load("long.txt", "Title\n" + line + "\nEnd"); }, layout_SimplifiedLayout,
         layout_Simplified_NoWords, "<div id="},
        {[&] { return load(epub); }, layout_Epub3, layout_Epub3_NoWords, "<div><blockquote><p id="},
        // The contents lead to the paragraph, as to a heading.
        {[&] { return load(Epub{.chapters = {"<p>Title " + line + "End</p>"}}); }, layout_SimplifiedLayout,
         layout_Simplified_NoWords, "<div id="},
    };
    for (const auto& [loadBook, withWords, withoutWords, continues] : cases) {
        for (const int layout : {withWords, withoutWords}) {
            ASSERT_TRUE(loadBook());
            const int atOpen = paragraphsWaiting();
            host.layOut(layout);
            EXPECT_GT(paragraphsWaiting(), atOpen - 5) << layout;
            // Page steps pass through every page and back, each a quick load for a web view, every word on one of them.
            Texts bodies = host.bodies();
            EXPECT_GT(bodies.size(), 3u) << layout;
            std::string shown;
            for (const std::string& body : bodies) {
                EXPECT_LT(body.size(), 1u << 20) << layout;
                shown += wordsOf(body.substr(0, body.find("<hr class=\"nextDocument\""))) + " ";
                if (&body != &bodies.front()) {
                    EXPECT_THAT(withoutMadeUpIds(body), StartsWith(continues)) << layout;
                }
            }
            // Words and the marks after them may be apart.
            std::erase(shown, ' ');
            EXPECT_TRUE(shown == withoutSpaces) << layout;
            Texts back{host.body()};
            while (ust_reader_navigation_prevOfMode(nav_Document))
                back.push_back(host.body());
            std::ranges::reverse(back);
            EXPECT_TRUE(back == bodies) << layout;
        }

        // A place deep in the line shows its own page, and no other on the way, and reading on from it turns to the
        // next.
        ASSERT_TRUE(loadBook());
        host.layOut(withWords);
        ASSERT_TRUE(ust_reader_relativeposition_navigateTo(1));
        ASSERT_STREQ(ust_reader_currenttext_getWord(), "End");
        const std::size_t atEnd = host.loads().size();
        ASSERT_TRUE(ust_reader_relativeposition_navigateTo(0.5));
        const auto isShown = [&] {
            return host.body().find(">" + std::string(ust_reader_currenttext_getWord()) + "</span>") !=
                   std::string::npos;
        };
        EXPECT_TRUE(isShown());
        const std::size_t loads = host.loads().size();
        EXPECT_EQ(loads, atEnd + 1);
        for (int step = 0; step < 30'000 && host.loads().size() == loads; ++step)
            ASSERT_TRUE(ust_reader_navigation_nextOfMode(nav_Word));
        ASSERT_EQ(host.loads().size(), loads + 1);
        EXPECT_TRUE(isShown()) << ust_reader_currenttext_getWord();
    }
}

/// What a page shows as a reader reads it: its text without its markup and scripts.
std::string shownText(std::string_view body) {
    std::string shown;
    for (std::size_t at = 0; at < body.size();) {
        if (body.substr(at).starts_with("<script")) {
            at = body.find("</script>", at);
            at = at == std::string_view::npos ? body.size() : at + 9;
        } else if (body[at] == '<') {
            at = std::min(body.find('>', at), body.size() - 1) + 1;
        } else {
            shown += body[at++];
        }
    }
    return shown;
}

TEST_F(Generators, AParagraphWithoutSpacesShowsOnAsManyPagesAsItFillsWithNoLetterParted) {
    // Some 1.5 MB of scripts written without spaces, a letter with its marks among them, in one line of a text, one
    // paragraph of a book's own markup and one run of a Word file.
    std::string run;
    while (run.size() < 1'500'000)
        run += "中文没有空格，日本語も同じです。ภาษาไทยไม่เว้นวรรคe\u0301\u0323";
    const BookFiles docx{
        {"[Content_Types].xml", "<Types><Override PartName='/word/document.xml' ContentType='application/vnd."
                                "openxmlformats-officedocument.wordprocessingml.document.main+xml'/></Types>"},
        {"word/document.xml", "<w:document xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main'>"
                              "<w:body><w:p><w:r><w:t>" +
                                  run + "</w:t></w:r></w:p></w:body></w:document>"}};
    using Make = std::shared_ptr<ust::SimpleHTMLGenerator> (*)();
    const std::tuple<std::string, std::string, Make> cases[] = {
        {"a.txt", run, [] { return std::make_shared<ust::SimpleHTMLGenerator>(); }},
        {"a.epub", illustratedEpub("<p>" + run + "</p>").zipped(),
         []() -> std::shared_ptr<ust::SimpleHTMLGenerator> { return std::make_shared<ust::Epub3HTMLGenerator>(); }},
        {"a.docx", docx.zipped(),
         []() -> std::shared_ptr<ust::SimpleHTMLGenerator> { return std::make_shared<ust::DocxHTMLGenerator>(); }},
    };
    constexpr std::size_t pageSize = 300'000;
    for (const auto& [name, bytes, make] : cases) {
        for (const bool markWords : {false, true}) {
            const std::string label = name + (markWords ? " with words" : "");
            ASSERT_TRUE(load(name, bytes)) << label;
            const auto generator = make();
            generator->markWords = markWords;
            generator->documentMaxSize = pageSize;
            generator->attach(*ust::Conductor::instance().document());
            EXPECT_GT(generator->pages().size(), 3u) << label;
            std::string shown;
            for (std::size_t page = 0; page < generator->pages().size(); ++page) {
                const std::string body = generator->pageBody(page);
                EXPECT_LT(body.size(), 2 * pageSize + 4096) << label;
                const std::string text = shownText(body);
                // No page starts with a mark that belongs to the letter before it.
                EXPECT_FALSE(text.starts_with("\u0301") || text.starts_with("\u0323") || text.starts_with("\u0e48"))
                    << label << " " << page;
                shown += text;
            }
            generator->detach();
            std::erase_if(shown, [](char c) { return ust::isSpace(c); });
            EXPECT_EQ(shown.size(), run.size()) << label;
            EXPECT_TRUE(shown == run) << label;
        }
    }
}

TEST_F(Generators, EpubHasAPageForEachChapterUnderGuidsThatLast) {
    ASSERT_TRUE(load(Epub{.chapters = {"<p>One</p>", "<p>Two<br/>lines</p>", "<p>Three</p>"}}));
    host.layOut();
    const std::string firstGuid = host.loads().back();
    host.layOut(layout_Automatic, true);
    EXPECT_EQ(host.loads().back(), firstGuid);
    EXPECT_THAT(host.bodies(),
                ElementsAre(HasSubstr("Next Document"), AllOf(HasSubstr("<br>"), Not(HasSubstr("</br>"))),
                            HasSubstr("End of Book")));
    EXPECT_EQ(currentUri(), "daisy202FulltextHTMLGenerator/document_2.html");
}

TEST_F(Generators, EpubCutsALargeChapterAndReopensItsElements) {
    ASSERT_TRUE(load(Epub{.chapters = {"<div><blockquote>" + numbered("<p>w%</p>", 10) + "</blockquote></div>"}}));
    ust_reader_textSettings_setLayoutOption(layoutOption_DocumentMaxSize, "not a number");
    EXPECT_THAT(pageWords(), ElementsAre("w1 w2 w3 w4 w5", "w6 w7 w8 w9 w10"));
    EXPECT_THAT(host.body(), AllOf(StartsWith("<div><blockquote><p id="), HasSubstr("</p></blockquote></div><hr")));
}

namespace {

std::string repeated(const std::string& text, int count) {
    std::string all;
    while (count-- > 0)
        all += text;
    return all;
}

/// How deep the elements of a page nest.
std::size_t nestingOf(const std::string& markup) {
    static const std::regex tag(R"(<(/?)([a-zA-Z][^\s/>]*)[^>]*?(/?)>)");
    std::size_t depth = 0;
    std::size_t deepest = 0;
    for (std::sregex_iterator found(markup.begin(), markup.end(), tag), end; found != end; ++found) {
        if ((*found)[3].length() > 0 || ust::isOneOf((*found)[2].str(), {"br", "hr", "img", "meta", "wbr"}))
            continue;
        depth = (*found)[1].length() > 0 ? depth - std::min<std::size_t>(depth, 1) : depth + 1;
        deepest = std::max(deepest, depth);
    }
    return deepest;
}

} // namespace

TEST_F(Generators, ShowsElementsNestedToAnyDepthWithEveryWordInItsPlace) {
    const std::pair<std::string, std::string> kinds[] = {
        {"<div>", "</div>"},
        {"<span>", "</span>"},
        {"<blockquote>", "</blockquote>"},
        {"<ul><li>", "</li></ul>"},
        {"<table><tr><td>", "</td></tr></table>"},
        {"<section>", "</section>"},
    };
    for (const auto& [open, close] : kinds) {
        for (const int depth : {100, 10'000}) {
            const std::string inner = open + "<p>deepest</p>" + close + "<p>back up</p>";
            const std::string chapter =
                "<p>before</p>" + repeated(open, depth - 1) + inner + repeated(close, depth - 1) + "<p>after</p>";
            ASSERT_TRUE(load(Epub{.chapters = {chapter}})) << open << depth;
            EXPECT_THAT(texts(), ElementsAre("before", "deepest", "back up", "after")) << open << depth;
            EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_NoError) << open << depth;
            const std::shared_ptr<ust::SimpleHTMLGenerator> generators[] = {
                std::make_shared<ust::Epub3HTMLGenerator>(), std::make_shared<ust::Daisy202FulltextHTMLGenerator>()};
            for (const auto& generator : generators) {
                generator->attach(*ust::Conductor::instance().document());
                std::string shown;
                std::size_t nesting = 0;
                for (std::size_t page = 0; page < generator->pages().size(); ++page) {
                    const std::string body = generator->pageBody(page);
                    shown += wordsOf(body.substr(0, body.find("<hr class=\"nextDocument\""))) + " ";
                    nesting = std::max(nesting, nestingOf(body));
                }
                generator->detach();
                EXPECT_EQ(shown, "before deepest back up after ") << open << depth;
                // Shown as the book nests them, as far as a page can: well within the depth to which a browser lays
                // out what it is given. Sections that end sections follow them instead.
                if (open != "<section>") {
                    EXPECT_GE(nesting, std::min<std::size_t>(depth, ust::deepestPageNesting)) << open << depth;
                }
                EXPECT_LT(nesting, 256u) << open << depth;
            }
        }
    }
}

TEST_F(Generators, TellsOfADrawingOrFormulaNestedTooDeepToShowInItsPlace) {
    const std::string drawings = "<p>before</p><math><mi>x</mi></math><svg><g><circle r='1'/></g></svg><p>after</p>";
    for (const int depth : {100, 200}) {
        ASSERT_TRUE(load(Epub{.chapters = {repeated("<div>", depth) + drawings + repeated("</div>", depth)}}));
        const std::string body = firstBody(layout_Epub3);
        EXPECT_THAT(wordsOf(body), HasSubstr("before")) << depth;
        EXPECT_THAT(wordsOf(body), HasSubstr("after")) << depth;
        if (depth < 128) {
            EXPECT_THAT(body, AllOf(HasSubstr("<math"), HasSubstr("<circle"), Not(HasSubstr("nested too deep"))));
            continue;
        }
        EXPECT_THAT(body,
                    AllOf(HasSubstr("Formula nested too deep to show"), HasSubstr("Drawing nested too deep to show"),
                          Not(HasSubstr("<math")), Not(HasSubstr("<circle"))));
        EXPECT_THAT(texts(), ElementsAre("before", "x", "after"));
    }
}

TEST_F(Generators, ElementsNestedPastWhatAPageShowsMakeTextsAndMarkupOnlyForWhatTheyShow) {
    // A few kilobytes packed: empty divisions nested 200,000 deep, one with words before its child and after it, one
    // with the book's own id that a link leads to, and a rule.
    constexpr int depth = 200'000;
    const std::string deepest = "<div>own words<div id='target'><hr/><p>deepest</p></div> trailing</div>";
    ASSERT_TRUE(load(Epub{.chapters = {"<p><a href='#target'>Link</a></p>" + repeated("<div>", depth) + deepest +
                                       repeated("</div>", depth) + "<p>after</p>"}}));
    // Those that a page shows nested have their texts.
    EXPECT_LT(ust::Conductor::instance().document()->textIndex.size(), 2u * ust::xhtml::deepestNesting);
    EXPECT_THAT(texts(), ElementsAre("Link", "own words", "deepest", "trailing", "after"));
    host.layOut(layout_Epub3);
    const Texts bodies = host.bodies();
    std::string shown;
    for (const std::string& body : bodies) {
        EXPECT_LT(body.size(), 64u << 10);
        shown += wordsOf(body) + " ";
    }
    EXPECT_THAT(shown, HasSubstr("Link own words deepest trailing after"));
    std::string all;
    for (const std::string& body : bodies)
        all += body;
    EXPECT_THAT(all, AllOf(HasSubstr("<hr"), HasSubstr("id=\"target\"")));
}

TEST_F(Generators, EpubCountsPicturesTowardsThePageSize) {
    BookFiles book = illustratedEpub(numbered("<p>w%</p><img src='picture%.png'/>", 12));
    for (int number = 1; number <= 12; ++number)
        book["OEBPS/picture" + std::to_string(number) + ".png"] = samplePng();
    ASSERT_TRUE(load("a.epub", book.zipped()));
    ust_reader_textSettings_setLayoutOption(layoutOption_DocumentMaxSize,
                                            std::to_string(8 * samplePng().size()).c_str());
    EXPECT_THAT(pageWords(), SizeIs(testing::Gt(1u)));
}

TEST_F(Generators, APageCarriesAPictureOnceHoweverOftenItShowsIt) {
    const std::string encoded = ust::base64Encode(samplePng());
    ASSERT_TRUE(load("a.epub", illustratedEpub(numbered("<p>w%</p><img src='picture.png' alt='Cat %'/>", 8) +
                                               "<svg><image href='picture.png'/></svg>")
                                   .zipped()));
    for (const int layout : {layout_Epub3, layout_SimplifiedLayout, layout_Daisy202Fulltext}) {
        const std::string body = firstBody(layout);
        EXPECT_EQ(countOf(body, encoded), 1u) << layout;
        EXPECT_THAT(body, HasSubstr("base64," + encoded + R"(" data-picture="1")")) << layout;
        EXPECT_EQ(countOf(body, R"(src="" data-picture-of="1")"), 7u) << layout;
        EXPECT_THAT(body, HasSubstr("alt=\"Cat 8\"")) << layout;
    }
    EXPECT_THAT(firstBody(layout_Epub3), HasSubstr(R"(href="" data-picture-of="1")"));
}

TEST_F(Generators, PicturesPastTheBudgetOfTheirPageAreLeftOutAndToldInTheirPlace) {
    constexpr std::size_t budget = ust::Markup::Embedded::budget;
    // Each of the first two encodes to over half the budget, and zeros pack small.
    BookFiles book = illustratedEpub("<p id='p1'>One</p><img src='first.png' alt='First picture'/>"
                                     "<p id='p2'>Two</p><img src='second.png' alt='Second picture'/>"
                                     "<p id='p3'>Three</p><img src='huge.png' alt='Huge picture'/>"
                                     "<img src='picture.png'/>");
    book["OEBPS/first.png"] = std::string(budget * 2 / 5, '\0');
    book["OEBPS/second.png"] = std::string(budget * 2 / 5, '\0');
    book["OEBPS/huge.png"] = std::string(budget, '\0');
    // Every layout cuts the chapter after a large picture, and only the picture that would fill a page alone is left
    // out.
    for (const int layout : {layout_Epub3, layout_Daisy202Fulltext, layout_SimplifiedLayout}) {
        ASSERT_TRUE(load("a.epub", book.zipped()));
        host.layOut(layout);
        std::string pages;
        for (const std::string& body : host.bodies()) {
            EXPECT_LT(body.size(), budget) << layout;
            pages += body;
        }
        // Not with matchers, which would print the pictures.
        EXPECT_EQ(countOf(pages, R"(<img alt="First picture" src="data:)"), 1u) << layout;
        EXPECT_EQ(countOf(pages, R"(<img alt="Second picture" src="data:)"), 1u) << layout;
        EXPECT_EQ(countOf(pages, R"(alt="Huge picture")"), 0u) << layout;
        EXPECT_EQ(countOf(pages, ust::base64Encode(samplePng())), 1u) << layout;
        // What is left is small enough for the expressions that find the words.
        for (std::size_t at = pages.find("base64,"); at != std::string::npos; at = pages.find("base64,", at + 1))
            pages.erase(at + 7, pages.find('"', at) - at - 7);
        // The reader sees it, and a screen reader reads it with the page.
        EXPECT_THAT(pages, HasSubstr(R"(<span class="ust_leftOutPicture">Picture too large to show: Huge picture<)"))
            << layout;
    }
}

TEST_F(Generators, APicturePastThePixelBudgetIsToldInItsPlaceAndNotShown) {
    // Some hundreds of kilobytes, which a web view would decode into gigabytes.
    const std::string bomb = test::blackPng(20000, 20000);
    const std::string bombStart = ust::base64Encode(bomb.substr(0, 300));
    BookFiles book = illustratedEpub("<p id='p1'>Before</p><img id='i1' src='map.png' alt='Map of the bay'/>"
                                     "<img id='i2' src='picture.png' alt='Small'/><p id='p2'>After</p>");
    book["OEBPS/map.png"] = bomb;
    for (const int layout : {layout_Epub3, layout_Daisy202Fulltext, layout_SimplifiedLayout}) {
        ASSERT_TRUE(load("a.epub", book.zipped()));
        const std::string body = firstBody(layout);
        EXPECT_EQ(countOf(body, bombStart), 0u) << layout;
        EXPECT_THAT(body, HasSubstr("Picture too large to show: Map of the bay")) << layout;
        EXPECT_EQ(countOf(body, ust::base64Encode(samplePng())), 1u) << layout;
    }
}

/// Base 64 in lines, as mail and many tools write it.
std::string inLines(const std::string& encoded) {
    std::string lines;
    for (std::size_t at = 0; at < encoded.size(); at += 76)
        lines += encoded.substr(at, 76) + "\n";
    return lines;
}

/// Every letter "A" and every "+" and "/" written as a percent-escape, which a browser reads first.
std::string percentEscaped(const std::string& encoded) {
    std::string escaped;
    for (const char c : encoded)
        escaped += c == 'A' ? "%41" : c == '+' ? "%2b" : c == '/' ? "%2F" : std::string(1, c);
    return escaped;
}

TEST_F(Generators, APictureGivenInlineIsMeasuredInEveryFormThatABrowserReads) {
    using namespace std::string_literals;
    const std::string png = ust::base64Encode(test::blackPng(20000, 20000));
    // Metadata fills the first 120 kilobytes, before the frame that declares 20000 by 20000 pixels.
    std::string jpeg = "\xFF\xD8"s;
    for (const char segment : {'\xE1', '\xE2'})
        jpeg += "\xFF"s + segment + "\xEA\x62" + std::string(60000, 'x');
    jpeg += "\xFF\xC0\x00\x11\x08\x4E\x20\x4E\x20\x03"s + std::string(9, '\1') + "\xFF\xD9";
    const std::pair<std::string, std::string> bombs[] = {
        {"image/png;base64", png},
        {"image/png;base64", inLines(png)},
        {"image/png;base64", percentEscaped(png)},
        {"image/png;BASE64", png},
        {"image/jpeg;base64", ust::base64Encode(jpeg)},
        {"image/jpeg;base64", inLines(ust::base64Encode(jpeg))},
    };
    // A small picture in the same forms is shown as it was given.
    const std::string small = ust::base64Encode(samplePng());
    for (const auto& [type, data] : bombs) {
        const BookFiles book = illustratedEpub("<p id='p1'>Text</p><img id='i1' alt='Inline map' src='data:" + type +
                                               "," + data + "'/><img id='i2' alt='Small' src='data:image/png;base64," +
                                               percentEscaped(inLines(small)) + "'/>");
        for (const int layout : {layout_Epub3, layout_Daisy202Fulltext, layout_SimplifiedLayout}) {
            ASSERT_TRUE(load("a.epub", book.zipped()));
            const std::string body = firstBody(layout);
            EXPECT_EQ(countOf(body, data.substr(0, 200)), 0u) << type << " " << layout;
            EXPECT_THAT(body, HasSubstr("Picture too large to show: Inline map")) << type << " " << layout;
            EXPECT_THAT(body, HasSubstr(R"(<img alt="Small" src="data:image/png;base64,)")) << type << " " << layout;
        }
    }
}

/// The numbers of the words "b1", "b2" and so on, in their order.
std::vector<int> blockNumbers(const std::string& words) {
    std::vector<int> numbers;
    std::istringstream stream(words);
    for (std::string word; stream >> word;) {
        if (word.size() > 1 && word[0] == 'b' && std::isdigit(static_cast<unsigned char>(word[1])))
            numbers.push_back(std::stoi(word.substr(1)));
    }
    return numbers;
}

TEST_F(Generators, EveryChapterIsCutAtItsBlocksWhateverItsMarkup) {
    constexpr int blocks = 200;
    const std::string words = " Words of a chapter that has no paragraphs at all.";
    const std::string cases[] = {
        numbered("<div id='b%'>b%" + words + "</div>", blocks),
        numbered("<figure><img src='picture.png' alt='Figure'/><figcaption id='b%'>b%" + words +
                     "</figcaption></figure>",
                 blocks),
        "<section>" + numbered("<blockquote id='b%'>b%" + words + "</blockquote>", blocks) + "</section>",
        "<div><ol>" + numbered("<li id='b%'>b%" + words + "</li>", blocks) + "</ol></div>",
        "<table>" + numbered("<tr><td id='b%'>b%" + words + "</td><td>Cell</td></tr>", blocks) + "</table>",
        numbered("<h5 id='b%'>b%" + words + "</h5>", blocks),
        // Nothing but inline elements: the page ends at one of them, later.
        "<div>" + numbered("<span id='b%'>b%" + words + "</span>", blocks) + "</div>",
    };
    std::vector<int> all(blocks);
    std::iota(all.begin(), all.end(), 1);
    for (const std::string& chapter : cases) {
        ASSERT_TRUE(load("a.epub", illustratedEpub(chapter).zipped()));
        ust::Document& document = *ust::Conductor::instance().document();
        // Without words of their own, the pages of narrated books are smaller.
        const std::pair<std::shared_ptr<ust::SimpleHTMLGenerator>, std::size_t> generators[] = {
            {std::make_shared<ust::Epub3HTMLGenerator>(), 20000},
            {std::make_shared<ust::Daisy202FulltextHTMLGenerator>(), 3000},
        };
        for (const auto& [generator, pageSize] : generators) {
            generator->markWords = true;
            generator->documentMaxSize = pageSize;
            generator->attach(document);
            EXPECT_GT(generator->pages().size(), 3u) << pageSize << chapter.substr(0, 40);
            std::string shown;
            for (std::size_t page = 0; page < generator->pages().size(); ++page) {
                const std::string body = generator->pageBody(page);
                EXPECT_LT(body.size(), 2 * pageSize + 4096) << pageSize << chapter.substr(0, 40);
                shown += wordsOf(body) + " ";
            }
            EXPECT_EQ(blockNumbers(shown), all) << pageSize << chapter.substr(0, 40);
            generator->detach();
        }
    }
}

TEST_F(Generators, AChapterOfOneLongPreformattedTextIsCutAtItsLineBreaks) {
    // Far longer than a page once its words are marked, with no element in it, and a blank line after each line: given
    // in pieces, each a text of its own, and short enough to stay one text.
    for (const auto& [lines, pageSize] : {std::pair{7000, 300'000}, {2000, 100'000}}) {
        const std::string listing = numbered("b% is a line of the listing, in words\n\n", lines);
        std::vector<int> all(lines);
        std::iota(all.begin(), all.end(), 1);
        ASSERT_TRUE(load("a.epub", illustratedEpub("<pre>" + listing + "</pre>").zipped()));
        const auto generator = std::make_shared<ust::Epub3HTMLGenerator>();
        generator->markWords = true;
        generator->documentMaxSize = pageSize;
        generator->attach(*ust::Conductor::instance().document());
        EXPECT_GT(generator->pages().size(), 3u);
        std::string shown;
        std::string written;
        for (std::size_t page = 0; page < generator->pages().size(); ++page) {
            const std::string body = generator->pageBody(page);
            EXPECT_LT(body.size(), 2u * pageSize);
            // Each page holds whole lines, in the element that it closes and the next page opens again.
            const std::string words = wordsOf(body);
            EXPECT_TRUE(words.size() > 1 && words[0] == 'b' && std::isdigit(static_cast<unsigned char>(words[1])))
                << words.substr(0, 40);
            EXPECT_THAT(body, AllOf(StartsWith("<pre"), EndsWith("</pre>")));
            shown += words + " ";
            written += std::regex_replace(body, std::regex("<[^>]*>"), "");
        }
        EXPECT_EQ(blockNumbers(shown), all);
        EXPECT_TRUE(written == listing) << lines << ": " << written.size() << " of " << listing.size() << " bytes";
        generator->detach();
    }
}

TEST_F(Generators, APreformattedTextKeepsItsLineEndsWithOrWithoutItsWordsMarked) {
    // Each line a paragraph of its own, the line break after it no part of its sentence, nor of a word where it ends a
    // sentence, follows a space or stands alone on a blank line; and the words after an inline element keep theirs.
    const std::string lines = "שורה ראשונה עם Genesis\n\nשורה שנייה. ועוד משפט.\n  indented line \n";
    const std::string prose = "<p>One. Two  three.</p><pre>" + lines + "<b>bold</b> after\nthe last line</pre>";
    const std::vector<std::string> shownLines = {"שורה ראשונה עם Genesis\n", "\n",           "שורה שנייה. ועוד משפט.\n",
                                                 "  indented line \n",       "bold after\n", "the last line"};
    const std::tuple<std::string, std::string, int, int> books[] = {
        {"a.epub", illustratedEpub(prose).zipped(), layout_Epub3, layout_Epub3_NoWords},
        {"b.html", xhtmlOf(prose), layout_SimplifiedLayout, layout_Simplified_NoWords},
        {"c.xml", dtbookOf("C", prose), layout_SimplifiedLayout, layout_Simplified_NoWords},
    };
    for (const auto& [name, book, withWords, withoutWords] : books) {
        ASSERT_TRUE(load(name, book));
        for (const int layout : {withWords, withoutWords}) {
            const std::string body = firstBody(layout);
            const std::string page = body.substr(0, body.find("<hr class=\"nextDocument\""));
            const std::string shown = std::regex_replace(page, std::regex("<[^>]*>"), "");
            EXPECT_THAT(shown, HasSubstr("One. Two three.")) << name << " " << layout << " " << body;
            EXPECT_THAT(shown, HasSubstr(lines + "bold after\nthe last line")) << name << " " << layout << " " << body;
            // The page's paragraphs after the one of prose.
            Texts paragraphs;
            const std::regex paragraph(R"(<[a-z]+ id="[^"]*" class="paragraph">)");
            for (std::sregex_token_iterator at(page.begin(), page.end(), paragraph, -1), end; at != end; ++at)
                paragraphs.push_back(std::regex_replace(at->str(), std::regex("<[^>]*>"), ""));
            ASSERT_THAT(paragraphs, SizeIs(shownLines.size() + 2)) << name << " " << layout << " " << body;
            EXPECT_EQ(Texts(paragraphs.begin() + 2, paragraphs.end()), shownLines) << name << " " << layout;
        }
    }
}

TEST_F(Generators, AFiveMegabyteChapterOfDivisionsOrFiguresIsCutLikeOneOfParagraphs) {
    constexpr std::size_t pageSize = 2'000'000;
    const std::string words(500, 'w');
    for (const std::string& block : {"<div>" + words + "</div>", "<figure><img src='picture.png' alt='Figure'/>"
                                                                 "<figcaption>" +
                                                                     words + "</figcaption></figure>"}) {
        std::string chapter;
        while (chapter.size() < (5 << 20))
            chapter += block;
        ASSERT_TRUE(load("a.epub", illustratedEpub(chapter).zipped()));
        ust_reader_textSettings_setLayoutOption(layoutOption_DocumentMaxSize, std::to_string(pageSize).c_str());
        host.layOut(layout_Epub3);
        const Texts bodies = host.bodies();
        EXPECT_GT(bodies.size(), 2u) << block;
        for (const std::string& body : bodies)
            EXPECT_LT(body.size(), pageSize + (64 << 10)) << block;
    }
}

TEST_F(Generators, EpubFollowsAListOfSixPrintPagesAcrossChapters) {
    for (const int listed : {5, 6}) {
        ASSERT_TRUE(load(Epub{.chapters = {numbered("<p id='n%'>n%</p><p>a</p><p>b</p>", 6), "<p>end</p>"},
                              .pages = numbered("<li><a href='ch1.xhtml#n%'>%</a></li>", listed)}));
        if (listed == 6)
            EXPECT_THAT(pageWords(), ElementsAre("n1 a b n2 a b", "n3 a b n4 a b", "n5 a b n6 a b end"));
        else
            EXPECT_THAT(pageWords(), ElementsAre(StartsWith("n1"), "end"));
    }
}

TEST_F(Generators, APageThatShowsChaptersWhichShareIdsNamesEachOfItsElementsByAnIdOfItsOwn) {
    // Narration puts short chapters on one page, and so does a list of print pages.
    const std::pair<const char*, BookFiles> books[] = {
        {"narrated", talkingBook(3).epub3()},
        {"print pages", Epub{.chapters = {"<p id='p1'>First 1</p><p>a</p><p id='p2'>First 2</p>",
                                          numbered("<p id='p%'>Second %</p>", 5)},
                             .pages = numbered("<li><a href='ch1.xhtml#p%'>%</a></li>", 2) +
                                      numbered("<li><a href='ch2.xhtml#p%'>%</a></li>", 5)}
                            .files()},
    };
    for (const auto& [label, files] : books) {
        ASSERT_TRUE(load("a.epub", files.zipped())) << label;
        host.layOut();
        const std::string firstPage = host.body();
        ASSERT_NE(firstPage.find("section=\"ch2.xhtml\""), std::string::npos) << label;
        const std::regex idAttribute(" id=\"([^\"]*)\"");
        std::map<std::string, int> ids;
        for (std::sregex_iterator id(firstPage.begin(), firstPage.end(), idAttribute), end; id != end; ++id)
            ++ids[(*id)[1]];
        EXPECT_THAT(ids, testing::Each(testing::Pair(testing::_, 1))) << label;

        // The mark of a bookmark, which is put where the highlight would go, lands in the text's own chapter.
        for (unsigned uid = 1; host.body() == firstPage; ++uid) {
            const std::string file = ust_reader_position_getTextFile();
            ASSERT_TRUE(ust_reader_bookmark_add(uid));
            host.takeCalls();
            runCommand({"ust_documentReady"});
            bool isMarked = false;
            for (const Texts& call : host.takeCalls()) {
                if (call.size() < 4 || call[0] != "showBookmark" || call[3] != std::to_string(uid))
                    continue;
                const std::size_t at = firstPage.find(" id=\"" + call[1] + "\"");
                ASSERT_NE(at, std::string::npos) << label << " " << call[1];
                const std::string tag = firstPage.substr(at, firstPage.find('>', at) - at);
                EXPECT_THAT(tag, HasSubstr("section=\"" + file + "\"")) << label << " " << call[1];
                isMarked = true;
            }
            EXPECT_TRUE(isMarked) << label << " " << uid;
            if (!ust_reader_navigation_nextOfMode(nav_EngineDefault))
                break;
        }
    }
}

TEST_F(Generators, EpubLiftsSectionsOnlyWhereTheOrderStays) {
    const std::pair<const char*, const char*> cases[] = {
        {"<section><section><section/></section><section/></section>",
         "<section></section><section></section><section></section><section></section>"},
        {"<section><section><section/></section><hr/></section>",
         "<section><section><section></section></section><hr></hr></section>"},
        {"<section><div><section/></div></section>", "<section><div><section></section></div></section>"},
    };
    for (const auto& [source, written] : cases) {
        ASSERT_TRUE(load(Epub{.chapters = {source + std::string("<p>Text</p>")}}));
        EXPECT_THAT(firstBody(layout_Epub3), StartsWith(written));
    }
}

TEST_F(Generators, EpubFormulasKeepTheirBracketsAndLines) {
    ASSERT_TRUE(load(Epub{.chapters = {"<p><math display='block' class='own'><mfenced open='[' close=']'><mi>a</mi>"
                                       "</mfenced><mfrac linethickness='0' onclick='x()'><mi>n</mi><mi>k</mi></mfrac>"
                                       "</math></p>"}}));
    EXPECT_THAT(firstBody(layout_Epub3),
                AllOf(HasSubstr(R"(class="mathCode"section = "ch1.xhtml" display="block">)"),
                      HasSubstr(R"(<mfenced open="[" close="]"><mi>a</mi></mfenced><mfrac linethickness="0">)"),
                      Not(HasSubstr("own")), Not(HasSubstr("onclick"))));
}

TEST_F(Generators, EpubTellsLinksApart) {
    const std::pair<const char*, const char*> cases[] = {
        {"#here",
         R"(class="ust_internalLink" section="ch1.xhtml" target_id="here" target_section="ch1.xhtml" alt="Go">)"},
        {"ch2.xhtml#there", R"(target_id="there" target_section="ch2.xhtml")"},
        {"ch2.xhtml", R"(target_id="there" target_section="ch2.xhtml")"},
        {"../OEBPS/ch2.xhtml#there", R"(target_id="there" target_section="ch2.xhtml")"},
        {"../../OEBPS/ch2.xhtml#there", R"(target_id="there" target_section="ch2.xhtml")"},
        {"/OEBPS/ch2.xhtml#there", R"(target_id="there" target_section="ch2.xhtml")"},
        {"ch2.xhtml#nowhere", R"(class="ust_ignoreLink")"},
        {"nav.xhtml", R"(class="ust_navigationLink")"},
        {"https://example.org/?a&amp;b",
         R"(class="ust_externalLink" section="ch1.xhtml" link="https://example.org/?a&amp;b")"},
    };
    for (const auto& [href, written] : cases) {
        ASSERT_TRUE(load(Epub{
            .chapters = {"<p id='here'><a href='" + std::string(href) + "'>Go</a></p>", "<p id='there'>There</p>"}}));
        EXPECT_THAT(firstBody(), HasSubstr(written));
    }
}

TEST_F(Generators, APictureOutsideTheBookGetsAnEmptySource) {
    const auto secret = folder.write("secret.png", "secret");
    for (const std::string& address :
         {std::string("../secret.png"), std::string("%2e%2e/secret.png"), secret.string(), "file://" + secret.string(),
          std::string("simpleHTMLGenerator/document_0.html")}) {
        ASSERT_TRUE(load("book/a.html", xhtmlOf("<p>Text</p><img alt='A' src='" + address + "'/>")));
        EXPECT_THAT(firstBody(), HasSubstr(R"(<img alt="A" src=""/>)")) << address;
    }
}

TEST_F(Generators, SimpleLayoutTakesNoCodeFromTheBook) {
    ASSERT_TRUE(load("a.html", xhtmlOf(R"(
        <p override-container-type='script' override-paragraph-type='p onclick=x'>Override</p>
        <p class='mathAlt' original='&lt;script>x&lt;/script>&lt;img src=x onerror=x>&lt;img src=x '>Formula</p>
        <ul list-type='iframe' style='background: url(http://example.org/)'><li list-start='"onx="'>Item</li></ul>
        <object data='http://example.org/' onload='x' name='body'>Object</object>)")));
    const std::string body = firstBody();
    for (const char* code :
         {"<script", "<iframe", "onclick=x", "onerror", "<img src", "onload", "\"onx", "example.org", "name="})
        EXPECT_THAT(body, Not(HasSubstr(code)));
    EXPECT_THAT(wordsOf(body), AllOf(HasSubstr("Override"), HasSubstr("Item")));
}

TEST(SafeMarkup, SeesThroughDisguises) {
    for (const char* address :
         {"javascript:x", " JavaScript:x", "java\tscript:x", "\x01javascript:x", "data:text/html,x"})
        EXPECT_TRUE(ust::isScriptAddress(address)) << address;
    EXPECT_FALSE(ust::isScriptAddress("javascript.xhtml#a:b"));
}

TEST(SafeMarkup, AStyleMayReferOnlyToElementsOfThePageInAnyFormThatCssAllows) {
    for (const char* style : {
             "fill:url(#shade);color:rgb(1,2,3)",
             "fill: url( #shade )",
             "fill:URL(\t#shade\n)",
             "url(\"#a\")",
             "clip-path: url( '#a' ) ; fill: Url(#b)",
             "marker-end:url(#a.b-c_d:e)",
             "color:red",
         })
        EXPECT_TRUE(ust::isSelfContainedStyle(style)) << style;
    for (const char* style : {
             "background:URL(x)",
             "background:url( x )",
             "background:url( http://example.org/x )",
             "background:url( \"http://example.org/x\" )",
             "background:url('file:///etc/passwd')",
             "background:url( javascript:x )",
             "background:url(data:image/png;base64,AA)",
             "background:url(/**/http://example.org/x)",
             "background:url( /*#a*/ '#a' )",
             "fill:url(#a) url(x)",
             "fill:url(#a\\)",
             "fill:url(\"#a\" x)",
             "fill:url(#a",
             "fill:url( \"#a)",
             "fill:url('#a\")",
             "fill:url(#a b)",
             "fill:url(#)",
             "fill:url(#a(b))",
             "background:\\75rl(x)",
             "content:-webkit-image-set('x' 1x)",
             "content:src(x)",
             "fill:uurl(#a)rl(x)",
         })
        EXPECT_FALSE(ust::isSelfContainedStyle(style)) << style;
}

TEST(PageIds, AStyleRefersToAnElementThatAnotherFileSharesTheIdOfByItsIdOnThePage) {
    ust::PageIds ids;
    const std::string first = "a.xhtml";
    const std::string second = "b c.xhtml";
    ids.claim(first, "g");
    ids.claim(second, "g");
    const ust::PageIdsInUse onPage = ust::PageIdsInUse::reading(ids);
    for (const auto& [style, written] : {
             std::pair{"fill: url( #g ) ; stroke: URL('#g')",
                       "fill: url(\"#b%20c.xhtml#g\") ; stroke: url(\"#b%20c.xhtml#g\")"},
             {"fill:url(#other)", "fill:url(#other)"},
         })
        EXPECT_EQ(onPage.referring(second, "style", style), written) << style;
    EXPECT_EQ(onPage.referring(first, "style", "fill: url( #g )"), "fill: url( #g )");
}

TEST_F(Generators, TextThatStartsWithoutAHeadingIsNamedInTheListButStaysTextOnThePage) {
    // As a pasted text is kept: all in one paragraph.
    ASSERT_TRUE(load("pasted.html", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html><body><p>First line.\nSecond "
                                    "line.</p></body></html>"));
    EXPECT_THAT(headings(), ElementsAre("1:First line. Second line."));
    host.layOut();
    ASSERT_THAT(host.bodies(), SizeIs(1));
    EXPECT_THAT(host.bodies()[0], Not(HasSubstr("<h1")));
    EXPECT_THAT(host.bodies()[0], StartsWith("<div "));
}

TEST_F(Generators, ADaisyTextStandsApartFromTheNextOnlyWhereTheBookPutsWhiteSpaceBetweenThem) {
    // The loader puts a space after every text, which positions count, as other devices do. The book's white space
    // stands within a text's element or after it, and a block's start and end part words as it does.
    TalkingBook book{.chapters = {{.phrases = std::vector<TalkingBook::Phrase>(10, {"Phrase"})}}};
    BookFiles files = book.daisy202();
    files["text.html"] = xhtmlOf(
        "<h1 id='p1'>Words</h1><div><span id='p2'>Tales and </span><em id='p3'>Other Stories</em><span id='p4'>, two"
        "</span> <em id='p5'>black</em><span id='p6'> stones, un</span><em id='p7'>usual</em><span id='p8'>ly</span>"
        "<div><span id='p9'>more</span></div><span id='p10'>again.</span></div>");
    ASSERT_TRUE(load("a.zip", files.zipped()));
    EXPECT_THAT(texts(), ElementsAre("Words", "Tales and", "Other Stories", ", two", "black", "stones, un", "usual",
                                     "ly", "more", "again."));
    for (const ust::Text* text : ust::Conductor::instance().document()->textIndex)
        EXPECT_THAT(text->content, EndsWith(" ")) << text->content;
    EXPECT_THAT(firstBody(layout_Daisy202Fulltext),
                AllOf(HasSubstr(">Words </h1>"), HasSubstr(">Tales and </span>"), HasSubstr(">Other Stories</em>"),
                      HasSubstr(">, two </span>"), HasSubstr(">black </em>"), HasSubstr(">stones, un</span>"),
                      HasSubstr(">usual</em>"), HasSubstr(">ly </span>"), HasSubstr(">more </span>")));
    EXPECT_THAT(
        firstBody(layout_Simplified_NoWords),
        AllOf(HasSubstr(">Other Stories</span>"), HasSubstr(">stones, un</span>"), HasSubstr(">black </span>")));
    // The sentence as it is read out and shown where it is found, which a block's start or end begins.
    for (const auto& [found, before] :
         {std::pair{"usual", "Tales and Other Stories, two black stones, un"}, {"more", ""}, {"again", ""}}) {
        ASSERT_TRUE(ust_reader_search_exactIgnoreCase(found));
        ASSERT_EQ(ust_reader_search_getCount(), 1u) << found;
        EXPECT_STREQ(ust_reader_search_getSentenceBefore(0), before) << found;
    }
}

TEST_F(Generators, ADaisyTextThatBeginsABlockBeginsItsSentenceAsAHeadingDoes) {
    // A heading and the paragraph after it, a paragraph that inline elements cut, the lines of a poem, each a block
    // of its own, and a formula within a sentence. Without clips the book is text alone, whose page marks sentences.
    TalkingBook book{.chapters = {{.phrases = std::vector<TalkingBook::Phrase>(9, {"Phrase", 0})}}};
    BookFiles files = book.daisy202();
    files["text.html"] = xhtmlOf(
        "<h1 id='p1'>Words</h1>\n<p><span id='p2'>Tales and </span><em id='p3'>Other Stories</em><span id='p4'>, "
        "told</span></p><div class='line'><a id='p5' href='#p5'>A line</a></div><div class='line'><span id='p6'>and "
        "the next</span></div><h2><span id='p7'>Sums</span></h2><p><span id='p8'>Let </span><math><mi>x</mi></math>"
        "<span id='p9'> be one</span></p>");
    ASSERT_TRUE(load("a.zip", files.zipped()));
    // As it is read out and shown where it is found, and as the whole sentence at the place found.
    for (const auto& [found, before, sentence] : {std::tuple{"Words", "", "Words"},
                                                  {"Tales", "", "Tales and Other Stories, told"},
                                                  {"told", "Tales and Other Stories", "Tales and Other Stories, told"},
                                                  {"the next", "", "and the next"},
                                                  {"Sums", "", "Sums"},
                                                  {"be one", "Let ", "Let be one"}}) {
        ASSERT_TRUE(ust_reader_search_exactIgnoreCase(found));
        ASSERT_EQ(ust_reader_search_getCount(), 1u) << found;
        EXPECT_STREQ(ust_reader_search_getSentenceBefore(0), before) << found;
        ASSERT_TRUE(ust_reader_search_navigateTo(0));
        EXPECT_STREQ(ust_reader_currenttext_getSentence(), sentence) << found;
    }
    // On the page a sentence in pieces lists them, and a text that begins a block runs on from none before it.
    for (const int layout : {layout_Epub3_NoWords, layout_Simplified_NoWords}) {
        const std::string body = firstBody(layout);
        EXPECT_EQ(countOf(body, "data-pieces"), 5u) << layout;
        EXPECT_THAT(body, HasSubstr(R"(class="sentence">Words </span>)")) << layout;
    }
    EXPECT_THAT(firstBody(layout_Simplified_NoWords),
                AllOf(testing::ContainsRegex(R"(id="p3"[^>]*data-runs-on)"),
                      Not(testing::ContainsRegex(R"(id="p[12678]"[^>]*data-runs-on)"))));
}

TEST_F(Generators, NarratedDaisyIsCutAtHeadingsAndNumbersItsParagraphsThrough) {
    BookFiles files = talkingBook(21).daisy202();
    files["text.html"] = xhtmlOf(numbered("<p id='p%' onclick='x' lang='en'>Phrase</p>", 21) +
                                 "<h1 id='p22'>Second</h1><p>Unspoken<br/></p><script>code</script>");
    ASSERT_TRUE(load("a.zip", files.zipped()));
    host.layOut();
    EXPECT_THAT(host.bodies(),
                ElementsAre(StartsWith(R"(<p id="p1" class="text" section="text.html" parSync="0" lang="en" >Phrase)"),
                            StartsWith(R"(<h1 id="p22" class="text" section="text.html" parSync="21" >Second </h1>)"
                                       R"(<p parSync="22"><br></p><hr)")));
}

TEST_F(Generators, EveryPageOfABookNarratedInPartIsShownWhereItsTextIsReadAndTheTextLit) {
    // Each chapter fills a page of its own, and those without narration have no ids, as in such books.
    TalkingBook book = talkingBook(22);
    book.chapters.push_back(book.chapters[0]);
    book.chapters.push_back(book.chapters[1]);
    book.chapters[1].narrated = book.chapters[3].narrated = false;
    ASSERT_TRUE(load("a.epub", book.epub3().zipped()));
    for (const bool speechInPlace : {false, true}) {
        ust_reader_load_setReplaceMp3WithTTS(speechInPlace);
        host.layOut();
        ASSERT_TRUE(ust_reader_relativeposition_navigateTo(0));
        for (const bool forward : {true, false}) {
            std::set<std::string> shown;
            int lit = 0;
            do {
                std::string highlighted;
                for (const Texts& call : host.takeCalls()) {
                    if (call.size() == 2 && call[0] == "highlightId")
                        highlighted = call[1];
                }
                const std::string text = ust_reader_currenttext_get();
                const std::string page = host.body();
                shown.insert(host.loads().back());
                // The page shows the text, and its element is the one lit.
                EXPECT_THAT(page, HasSubstr(">" + text)) << speechInPlace << forward;
                if (!highlighted.empty()) {
                    ++lit;
                    EXPECT_THAT(page, HasSubstr(" id=\"" + highlighted + "\"")) << speechInPlace << forward << text;
                }
            } while (forward ? ust_reader_navigation_nextOfMode(nav_EngineDefault)
                             : ust_reader_navigation_prevOfMode(nav_EngineDefault));
            EXPECT_EQ(shown.size(), 4u) << speechInPlace << forward;
            EXPECT_GT(lit, 80) << speechInPlace << forward;
        }
    }
}

TEST_F(Generators, AnAudioBookIsShownAsItsCoverOrItsContents) {
    TalkingBook book{.chapters = {{{{"One &amp; all"}, {"7", 1, true}}}, {{{"Two"}}}}};
    ASSERT_TRUE(load("a.zip", book.daisy202().zipped()));
    EXPECT_THAT(firstBody(), AllOf(HasSubstr(R"(<img class="thumbnail" />)"), Not(HasSubstr("End of Book"))));
    EXPECT_THAT(firstBody(layout_SimpleAudioBook),
                StartsWith(R"(<h1 class="title" id="p1" section="text.html">One &amp; all</h1>
<div class="page_div"><span class="page_span" id="p2" section="text.html">7</span>
</div><h1 class="heading_level_1" id="p3" section="text.html">Two</h1>)"));
}

TEST_F(Generators, ABookWithoutTextGetsATitlePage) {
    const auto document = std::make_shared<ust::Document>();
    document->items.makeChild<ust::Audio>(document->makeMainSeq(document->addSection("sound"))).clipEnd = 1;
    document->calcTotals();
    document->detectDocumentType();
    ust::Conductor::instance().setDocument(document);

    ASSERT_THAT(document->sections, SizeIs(2));
    EXPECT_EQ(document->sections[1].index, 1u);
    EXPECT_THAT(fetchResource(document->sections[0].manifestItem->guid),
                HasSubstr("<body><h1 class='title' id='titlepage_gen_title_id'></h1>"));
    EXPECT_THAT(firstBody(), HasSubstr("thumbnail"));
}

} // namespace

TEST_F(Generators, AReferenceResolvesWithinTheContainerAsAnAddressDoes) {
    const std::string encoded = ust::base64Encode(samplePng());
    for (const char* address : {"../../../../media/imgs/monastery.png", "/media/imgs/monastery.png",
                                "../media/imgs/monastery.png", "/OEBPS/../media/imgs/monastery.png"}) {
        BookFiles book = illustratedEpub(std::string("<p>Abbey</p><img alt='Abbey' src='") + address + "'/>");
        book["media/imgs/monastery.png"] = samplePng();
        for (const bool zipped : {true, false}) {
            if (zipped) {
                ASSERT_TRUE(load("a.epub", book.zipped()));
            } else {
                std::filesystem::remove_all(folder / "unpacked");
                book.writeTo(folder / "unpacked");
                ASSERT_TRUE(ust_reader_load_epub_folder((folder / "unpacked").c_str()));
            }
            for (const int layout : {layout_Epub3, layout_SimplifiedLayout})
                EXPECT_THAT(firstBody(layout), HasSubstr("base64," + encoded))
                    << address << " " << zipped << " " << layout;
        }
    }
}
TEST_F(Generators, ADrawingsTitleAndDescriptionNameItOnThePageAsTextAloneAndAreNoWordsOfTheBook) {
    const std::string drawing =
        "<svg xmlns='http://www.w3.org/2000/svg' role='img' aria-labelledby='t'><title id='t'>A map <tspan "
        "onclick='ran=1'>of the</tspan> &lt;img src=x onerror=ran=1&gt; river</title><desc>A blue "
        "<script>ran=1</script>line</desc><text>Drawn words</text><rect width='4' height='4'/></svg>";
    ASSERT_TRUE(load(Epub{.chapters = {"<p>Before.</p>" + drawing + "<p>After.</p>"}}));
    // Only words that the page shows are read, lit and found; the words that a drawing shows are among them.
    EXPECT_THAT(texts(), ElementsAre("Before.", "Drawn words", "After."));
    for (const auto& [word, hits] : {std::pair{"river", 0u}, {"blue", 0u}, {"drawn", 1u}}) {
        ASSERT_TRUE(ust_reader_search_exactIgnoreCase(word));
        EXPECT_EQ(ust_reader_search_getCount(), hits) << word;
    }
    for (const int layout : {layout_Epub3, layout_Daisy202Fulltext}) {
        const std::string body = firstBody(layout);
        EXPECT_THAT(body, AllOf(HasSubstr(R"(<title id="t")"),
                                HasSubstr(">A map of the &lt;img src=x onerror=ran=1&gt; river</title>")))
            << layout;
        EXPECT_THAT(body, HasSubstr(">A blue line</desc>")) << layout;
        for (const char* code : {"<tspan", "onclick", "<script", "<img"})
            EXPECT_THAT(body, Not(HasSubstr(code))) << layout;
    }
    // A drawing's title names the heading that it stands in, as a picture's description does.
    ASSERT_TRUE(load("a.html", xhtmlOf("<h1>One</h1>" + drawing +
                                       "<h2><svg xmlns='http://www.w3.org/2000/svg'>"
                                       "<title>A drawn heading</title><desc>Not this</desc></svg></h2>")));
    EXPECT_THAT(headings(), ElementsAre("1:One", "2:A drawn heading"));
    // Outside a drawing, a title is no name of anything, and shows its words.
    ASSERT_TRUE(load(Epub{.chapters = {"<p>Before.</p><title>Shown</title>"}}));
    EXPECT_THAT(texts(), ElementsAre("Before.", "Shown"));
    EXPECT_THAT(firstBody(layout_Epub3), Not(HasSubstr("<title")));
}
TEST_F(Generators, AnHtmlFileShowsItsDrawingsAsAnEpubDoesAndAHeadingHoldsWhatStandsInIt) {
    folder.write("picture.png", samplePng());
    const std::string drawing =
        "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='40' onload='ran=1'><title>A map</title><defs>"
        "<linearGradient id='shade'/></defs><rect style='fill: url( #shade )' width='40' height='40'/>"
        "<text>Drawn words</text><image href='picture.png'/><script>ran=1</script></svg>";
    ASSERT_TRUE(load("a.html", xhtmlOf("<h1>One</h1><p>Before.</p><p>" + drawing +
                                       "</p><h2>Chapter <em>two</em></h2><h2><svg xmlns='http://www.w3.org/2000/svg'>"
                                       "<title>A drawn heading</title><rect width='4' height='4'/></svg></h2>"
                                       "<h2><img src='picture.png' alt='A pictured heading'/></h2><p>After.</p>")));
    // The words that are read stay as they were: those that the drawing draws, and each heading's.
    EXPECT_THAT(texts(), ElementsAre("One", "Before.", "Drawn words", "Chapter", "two", "A drawn heading",
                                     "A pictured heading", "After."));
    EXPECT_THAT(headings(), ElementsAre("1:One", "2:Chapter two", "2:A drawn heading", "2:A pictured heading"));
    const std::string picture = "data:image;base64," + ust::base64Encode(samplePng());
    for (const int layout : {layout_SimplifiedLayout, layout_Simplified_NoWords}) {
        const std::string body = firstBody(layout);
        // Drawn whole, with its paint and its picture, and under the id of its text.
        EXPECT_THAT(body,
                    AllOf(HasSubstr(R"(<p><svg id="*"  xmlns="http://www.w3.org/2000/svg")"),
                          HasSubstr(R"(<lineargradient id="shade" >)"), HasSubstr(R"x(style="fill: url( #shade )")x"),
                          HasSubstr("<text>Drawn words</text>"), HasSubstr("<image href=\"" + picture)))
            << layout;
        for (const char* code : {"onload", "<script", "ran=1", R"(inner="svg")", R"(inner="lineargradient")"})
            EXPECT_THAT(body, Not(HasSubstr(code))) << layout;
        // What stands in a heading is within its element, and names it.
        Texts headings;
        for (std::size_t at = body.find("<h2 "); at != std::string::npos; at = body.find("<h2 ", at + 1))
            headings.push_back(body.substr(at, body.find("</h2>", at) - at));
        ASSERT_THAT(headings, SizeIs(3)) << layout;
        EXPECT_THAT(headings[0], AllOf(HasSubstr("Chapter"), HasSubstr(R"(inner="em">)"), HasSubstr("two"))) << layout;
        EXPECT_THAT(headings[1], AllOf(HasSubstr("<title>A drawn heading</title>"),
                                       HasSubstr(R"(</rect></svg><span class="alttext">)")))
            << layout;
        EXPECT_THAT(headings[2],
                    HasSubstr(R"(class="img_span"><img alt="A pictured heading" src="" data-picture-of="1")"
                              R"(/><span class="alttext">)"))
            << layout;
        const auto spoken = [](const std::string& heading) {
            return wordsOf(heading.substr(heading.find(R"(<span class="alttext">)")));
        };
        EXPECT_EQ(spoken(headings[1]), "A drawn heading") << layout;
        EXPECT_EQ(spoken(headings[2]), "A pictured heading") << layout;
    }
}

TEST_F(Generators, ATableOfEveryFormatIsShownAsATableWithItsHeadersAndEachCellsWordsApart) {
    const std::string table = "<table dir='rtl'><caption>Marks</caption><tr><th>שם</th><th>Score</th></tr>"
                              "<tr><td>Dana</td><td><p>Ten</p><p>Eleven</p></td></tr>"
                              "<tr><td colspan='2'>Both</td></tr></table><p>After.</p>";
    const std::pair<std::string, int> books[] = {{"a.html", layout_Simplified_NoWords},
                                                 {"b.xml", layout_Simplified_NoWords},
                                                 {"book.epub", layout_Epub3_NoWords}};
    for (const auto& [name, layout] : books) {
        if (name == "a.html")
            ASSERT_TRUE(load(name, xhtmlOf(table)));
        else if (name == "b.xml")
            ASSERT_TRUE(load(name, dtbookOf("B", table)));
        else
            ASSERT_TRUE(load(Epub{.chapters = {table}}));
        EXPECT_THAT(texts(), testing::IsSupersetOf({"Marks", "שם", "Score", "Dana", "Ten", "Eleven", "Both"})) << name;
        const std::string body = firstBody(layout);
        EXPECT_THAT(body, testing::ContainsRegex("<table[^>]*>(<tbody>)?<caption[^>]*>.*Marks.*</caption><tr[^>]*>"
                                                 "<th[^>]*>.*שם.*</th><th[^>]*>.*Score.*</th></tr>"))
            << name;
        EXPECT_THAT(body, testing::ContainsRegex("<td[^>]*>.*Dana.*</td><td[^>]*>.*Ten.*Eleven.*</td></tr><tr[^>]*>"
                                                 "<td[^>]*colspan=\"2\"[^>]*>.*Both.*</td></tr></table>.*After"))
            << name;
        EXPECT_EQ(countOf(body, "<t"), countOf(body, "</t")) << name;
        EXPECT_EQ(pageWords(layout).front(), "Marks שם Score Dana Ten Eleven Both After.") << name;
    }
}

TEST_F(Generators, ATablesCellsKeepTheirPlaceAcrossPagesAndWithinLists) {
    const std::string words = " word word word word word word word word word word word word word word word word.";
    std::string rows;
    for (int row = 0; row < 3000; ++row)
        rows += "<tr><th>Row " + std::to_string(row) + "</th><td>" + words + "</td></tr>";
    ASSERT_TRUE(load("a.html", xhtmlOf("<ul><li>Item<table>" + rows + "</table></li><li>Next</li></ul><p>End.</p>")));
    host.layOut(layout_Simplified_NoWords);
    const Texts bodies = host.bodies();
    ASSERT_THAT(bodies.size(), testing::Gt(1u));
    for (const std::string& body : bodies) {
        // Every page that a table goes on opens it again and closes what it opened.
        EXPECT_EQ(countOf(body, "<table"), countOf(body, "</table>"));
        EXPECT_EQ(countOf(body, "<tr"), countOf(body, "</tr>"));
        EXPECT_EQ(countOf(body, "<th"), countOf(body, "</th>"));
        EXPECT_EQ(countOf(body, "<li"), countOf(body, "</li>"));
    }
    EXPECT_THAT(bodies.back(), testing::ContainsRegex("</table></li><li[^>]*>.*Next.*</li></ul>.*End"));
}

TEST_F(Generators, TextsStandApartOnlyWhereTheBookPutsWhiteSpaceBetweenThem) {
    // Marks after an inline element, a word that inline elements cut, texts of scripts written without spaces, a
    // line break, and formulas in their sentence.
    const std::string words = "<p>Tales and <i>Other Stories</i>.\u201d Two <em>black </em>stones , un<i>usual</i>ly "
                              "<a href='#n'>here</a>; see <span>it</span>.</p><p id='n'>\u4e2d\u6587<b>\u6c49\u5b57"
                              "</b>\u3002 \u0e44\u0e17\u0e22<i>\u0e20\u0e32\u0e29\u0e32</i>\u0e44\u0e17\u0e22"
                              "</p><p dir='rtl'>\u05e9\u05dc\u05d5\u05dd <b>\u05e2\u05d5\u05dc\u05dd</b>.</p>"
                              "<p>Roses<br/><b>bloom</b></p>";
    const std::string formulas = "<p>Of size <math><mi>n</mi></math>. Then <math><mi>b</mi></math>, with "
                                 "<math><mi>c</mi></math> too</p>";
    const std::string shown = "Tales and Other Stories.\u201d Two black stones , unusually here; see it. "
                              "\u4e2d\u6587\u6c49\u5b57\u3002 \u0e44\u0e17\u0e22\u0e20\u0e32\u0e29\u0e32"
                              "\u0e44\u0e17\u0e22 \u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd. Roses "
                              "bloom";
    // What the web view shows of a page: its words, white space made one, without the words of formulas that it hides.
    const auto shownText = [](std::string body) {
        body = body.substr(0, body.find("<hr class=\"nextDocument\""));
        body = std::regex_replace(body,
                                  std::regex(R"(<span[^>]*class="mathAlt"[^>]*>(<[^>]*>|[^<]+)*?</span></span>)"
                                             R"(</span>)"),
                                  "");
        // A block of its own, unlike a text that the page script runs on in the line before it, begins a line.
        std::string text;
        const std::regex tag("<[^>]*>");
        std::size_t at = 0;
        for (auto found = std::sregex_iterator(body.begin(), body.end(), tag); found != std::sregex_iterator();
             ++found) {
            const std::string markup = found->str();
            text += body.substr(at, found->position() - at);
            at = found->position() + found->length();
            const bool block = std::regex_search(markup, std::regex("^<(h[1-6]|p|div|br)\\b")) &&
                               !ust::contains(markup, "data-runs-on") && !ust::contains(markup, R"(class="paragraph")");
            text += block ? " " : "";
        }
        ust::normalizeWhitespace(text += body.substr(at), true);
        return text;
    };
    ASSERT_TRUE(load(Epub{.chapters = {words + formulas}}));
    for (const int layout : {layout_Epub3, layout_Epub3_NoWords, layout_SimplifiedLayout, layout_Simplified_NoWords})
        EXPECT_EQ(shownText(firstBody(layout)), shown + " Of size n. Then b, with c too") << layout;
    // The same in an HTML file, and in a DTBook, which has its own names for some inline elements.
    ASSERT_TRUE(load("a.html", xhtmlOf(words + formulas)));
    for (const int layout : {layout_SimplifiedLayout, layout_Simplified_NoWords})
        EXPECT_EQ(shownText(firstBody(layout)), shown + " Of size n. Then b, with c too") << layout;
    ASSERT_TRUE(load("a.xml", dtbookOf("A", std::regex_replace(words, std::regex("(</?)[ib]\\b"), "$1em"))));
    for (const int layout : {layout_SimplifiedLayout, layout_Simplified_NoWords})
        EXPECT_EQ(shownText(firstBody(layout)), shown) << layout;
}
