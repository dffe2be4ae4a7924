#include "local/audio_folder.h"
#include "local/daisy_metadata.h"
#include "local/escape_html.h"
#include "local/file_metadata.h"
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

/// What a record says of a book, apart from the sizes of its files.
std::string describe(const std::optional<Book>& book) {
    if (!book)
        return "none";
    QStringList fields{book->id, book->title, book->author, book->edition, book->language, book->localId};
    for (const Location& location : book->locations)
        fields << location.mimetype;
    for (const auto& [name, value] : book->metaNvp)
        fields << name + '=' + value;
    return fields.join('|').toStdString();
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

TEST_F(Scan, DaisyMetadataIsReadInTheEncodingThatTheBookDeclares) {
    const auto declaring = [](const std::string& start, const std::string& head) {
        return start + "<html><head><meta name=\"dc:title\" content=\"\x8C\xE1\x94\x79\x82\xCD\x94\x4C\"/>" + head +
               "<meta name=\"dc:creator\" content=\"\x89\xC4\x96\xDA\x9F\xF9\x90\xCE\"/>"
               R"(<meta name="ncc:multimediaType" content="audioFullText"/></head><body/></html>)";
    };
    const struct {
        const char* how;
        std::string ncc;
        std::string record;
    } cases[] = {
        {"by the XML declaration", declaring("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>", ""),
         "吾輩は猫|夏目漱石|application/x-daisy202TextAndAudio"},
        {"by http-equiv", declaring("", R"(<meta http-equiv="Content-Type" content="text/html; charset=shift_jis"/>)"),
         "吾輩は猫|夏目漱石|application/x-daisy202TextAndAudio"},
        {"by meta charset", declaring("", R"(<meta charset="windows-31j"/>)"),
         "吾輩は猫|夏目漱石|application/x-daisy202TextAndAudio"},
        {"as Latin-1, which says Windows' superset",
         R"(<?xml version="1.0" encoding="iso-8859-1"?><html><head><meta name="dc:title" )"
         "content=\"\x93No\xEBl\x94 \x96 5 \x80\"/></head></html>",
         "“Noël” – 5 €||application/x-daisy202"},
        {"in Big5",
         "<html><head><meta charset=\"big5\"/><meta name=\"dc:title\" content=\"\xAC\xF5\xBC\xD3\xB9\xDA\"/>"
         "</head></html>",
         "紅樓夢||application/x-daisy202"},
        // A book converted to UTF-8 often keeps its old declaration.
        {"in UTF-8 under an old declaration",
         R"(<?xml version="1.0" encoding="iso-8859-1"?><html><head><meta name="dc:title" content="Noël"/></head></html>)",
         "Noël||application/x-daisy202"},
    };
    for (const auto& [how, ncc, record] : cases) {
        folder.write("book/ncc.html", ncc);
        const std::optional<Book> book = parseNcc(at("book/ncc.html"));
        ASSERT_TRUE(book) << how;
        EXPECT_EQ((book->title + '|' + book->author + '|' + book->locations.value(0).mimetype).toStdString(), record)
            << how;
    }

    folder.write("three/book.opf", "<?xml version='1.0' encoding='windows-1251'?><package><metadata><dc-metadata>"
                                   "<dc:Title>\xC2\xEE\xE9\xED\xE0 \xE8 \xEC\xE8\xF0</dc:Title></dc-metadata>"
                                   "</metadata></package>");
    EXPECT_EQ(parseOpf(at("three/book.opf")).value_or(Book()).title, "Война и мир");
}

TEST_F(Scan, ABookFileWithPrefixesGivesTheRecordOfItsPlainTwin) {
    constexpr char dublinCore[] = "http://purl.org/dc/elements/1.1/";
    /// Puts the files below the folder of that name, and reads them there.
    using Reader = std::function<std::optional<Book>(const test::BookFiles&, const std::string&)>;
    const auto unpacked = [&](const char* startFile, std::optional<Book> (*read)(const QString&)) -> Reader {
        return [=, this](const test::BookFiles& files, const std::string& where) {
            files.writeTo(folder / where);
            return read(QString::fromStdString((folder / where / startFile).string()));
        };
    };
    const auto packed = [&](const char* name, const auto& read) -> Reader {
        return [=, this](const test::BookFiles& files, const std::string& where) {
            return read(QFileInfo(QString::fromStdString(folder.write(where + '/' + name, files.zipped()).string())));
        };
    };
    const auto expectTheSameRecord = [&](const test::BookFiles& plain, const Reader& read,
                                         const std::vector<test::Respelling>& respellings) {
        const std::string expected = describe(read(plain, "plain"));
        ASSERT_THAT(expected, testing::HasSubstr("|Ann Author|")) << expected;
        int variant = 0;
        for (const auto& [change, twin] : test::respeltTwins(plain, respellings))
            EXPECT_EQ(describe(read(twin, std::to_string(++variant))), expected) << change;
    };

    const test::TalkingBook talkingBook{.chapters = {{{{"One"}}}}};
    test::BookFiles daisy3 = talkingBook.daisy3();
    std::string& package = daisy3["book.opf"];
    package.insert(package.find("</metadata>"),
                   "<x-metadata><meta name='dtb:multimediaType' content='audioFullText'/></x-metadata>");
    expectTheSameRecord(daisy3, unpacked("book.opf", parseOpf),
                        {{"book.opf", "", "o", "http://openebook.org/namespaces/oeb-package/1.0/"},
                         {"book.opf", "dc", "d", dublinCore}});
    expectTheSameRecord(talkingBook.daisy202(), unpacked("ncc.html", parseNcc),
                        {{"ncc.html", "", "h", "http://www.w3.org/1999/xhtml"}});
    expectTheSameRecord(test::Epub{.chapters = {"<p>Text</p>"}}.files(),
                        packed("book.epub", [](const QFileInfo& file) { return parseEpub(file, false); }),
                        {{"META-INF/container.xml", "", "c", "urn:oasis:names:tc:opendocument:xmlns:container"},
                         {"OEBPS/content.opf", "", "opf", "http://www.idpf.org/2007/opf"},
                         {"OEBPS/content.opf", "dc", "d", dublinCore}});
    const test::BookFiles docx{
        {"[Content_Types].xml", "<Types><Override PartName='/word/document.xml' ContentType='application/vnd."
                                "openxmlformats-officedocument.wordprocessingml.document.main+xml'/></Types>"},
        {"word/document.xml", "<w:document xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main'>"
                              "<w:body><w:p><w:r><w:t>Text</w:t></w:r></w:p></w:body></w:document>"},
        {"docProps/core.xml", std::string("<cp:coreProperties xmlns:cp='http://schemas.openxmlformats.org/package/"
                                          "2006/metadata/core-properties' xmlns:dc='") +
                                  dublinCore +
                                  "'><dc:title>Report</dc:title><dc:creator>Ann Author</dc:creator>"
                                  "</cp:coreProperties>"},
    };
    expectTheSameRecord(
        docx, packed("book.docx", parseDocx),
        {{"docProps/core.xml", "dc", "d", dublinCore},
         {"[Content_Types].xml", "", "t", "http://schemas.openxmlformats.org/package/2006/content-types"}});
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
        // A line with no letter or digit of any script names nothing, as where a converter left a picture's brackets.
        {"[]\n\n[Cover]\n\nJane Eyre", "[Cover] (a.txt)"},
        {"* * *\n——\n१२", "१२ (a.txt)"},
        {"::\n𐌰𐌹𐌽𐍃", "𐌰𐌹𐌽𐍃 (a.txt)"},
        {"()\n--", "a.txt"},
        // As the reader guesses the encoding of the book's text.
        {"\x8C\xE1\x94\x79\x82\xCD\x94\x4C\x82\xC5\x82\xA0\x82\xE9\n\x96\xBC\x91\x4F\x82\xCD\x82\xDC\x82\xBE"
         "\x96\xB3\x82\xA2\x81\x42\x82\xC7\x82\xB1\x82\xC5\x90\xB6\x82\xEA\x82\xBD\x82\xA9\x82\xC6\x82\xF1\x82\xC6"
         "\x8C\xA9\x93\x96\x82\xAA\x82\xC2\x82\xA9\x82\xCA\x81\x42\x89\xBD\x82\xC5\x82\xE0\x94\x96\x88\xC3\x82\xA2"
         "\x82\xB6\x82\xDF\x82\xB6\x82\xDF\x82\xB5\x82\xBD\x8F\x8A\x82\xC5\x83\x6A\x83\x83\x81\x5B\x83\x6A\x83\x83"
         "\x81\x5B\x8B\x83\x82\xA2\x82\xC4\x82\xA2\x82\xBD\x8E\x96\x82\xBE\x82\xAF\x82\xCD\x8B\x4C\x89\xAF\x82\xB5"
         "\x82\xC4\x82\xA2\x82\xE9\x81\x42",
         "吾輩は猫である (a.txt)"},
        {"\xC2\xEE\xE9\xED\xE0\x20\xE8\x20\xEC\xE8\xF0\x2E\x20\xD2\xEE\xEB\xF1\xF2\xEE\xE9\x20\xED\xE0\xF7\xE0\xEB"
         "\x20\xF0\xE0\xE1\xEE\xF2\xF3\x20\xED\xE0\xE4\x20\xF0\xEE\xEC\xE0\xED\xEE\xEC\x20\xE2\x20\x31\x38\x36\x33"
         "\x20\xE3\xEE\xE4\xF3\x2C\x20\xE8\x20\xEF\xE5\xF0\xE2\xFB\xE5\x20\xE3\xEB\xE0\xE2\xFB\x20\xE1\xFB\xEB\xE8"
         "\x20\xED\xE0\xEF\xE5\xF7\xE0\xF2\xE0\xED\xFB\x20\xE2\x20\xE6\xF3\xF0\xED\xE0\xEB\xE5\x2E",
         "Война и мир (a.txt)"},
        {"\xD6\xEC\xE9\x46\xBB\xF9\xB7\xC3\xCE\xCA\xCF\xE3\xB8\xDB\n\xB9\xFA\xCE\xF1\xD4\xBA\xD7\xDC\xC0\xED\xD6"
         "\xEC\xE9\x46\xBB\xF9\xBD\xF1\xCC\xEC\xB5\xD6\xB4\xEF\xCF\xE3\xB8\xDB\xA3\xAC\xBF\xAA\xCA\xBC\xCE\xAA\xC6"
         "\xDA\xC8\xFD\xCC\xEC\xB5\xC4\xB7\xC3\xCE\xCA\xA3\xAC\xB2\xA2\xD3\xEB\xCC\xD8\xC7\xF8\xD5\xFE\xB8\xAE\xB9"
         "\xD9\xD4\xB1\xBB\xE1\xC3\xE6\xA1\xA3",
         "朱镕基访问香港 (a.txt)"},
    };
    for (const auto& [text, title] : cases) {
        folder.write("a.txt", text);
        EXPECT_THAT(titles("a.txt"), ElementsAre(title));
    }
}

