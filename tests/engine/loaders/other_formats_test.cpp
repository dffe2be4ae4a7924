#include "api/open_book.h"
#include "engine/support/reader_fixture.h"
#include "support/encoding_labels.h"

#include <cstdio>
#include <cstring>
#include <ust/contents.h>
#include <ust/load.h>
#include <ust/position.h>
#include <ust/stream.h>

using namespace testing;
using test::BookFiles;

namespace {

class Book : public test::ReaderFixture {};

} // namespace

TEST_F(Book, PlainTextIsAParagraphToALine) {
    const std::string text = "\xEF\xBB\xBFone é\r\n\ntw\xE9o\n";
    for (const auto& [name, bytes] :
         BookFiles{{"a.txt", text}, {"a.zip", BookFiles{{"x.mp3", ""}, {"notes.TXT", text}}.zipped()}}) {
        ASSERT_TRUE(load(name, bytes));
        EXPECT_THAT(texts(), ElementsAre("one é", "tw?o"));
        EXPECT_EQ(ust::reader().document()->textEventCount, 2);
    }
}

TEST_F(Book, HtmlKeepsLooseTextAndWholeHeadings) {
    ASSERT_TRUE(load("50% #1.html", "<div>Loose é</div><h1>A <i>whole</i> <a href='x'>title</a></h1><div>Body</div>"
                                    "<script>no()</script><h2>Next</h2><h2><img src='m.png' alt='A map'/></h2>"));
    EXPECT_THAT(texts(), ElementsAre("Loose é", "A", "whole", "title", "Body", "Next", "A map"));
    EXPECT_THAT(headings(), ElementsAre("1:Loose é", "1:A whole title", "2:Next", "2:A map"));
    ust_reader_headings_navigateTo(1);
    EXPECT_STREQ(ust_reader_currenttext_get(), "A");
}

// A page's preformatted lines, after a paragraph, are a text of their own, whose lines are paragraphs: they were read
// on from the paragraph before, with their line ends and spaces folded away.
TEST_F(Book, HtmlKeepsPreformattedLinesApartFromTheParagraphBefore) {
    ASSERT_TRUE(load("lines.html", "<p>Before the lines.</p><pre>The first line\n  indented words\nthe last</pre>"
                                   "<p>After the lines.</p>"));
    EXPECT_THAT(texts(),
                ElementsAre("Before the lines.", "The first line\n  indented words\nthe last", "After the lines."));
    ust_reader_relativeposition_navigateTo(0);
    EXPECT_THAT(steps(nav_Paragraph, true, ust_reader_currenttext_getParagraph),
                ElementsAre("The first line", "indented words", "the last", "After the lines."));
}

TEST_F(Book, ADTBookAloneHasItsPrintPages) {
    ASSERT_TRUE(load("book.xml",
                     "<?xml version='1.0'?><dtbook xmlns='http://www.daisy.org/z3986/2005/dtbook/' version='2005-2'>"
                     "<head><meta name='dc:Title' content='T'/></head><book><bodymatter><level1><pagenum id='p1' "
                     "page='front'>iv</pagenum><h1 id='h'>One</h1><p id='a'>First words.</p><pagenum id='p2'> 5 "
                     "</pagenum><p id='b'>Second <em>words</em>.</p><level2><pagenum id='p3'>6</pagenum><h2 "
                     "id='h2'>Two</h2><p>Third words.</p></level2></level1></bodymatter></book></dtbook>",
                     "application/x-daisy3-dtbook"));
    EXPECT_THAT(pages(), ElementsAre("iv", "5", "6"));
    ASSERT_TRUE(ust_reader_pages_navigateTo(1));
    EXPECT_EQ(ust_reader_pages_getCurrent(), 1u);
    ust_reader_relativeposition_navigateTo(0);
    EXPECT_THAT(steps(nav_Page, true, ust_reader_currenttext_getParagraph), ElementsAre("5", "6"));
    // A page number without an id cannot be found again in the page that is shown, and is no page.
    ASSERT_TRUE(load("other.xml", "<dtbook><book><pagenum>1</pagenum><p>Words.</p></book></dtbook>",
                     "application/x-daisy3-dtbook"));
    EXPECT_THAT(pages(), IsEmpty());
}

TEST_F(Book, AnHtmlPageCutShortOpensAndIsTold) {
    for (auto [page, code] : {std::pair{"<html><body><p>One<p>Two\n", Err_NoError},
                              {"<html><body><div><p>One<p>Two", Err_XmlParseError},
                              {"<p>One<p>Two <span class='sen", Err_XmlParseError}}) {
        ASSERT_TRUE(load("page.html", page)) << page;
        EXPECT_THAT(texts(), ElementsAre("One", "Two")) << page;
        EXPECT_EQ(ust_reader_load_errors_getLatest(), code) << page;
        EXPECT_EQ(std::ranges::count(loadErrors(), "ERRO : Damaged part, read only up to its fault: " +
                                                       (folder / "page.html").string() + '\n'),
                  code == Err_NoError ? 0 : 1)
            << page;
    }
}

