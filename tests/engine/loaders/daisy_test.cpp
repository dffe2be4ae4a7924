#include "api/open_book.h"
#include "engine/support/reader_fixture.h"
#include "foundation/log.h"
#include "foundation/memorystream.h"
#include "foundation/stream_handles.h"
#include "foundation/text.h"
#include "loaders/clip_times.h"
#include "loaders/dtbook.h"
#include "loaders/smil.h"
#include "support/comma_locale.h"

#include <ust/contents.h>
#include <ust/load.h>
#include <ust/meta.h>
#include <ust/stream.h>

#include <numeric>

using namespace testing;

namespace {

class DaisyBook : public test::ReaderFixture {
protected:
    void expectTheWholeBook() {
        EXPECT_THAT(texts(), ElementsAre("One", "Hello world & café", "12", "Two"));
        EXPECT_THAT(headings(), ElementsAre("1:One", "1:Two"));
        EXPECT_THAT(pages(), ElementsAre("12"));
        EXPECT_EQ(ust_reader_meta_getAudioLength(), 6);
        EXPECT_EQ(ust_reader_headings_getAudioLength(0), 4.5);
        EXPECT_EQ(ust_reader_headings_getRelativePosition(1), 0.75);
        EXPECT_EQ(ust_reader_meta_getBookType(), bookType_textAndAudio);
        EXPECT_STREQ(ust_reader_meta_getDublinCoreMetaData(DC_Title), "Les Misérables");
        EXPECT_STREQ(ust_reader_meta_getDublinCoreMetaData(DC_Creator), "Ann Author");
    }

    test::TalkingBook book{
        .title = "Les Misérables",
        .chapters = {{{{"One", 1.5}, {"Hello\nworld &amp; café", 2}, {"12", 1, true}}}, {{{"Two", 1.5}}}},
    };
};

} // namespace

TEST(ClockValue, ReadsEveryUnit) {
    const test::CommaLocale locale;
    for (auto [text, seconds] : {std::pair{"0:01:02.5", 62.5},
                                 {"1:30", 90.0},
                                 {"2min", 120.0},
                                 {"2.5h", 9000.0},
                                 {"1234567ms", 1234.567},
                                 {"62.75s", 62.75},
                                 {"nan", 0.0},
                                 {"", 0.0}})
        EXPECT_DOUBLE_EQ(ust::parseSmilClockValue(text), seconds) << text;
    ust::Audio clip;
    ust::readClipTimes(clip, {{"clip-begin", "npt=12.5s"}, {"clip-end", "npt=0:01:02"}});
    EXPECT_EQ(clip.duration(), 49.5);
}

TEST(SmilRepair, MendsTheTwoKnownFaultsAndLeavesSoundFilesAlone) {
    EXPECT_EQ(ust::repairSmil("<par endsync=\"last\" /><text/><seq></seq>"),
              "<par endsync=\"last\"  ><text/><seq></seq></par>");
    EXPECT_EQ(ust::repairSmil("<par endsync=\"last\"></par>\r\n</par>"), "<par endsync=\"last\">\r\n</par>");
    const std::string nested = "<par endsync=\"last\"><par></par>\r\n</par>";
    EXPECT_EQ(ust::repairSmil(nested), nested);
}

TEST_F(DaisyBook, BothFormatsReadTheSameZippedAndUnpacked) {
    for (auto [files, start] : {std::pair{book.daisy202(), "a/ncc.html"}, {book.daisy3(), "a/book.opf"}}) {
        ASSERT_TRUE(load("book.zip", files.inFolder("in/side/").zipped())) << start;
        expectTheWholeBook();
        files.writeTo(folder / "a");
        ASSERT_TRUE(ust_reader_load((folder / start).c_str(), nullptr)) << start;
        expectTheWholeBook();
    }
}

