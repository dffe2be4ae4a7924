#include "providers/dodp/agencies/periodicals.h"
#include "providers/dodp/book_mapping.h"
#include "providers/dodp/metadata_cache.h"
#include "support/folders.h"

#include <gmock/gmock.h>

namespace {

using namespace bs::dodp;
using bs::Content::Book;
using bs::Content::MetaNvp;

TEST(BookMapping, FillsOnlyWhatTheBookLacks) {
    contentMetadata metadata;
    metadata.title = "Theirs";
    metadata.identifier = "I";
    metadata.creator = QStringList{"X", "Y", "x"};
    metadata.subject = QStringList{"Owls"};
    metadata.format = "Daisy 2.02";
    metadata.size = "5000000000";
    metadata.requiresReturn = true;
    metadata.meta = {
        {"dtbTotalTime", "1:00"},           {"TotalTime", "2:00"}, {"isbn", "1"}, {"ISBN", "2"}, {"cover", "c.jpg"},
        {"ncc:multimediaType", "audioOnly"}};
    Book listed;
    listed.title = "Ours";
    listed.localId = "L";

    const Book book = bookFromMetadata(metadata, listed);
    EXPECT_EQ(QStringList({book.title, book.author, book.localId, book.thumbnailUrl}).join(' '), "Ours X L c.jpg");
    EXPECT_EQ(book.extraStrings, QVector<QString>{"Owls"});
    ASSERT_EQ(book.locations.size(), 1);
    EXPECT_EQ(book.locations[0].mimetype, "application/x-daisy202AudioOnly");
    EXPECT_EQ(book.locations[0].size, 5000000000);
    const QVector<MetaNvp> pairs = {{"content-identifier", "I"},
                                    {"X-Identifier", "I"},
                                    {"returnCommand", "returnContent"},
                                    {"returnId", "L"},
                                    {"X-Creator", "X"},
                                    {"X-Creator", "Y"},
                                    {"X-Subjects", "Owls"},
                                    {"X-TotalTime", "1:00"},
                                    {"X-ISBN", "1"},
                                    {"cover", "c.jpg"},
                                    {"ncc:multimediaType", "audioOnly"},
                                    {"requiresReturn", "true"}};
    EXPECT_EQ(book.metaNvp, pairs);
    EXPECT_EQ(bookFromMetadata(metadata, book).metaNvp, pairs);
}

TEST(BookMapping, NamesEachFormatByItsContent) {
    const std::tuple<const char*, bool, bool, const char*> cases[] = {
        {"DAISY202", true, true, "application/x-daisy202TextAndAudio"},
        {"ANSI/NISO Z39.86-2005", false, true, "application/x-daisy3AudioOnly"},
        {"dtb", false, false, "application/x-daisy202"},
        {"EPUB 3.0", true, false, "application/epub+dodp"},
        {"EPUB 3.0", true, true, "application/epub+dodp+audio"},
        {"EPUB 3.0+audio", true, false, "application/epub+dodp+audio"},
        {"EPUB", true, true, "application/epub3+zip"},
        {"Epub3", true, false, "application/epub+zip"},
        {"format", true, true, "application/vad"},
        {"x/y", true, false, "x/yTextOnly"},
        {"", false, false, ""}};
    for (const auto& [format, hasText, hasAudio, mimeType] : cases)
        EXPECT_EQ(formatToMimeType(format, hasText, hasAudio), mimeType) << format;
}

TEST(BookMapping, OffersOneStreamForWhatCanBeStreamed) {
    Book book;
    book.addLocation({"", "application/x-daisy3", 1});
    EXPECT_FALSE(addStreamingLocation(book));
    book.addLocation({"u", "application/x-daisy202TextAndAudio", 5000});
    EXPECT_TRUE(addStreamingLocation(book));
    EXPECT_FALSE(addStreamingLocation(book));
    ASSERT_EQ(book.locations.size(), 3);
    EXPECT_EQ(book.locations[2].url + book.locations[2].mimetype, "application/x-daisy202TextAndAudio+vuv");
    EXPECT_EQ(book.locations[2].size, 5000);
}

TEST(MetadataCache, KeepsEntriesWithACoverUnderAnyId) {
    const test::TempFolder folder;
    const QString path = QString::fromStdString(folder.path().string() + '/');
    const QStringList ids = {"1234", "a b=\"\"", "x/><y", "urn:a:b", "bookinfo", "Item", "plain", "é"};
    MetadataCache written;
    written.load(path);
    Book book;
    book.addLocation({"", "x/y", 7});
    book.localId = "bare";
    written.remember(book);
    for (const QString& id : ids) {
        book.localId = id;
        book.thumbnailUrl = id + ".jpg";
        written.remember(book);
    }
    written.save();
    EXPECT_THAT(test::readFile(folder / "cachedMD.xml"),
                testing::HasSubstr(R"(<plain author="" thumbnail="plain.jpg" size="7" format="x/y" dur=""/>)"));

    MetadataCache read;
    read.load(path);
    for (const QString& id : ids + QStringList{"bare"}) {
        Book listed;
        listed.localId = id;
        EXPECT_EQ(read.applyTo(listed), id != "bare") << qPrintable(id);
        EXPECT_EQ(listed.thumbnailUrl, id == "bare" ? "" : id + ".jpg");
    }
}

TEST(Periodicals, ReadTheDateAtTheEndOfATitle) {
    EXPECT_EQ(dateInSwedishTitle("Bladet fredag 3 maj 2024"), QDate(2024, 5, 3).startOfDay());
    for (const char* title : {"Bladet fredag 3 Maj 2024", "3 maj 2024", "Bladet fredag 31 april 2024", ""})
        EXPECT_FALSE(dateInSwedishTitle(title).isValid()) << title;
}

} // namespace