TEST_F(Book, MarkupInUtf16OrUtf32WithoutAByteOrderMarkIsToldByItsFirstCharacter) {
    const std::string page = "<html><body><h1>One</h1><p>Two</p></body></html>";
    const std::string declared = test::xhtmlOf("<h1>One</h1><p>Two</p>");
    for (const int width : {2, 4}) {
        for (const bool bigEndian : {false, true}) {
            for (const std::string& markup : {page, declared}) {
                ASSERT_TRUE(load("page.html", test::inCodeUnits(markup, width, bigEndian)))
                    << width << bigEndian << markup;
                EXPECT_THAT(texts(), ElementsAre("One", "Two")) << width << bigEndian << markup;
                EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_NoError);
            }
        }
    }
    BookFiles epub = test::Epub{.chapters = {"<p>One</p>", "<p>Two</p>"}}.files();
    epub["OEBPS/ch2.xhtml"] = test::inCodeUnits(epub["OEBPS/ch2.xhtml"], 2, false);
    ASSERT_TRUE(load("book.epub", epub.zipped()));
    EXPECT_THAT(texts(), ElementsAre("One", "Two"));
}

TEST_F(Book, TheInternalSubsetOfAnHtmlPagesDocumentTypeIsNoTextOfIt) {
    for (const char* subset : {"[<!ATTLIST p class CDATA \"dflt\">]", "[ <!ENTITY e 'a > ] b'> <!-- ] > --> ]",
                               "PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" \"x[y\" [<!ELEMENT p ANY>]"}) {
        ASSERT_TRUE(load("page.html", "<!DOCTYPE html " + std::string(subset) + ">\n<p>First</p><p>Second</p>"))
            << subset;
        EXPECT_THAT(texts(), ElementsAre("First", "Second")) << subset;
        EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_NoError) << subset;
    }
}

TEST_F(Book, AStreamGetsNoFilesFromTheDisk) {
    const auto page = folder.write("page.html", "<p>text</p>");
    ASSERT_TRUE(ust_reader_load_xhtml_stream(ust_stream_loadFileStream(page.c_str())));
    EXPECT_EQ(ust::reader().document()->resourceManager.loadResource(page.lexically_relative("/tmp")), nullptr);
}

TEST_F(Book, ATextbookFollowsItsContentsFile) {
    BookFiles files{{"a.txt", "Příliš"},
                    {"b.txt", "žluťoučký"},
                    {"c.TXT", "kůň"},
                    {"anotace.txt", "Anotace"},
                    {"kddinfo.txt", "Údaje"},
                    {"obsah.txt", "\xEF\xBB\xBF"
                                  "b.      Úvod\r\na.                    Závěr  knihy\r\n"}};
    ASSERT_TRUE(load("kdd.zip", files.zipped(), "application/kdd+zip"));
    EXPECT_THAT(texts(), ElementsAre("Údaje", "Anotace", "Úvod", "žluťoučký", "Závěr knihy", "Příliš", "c", "kůň"));
    EXPECT_THAT(headings(), ElementsAre("1:Údaje", "1:Úvod", "1:Závěr knihy", "1:c"));
    EXPECT_THAT(pages(), ElementsAre("1", "2", "3"));

    files["obsah.txt"] += "missing.      Chybí";
    ASSERT_TRUE(load("kdd.zip", files.zipped(), "application/kdd+zip"));
    EXPECT_THAT(headings(), ElementsAre("1:Údaje", "1:a", "1:b", "1:c"));
}

TEST_F(Book, ANewspaperFollowsItsIndexesAndLosesNoArticle) {
    const BookFiles files{{"002-sport-000.txt", "001 Calcio\n"},
                          {"001-news-000.txt", "002 Perch\xE9\r\n\n009 Missing\n"},
                          {"news-001.txt", "Solo"},
                          {"news-002.txt", "Cos\xEC \xE8. Due"},
                          {"sport-001.txt", "Gol"},
                          {"arte-005.txt", "Altro"}};
    ASSERT_TRUE(load("issue.zip", files.zipped(), "application/uici"));
    EXPECT_THAT(headings(), ElementsAre("1:news", "2:Perché", "2:news-001.txt", "1:sport", "2:Calcio",
                                        "1:Altri articoli", "2:arte-005.txt"));
    EXPECT_THAT(texts(), IsSupersetOf({"Così è.", "Due", "Solo", "Gol", "Altro"}));
    EXPECT_THAT(loadErrors(), ElementsAre("WARN : Failed to find article: news, 9, Missing\n",
                                          "WARN : Printing non-found article: news, 1, news\n",
                                          "WARN : Printing non-found article: 5, arte\n"));
}