TEST_F(DaisyBook, ReadsEachSynchronisationFileOnceWhereverTheNavigationFileLinksItAgain) {
    test::BookFiles files = book.daisy202();
    std::string& ncc = files["ncc.html"];
    ncc.insert(ncc.rfind("</body>"), "<p><a href='1.smil'>Back to one</a></p><p><a href='2.smil'>Two again</a></p>");
    ASSERT_TRUE(load("book.zip", files.zipped()));
    expectTheWholeBook();
}

TEST_F(DaisyBook, LabelsAHeadingByTheAlternativeOfItsImageOrElseByTheHeadingItLeadsTo) {
    test::BookFiles files = book.daisy202();
    std::string& ncc = files["ncc.html"];
    ncc = ust::replaceAll(ust::replaceAll(ncc, ">One</a>", "><img src='x.png' alt='Chapter One'/></a>"), ">Two</a>",
                          "></a>");
    ASSERT_TRUE(load("book.zip", files.zipped()));
    EXPECT_THAT(headings(), ElementsAre("1:Chapter One", "1:Two"));
}

TEST_F(DaisyBook, TheNavigationFileMayHaveAnyOfItsNames) {
    for (const char* name : {"ncc.htm", "NCC.HTML"}) {
        auto files = book.daisy202();
        const std::string ncc = "\xEF\xBB\xBFstray text" + files["ncc.html"];
        files.remove("ncc.html");
        files[name] = ncc;
        ASSERT_TRUE(load("book.zip", files.zipped())) << name;
        expectTheWholeBook();
    }
}

TEST_F(DaisyBook, ANavigationFileThatIsNotThereGivesWayToTheItemNamedSo) {
    auto files = book.daisy3();
    files["book.opf"] = ust::replaceAll(files["book.opf"], "media-type='application/x-dtbncx+xml'",
                                        "media-type='text/xml'/><item id='toc' href='gone.ncx' "
                                        "media-type='application/x-dtbncx+xml'");
    ASSERT_TRUE(load("book.zip", files.zipped()));
    expectTheWholeBook();

    files["book.opf"] = ust::replaceAll(files["book.opf"], "id='ncx'", "id='other'");
    EXPECT_FALSE(load("book.zip", files.zipped()));
    EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_XmlParseError);
    EXPECT_THAT(loadErrors(), Contains("WARN : Could not find ncx file\n"));
}

TEST_F(DaisyBook, OpensWithAPartCutShortButSaysWhichOneIsIncomplete) {
    ASSERT_TRUE(load("book.zip", book.daisy3().zipped()));
    ASSERT_EQ(ust_reader_load_errors_getLatest(), Err_NoError);
    // Only the root's end is lost, or in HTML, which may leave that out, the end of the last heading: the whole book
    // is there to be read.
    const test::BookFiles daisy3 = book.daisy3();
    const test::BookFiles daisy202 = book.daisy202();
    for (auto [files, part, cutAt, code] : {std::tuple{daisy3, "book.opf", "</", Err_OpfParseError},
                                            {daisy3, "book.ncx", "</", Err_XmlParseError},
                                            {daisy3, "text.xml", "</", Err_XmlParseError},
                                            {daisy3, "1.smil", "</", Err_XmlParseError},
                                            {daisy202, "text.html", "</h1>", Err_XmlParseError},
                                            {daisy202, "ncc.html", "</h1>", Err_NccParseError}}) {
        // Whole, but with a checksum that does not match it, as where the archive's data is damaged unnoticed.
        const std::string unchecked = test::withWrongChecksum(files.zipped(), part);
        std::string& text = files[part];
        text.resize(text.rfind(cutAt));
        for (const std::string& zip : {files.zipped(), unchecked}) {
            ASSERT_TRUE(load("book.zip", zip)) << part;
            expectTheWholeBook();
            EXPECT_EQ(ust_reader_load_errors_getLatest(), code) << part;
            EXPECT_THAT(loadErrors(),
                        Contains("ERRO : Damaged part, read only up to its fault: " + std::string(part) + '\n'));
        }
    }
}