std::string dtbookOf(const std::string& head, const std::string& root = "dtbook") {
    return "<?xml version='1.0' encoding='UTF-8'?><!DOCTYPE dtbook PUBLIC '-//NISO//DTD dtbook 2005-2//EN' "
           "'http://www.daisy.org/z3986/2005/dtbook-2005-2.dtd'><" +
           root + " xmlns='http://www.daisy.org/z3986/2005/dtbook/' version='2005-2'><head>" + head +
           "</head><book><bodymatter><level1><h1>One</h1><p>Text.</p></level1></bodymatter></book></" + root + '>';
}

TEST_F(Scan, ADaisyTextOnItsOwnIsABookAndOtherXmlIsNot) {
    const std::string valentin = dtbookOf(R"(<meta name="dc:Title" content="Valentin Haüy"/>
        <meta name="dc:Creator" content="Beatrice Christensen Sköld"/><meta name="dc:Language" content="en-GB"/>
        <meta name="dc:Identifier" content="C00000"/><meta name="dc:Publisher" content="TPB"/>)");
    folder.write("texts/valentin.xml", valentin);
    folder.write("texts/untitled.XML", dtbookOf("", "dtb:dtbook"));
    folder.write("texts/settings.xml",
                 R"(<settings><head><meta name="dc:Title" content="Not a book"/></head></settings>)");
    folder.write("texts/broken.xml", "<dtbook");
    folder.write("texts/empty.xml", "");
    folder.write("texts/valentin.jpg", "");

    std::vector<std::string> found;
    for (const Book& book : scanFolder(at("texts"), 0, {}))
        found.push_back(describe(book));
    std::ranges::sort(found);
    const std::string id = describe(*parseDtbook(QFileInfo(at("texts/valentin.xml")))).substr(0, 32);
    EXPECT_THAT(found, ElementsAre(testing::EndsWith("|untitled.XML|||||application/x-dtbook+xml"),
                                   id + "|Valentin Haüy|Beatrice Christensen Sköld||en-GB|C00000|"
                                        "application/x-dtbook+xml|dc:Publisher=TPB|X-Publisher=TPB"));
    EXPECT_EQ(parseDtbook(QFileInfo(at("texts/valentin.xml")))->locations[0].size, qint64(valentin.size()));

    // It is added as the one file that it is: what lies beside it stays where it is.
    Book book;
    book.title = "Valentin";
    std::filesystem::create_directory(folder / "library");
    const auto moved = bs::preImport({book, at("texts/valentin.xml"), "application/x-dtbook+xml"}, at("library"));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->location.url, at("library/_-_Valentin.xml"));
    EXPECT_EQ(moved->location.mimetype, "application/x-dtbook+xml");
    EXPECT_EQ(moved->book.metaValue("X-Publisher"), "TPB");
    EXPECT_TRUE(QFile::exists(at("texts/settings.xml")));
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

