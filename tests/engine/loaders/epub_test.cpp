#include "api/open_book.h"
#include "engine/support/reader_fixture.h"
#include "foundation/memorystream.h"
#include "foundation/stream_handles.h"
#include "foundation/text.h"
#include "loaders/package_links.h"

#include <atomic>
#include <latch>
#include <span>
#include <thread>

#include <ust/contents.h>
#include <ust/load.h>
#include <ust/meta.h>
#include <ust/position.h>
#include <ust/stream.h>

using namespace testing;

namespace {

class EpubBook : public test::ReaderFixture {
protected:
    test::Epub book{
        .chapters = {"<section id='s'><h1>One</h1><p>Caf&eacute; <b>au</b> lait</p></section>",
                     "loose<p id='p'>Two <img src='x.png' alt='A cat'/></p>"},
        .manifest = "<item id='x' href='x.png' media-type='image/png'/><item id='c' href='c.png' "
                    "media-type='image/png' properties='cover-image'/>",
    };
};

void replace(std::string& text, std::string_view from, std::string_view to) {
    ASSERT_TRUE(ust::contains(text, from)) << from;
    text = ust::replaceAll(text, from, to);
}

} // namespace

TEST_F(EpubBook, ReadsTheSameFromAnArchiveAFolderAStreamAndAnOuterArchive) {
    const std::string zip = book.files().zipped();
    book.files().writeTo(folder / "unpacked");
    const std::function<bool()> ways[] = {
        [&] { return load("Book.EPUB", zip); },
        [&] { return ust_reader_load_epub_folder((folder / "unpacked").c_str()); },
        [&] { return ust_reader_load_epub_stream(ust_stream_loadFileStream((folder / "Book.EPUB").c_str())); },
        [&] {
            return load("outer.zip", test::BookFiles{{"in/book.epub", zip}}.zipped());
        },
    };
    for (const auto& way : ways) {
        ASSERT_TRUE(way());
        EXPECT_THAT(texts(), ElementsAre("One", "Café", "au", "lait", "loose", "Two", "A cat"));
        EXPECT_THAT(headings(), ElementsAre("1:A Small Book", "1:Chapter 1", "1:Chapter 2"));
        EXPECT_EQ(ust_reader_meta_getFormatType(), formatType_epub3);
    }
}

TEST_F(EpubBook, ReadsEveryFormOfContentsEntry) {
    book.contents = "<li><span>Part\nI</span><ol><li><a href='./ch1.xhtml#s'><b>Chap</b>ter\tOne</a></li></ol></li>"
                    "<li><a href='../OEBPS/ch%32.xhtml#p'>Two</a></li>";
    book.pages = "<li><a href='ch2.xhtml#p'>iv</a></li>";
    auto files = book.files();
    replace(files["OEBPS/nav.xhtml"], "'toc'", "'frontmatter toc'");
    ASSERT_TRUE(load("book.epub", files.zipped()));
    EXPECT_THAT(headings(), ElementsAre("1:A Small Book", "1:Part I", "2:Chapter One", "1:Two"));
    EXPECT_THAT(pages(), ElementsAre("iv"));
    for (auto [heading, text] : {std::pair{1, "One"}, {2, "One"}, {3, "Two"}}) {
        ASSERT_TRUE(ust_reader_headings_navigateTo(heading));
        EXPECT_STREQ(ust_reader_currenttext_get(), text);
    }
}

