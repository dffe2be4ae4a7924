#include "local/audio_folder.h"
#include "local/daisy_metadata.h"
#include "local/escape_html.h"
#include "local/folder_scan.h"
#include "local/pre_import.h"
#include "local/reading_engine.h"
#include "local/send_to.h"
#include "support/book_builder.h"

#include <gmock/gmock.h>

namespace {

using namespace bs::Content;
using testing::ElementsAre;

std::string nccOf(const std::string& title, const std::string& more = {}) {
    return R"(<html><head><meta name="dc:title" content=")" + title + R"("/>)" + more + "</head></html>";
}

std::string id3v1Of(std::string album, std::string artist) {
    album.resize(30);
    artist.resize(30);
    return "audioTAG" + std::string(30, '\0') + artist + album + std::string(35, '\0');
}

struct Scan : testing::Test {
    QString at(const char* name) const { return (folder / name).c_str(); }

    std::vector<std::string> titles(const char* name, unsigned depth = 0) const {
        std::vector<std::string> found;
        for (const Book& book : scanFolder(at(name), depth, at("playlists")))
            found.push_back(book.title.toStdString());
        return found;
    }

    test::TempFolder folder;
};

TEST_F(Scan, ADaisyFolderIsOneBookAndHidesWhatIsBelowIt) {
    folder.write("all/book/NCC.html", nccOf("Top", R"(<meta name="ncc:multimediaType" content="audioNcc"/>
        <meta name="ncc:totalTime" content="1:00:00"/><meta name="no content"/><broken)"));
    folder.write("all/book/book.opf", "<package/>");
    folder.write("all/book/extra/ncc.html", nccOf("Hidden"));
    EXPECT_THAT(titles("all"), testing::IsEmpty());
    EXPECT_THAT(titles("all", 5), ElementsAre("Top"));

    const Book book = *parseNcc(at("all/book/NCC.html"));
    EXPECT_EQ(book.locations[0].mimetype, "application/x-daisy202AudioOnly");
    EXPECT_EQ(book.metaValue("X-TotalTime"), "1:00:00");
    EXPECT_EQ(book.metaNvp.size(), 3);
}

TEST_F(Scan, DiscLinksStayOnTheDisc) {
    folder.write("disc/discinfo.html",
                 R"(<html><a href="one/ncc.html"/><a href="../private/ncc.html"/><a href="x"/></html>)");
    folder.write("disc/ONE/NCC.HTML", nccOf("One"));
    folder.write("private/ncc.html", nccOf("Private"));
    EXPECT_THAT(titles("disc"), ElementsAre("One"));
}

TEST_F(Scan, TextFilesAreTitledByTheirFirstSentence) {
    const std::pair<std::string, std::string> cases[] = {
        {"x\n\n  Two words. More", "Two words (a.txt)"},
        {".hidden. file", ".hidden. file (a.txt)"},
        {std::string("\xFF\xFEH\0i\0", 6), "Hi (a.txt)"},
        {std::string(70, 'w'), std::string(65, 'w') + " (a.txt)"},
        {"No\xEBl au balcon", "Noël au balcon (a.txt)"},
        {"Noël au balcon", "Noël au balcon (a.txt)"},
        {"", "a.txt"},
    };
    for (const auto& [text, title] : cases) {
        folder.write("a.txt", text);
        EXPECT_THAT(titles("a.txt"), ElementsAre(title));
    }
}

TEST_F(Scan, LinkFilesAndBrokenFilesAreToldApart) {
    folder.write("a.qrf", R"({"id":"7","title":"Linked","url":"http://x/y","mimetype":"text/plain","size":"12"})");
    folder.write("b.qrf", "not JSON");
    folder.write("c.epub", "not a zip");
    const QList<Book> books = scanFolder(at("."), 0, {});
    ASSERT_EQ(books.size(), 1);
    EXPECT_EQ(books[0].id, "7");
    EXPECT_EQ(books[0].locations[0].size, 12);
}

TEST_F(Scan, TheFirstSixTaggedTracksNameAnAudioBook) {
    int number = 0;
    for (const char* album : {"B", "B", "B", "A", "A", "A", "B"})
        folder.write("audio/" + std::to_string(++number) + ".mp3", id3v1Of(album, "Reader"));
    folder.write("audio/cover.txt", "Cover");
    EXPECT_THAT(titles("audio"), ElementsAre("A", "Cover (cover.txt)"));
    folder.write("audio/list.m3u", "1.mp3");
    EXPECT_THAT(titles("audio"), ElementsAre("A"));
    folder.write("audio/second.txt", "");
    EXPECT_THAT(titles("audio"), ElementsAre("Cover (cover.txt)", "second.txt"));
}

TEST_F(Scan, APlaylistTakesItsTracksAlongAndNothingElse) {
    for (const char* name : {"home/cd/1.mp3", "home/2.mp3", "far/2.mp3", "home/diary.txt"})
        folder.write(name, "");
    folder.write("home/list.m3u", "#EXTM3U\r\ncd\\1.MP3\r\n2.mp3\r\n../far/2.mp3\r\ndiary.txt\r\n");
    const PlaylistCopy copy = planPlaylistCopy(at("home/list.m3u"));
    EXPECT_EQ(copy.text, "#EXTM3U\ncd/1.mp3\n2.mp3\n_2.mp3\ndiary.txt\n");
    EXPECT_EQ(copy.tracks.size(), 3);
}

TEST_F(Scan, ADownloadedFolderIsStoredByItsRealStartFile) {
    folder.write("work/readme.txt", "");
    folder.write("work/Daisy/NCC.HTML", nccOf("Other", R"(<meta name="ncc:narrator" content="Sam"/>
        <meta name="dc:Subject" content="Sea"/><meta name="dc:format" content="Daisy"/>)"));
    Book book;
    book.title = "Vol. 2: Sea";
    const auto moved = bs::preImport({book, at("work/readme.txt"), "application/x-daisy202"}, at("library"));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->location.url, at("library/_-_Vol_2_Sea/Daisy/NCC.HTML"));
    EXPECT_EQ(moved->book.title, book.title);
    EXPECT_EQ(moved->book.metaValue("X-narrator") + moved->book.metaValue("X-Subject") +
                  moved->book.metaValue("X-Format"),
              "SamSea");

    folder.write("empty/cover.jpg", "");
    EXPECT_FALSE(bs::preImport({book, at("empty/cover.jpg"), "application/x-daisy3"}, at("library")));
    EXPECT_TRUE(QFile::exists(at("empty/cover.jpg")));
}

TEST_F(Scan, APackageNamesItsOneDocument) {
    folder.write("issue/a.XML", "");
    folder.write("issue/b.xml", "");
    folder.write("outside.xml", "");
    const auto item = [](const std::string& href, const std::string& type = "application/x-dtbook+xml") {
        return "<item href='" + href + "' media-type='" + type + "'/>";
    };
    const std::pair<std::string, const char*> cases[] = {
        {item("a.XML", "text/xml") + item("b.xml"), "b.xml"},
        {item("a.XML", "text/xml"), "a.XML"},
        {item("a.XML") + item("b.xml"), ""},
        {item("../outside.xml"), ""},
    };
    for (const auto& [items, href] : cases)
        EXPECT_EQ(findDtbookHref(folder.write("issue/p.opf", "<package>" + items + "</package>").c_str()), href)
            << items;
}

TEST_F(Scan, AudioIsWrittenToAPlayerInReadingOrder) {
    folder.write("book/NCC.HTM", R"(<html><a href="One.SMIL#a"/><a href="one.smil#b"/><A href="two.smil"/></html>)");
    folder.write("book/One.smil", R"(<smil><audio src="b.mp3"/><audio src="b.mp3"/></smil>)");
    folder.write("book/TWO.smil", R"(<smil><audio src="a.mp3"/><audio src="b.mp3"/></smil>)");
    folder.write("book/a.mp3", "A");
    folder.write("book/b.mp3", "B");
    const Format player{.mimeType = "application/x-fernhold", .hasStartFile = true};
    EXPECT_EQ(bs::SendTo::copyBook(at("book/NCC.HTM"), at("."), player), bs::SendTo::Ok);
    EXPECT_EQ(test::readFile(folder / "001.mp3") + test::readFile(folder / "002.mp3"), "BA");
    EXPECT_EQ(bs::SendTo::copyBook(at("book/NCC.HTM"), at("."), player), bs::SendTo::Failed);
}

TEST_F(Scan, UnzippingTakesTheTopLevelAndReportsFailures) {
    folder.write("a.zip", test::BookFiles{{"top.txt", "new"}, {"in/side.txt", ""}, {"../out.txt", ""}}.zipped());
    folder.write("target/top.txt", "old and longer");
    EXPECT_TRUE(bs::unzipFile(at("a.zip"), at("target")));
    EXPECT_EQ(test::readFile(folder / "target/top.txt"), "new");
    EXPECT_FALSE(QFile::exists(at("target/in")) || QFile::exists(at("out.txt")));
    EXPECT_FALSE(bs::unzipFile(at("a.zip"), at("missing")));
    EXPECT_FALSE(bs::unzipFile(at("target/top.txt"), at("target")));
}

TEST(EscapeHtml, KeepsOnlyParagraphTags) {
    EXPECT_EQ(bs::escapeHtml("<p>a\u2014<b>\u201D&lt;p&gt;</p>"), "<p>a-&lt;b&gt;&quot;&amp;lt;p&amp;gt;</p>");
}

} // namespace