TEST_F(Book, AHostCanBuildOneItemByItem) {
    const auto build = [](ust_reader_load_AddItem add) {
        char id[32] = {};
        EXPECT_FALSE(add(0, "too early", 9, id));
        return add(10, "s", 1, id) && add(0, "Title, cut", 5, id) && std::strlen(id) == 16 &&
               add(7, nullptr, 0, nullptr) && add(6, "Title", 5, nullptr) && add(9, "iv", 2, id) &&
               add(4, "a.png", 5, id) && add(5, "A cat", 5, id) && add(99, "", 0, id);
    };
    static int image;
    image = ust_stream_loadFileStream(folder.write("image", "pixels").c_str());
    ASSERT_TRUE(ust_reader_load_custom(build, [](const char*) { return static_cast<unsigned>(image); }));
    EXPECT_THAT(texts(), ElementsAre("Title", "A cat"));
    EXPECT_THAT(headings(), ElementsAre("2:Title"));
    EXPECT_THAT(pages(), ElementsAre("iv"));
    EXPECT_EQ(ust::readWhole(ust::reader().document()->resourceManager.loadResource("a.png")), "pixels");
}

TEST_F(Book, ThatCannotBeLoadedGivesACodeAndLeavesTheOpenOne) {
    auto withoutSmil = test::TalkingBook{.chapters = {{{{"One"}}}}}.daisy202();
    withoutSmil.remove("1.smil");
    const std::tuple<const char*, std::string, const char*, int> cases[] = {
        {"a.unknown", "x", nullptr, Err_UndefinedContentType},
        {"a.txt", "x", "Text/Plain", Err_UndefinedContentType},
        {"a.zip", "no archive", nullptr, Err_UndefinedContentType},
        {"a.txt", "", nullptr, Err_FileNotFound},
        {"a.epub", "PK, but no more", nullptr, Err_FileNotFound},
        {"a.epub", test::Epub().files().zipped(), nullptr, Err_FileNotFound},
        {"a.html", "", nullptr, Err_HtmlParseError},
        {"a.opf", "", nullptr, Err_OpfParseError},
        {"ncc.html", "", nullptr, Err_NccParseError},
        {"a.zip", withoutSmil.zipped(), nullptr, Err_XmlParseError},
        {"a.zip", BookFiles{{"cover.png", ""}}.zipped(), "application/kdd+zip", Err_FileNotFound},
        {"a.zip", "no archive", "application/uici", Err_FileNotFound},
    };
    ASSERT_TRUE(load("open.txt", "still here"));
    for (const auto& [name, bytes, mediaType, code] : cases) {
        EXPECT_FALSE(load(name, bytes, mediaType)) << name << ' ' << code;
        EXPECT_EQ(ust_reader_load_errors_getLatest(), code) << name;
        EXPECT_STREQ(ust_reader_currenttext_get(), "still here");
    }
    ASSERT_TRUE(load("open.txt", "again"));
    EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_NoError);
    EXPECT_EQ(ust_reader_load_errors_getCount(), 0u);
}

TEST_F(Book, ThatFailsKeepsTheCodeOfTheFaultThatMadeItFail) {
    const auto cut = [](BookFiles files, const std::string& part, std::string_view before) {
        std::string& text = files[part];
        text.resize(text.find(before));
        return files.zipped();
    };
    const test::TalkingBook talking{.chapters = {{{{"One"}}}}};
    BookFiles withoutTexts = test::Epub{.chapters = {"<p>One</p>"}}.files();
    withoutTexts["OEBPS/ch1.xhtml"] = "";
    const std::tuple<const char*, std::string, int> cases[] = {
        // Each part cut short where what it no longer says leaves nothing to read.
        {"package.epub", cut(test::Epub{.chapters = {"<p>One</p>"}}.files(), "OEBPS/content.opf", "<spine"),
         Err_OpfParseError},
        {"package.zip", cut(talking.daisy3(), "book.opf", "<manifest"), Err_OpfParseError},
        {"navigation.zip", cut(talking.daisy202(), "ncc.html", "content="), Err_NccParseError},
        {"bodiless.zip", cut(talking.daisy202(), "ncc.html", "<body"), Err_NccParseError},
        {"texts.epub", withoutTexts.zipped(), Err_XmlParseError},
    };
    for (const auto& [name, bytes, code] : cases) {
        EXPECT_FALSE(load(name, bytes)) << name;
        EXPECT_EQ(ust_reader_load_errors_getLatest(), code) << name;
    }
}