TEST_F(EpubBook, LabelsAnEntryByItsTextAnImagesAlternativeOrItsTitleAndElseByWhereItLeads) {
    book.chapters.insert(book.chapters.end(), {"<p>Third file</p>", "<p>Fourth file</p>"});
    book.contents = "<li><a href='ch1.xhtml'><img src='x.png' alt='Description of the Abbey of Sénanque'/></a></li>"
                    "<li><a href='ch2.xhtml' title='Chapter by its title'>\n<img src='x.png' alt=''/> </a></li>"
                    "<li><span title='Part by its title'><img src='x.png'/></span><ol>"
                    "<li><a href='ch1.xhtml#s'><img src='x.png'/></a></li>"
                    "<li><a title='' href='ch3.xhtml'/></li>"
                    "<li><a href='ch4.xhtml'/></li></ol></li>";
    book.pages = "<li><a href='ch2.xhtml#p'><img src='x.png' alt='iv'/></a></li><li><a href='ch2.xhtml#p'/></li>";
    auto files = book.files();
    replace(files["OEBPS/ch3.xhtml"], "<title>Page</title>", "<title>The\n third </title>");
    replace(files["OEBPS/ch4.xhtml"], "<title>Page</title>", "<title> </title>");
    ASSERT_TRUE(load("book.epub", files.zipped()));
    // Where the entry says nothing: the heading that it leads to, the title of its file, the name of that file.
    EXPECT_THAT(headings(),
                ElementsAre("1:A Small Book", "1:Description of the Abbey of Sénanque", "1:Chapter by its title",
                            "1:Part by its title", "2:One", "2:The third", "2:ch4"));
    EXPECT_THAT(pages(), ElementsAre("iv", "Page"));
}

TEST_F(EpubBook, FindsAnOlderNavigationFileByItsTypeInAnyFolder) {
    auto files = book.files();
    replace(files["OEBPS/content.opf"], "id='nav' href='nav.xhtml' media-type='application/xhtml+xml' properties='nav'",
            "id='toc' href='misc/toc.ncx' media-type='application/x-dtbncx+xml'");
    // An entry without a label is named after the heading that it leads to.
    files["OEBPS/misc/toc.ncx"] = "<ncx><navMap><navPoint><navLabel><text>Les Misérables</text></navLabel><content "
                                  "src='../ch2.xhtml#p'/></navPoint><navPoint><navLabel><text> </text></navLabel>"
                                  "<content src='../ch1.xhtml#s'/></navPoint></navMap></ncx>";
    ASSERT_TRUE(load("book.epub", files.zipped()));
    EXPECT_THAT(headings(), ElementsAre("1:A Small Book", "1:Les Misérables", "1:One"));
    EXPECT_EQ(ust_reader_meta_getFormatType(), formatType_epub2);
}

TEST_F(EpubBook, AMalformedChapterLosesNoWords) {
    book.chapters = {"<p>before<br>R&D</p><p>after</p>"};
    ASSERT_TRUE(load(book));
    EXPECT_THAT(texts(), ElementsAre("before", "R&D", "after"));
}

TEST_F(EpubBook, ReadsTablesNestedAsDeepAsAnOfficeSuiteSavesThem) {
    ASSERT_TRUE(load("nested.epub", test::readFile(test::sourceFolder() / "tests/engine/loaders/nested/nested.epub")));
    // Each cell ends in a paragraph of a space that does not break.
    std::vector<std::string> read = texts();
    std::erase(read, "\u00A0");
    EXPECT_THAT(read, ElementsAre("before", "deepest", "between", "deepest item", "after"));
    EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_NoError);
}

TEST_F(EpubBook, OpensWithAPartCutShortButSaysWhichOneIsIncomplete) {
    // By the name that the book gives it.
    for (auto [part, named, code] : {std::tuple{"META-INF/container.xml", "META-INF/container.xml", Err_XmlParseError},
                                     {"OEBPS/content.opf", "OEBPS/content.opf", Err_OpfParseError},
                                     {"OEBPS/nav.xhtml", "nav.xhtml", Err_XmlParseError},
                                     {"OEBPS/ch2.xhtml", "ch2.xhtml", Err_XmlParseError}}) {
        test::BookFiles files = book.files();
        std::string& text = files[part];
        // Only the root's end is lost, so the whole book is there to be read.
        text.resize(text.rfind("</"));
        ASSERT_TRUE(load("book.epub", files.zipped())) << part;
        EXPECT_THAT(texts(), ElementsAre("One", "Café", "au", "lait", "loose", "Two", "A cat")) << part;
        EXPECT_EQ(ust_reader_load_errors_getLatest(), code) << part;
        EXPECT_THAT(loadErrors(),
                    Contains("ERRO : Damaged part, read only up to its fault: " + std::string(named) + '\n'))
            << part;
    }
}

