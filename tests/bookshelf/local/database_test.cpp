#include "core/files.h"
#include "local/bookmark_store.h"
#include "local/subscription_db.h"
#include "local/xml_content_db.h"
#include "support/folders.h"

#include <gmock/gmock.h>

#include <cerrno>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using bs::Content::Book;
namespace fs = std::filesystem;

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

/// Runs `check` in a child process as a user to whom permission bits apply, as root is not; true when it held there.
bool holdsForAnotherUser(const std::function<bool()>& check) {
    const pid_t child = fork();
    if (child == 0) {
        constexpr uid_t nobody = 65534;
        const bool dropped = geteuid() != 0 || (setresgid(nobody, nobody, nobody) == 0 &&
                                                setresuid(nobody, nobody, nobody) == 0 && geteuid() == nobody);
        _exit(dropped && check() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/// The unreadable files that the library reports while it lives.
struct ToldUnreadable {
    ToldUnreadable() {
        qts::setFileTroubleReporter([this](const QString& path, lq::saved::Trouble trouble, int error) {
            if (trouble == lq::saved::Trouble::Unreadable)
                told.emplace_back(fs::path(path.toStdString()).filename().string(), error);
        });
    }
    ~ToldUnreadable() { qts::setFileTroubleReporter(nullptr); }
    std::vector<std::pair<std::string, int>> told;
};

constexpr char shelfListingA[] = R"(<?xml version="1.0" encoding="UTF-8"?><db><book book_id="1" book_path="a"/></db>)";
constexpr char shelfListingB[] = R"(<?xml version="1.0" encoding="UTF-8"?><db><book book_id="2" book_path="b"/></db>)";

TEST_F(Databases, AShelfThatTheSystemWillNotGiveIsLeftAsItIsWhileItsPreviousCopyServes) {
    fs::permissions(folder.path(), fs::perms::all);
    const fs::path shelf = folder.write("localcontent.db3", shelfListingA);
    folder.write("localcontent.db3.previous", shelfListingB);
    // Another user's file, as after a copy made as root: not damaged, though it cannot be read. That it may be written,
    // as a failing disk lets a file be, must not let a save destroy it.
    fs::permissions(shelf, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write);
    EXPECT_TRUE(holdsForAnotherUser([&] {
        const ToldUnreadable unreadable;
        reopen();
        const bool servedByCopy = books.getBookPaths() == QStringList{at("books/b")} && !books.wasDamaged();
        const bool unsaved = !books.addBook(Book(), {at("books/c")});
        reopen();
        return servedByCopy && unsaved &&
               unreadable.told == std::vector<std::pair<std::string, int>>{{"localcontent.db3", EACCES}};
    }));
    EXPECT_EQ(test::readFile(shelf), shelfListingA);
    EXPECT_EQ(test::readFile(folder / "localcontent.db3.previous"), shelfListingB);
    EXPECT_FALSE(fs::exists(folder / "localcontent.db3.damaged"));

    // Readable again, it is the shelf, and saved as before.
    fs::permissions(shelf, fs::perms::owner_read | fs::perms::owner_write);
    reopen();
    EXPECT_EQ(books.getBookPaths(), QStringList{at("books/a")});
    EXPECT_TRUE(books.addBook(Book(), {at("books/c")}));
}

TEST_F(Databases, AShelfOrBookmarksThatCannotBeReadForAnyReasonAreNotTakenForDamaged) {
    // A name that the system gives no bytes for, as a failing disk gives none: EISDIR stands for every such reason.
    fs::create_directories(folder / "localcontent.db3/inside");
    fs::create_directories(folder / "bookmarks/emma.xml/inside");
    folder.write("bookmarks/emma.xml.previous", "<bookmarks>\n<bookmark id=\"1\">kept</bookmark>\n</bookmarks>\n");
    const ToldUnreadable unreadable;
    reopen();
    EXPECT_FALSE(books.wasDamaged());
    EXPECT_FALSE(books.addBook(Book(), {at("books/c")}));
    bs::Bookmarks::BookmarkStore bookmarks(at("bookmarks"));
    EXPECT_EQ(bookmarks.bookmarks("emma").value("1"), "kept");
    EXPECT_FALSE(bookmarks.set("emma", "2", "new"));
    EXPECT_THAT(unreadable.told, testing::UnorderedElementsAre(std::pair{std::string("localcontent.db3"), EISDIR},
                                                               std::pair{std::string("emma.xml"), EISDIR}));
    for (const char* name : {"localcontent.db3", "bookmarks/emma.xml"}) {
        EXPECT_TRUE(fs::exists(folder / name / "inside")) << name;
        EXPECT_FALSE(fs::exists(folder / (std::string(name) + ".damaged"))) << name;
    }
}

TEST_F(Databases, EveryBookKeepsItsBookmarksInAFileOfItsOwn) {
    const QString longId(300, 'x');
    // Ids that the safe name kept whole, under the names their files have on readers' disks.
    const std::vector<std::pair<QString, std::string>> unchanged{
        {"emma", "emma.xml"}, {"ab", "ab.xml"}, {"a_b", "a_b.xml"}, {"", ".xml"}, {QString(80, 'x'), "x.xml"}};
    QStringList ids;
    for (const auto& [id, name] : unchanged)
        ids << id;
    ids << "a:b"
        << "a b"
        << ".ab"
        << "a/b"
        << "a%2Fb"
        << "%"
        << "%25"
        << "~"
        << "\u00C9mile"
        << "E\u0301mile" << QString(81, 'x') << longId << longId.chopped(1) + 'y' << "urn:isbn:978-0-14-143951-8";
    bs::Bookmarks::BookmarkStore bookmarks(at("bookmarks"));
    for (const QString& id : ids)
        ASSERT_TRUE(bookmarks.set(id, "1", id)) << id.toStdString();
    for (const QString& id : ids)
        EXPECT_EQ(bookmarks.bookmarks(id).value("1"), id) << id.toStdString();

    std::size_t files = 0;
    for (const auto& file : fs::directory_iterator(folder / "bookmarks")) {
        if (!file.path().filename().string().ends_with(".xml"))
            continue;
        EXPECT_LE(file.path().filename().native().size(), 230U) << file.path();
        ++files;
    }
    EXPECT_EQ(files, std::size_t(ids.size()));
    for (const auto& [id, name] : unchanged) {
        const std::string stored = name == "x.xml" ? std::string(80, 'x') + ".xml" : name;
        EXPECT_THAT(test::readFile(folder / "bookmarks" / stored), testing::HasSubstr(">" + id.toStdString() + "<"))
            << stored;
    }
}

TEST_F(Databases, ABookFindsTheBookmarksThatItsIdOnceSharedAFileFor) {
    // "a:b" and "ab" were both kept in "ab.xml", and every id of more than 80 letters in its first 80.
    folder.write("bookmarks/ab.xml", "<bookmarks>\n<bookmark id=\"1\">shared</bookmark>\n</bookmarks>\n");
    folder.write("bookmarks/" + std::string(80, 'x') + ".xml",
                 "<bookmarks>\n<bookmark id=\"1\">long</bookmark>\n</bookmarks>\n");
    const auto open = [this] { return bs::Bookmarks::BookmarkStore(at("bookmarks")); };
    open();
    bs::Bookmarks::BookmarkStore bookmarks = open();
    ASSERT_TRUE(bookmarks.set("ab", "3", "of ab since"));
    ASSERT_TRUE(bookmarks.set("cd", "1", "of cd since"));
    EXPECT_EQ(bookmarks.bookmarks("a:b"), (bs::Bookmarks::BookmarkMap{{"1", "shared"}})) << "not the file as it was";
    EXPECT_EQ(bookmarks.bookmarks("c:d"), bs::Bookmarks::BookmarkMap())
        << "a file written since taken for an earlier one";
    EXPECT_EQ(bookmarks.bookmarks(QString(81, 'x')).value("1"), "long");
    EXPECT_EQ(bookmarks.bookmarks("a b").value("1"), "") << "\"a_b.xml\" was never its file";
    ASSERT_TRUE(bookmarks.set("a:b", "2", "of a:b"));
    ASSERT_TRUE(bookmarks.remove("ab", "1"));
    EXPECT_EQ(bookmarks.bookmarks("ab"), (bs::Bookmarks::BookmarkMap{{"3", "of ab since"}}));
    EXPECT_EQ(open().bookmarks("a:b"), (bs::Bookmarks::BookmarkMap{{"1", "shared"}, {"2", "of a:b"}}));
    EXPECT_EQ(open().bookmarks("c:d"), bs::Bookmarks::BookmarkMap()) << "the folder was kept again";
    EXPECT_EQ(bookmarks.bookmarks("a%3Ab"), bs::Bookmarks::BookmarkMap());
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

/// The troubles with saved files that the library reports while it lives, as "name trouble errno".
struct ToldTroubles {
    ToldTroubles() {
        qts::setFileTroubleReporter([this](const QString& path, lq::saved::Trouble trouble, int error) {
            told.push_back(fs::path(path.toStdString()).filename().string() + " " + std::to_string(int(trouble)) + " " +
                           std::to_string(error));
        });
    }
    ~ToldTroubles() { qts::setFileTroubleReporter(nullptr); }
    std::vector<std::string> told;
};

TEST_F(Databases, ADamagedNewspaperDatabaseIsSetAsideAndToldAndAFreshOneTakesItsPlace) {
    int argumentCount = 0;
    const QCoreApplication application(argumentCount, nullptr);
    bs::Content::Magazine daily;
    daily.id = "daily";
    daily.user = "ann";
    daily.contentProviderId = "news";
    {
        bs::Local::Magazine::SubscriptionDb db;
        ASSERT_TRUE(db.init(at("magazines.db"), at("Magazines"), "test") && db.addMagazine(daily));
    }
    const std::string whole = test::readFile(folder / "magazines.db2");
    ASSERT_GT(whole.size(), 16384U);
    for (const std::string damage : {"cut short", "emptied", "garbage"}) {
        const std::string damaged = damage == "cut short" ? whole.substr(0, whole.size() / 2)
                                    : damage == "emptied" ? std::string()
                                                          : std::string(8192, '\x8F');
        test::writeFile(folder / "magazines.db2", damaged);
        const ToldTroubles troubles;
        bs::Local::Magazine::SubscriptionDb db;
        ASSERT_TRUE(db.init(at("magazines.db"), at("Magazines"), "test")) << damage;
        EXPECT_THAT(troubles.told, testing::ElementsAre(testing::StartsWith("magazines.db2.damaged"))) << damage;
        EXPECT_THAT(troubles.told[0], testing::EndsWith(" 2 0")) << damage;
        // The fresh one keeps what is added to it.
        EXPECT_FALSE(db.hasMagazine(daily)) << damage;
        EXPECT_TRUE(db.addMagazine(daily)) << damage;
        EXPECT_TRUE(db.hasMagazine(daily)) << damage;
        db.close();
        test::writeFile(folder / "magazines.db2", whole);
    }
    EXPECT_EQ(test::readFile(folder / "magazines.db2.damaged").size(), whole.size() / 2);
    EXPECT_EQ(test::readFile(folder / "magazines.db2.damaged-3").size(), 8192U);
    // A whole one is read in silence.
    const ToldTroubles troubles;
    bs::Local::Magazine::SubscriptionDb db;
    ASSERT_TRUE(db.init(at("magazines.db"), at("Magazines"), "test"));
    EXPECT_TRUE(db.hasMagazine(daily));
    EXPECT_THAT(troubles.told, testing::IsEmpty());
}

/// A folder in another encoding is the application's test: this process decodes names as UTF-8.
TEST_F(Databases, ANewspaperDatabaseInAFolderWhoseNameAURIWouldReadOtherwiseIsKeptThere) {
    int argumentCount = 0;
    const QCoreApplication application(argumentCount, nullptr);
    const fs::path magazines = folder / "caf\xc3\xa9 ?a=1#b%41";
    fs::create_directories(magazines);
    const QString path = QFile::decodeName(QByteArray::fromStdString((magazines / "magazines.db").string()));
    bs::Content::Magazine daily;
    daily.id = "daily";
    const ToldTroubles troubles;
    {
        bs::Local::Magazine::SubscriptionDb db;
        ASSERT_TRUE(db.init(path, at("Magazines"), "test") && db.addMagazine(daily));
    }
    bs::Local::Magazine::SubscriptionDb db;
    ASSERT_TRUE(db.init(path, at("Magazines"), "test"));
    EXPECT_TRUE(db.hasMagazine(daily));
    EXPECT_TRUE(fs::exists(magazines / "magazines.db2"));
    EXPECT_THAT(troubles.told, testing::IsEmpty());
}

TEST_F(Databases, ANewspaperDatabaseThatTheSystemWillNotOpenOrWriteIsToldAndLeftAsItIs) {
    int argumentCount = 0;
    const QCoreApplication application(argumentCount, nullptr);
    bs::Content::Magazine daily;
    daily.id = "daily";
    {
        bs::Local::Magazine::SubscriptionDb db;
        ASSERT_TRUE(db.init(at("magazines.db"), at("Magazines"), "test") && db.addMagazine(daily));
    }
    const std::string whole = test::readFile(folder / "magazines.db2");
    const auto told = [&](const char* expected, bool opens) {
        return holdsForAnotherUser([&] {
            const ToldTroubles troubles;
            bs::Local::Magazine::SubscriptionDb db;
            const bool opened = db.init(at("magazines.db"), at("Magazines"), "test");
            return opened == opens && troubles.told == std::vector<std::string>{expected} &&
                   (!opens || db.hasMagazine(daily));
        });
    };
    fs::permissions(folder.path(), fs::perms::all);
    fs::permissions(folder / "magazines.db2", fs::perms::none);
    EXPECT_TRUE(told("magazines.db2 3 13", false));
    // Another user's, or in a folder that may not be written: read, and said to keep no change.
    fs::permissions(folder / "magazines.db2", fs::perms(0644));
    EXPECT_TRUE(told("magazines.db2 4 13", true));
    ASSERT_EQ(chown((folder / "magazines.db2").c_str(), 65534, 65534), 0);
    fs::permissions(folder.path(), fs::perms(0555));
    EXPECT_TRUE(told("magazines.db2 4 13", true));
    fs::permissions(folder.path(), fs::perms::all);
    EXPECT_EQ(test::readFile(folder / "magazines.db2"), whole);
    EXPECT_FALSE(fs::exists(folder / "magazines.db2.damaged"));
}

} // namespace