TEST_F(Book, WhoseArchiveIsCutShortIsToldAsDamaged) {
    const test::TalkingBook talking{.chapters = {{{{"One two three."}}}}};
    const std::pair<const char*, std::string> books[] = {
        {"a.epub", test::Epub{.chapters = {"<p>One two three.</p>"}}.files().zipped()},
        {"a.zip", talking.daisy202().zipped()},
        {"a.zip", talking.daisy3().zipped()},
        {"a.zip", BookFiles{{"notes.txt", "One two three."}}.zipped()},
    };
    for (const auto& [name, whole] : books) {
        ASSERT_TRUE(load(name, whole)) << name;
        EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_NoError) << name;
        for (const double share : {0.05, 0.5, 0.99}) {
            const auto size = static_cast<std::size_t>(static_cast<double>(whole.size()) * share);
            EXPECT_FALSE(load(name, whole.substr(0, size))) << name << ' ' << share;
            EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_Damaged) << name << ' ' << share;
        }
    }
}

namespace {

/// A book of each zipped kind, each reading "One two three.".
std::vector<std::tuple<const char*, BookFiles>> zippedBooks() {
    const test::TalkingBook talking{.chapters = {{{{"One two three."}}}}};
    return {
        {"a.epub", test::Epub{.chapters = {"<p>One two three.</p>"}}.files()},
        {"a.zip", talking.daisy202()},
        {"a.zip", talking.daisy3()},
        {"a.docx",
         BookFiles{{"[Content_Types].xml", "<Types><Override PartName='/word/document.xml' ContentType='application/"
                                           "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml'/>"
                                           "</Types>"},
                   {"word/document.xml",
                    "<w:document xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main'><w:body><w:p>"
                    "<w:r><w:t>One two three.</w:t></w:r></w:p></w:body></w:document>"}}},
        {"a.zip", BookFiles{{"notes.txt", "One two three."}}},
    };
}

} // namespace

TEST_F(Book, WhoseEntriesAreEncipheredIsToldAsLocked) {
    for (const auto& [name, files] : zippedBooks()) {
        // Every entry, as most tools encipher an archive, or all but the first.
        for (const bool everyEntry : {true, false}) {
            if (!everyEntry && files.size() == 1)
                continue;
            EXPECT_FALSE(load(name, test::encipheredZip(files, everyEntry))) << name << everyEntry;
            EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_Locked) << name << everyEntry;
            EXPECT_THAT(loadErrors(), Contains(StartsWith("ERRO : Enciphered zip entry: "))) << name << everyEntry;
        }
    }
}

TEST_F(Book, WhoseEntriesArePackedByAMethodThatBooksDoNotUseIsToldAsDamaged) {
    // Stored and deflated, as the formats allow, and then bzip2, LZMA, Zstandard and XZ where this libzip packs them.
    constexpr int allowed[] = {0, 8};
    constexpr int others[] = {12, 14, 93, 95};
    int triedOthers = 0;
    for (const auto& [name, files] : zippedBooks()) {
        for (const int method : allowed) {
            ASSERT_TRUE(load(name, test::zippedWithMethod(files, method))) << name << ' ' << method;
            EXPECT_THAT(texts(), ElementsAre("One two three.")) << name << ' ' << method;
            EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_NoError) << name << ' ' << method;
        }
        for (const int method : others) {
            std::string zip;
            try {
                zip = test::zippedWithMethod(files, method);
            } catch (const std::runtime_error&) {
                continue;
            }
            ++triedOthers;
            EXPECT_FALSE(load(name, zip)) << name << ' ' << method;
            EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_Damaged) << name << ' ' << method;
            EXPECT_THAT(loadErrors(),
                        Contains(StartsWith("ERRO : Damaged zip entry, packed by a method that no book may use: ")))
                << name << ' ' << method;
        }
    }
    EXPECT_GT(triedOthers, 0);
}

TEST_F(Book, ThatFailsAtErrorLevelSaysHowLongItTried) {
    const auto timingLines = [] {
        int count = 0;
        for (unsigned i = 0; i < ust_reader_load_errors_getCount(); ++i) {
            const std::string text = ust_reader_load_errors_getText(i);
            double seconds = -1;
            count += text.starts_with("ERRO : ") && std::sscanf(text.c_str() + 7, "%lf\n", &seconds) == 1 &&
                     text.find_first_not_of("0123456789.\n", 7) == std::string::npos && seconds >= 0;
        }
        return count;
    };
    const std::tuple<const char*, const char*, int> cases[] = {
        {"a.html", "text/html", 1},
        {"a.zip", "application/x-daisy3+zip", 1},
        {"a.epub", nullptr, 0},
        {"a.txt", nullptr, 0},
    };
    for (const auto& [name, mediaType, lines] : cases) {
        EXPECT_FALSE(load(name, "", mediaType)) << name;
        EXPECT_EQ(timingLines(), lines) << name;
    }
    ASSERT_TRUE(load("a.html", "<p>Read.</p>", "text/html"));
    EXPECT_EQ(timingLines(), 0);
}