TEST_F(Scan, APlaylistOnItsOwnIsTheBookOfTheTracksThatItListsAndATrackOnItsOwnIsOneToo) {
    for (const char* name : {"home/cd/1.mp3", "home/2.mp3", "home/unlisted.mp3", "home/diary.txt", "home/other.txt"})
        folder.write(name, "");
    folder.write("home/Holiday.m3u", "#EXTM3U\ncd/1.mp3\n2.mp3\n");
    folder.write("home/empty.m3u", "#EXTM3U\nmissing.mp3\n");
    const QList<Book> books = scanFolder(at("home/Holiday.m3u"), 0, at("playlists"));
    ASSERT_EQ(books.size(), 1);
    EXPECT_EQ(books[0].title, "Holiday");
    ASSERT_EQ(books[0].locations.size(), 1);
    EXPECT_EQ(books[0].locations[0].url, at("home/Holiday.m3u"));
    EXPECT_EQ(books[0].locations[0].mimetype, "application/x-m3u");
    // A playlist that lists nothing there is none, and a track handed over alone is a book of one track.
    EXPECT_THAT(titles("home/empty.m3u"), testing::IsEmpty());
    EXPECT_THAT(titles("home/2.mp3"), ElementsAre("2"));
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
    // A few megabytes that unpack past what a book may take write nothing.
    folder.write("bomb.zip", test::zippedWithRepeats({{"small.txt", "x"}}, "large.txt", "", "    ", 300 << 20));
    EXPECT_FALSE(bs::unzipFile(at("bomb.zip"), at("target")));
    EXPECT_FALSE(QFile::exists(at("target/small.txt")) || QFile::exists(at("target/large.txt")));
}

TEST(EscapeHtml, KeepsOnlyParagraphTags) {
    EXPECT_EQ(bs::escapeHtml("<p>a\u2014<b>\u201D&lt;p&gt;</p>"), "<p>a-&lt;b&gt;&quot;&amp;lt;p&amp;gt;</p>");
}

} // namespace