TEST_F(EpubBook, AChapterWhoseCompressedDataIsDamagedKeepsWhatCameBeforeTheDamage) {
    // Words in an order of their own in each paragraph, so that the chapter packs into more than a few bytes.
    const std::vector<std::string> words = {"the",   "reader", "opens", "a",      "book",  "and",
                                            "hears", "each",   "word",  "spoken", "aloud", "while",
                                            "page",  "shows",  "where", "it",     "stands"};
    std::vector<std::string> paragraphs;
    std::string chapter;
    std::uint32_t draw = 1;
    for (int number = 1; number <= 40; ++number) {
        std::string paragraph = "Paragraph " + std::to_string(number) + ":";
        for (int word = 0; word < 30; ++word) {
            draw = draw * 1103515245 + 12345;
            paragraph += ' ' + words[draw / 65536 % words.size()];
        }
        chapter += "<p>" + paragraph + "</p>\n";
        paragraphs.push_back(std::move(paragraph));
    }
    book.chapters = {chapter};
    ASSERT_TRUE(load("damaged.epub", test::damagedHalfWay(book.files().zipped(), "OEBPS/ch1.xhtml")));
    EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_XmlParseError);
    EXPECT_THAT(loadErrors(), Contains("ERRO : Damaged part, read only up to its fault: ch1.xhtml\n"));
    const std::vector<std::string> kept = texts();
    ASSERT_GE(kept.size(), 10u);
    EXPECT_THAT(std::span(kept).first(10), ElementsAreArray(std::span(paragraphs).first(10)));
    EXPECT_THAT(kept, Not(Contains(paragraphs.back())));
}

TEST_F(EpubBook, DetailsReadForTheShelfWhileABookLoadsNeitherHideNorTakeThatLoadsOutcome) {
    // The shelf reads a book's details on a thread of its own, perhaps while the book that is being opened loads: here
    // its reading waits in its first read until the loads on this thread are done.
    struct HeldStream : ust::memorystream {
        using memorystream::memorystream;
        std::int64_t read(void* buffer, std::int64_t length) override {
            if (!begun.exchange(true)) {
                reading.count_down();
                released.wait();
            }
            return memorystream::read(buffer, length);
        }
        std::atomic<bool> begun = false;
        std::latch reading{1};
        std::latch released{1};
    };
    test::BookFiles damaged = book.files();
    std::string& package = damaged["OEBPS/content.opf"];
    package.resize(package.rfind("</"));
    const auto held = std::make_shared<HeldStream>(damaged.zipped());
    const int stream = ust::addReadStream(held);
    std::jthread shelf([stream] {
        ASSERT_TRUE(ust_meta_open(stream, "damaged.epub", nullptr, 0));
        EXPECT_STREQ(ust_meta_getDublinCoreMetaData(DC_Creator), "Ann Author");
        ust_meta_free();
    });
    held->reading.wait();
    // No assertion may leave before the shelf is let go.
    EXPECT_TRUE(load("damaged.epub", damaged.zipped()));
    EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_OpfParseError);
    EXPECT_TRUE(load(book));
    EXPECT_EQ(ust_reader_load_errors_getLatest(), 0);
    held->released.count_down();
    shelf.join();
    EXPECT_EQ(ust_reader_load_errors_getLatest(), 0);
}

TEST_F(EpubBook, AttachesOverlayClipsInOrderToTheirOwnDocument) {
    book.manifest = "<item id='o' href='smil/o.smil' media-type='application/smil+xml'/><item id='a' "
                    "href='audio/a.mp3' media-type='audio/mpeg'/>";
    auto files = book.files();
    replace(files["OEBPS/content.opf"], "id='ch2'", "id='ch2' media-overlay='o'");
    ASSERT_TRUE(load("book.epub", files.zipped()));
    EXPECT_GT(ust::reader().document()->textFragmentCount, 0) << "without its overlay the book must be spoken";

    const auto par = [](const char* text, const char* begin) {
        return std::string("<par><text src='") + text + "'/><audio src='../audio/a.mp3' clipBegin='" + begin +
               "' clipEnd='1min'/></par>";
    };
    files["OEBPS/smil/o.smil"] = "<smil><head><par/></head><body>" + par("../ch2.xhtml#p", "1s") +
                                 par("../ch1.xhtml#p", "2s") + "<seq><img id='i'/>" + par("../ch2.xhtml#p", "3s") +
                                 "</seq></body></smil>";
    ASSERT_TRUE(load("book.epub", files.zipped()));
    EXPECT_EQ(ust_reader_load_errors_getCount(), 1u);
    EXPECT_STREQ(ust_reader_load_errors_getText(0), "ERRO : Unsupported media overlay element: i, img\n");
    std::vector<double> begins;
    ust::reader().document()->traverseAllSyncs<ust::Audio>([&](const ust::Audio& clip) {
        begins.push_back(clip.clipBegin);
        EXPECT_EQ(clip.manifestItem->id, "a");
    });
    EXPECT_THAT(begins, ElementsAre(1, 3));
    EXPECT_EQ(ust_reader_meta_getBookType(), bookType_textAndAudio);
}