TEST_F(DaisyBook, AnHtmlTextIsToldCutShortByWhereItEndsAndNotByWhatItLeavesOut) {
    // Like many real pages, a whole one may leave out the ends of its paragraphs, its body and itself.
    test::BookFiles sloppy = book.daisy202();
    for (const char* part : {"text.html", "ncc.html"})
        sloppy[part] = ust::replaceAll(ust::replaceAll(sloppy[part], "</p>", ""), "</body></html>", "\n");
    ASSERT_TRUE(load("book.zip", sloppy.zipped()));
    expectTheWholeBook();
    EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_NoError);
    EXPECT_THAT(loadErrors(), Not(Contains(HasSubstr("Damaged part"))));

    // Cut in a tag, half of the text is there.
    test::BookFiles cut = book.daisy202();
    cut["text.html"].resize(cut["text.html"].find("p3'"));
    ASSERT_TRUE(load("book.zip", cut.zipped()));
    EXPECT_THAT(texts(), ElementsAre("One", "Hello world & café"));
    EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_XmlParseError);
}

TEST_F(DaisyBook, SaysInWhichFolderItLookedForANavigationFileThatItCannotRead) {
    const std::string where = (folder / "book/").string();
    for (auto [content, first, code] : {std::tuple{std::optional<std::string>(), "find", Err_FileNotFound},
                                        {std::optional<std::string>(""), "parse", Err_NccParseError}}) {
        std::filesystem::remove_all(where);
        std::filesystem::create_directories(where);
        if (content)
            test::writeFile(where + "ncc.html", *content);
        EXPECT_FALSE(ust_reader_load_daisy202((where + "ncc.html").c_str()));
        EXPECT_EQ(ust_reader_load_errors_getLatest(), code);
        const std::string lines =
            "ERRO : Failed to " + std::string(first) + " ncc file: ncc.html\nERRO : In path: " + where;
        const auto errors = loadErrors();
        EXPECT_THAT(std::accumulate(errors.begin(), errors.end(), std::string()), HasSubstr(lines));
    }
}

TEST_F(DaisyBook, LoadsOverTheHostsHttp) {
    static test::BookFiles served;
    served = book.daisy202().inFolder("http://library.invalid/");
    ust_stream_setOnHTTPGet([](const char* url, unsigned, const char**) {
        return ust::addReadStream(std::make_shared<ust::memorystream>(served[url]));
    });
    ASSERT_TRUE(ust_reader_load_daisy202_HTTP("http://library.invalid/"));
    expectTheWholeBook();
    ust_stream_setOnHTTPGet(nullptr);
}

TEST_F(DaisyBook, ReportsTextsThatNameNoFileAndStillLoads) {
    auto files = book.daisy202();
    files["2.smil"] = ust::replaceAll(files["2.smil"], "src='text.html#p4'", "src='#p4'");
    ASSERT_TRUE(load("book.zip", files.zipped()));
    EXPECT_THAT(loadErrors(), ElementsAre("WARN : Found 1 invalid text anchors.\n", "WARN : Invalid SRC: #p4\n"));
    EXPECT_THAT(texts(), ElementsAre("One", "Hello world & café", "12"));
}

TEST_F(DaisyBook, ATextOnlyBookKeepsWhatNoSynchronisationFileNames) {
    book.chapters = {{{{"One", 0}, {"Two", 0}}}};
    auto files = book.daisy3();
    files["text.xml"] =
        "<dtbook><head><title>no</title></head><book><p id='a'>First</p><p id='b'>Second</p><h1 id='p1'>One</h1>"
        "<li>No id</li><span id='p2'>Two <span>inner</span> tail</span><img id='i' alt='A cat'/></book></dtbook>";
    ASSERT_TRUE(load("book.zip", files.zipped()));
    EXPECT_THAT(texts(), ElementsAre("First", "Second", "One", "No id", "Two inner tail", "A cat"));

    files.remove("text.xml");
    EXPECT_FALSE(load("book.zip", files.zipped()));
    EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_XmlParseError);
}

