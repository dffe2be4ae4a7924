#include "local/subscription_db.h"
#include "local/xml_content_db.h"
#include "support/folders.h"

#include <gmock/gmock.h>

namespace {

using bs::Content::Book;

struct Databases : testing::Test {
    QString at(const char* name) const { return (folder / name).c_str(); }

    void reopen() {
        books.saveAndClear();
        books.Init(at("localcontent.db"), at("books"));
    }

    test::TempFolder folder;
    bs::XMLContentDB books;
};

TEST_F(Databases, AStoredFileIsReadAndWrittenBackUnchanged) {
    const std::string stored =
        R"(<?xml version="1.0" encoding="UTF-8"?><db><book book_id="1" title="A &amp; &quot;B&quot;" author="Ö" edition="" )"
        R"(language="sv" local_only="true" added_to_db="1600000000123" size="5" contentprovider_id="" local_id="x" )"
        R"(thumbnail_url="" format="text/plain" book_path="a.txt" last_read="0" content_expires="0" )"
        R"(description="two&#10;lines" nvp0="x!y!z" nvp1="x!"/></db>)";
    folder.write("localcontent.db3", stored);
    reopen();
    const auto book = books.getBookByPath(at("books/a.txt"));
    ASSERT_TRUE(book);
    EXPECT_EQ(book->metaValue("x"), "y!z");
    EXPECT_EQ(book->metaValue("last_read", "never"), "never");
    EXPECT_FALSE(books.getBookByPath(at("other/a.txt")));
    reopen();
    EXPECT_EQ(test::readFile(folder / "localcontent.db3"), stored);
}

TEST_F(Databases, ADamagedFileIsKeptAndOddCharactersCannotDamageOne) {
    const std::string damaged = R"(<db><book book_id="1" book_path="a"/><book book_id=2/><book book_id="3"/></db>)";
    folder.write("localcontent.db3", damaged);
    reopen();
    Book book;
    book.title = QString("a\x02\U0001F4D6") + QChar(0xD800) + QChar(0xFFFF) + 'b';
    ASSERT_TRUE(books.addBook(book, {at("books/b"), "text/plain", 3LL << 30}));
    reopen();

    const QList<Book> listed = books.getLocalBooks(0, 10);
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].title, "a\U0001F4D6b");
    EXPECT_EQ(listed[0].locations[0].size, std::numeric_limits<qint32>::max());
    EXPECT_EQ(test::readFile(folder / "localcontent.db3.damaged"), damaged);
}

TEST_F(Databases, LosingOneCopyMarksOnlyThatCopy) {
    reopen();
    books.addBook(Book(), {at("books/a")});
    books.addBook(Book(), {at("books/b")});
    books.MarkBooksAsDeleted({at("books/a")});
    EXPECT_EQ(books.getDeletedBooks().size(), 1);
    books.removeReturnedBook({}, {});
    EXPECT_EQ(books.getDeletedBooks().size(), 0);
    EXPECT_EQ(books.getBookPaths(), QStringList{at("books/b")});
}

TEST_F(Databases, IssuePathsWithADriveLetterAreRepaired) {
    int argumentCount = 0;
    const QCoreApplication application(argumentCount, nullptr);
    bs::Content::Magazine magazine;
    magazine.contentProviderId = "kiosk";
    bs::Content::Issue issue;
    issue.locations = {
        {R"(C:\M\kiosk\mag0001\x.mp3)"}, {R"(C:\M\kiosk\mag0002\y.mp3)"}, {"C:/M/kiosk/mag/z.mp3"}, {"http://a/b"}};
    bs::Local::Magazine::SubscriptionDb db;
    ASSERT_TRUE(db.init(at("magazines.db"), "/mags", "test") && db.addIssues(magazine, {issue}));
    db.setIssueMetaNvp(magazine, issue, "name", "first");
    db.setIssueMetaNvp(magazine, issue, "name", "second");

    ASSERT_TRUE(db.init(at("magazines.db"), "/mags", "test"));
    const bs::Content::Issue stored = db.getIssues(magazine).value(0);
    std::vector<std::string> urls;
    for (const auto& location : stored.locations)
        urls.push_back(location.url.toStdString());
    EXPECT_THAT(urls, testing::ElementsAre("/mags/kiosk/mag0001/x.mp3", "/mags/kiosk/mag0002/y.mp3",
                                           "/mags/kiosk/mag/z.mp3", "http://a/b"));
    EXPECT_EQ(stored.metaValue("name"), "second");
    EXPECT_EQ(stored.metaValue("last_read") + stored.metaValue("last_read_seconds"), "0");
    EXPECT_TRUE(QFile::exists(at("magazines.db2")));
}

} // namespace