TEST_F(EpubBook, GivesItsMetadataAndCoverWithoutBeingOpened) {
    auto files = book.files();
    files["OEBPS/c.png"] = "cover";
    const int stream = ust_stream_loadFileStream(folder.write("b", files.zipped()).c_str());
    EXPECT_FALSE(ust_meta_open(stream, "b.txt", nullptr, 0));
    ASSERT_TRUE(ust_meta_open(stream, "b.epub", nullptr, 0));
    EXPECT_STREQ(ust_meta_getDublinCoreMetaData(DC_Creator), "Ann Author");
    EXPECT_STREQ(ust_meta_getMetaKey(ust_meta_getMetaCount()), "");
    EXPECT_TRUE(ust_meta_writeThumbnail(ust_stream_newWriteFileStream((folder / "thumbnail").c_str())));
    EXPECT_EQ(test::readFile(folder / "thumbnail"), "cover");
    EXPECT_EQ(ust_reader_headings_getCount(), 0u);
    ust_meta_free();
    EXPECT_STREQ(ust_meta_getDublinCoreMetaData(DC_Creator), "");
}

TEST_F(EpubBook, CollapsesTheWhitespaceInsideItsMetadata) {
    book.title = "\n  A   Title\twith\r\n  lines  ";
    book.author = " Dave    Cramer ";
    ASSERT_TRUE(ust_meta_open(ust_stream_loadFileStream(folder.write("b.epub", book.files().zipped()).c_str()),
                              "b.epub", nullptr, 0));
    EXPECT_STREQ(ust_meta_getDublinCoreMetaData(DC_Title), "A Title with lines");
    EXPECT_STREQ(ust_meta_getDublinCoreMetaData(DC_Creator), "Dave Cramer");
    ust_meta_free();
}

TEST_F(EpubBook, ShowsTheFirstDocumentOfAFallbackChainInPlaceOfWhatItCannotShow) {
    const auto item = [](const char* id, const char* type, const char* fallback) {
        return std::string("<item id='") + id + "' href='" + id + ".x' media-type='" + type + "'" +
               (*fallback ? std::string(" fallback='") + fallback + "'" : "") + "/>";
    };
    const std::string foreign = item("data", "application/json", "ch1") + item("picture", "image/png", "ch1") +
                                item("feed", "application/xml", "drawing") + item("drawing", "image/svg+xml", "ch1") +
                                item("a", "application/json", "b") + item("b", "application/json", "a") +
                                item("svg", "image/svg+xml", "") + item("later", "application/json", "ch2");
    const struct {
        const char* spine;
        std::vector<std::string> texts;
    } cases[] = {
        {"data ch2", {"One", "Two"}},
        {"picture ch2", {"One", "Two"}},
        // Over a document that cannot be shown either.
        {"feed ch2", {"One", "Two"}},
        {"a b ch1 ch2", {"One", "Two"}},
        // A document that stands in for several is shown once.
        {"data picture ch2", {"One", "Two"}},
        {"data ch2 picture ch1", {"One", "Two"}},
        {"svg data ch2", {"One", "Two"}},
        {"ch1 later", {"One", "Two"}},
    };
    for (const auto& [spine, texts] : cases) {
        test::Epub epub{.chapters = {"<p>One</p>", "<p>Two</p>"},
                        .contents = "<li><a href='ch1.xhtml'>One</a></li><li><a href='later.x'>Later</a></li>",
                        .manifest = foreign};
        auto files = epub.files();
        std::string& package = files["OEBPS/content.opf"];
        std::string itemrefs;
        for (std::string_view idref : ust::tokenize(spine, " "))
            itemrefs += "<itemref idref='" + std::string(idref) + "'/>";
        package.replace(package.find("<spine"), std::string::npos, "<spine>" + itemrefs + "</spine></package>");
        ASSERT_TRUE(load("book.epub", files.zipped())) << spine;
        EXPECT_EQ(this->texts(), texts) << spine;
        EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_NoError) << spine;
    }

    // The contents lead to what is shown in place of the file that they name.
    EXPECT_THAT(headings(), ElementsAre("1:One", "1:Later"));
    ASSERT_TRUE(ust_reader_headings_navigateTo(1));
    EXPECT_STREQ(ust_reader_currenttext_get(), "Two");

    // A spine of drawings alone is not shown.
    test::Epub drawings{.chapters = {"<p>One</p>"}, .manifest = item("svg", "image/svg+xml", "")};
    auto files = drawings.files();
    replace(files["OEBPS/content.opf"], "idref='ch1'", "idref='svg'");
    EXPECT_FALSE(load("book.epub", files.zipped()));
    EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_FileNotFound);
    EXPECT_THAT(loadErrors(), Contains("ERRO : Could not load any of the root files\n"));
}