TEST_F(DaisyBook, TellsOfTheFirstElementWithoutAnIdOfEachNameAndCountsTheRest) {
    book.chapters = {{{{"One", 0}, {"Two", 0}}}};
    auto files = book.daisy3();
    files["text.xml"] = "<DTBook><Head><title>no</title><meta/></Head><book><h1 id='p1'>One</h1><p>a</p><P>b</P>"
                        "<p>c <em>d</em> <em>e</em></p><span id='p2'>Two</span></book></DTBook>";
    ASSERT_TRUE(load("book.zip", files.zipped()));
    EXPECT_THAT(loadErrors(), ElementsAre("WARN : Missing id on element: [DTBook], dtbook/\n",
                                          "WARN : Missing id on element: [book], dtbook/book/\n",
                                          "WARN : Missing id on element: [p], dtbook/book/p/\n",
                                          "WARN : Missing id on element: [em], dtbook/book/p/em/\n",
                                          "WARN : Elements without id: 3 more in text.xml\n"));
    EXPECT_THAT(texts(), ElementsAre("One", "a", "b", "c d e", "Two"));
}

TEST_F(DaisyBook, ANarratedBookPlaysWithoutItsText) {
    auto files = book.daisy3();
    files.remove("text.xml");
    ASSERT_TRUE(load("book.zip", files.zipped()));
    EXPECT_EQ(ust_reader_meta_getBookType(), bookType_audioOnly);
}

TEST(DtBook, AloneGivesASectionForEachDivision) {
    ust::Document document;
    const auto stream = std::make_shared<ust::memorystream>(
        "<dtbook><book><frontmatter/><bodymatter><p id='p'>a\n b</p></bodymatter></book></dtbook>");
    ASSERT_TRUE(ust::loadDTBook(document, document.manifest.append({}), stream));
    ASSERT_EQ(document.sections.size(), 3u);
    EXPECT_EQ(document.sections[2].mainSeq->find<ust::Text>()->content, "a b");
}

TEST_F(DaisyBook, AloneTellsOfTheFirstElementOfEachNameThatItCannotUseAndCountsTheRest) {
    ust::Document document;
    ust::ManifestItem item;
    item.href = "book.xml";
    const auto stream = std::make_shared<ust::memorystream>(
        "<dtbook><head><title/></head><book><frontmatter><doctitle>T</doctitle></frontmatter><bodymatter><level1>"
        "<sidebar><p id='p'>a</p><p>b</p></sidebar><sidebar><p>c</p></sidebar><note/><sidebar/></level1>"
        "</bodymatter></book></dtbook>");
    ust::clearLoadErrors();
    ASSERT_TRUE(ust::loadDTBook(document, document.manifest.append(item), stream));
    const std::string level = "dtbook/book/bodymatter/level1/";
    EXPECT_THAT(loadErrors(),
                ElementsAre("WARN : Unrecognized element: 1:[dtbook], dtbook/\n",
                            "WARN : Unrecognized element: 4:[book], dtbook/book/\n",
                            "WARN : Missing id on element: 6:[doctitle], dtbook/book/frontmatter/doctitle/\n",
                            "WARN : Unrecognized element: 9:[sidebar], " + level + "sidebar/\n",
                            "WARN : Missing id on element: 11:[p], " + level + "sidebar/p/\n",
                            "WARN : Unrecognized element: 14:[note], " + level + "note/\n",
                            "WARN : Elements without id: 1 more in book.xml\n",
                            "WARN : Unrecognized elements: 2 more in book.xml\n"));
    EXPECT_EQ(document.sections[3].mainSeq->find<ust::Text>()->content, "a");
}