TEST_F(EpubBook, ADocumentShownInPlaceOfAnotherKeepsItsNarration) {
    const test::TalkingBook talking{.chapters = {{{{"One", 1.5}, {"Two", 2}}}}};
    auto files = talking.epub3();
    replace(files["OEBPS/content.opf"], "<itemref idref='ch1'", "<itemref idref='picture'");
    replace(files["OEBPS/content.opf"], "</manifest>",
            "<item id='picture' href='p.png' media-type='image/png' fallback='ch1'/></manifest>");
    ASSERT_TRUE(load("book.epub", files.zipped()));
    EXPECT_THAT(texts(), ElementsAre("One", "Two"));
    EXPECT_EQ(ust_reader_meta_getAudioLength(), 3.5);
    EXPECT_EQ(ust_reader_meta_getBookType(), bookType_textAndAudio);
}

TEST_F(EpubBook, WhoseOnlyPageIsItsContentsOpensThem) {
    // The contents are no page of a book that has others, however its spine names them.
    test::BookFiles files =
        test::Epub{.chapters = {"<p>Text</p>"}, .contents = "<li><a href='ch1.xhtml'>Text</a></li>"}.files();
    const std::string chapter = "<itemref idref='ch1'></itemref>";
    replace(files["OEBPS/content.opf"], chapter, "<itemref idref='nav'></itemref>" + chapter);
    ASSERT_TRUE(load("book.epub", files.zipped()));
    EXPECT_THAT(texts(), ElementsAre("Text"));
    replace(files["OEBPS/content.opf"], chapter, "");
    ASSERT_TRUE(load("book.epub", files.zipped()));
    EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_NoError);
    EXPECT_THAT(texts(), ElementsAre("Text"));
}

TEST(PackageLinks, ResolveFromTheContainersRootAndGiveAPathFromThePackage) {
    test::installUrlCoder();
    ust::Manifest manifest;
    manifest.append({.id = "c", .href = "Text/ch%201.xhtml"});
    const ust::PackageLinks links(manifest, "OEBPS/");
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"nav.xhtml", "Text/ch 1.xhtml#p", "Text/ch%201.xhtml#p"},
        {"Text/ch%201.xhtml", "../../../OEBPS/Text/ch%201.xhtml", "Text/ch%201.xhtml"},
        {"nav.xhtml", "/OEBPS/Text/ch%201.xhtml#p", "Text/ch%201.xhtml#p"},
        {"nav.xhtml", "#top", "nav.xhtml#top"},
        // Files that the manifest does not list, within the package's folder and beside it.
        {"smil/o.smil", "../audio/a.mp3", "audio/a.mp3"},
        {"smil/o.smil", "../../audio/a.mp3", "../audio/a.mp3"},
        {"smil/o.smil", "/audio/a.mp3", "../audio/a.mp3"},
    };
    for (const auto& [from, reference, resolved] : cases)
        EXPECT_EQ(links.resolve(from, reference), resolved) << from << " " << reference;
}
