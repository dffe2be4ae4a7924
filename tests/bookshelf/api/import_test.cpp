#include "bookshelf/api/engine_fixture.h"
#include "local/async.h"
#include "local/send_to.h"
#include "support/book_builder.h"
#include "support/small_disk.h"
#include "support/sound.h"

#include <sys/mount.h>
#include <sys/stat.h>

#include <ust/load.h>

#include <QCryptographicHash>

#include <csignal>
#include <mutex>
#include <random>
#include <sys/wait.h>
#include <thread>

namespace test {
namespace {

TalkingBook talkingBook(const std::string& title) {
    return {.title = title, .chapters = {{{{"Chapter one"}}, mp3Of({{440, 1}})}}};
}

struct Imports : EngineFixture {
    void importAll(const fs::path& path) {
        for (const Book* book : host.scan(path))
            EXPECT_EQ(host.import(*book), ImportStatus::Added) << book->title;
    }
};

TEST_F(Imports, EveryKindOfBookOpensAfterARestartWithoutItsSource) {
    source.write("Anna.EPUB", Epub{.title = "Анна Каренина", .chapters = {"<p>Все</p>"}}.files().zipped());
    source.write("dots.ebrl", Epub{.title = "Dots", .chapters = {"<p>⠁</p>"}}.files().zipped());
    source.write("notes.v2.txt", "\nChapter 1. The start");
    talkingBook("Capitals").daisy202().writeTo(source / "old");
    fs::rename(source / "old/ncc.html", source / "old/NCC.HTML");
    talkingBook("Package").daisy3().writeTo(source / "deep/down");
    source.write("tracks/02 b.MP3", mp3Of({{440, 1}}));
    source.write("tracks/01.é.mp3", mp3Of({{220, 1}}));
    const auto before = entriesOf(source.path());
    host.start();
    importAll(source.path());
    EXPECT_EQ(entriesOf(source.path()), before);

    fs::remove_all(source.path());
    host.restart();
    host.restart();
    EXPECT_THAT(localTitles(),
                UnorderedElementsAre("Анна Каренина", "Dots", "Chapter 1 (notes.v2.txt)", "Capitals", "Package", "01"));
    for (const Book* book : host.localBooks()) {
        EXPECT_GT(book->locations->size, 0u) << book->title;
        EXPECT_TRUE(ust_reader_load(book->locations->url, book->locations->mimetype)) << book->title;
    }
    EXPECT_EQ(readFile(host.folder("Downloads") / "_-_01/01.m3u"), "01.é.mp3\n02 b.MP3\n");

    for (const Book* book : host.localBooks())
        EXPECT_TRUE(host.deleteBook(*book->locations)) << book->title;
    EXPECT_THAT(entriesOf(host.folder("Downloads")), IsEmpty());
}

TEST(NamesOutsideUtf8, BooksAreFoundKeptOpenedAndRemovedWhereverTheirNamesAreLatin1) {
    // Older disks and archives name files in Latin-1, and so may the folders above the reader's data.
    const TempFolder root;
    TestHost host(root.path() / "caf\xe9 home");
    const ScriptedLibrary library{host};
    root.write("books/caf\xe9 folder/plain.epub",
               Epub{.title = "Plain", .chapters = {"<p>Words</p>"}}.files().zipped());
    root.write("books/caf\xe9.txt", "Notes on coffee. And more.");
    talkingBook("Spoken").daisy202().writeTo(root / "books/caf\xe9 talking");
    root.write("books/caf\xe9 tracks/caf\xe9.mp3", mp3Of({{440, 1}}));
    EXPECT_EQ(host.start(), CallbackType::ProvidersLoaded);
    EXPECT_TRUE(fs::exists(host.folder("books") / "lib.cache"));
    const auto found = host.scan(root / "books");
    EXPECT_EQ(found.size(), 4u);
    for (const Book* book : found)
        EXPECT_EQ(host.import(*book), ImportStatus::Added) << book->title;

    host.restart();
    // Every name is shown as the desktop shows it, and every path names its file in the bytes of the disk.
    EXPECT_THAT(localTitles(host),
                UnorderedElementsAre("Plain", "Notes on coffee (caf\uFFFD.txt)", "Spoken", "caf\uFFFD"));
    for (const Book* book : host.localBooks()) {
        const fs::path file = book->locations->url;
        EXPECT_TRUE(book->locations->exists && fs::exists(file)) << file;
        EXPECT_TRUE(file.native().starts_with(host.folder("Downloads").native())) << file;
        EXPECT_TRUE(ust_reader_load(book->locations->url, book->locations->mimetype)) << file;
    }
    for (const Book* book : host.localBooks())
        EXPECT_TRUE(host.deleteBook(*book->locations)) << book->title;
    EXPECT_THAT(entriesOf(host.folder("Downloads")), IsEmpty());
}

TEST_F(Imports, BooksOfOneSecondEachAppearOnceAndTheLastReadComesFirst) {
    std::vector<std::string> titles;
    for (int i = 0; i < 35; ++i)
        titles.push_back(source.write(std::to_string(i) + ".pdf", "%PDF").filename());
    host.start();
    const auto found = host.scan(source.path());
    std::vector<BookImportProgress*> imports;
    host.call([&] {
        for (const Book* book : found)
            imports.push_back(bs_importBook(book, book->locations));
    });
    for (const BookImportProgress* import : imports)
        host.awaitThat([&] { return import->status >= ImportStatus::Added; });
    EXPECT_THAT(localTitles(), testing::UnorderedElementsAreArray(titles));

    const std::string oldest = host.localBooks().back()->id;
    EXPECT_TRUE(bs_setBookMetaNvp(oldest.c_str(), "_ReadingProgress", "0.5"));
    host.restart();
    EXPECT_TRUE(host.call([&] { return bs_updateLastRead(oldest.c_str()); }));
    EXPECT_EQ(host.localBooks().front()->id, oldest);
    EXPECT_EQ(valueOf(host.call(bs_getLastRead)->book->metaNvp, "_ReadingProgress"), "0.5");
}

TEST_F(Imports, ADamagedShelfIsRebuiltFromItsPreviousCopyAndItsFolderUnderTheSameIds) {
    source.write("emma.epub",
                 Epub{.title = "Emma", .author = "Jane Austen", .chapters = {"<p>E</p>"}}.files().zipped());
    source.write("eyre.epub", Epub{.title = "Jane Eyre", .chapters = {"<p>J</p>"}}.files().zipped());
    talkingBook("Capitals").daisy202().writeTo(source / "daisy");
    host.start();
    importAll(source.path());
    const auto idsByTitle = [&] {
        std::map<std::string, std::string> ids;
        for (const Book* book : host.localBooks())
            ids[book->title] = book->id;
        return ids;
    };
    const auto ids = idsByTitle();
    ASSERT_EQ(ids.size(), 3u);
    host.call([&] { bs_addBookmark(ids.at("Emma").c_str(), "1", "A note in Emma"); });
    EXPECT_FALSE(host.call(bs_libraryWasDamaged));
    host.stop();

    // What is on its way into the library, in the scratch folder of an import that a killed program left or in
    // another hidden folder, is no book of it.
    const std::string persuasion = Epub{.title = "Persuasion", .chapters = {"<p>P</p>"}}.files().zipped();
    for (const char* copying : {".scratch-0123abcd-a1B2c3/book/persuasion.epub", ".partial/persuasion.epub"})
        writeFile(host.folder("Downloads") / copying, persuasion);

    const fs::path shelf = host.folder("Downloads") / "localcontent.db3";
    // The copy kept before the last save, as it stood before the DAISY book came.
    const std::string whole = readFile(shelf);
    const std::string previous = whole.substr(0, whole.find("<book book_id=\"" + ids.at("Capitals"))) + "</db>";
    ASSERT_NE(previous.size(), whole.size() + 5);
    // As a failing disk leaves it: cut short within the first record, emptied, garbage; with the copy before the last
    // save beside it, or none.
    for (const std::string& damage : {whole.substr(0, whole.size() / 3), std::string(), std::string(300, '\xFF')}) {
        for (const bool withPrevious : {true, false}) {
            writeFile(shelf, damage);
            fs::remove(fs::path(shelf) += ".previous");
            if (withPrevious)
                writeFile(fs::path(shelf) += ".previous", previous);
            host.start();
            EXPECT_TRUE(host.call(bs_libraryWasDamaged));
            host.awaitThat([&] { return host.localBooks().size() == 3; });
            EXPECT_EQ(idsByTitle(), ids) << damage.size() << withPrevious;
            const Bookmark* bookmark = host.call([&] { return bs_getBookmarks(ids.at("Emma").c_str()); });
            EXPECT_TRUE(bookmark && std::string(bookmark->data) == "A note in Emma");
            host.restart();
            EXPECT_FALSE(host.call(bs_libraryWasDamaged));
            EXPECT_EQ(idsByTitle(), ids);
            host.stop();
            EXPECT_EQ(readFile(fs::path(shelf) += ".damaged"), damage);
            // The copy kept beside it is a good one, never the damaged file.
            EXPECT_NE(readFile(fs::path(shelf) += ".previous"), damage);
            fs::remove(fs::path(shelf) += ".damaged");
        }
    }
}

TEST_F(Imports, ABookWhoseFileWentMissingStaysKeepsItsNameAndGoesWhenRemoved) {
    const std::string emmaFile =
        Epub{.title = "Emma", .author = "Jane Austen", .chapters = {"<p>E</p>"}}.files().zipped();
    source.write("emma.epub", emmaFile);
    source.write("eyre.epub", Epub{.title = "Jane Eyre", .chapters = {"<p>J</p>"}}.files().zipped());
    talkingBook("Capitals").daisy202().writeTo(source / "daisy");
    host.start();
    importAll(source.path());
    const auto byTitle = [&] {
        // Once the library has looked at its files, as it does as it opens.
        host.call([] { bs::waitForPool(); });
        std::multimap<std::string, const Book*> books;
        for (const Book* book : host.localBooks())
            books.emplace(book->title, book);
        return books;
    };
    const fs::path emma = byTitle().find("Emma")->second->locations->url;
    const fs::path capitals = fs::path(byTitle().find("Capitals")->second->locations->url).parent_path();

    // Removed while the program is closed, or while it runs.
    host.stop();
    fs::remove(emma);
    host.start();
    fs::remove_all(capitals);
    for (int run = 0; run < 2; ++run) {
        host.restart();
        const auto books = byTitle();
        ASSERT_EQ(books.size(), 3u) << run;
        EXPECT_FALSE(books.find("Emma")->second->locations->exists);
        EXPECT_FALSE(books.find("Capitals")->second->locations->exists);
        EXPECT_TRUE(books.find("Jane Eyre")->second->locations->exists);
    }

    // Another copy takes no name that a missing book's record holds, so the file may come back.
    importAll(source.write("again/emma.epub", emmaFile));
    ASSERT_EQ(byTitle().count("Emma"), 2u);
    writeFile(emma, emmaFile);
    for (const auto& [title, book] : byTitle()) {
        if (title == "Emma") {
            EXPECT_TRUE(book->locations->exists) << book->locations->url;
        }
    }

    // A missing book is removed by its record alone.
    EXPECT_TRUE(host.deleteBook(*byTitle().find("Capitals")->second->locations));
    EXPECT_EQ(byTitle().count("Capitals"), 0u);
    host.restart();
    EXPECT_EQ(byTitle().size(), 3u);
}

/// The library's troubles that it told the host of, from any thread.
struct ToldTroubles {
    ToldTroubles() {
        bs_setLibraryTroubleCallback([](LibraryTrouble trouble, const char* path, int) {
            const std::scoped_lock lock(mutex());
            told().emplace_back(trouble, path);
        });
    }
    ~ToldTroubles() {
        bs_setLibraryTroubleCallback(nullptr);
        told().clear();
    }
    static std::mutex& mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<std::pair<LibraryTrouble, fs::path>>& told() {
        static std::vector<std::pair<LibraryTrouble, fs::path>> told;
        return told;
    }
    /// Waits a while for it, as long as the library takes to look at its books again.
    bool arrives(LibraryTrouble trouble, const fs::path& path) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (std::chrono::steady_clock::now() < until) {
            {
                const std::scoped_lock lock(mutex());
                if (std::ranges::count(told(), std::pair{trouble, path}) > 0)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
};

TEST_F(Imports, AFolderOfBooksWhoseDiskIsNotMountedKeepsItsBooksAndSaysSo) {
    // The books' own disk, mounted on the download folder, as a reader whose books fill their home keeps them.
    const SmallDisk disk(source / "disk", 4 << 20);
    if (!disk.available())
        GTEST_SKIP() << "No right to mount a file system";
    const fs::path downloads = host.folder("Downloads");
    fs::create_directories(downloads);
    const auto mountDisk = [&] { return mount(disk.path().c_str(), downloads.c_str(), nullptr, MS_BIND, nullptr); };
    ASSERT_EQ(mountDisk(), 0);
    source.write("emma.epub", Epub{.title = "Emma", .chapters = {"<p>E</p>"}}.files().zipped());
    source.write("eyre.epub", Epub{.title = "Jane Eyre", .chapters = {"<p>J</p>"}}.files().zipped());
    const ToldTroubles troubles;
    host.start();
    importAll(source / "emma.epub");
    importAll(source / "eyre.epub");
    const std::string id = host.localBooks().front()->id;
    EXPECT_TRUE(bs_setBookMetaNvp(id.c_str(), "_ReadingProgress", "0.5"));

    // Taken away while the library is open: every book goes at once, and no reader removes them all so.
    ASSERT_EQ(umount2(downloads.c_str(), MNT_DETACH), 0);
    EXPECT_TRUE(troubles.arrives(LibraryTrouble::BooksFolderEmpty, downloads));
    EXPECT_THAT(localTitles(), UnorderedElementsAre("Emma", "Jane Eyre"));
    ASSERT_EQ(mountDisk(), 0);
    host.restart();
    EXPECT_THAT(localTitles(), UnorderedElementsAre("Emma", "Jane Eyre"));
    for (const Book* book : host.localBooks()) {
        if (book->id == id) {
            EXPECT_EQ(valueOf(book->metaNvp, "_ReadingProgress"), "0.5");
        }
    }

    // One book that the reader removed from the folder is one missing, not a disk: it stays, as missing.
    for (const Book* book : host.localBooks())
        if (book->title == std::string("Emma"))
            fs::remove(book->locations->url);
    host.restart();
    host.call([] { bs::waitForPool(); });
    EXPECT_THAT(localTitles(), UnorderedElementsAre("Emma", "Jane Eyre"));
    for (const Book* book : host.localBooks())
        EXPECT_EQ(book->locations->exists, book->title != std::string("Emma")) << book->title;
    host.stop();
    umount2(downloads.c_str(), MNT_DETACH);
}

TEST_F(Imports, ABookOnADiskThatIsReadOnlyIsAdded) {
    const SmallDisk disk(source / "disk", 256 << 10);
    if (!disk.available())
        GTEST_SKIP() << "No right to mount a file system";
    writeFile(disk.path() / "emma.epub", Epub{.title = "Emma", .chapters = {"<p>E</p>"}}.files().zipped());
    talkingBook("Capitals").daisy202().writeTo(disk.path() / "daisy");
    ASSERT_EQ(mount(nullptr, disk.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    host.start();
    importAll(disk.path());
    EXPECT_THAT(localTitles(), UnorderedElementsAre("Emma", "Capitals"));
}

// Each was looked at as a file when it was found, and put in its place after: nothing waits on it or reads it without
// end.
TEST_F(Imports, ABookPutInPlaceAsAPipeOrADeviceAfterItWasFoundFailsAtOnce) {
    source.write("emma.epub", Epub{.title = "Emma", .chapters = {"<p>E</p>"}}.files().zipped());
    source.write("notes.txt", "Notes on coffee.");
    talkingBook("Capitals").daisy202().writeTo(source / "daisy");
    host.start();
    const auto found = host.scan(source.path());
    ASSERT_EQ(found.size(), 3u);
    fs::remove(source / "emma.epub");
    ASSERT_EQ(::mkfifo((source / "emma.epub").c_str(), 0600), 0);
    fs::remove(source / "notes.txt");
    fs::create_symlink("/dev/zero", source / "notes.txt");
    for (const auto& entry : fs::directory_iterator(source / "daisy")) {
        if (entry.path().extension() == ".smil") {
            fs::remove(entry.path());
            ASSERT_EQ(::mkfifo(entry.path().c_str(), 0600), 0);
        }
    }
    // A folder's book is copied without what in it is no file, which its reader then finds missing.
    for (const Book* book : found) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(host.import(*book),
                  book->title == std::string("Capitals") ? ImportStatus::Added : ImportStatus::Failed)
            << book->title;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << book->title;
    }
    EXPECT_THAT(localTitles(), UnorderedElementsAre("Capitals"));
    source.write("more/anna.epub", Epub{.title = "Anna", .chapters = {"<p>A</p>"}}.files().zipped());
    importAll(source / "more");
    EXPECT_THAT(localTitles(), UnorderedElementsAre("Capitals", "Anna"));
}

TEST_F(Imports, AnAbortedOrReleasedImportLeavesNothingAndTheSourceWhole) {
    talkingBook("Long").daisy202().writeTo(source.path());
    const auto before = entriesOf(source.path());
    host.start();
    const Book* book = host.scan(source.path()).at(0);

    // The copies cannot finish first while the pool is kept busy.
    Gate poolIsFree;
    const BookImportProgress* aborted = host.call([&] {
        for (int i = 0; i < QThreadPool::globalInstance()->maxThreadCount(); ++i)
            bs::startInPool([&] { poolIsFree.waitFor(std::chrono::minutes(1)); });
        bs_releaseHandle(bs_importBook(book, book->locations)->handle);
        BookImportProgress* import = bs_importBook(book, book->locations);
        bs_abortImport(import->handle);
        return import;
    });
    poolIsFree.open();
    host.awaitThat([&] { return aborted->status == ImportStatus::Failed; });
    host.stop();
    EXPECT_THAT(entriesOf(host.folder("Downloads")), IsEmpty());
    EXPECT_EQ(entriesOf(source.path()), before);
}

TEST_F(Imports, AFolderBookCountsItsFilesAndReportsThemInOrder) {
    talkingBook("Counted").daisy202().writeTo(source.path());
    for (int i = 0; i < 200; ++i)
        source.write("images/" + std::to_string(i) + ".svg", "<svg/>");
    const auto files = std::ranges::count_if(fs::recursive_directory_iterator(source.path()),
                                             [](const fs::directory_entry& entry) { return entry.is_regular_file(); });
    const BookImportProgress* import = nullptr;
    std::vector<int> copied;
    host.onCallback = [&](const TestHost::Event& event) {
        if (event.type == CallbackType::ImportProgress && import->status == ImportStatus::Copying)
            copied.push_back(import->index);
        return 0;
    };
    host.start();
    const Book* book = host.scan(source.path()).at(0);

    host.call([&] { import = bs_importBook(book, book->locations); });
    host.awaitThat([&] { return import->status >= ImportStatus::Added; });
    EXPECT_EQ(import->status, ImportStatus::Added);
    EXPECT_EQ(import->total, files);
    EXPECT_EQ(import->index, files);
    // No callback may come once the test's own variables are gone.
    host.stop();
    ASSERT_FALSE(copied.empty());
    EXPECT_GT(copied.back(), 0);
    EXPECT_TRUE(std::ranges::is_sorted(copied));
}

TEST_F(Imports, AnAbortInTheMiddleOfTheCopyLeavesNothingAndTheSourceWhole) {
    talkingBook("Many").daisy202().writeTo(source.path());
    // So many files that the copy is still going when the abort comes back from the first report of progress.
    for (int i = 0; i < 2000; ++i)
        source.write("images/" + std::to_string(i) + ".svg", "<svg/>");
    const auto before = entriesOf(source.path());
    const BookImportProgress* import = nullptr;
    host.onCallback = [&](const TestHost::Event& event) {
        if (event.type == CallbackType::ImportProgress && import->index > 0)
            bs_abortImport(event.handle);
        return 0;
    };
    host.start();
    const Book* book = host.scan(source.path()).at(0);

    host.call([&] { import = bs_importBook(book, book->locations); });
    host.awaitThat([&] { return import->status >= ImportStatus::Added; });
    EXPECT_EQ(import->status, ImportStatus::Failed);
    EXPECT_LT(import->index, import->total);
    EXPECT_THAT(localTitles(), IsEmpty());
    host.stop();
    EXPECT_THAT(entriesOf(host.folder("Downloads")), IsEmpty());
    EXPECT_EQ(entriesOf(source.path()), before);
}

TEST_F(Imports, AnAbortEndsTheCopyOfALargeFileAtOnce) {
    const fs::path large = source.write("large.txt", "Large.\n");
    fs::resize_file(large, std::uintmax_t{4} << 30);
    const BookImportProgress* import = nullptr;
    host.onCallback = [&](const TestHost::Event& event) {
        if (event.type == CallbackType::ImportProgress && import->status == ImportStatus::Copying)
            bs_abortImport(event.handle);
        return 0;
    };
    host.start();
    const Book* book = host.scan(source.path()).at(0);
    const auto start = std::chrono::steady_clock::now();
    host.call([&] { import = bs_importBook(book, book->locations); });
    host.awaitThat([&] { return import->status >= ImportStatus::Added; });
    EXPECT_EQ(import->status, ImportStatus::Failed);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    host.stop();
    EXPECT_THAT(entriesOf(host.folder("Downloads")), IsEmpty());
}

TEST_F(Imports, FailWhenTheLibraryIsInsideTheSourceOrCannotBeSaved) {
    const fs::path home = host.folder("books").parent_path();
    talkingBook("Home").daisy202().writeTo(home);
    host.start();
    EXPECT_EQ(host.import(*host.scan(home).at(0)), ImportStatus::Failed);

    fs::create_directory(host.folder("Downloads") / "localcontent.db3");
    EXPECT_EQ(host.import(*host.scan(source.write("a.pdf", "%PDF")).at(0)), ImportStatus::Failed);
    EXPECT_THAT(localTitles(), IsEmpty());
    host.stop();
    EXPECT_THAT(entriesOf(host.folder("Downloads")), IsEmpty());
}

TEST_F(Imports, DeletionTouchesOnlyWhatIsThatOneBook) {
    const fs::path shelf = host.folder("Downloads");
    std::string records;
    for (const std::string path : {"ncc.html", "set/one/ncc.html", "set/two/ncc.html", "../outside/ncc.html"}) {
        writeFile(shelf / path, "");
        records += R"(<book format="application/x-daisy202" book_path=")" + path + R"("/>)";
    }
    writeFile(shelf / "localcontent.db3", "<db>" + records + "</db>");
    const fs::path stranger = source.write("mine.txt", "");
    host.start();

    const auto books = host.localBooks();
    EXPECT_TRUE(host.deleteBook(*books[0]->locations));
    EXPECT_TRUE(host.deleteBook(*books[1]->locations));
    EXPECT_FALSE(host.deleteBook(*books[3]->locations));
    EXPECT_FALSE(host.deleteBook({.mimetype = "text/plain", .url = stranger.c_str()}));
    EXPECT_THAT(entriesOf(shelf), ElementsAre("set", "set/two", "set/two/ncc.html"));
    EXPECT_TRUE(fs::exists(stranger) && fs::exists(shelf / "../outside/ncc.html"));
}

TEST_F(Imports, ABookIsCopiedToTheChosenDriveOnce) {
    talkingBook("Away").daisy202().writeTo(source / "Away");
    const TempFolder drive;
    host.start();
    const Book* book = host.scan(source.path()).at(0);
    const Device* device = host.call([&] {
        EXPECT_EQ(bs_getSendToDevices()->devices, nullptr);
        bs::SendTo::drives().append({"Stick", drive.path().c_str(), 8});
        return bs_getSendToDevices()->devices;
    });
    EXPECT_STREQ(device->identifier, "Stick8");
    for (const CallbackType outcome : {CallbackType::CopiedToDevice, CallbackType::AlreadyOnDevice})
        host.request([&] { return bs_sendToDevice(device, book->locations); }, {outcome});
    EXPECT_EQ(entriesOf(drive.path()), entriesOf(source.path()));
    host.call([] { bs::SendTo::drives().clear(); });
}

TEST_F(Imports, AnHtmlFileComesWithThePicturesThatItShowsFromItsFolderAndNothingElse) {
    const fs::path outside = source.write("outside.png", "outside");
    source.write("bay/shore.png", "shore");
    source.write("bay/pictures/caf\xe9 sea.png", "sea");
    source.write("bay/Cliff.PNG", "cliff");
    source.write("bay/map.pdf", "map");
    source.write("bay/linked to.png", "linked");
    source.write("bay/notes.txt", "notes");
    fs::create_symlink(outside, source / "bay/link.png");
    source.write("bay/the bay.html",
                 "<html><body><p>The bay at dawn.</p><img src='shore.png' alt='Shore'/>"
                 "<IMG alt=\"Sea\" SRC=\"pictures/caf%E9%20sea.png#top\">"
                 "<svg><image xlink:href='cliff.png'/></svg><object type='application/pdf' data=map.pdf></object>"
                 "<img src='../outside.png'/><img src='" +
                     outside.string() + "'/><img src='file://" + outside.string() +
                     "'/><img src='http://127.0.0.1:9/shore.png'/><img src='link.png'/>"
                     "<a href='linked%20to.png'>Linked</a><img src='shore.png'/><img src='missing.png'/><img src=''/>"
                     "<img src='pictures'/><object data='the%20bay.html'></object></body></html>");
    source.write("plain/plain.html", "<html><body><p>Words alone.</p></body></html>");
    source.write("dtbook/portrait.jpg", "portrait");
    source.write("dtbook/unshown.jpg", "unshown");
    source.write("dtbook/book.xml", "<?xml version='1.0'?><dtbook xmlns='http://www.daisy.org/z3986/2005/dtbook/' "
                                    "version='2005-3'><head><meta name='dc:Title' content='Portrait'/></head><book>"
                                    "<bodymatter><level1><h1>Portrait</h1><imggroup><img src='portrait.jpg' "
                                    "alt='A portrait'/></imggroup></level1></bodymatter></book></dtbook>");
    source.write("plain/beside.png", "beside");
    const auto before = entriesOf(source.path());
    host.start();
    for (const char* file : {"bay/the bay.html", "plain/plain.html", "dtbook/book.xml"})
        EXPECT_EQ(host.import(*host.scan(source / file).at(0)), ImportStatus::Added) << file;
    EXPECT_EQ(entriesOf(source.path()), before);

    const fs::path shelf = host.folder("Downloads");
    auto books = host.localBooks();
    ASSERT_EQ(books.size(), 3u);
    // A DTBook stands with its pictures as an HTML file does.
    const auto dtbook = std::ranges::find_if(
        books, [](const Book* each) { return fs::path(each->locations->url).filename() == "book.xml"; });
    ASSERT_NE(dtbook, books.end());
    EXPECT_THAT(entriesOf(fs::path((*dtbook)->locations->url).parent_path()), ElementsAre("book.xml", "portrait.jpg"));
    books.erase(dtbook);
    // A single file is named for its book; one that stands in a folder keeps its name there.
    const auto shown = std::ranges::find_if(
        books, [](const Book* each) { return fs::path(each->locations->url).filename() == "the bay.html"; });
    ASSERT_NE(shown, books.end());
    const fs::path bay = (*shown)->locations->url;
    const fs::path plain = books[shown == books.begin() ? 1 : 0]->locations->url;
    // Only a file that shows pictures takes a folder of its own.
    EXPECT_EQ(plain.parent_path(), shelf);
    ASSERT_NE(bay.parent_path(), shelf);
    EXPECT_THAT(entriesOf(bay.parent_path()), ElementsAre("Cliff.PNG", "map.pdf", "pictures",
                                                          "pictures/caf\xe9 sea.png", "shore.png", "the bay.html"));
    EXPECT_TRUE(ust_reader_load(bay.c_str(), "text/html"));

    // On a drive it stands with its pictures as it stood before.
    const TempFolder drive;
    const Device* device = host.call([&] {
        bs::SendTo::drives().append({"Stick", drive.path().c_str(), 8});
        return bs_getSendToDevices()->devices;
    });
    host.request([&] { return bs_sendToDevice(device, (*shown)->locations); }, {CallbackType::CopiedToDevice});
    EXPECT_THAT(entriesOf(drive.path()), ElementsAre("Cliff.PNG", "map.pdf", "pictures", "pictures/caf\xe9 sea.png",
                                                     "shore.png", "the bay.html"));
    host.call([] { bs::SendTo::drives().clear(); });

    for (const Book* book : host.localBooks())
        EXPECT_TRUE(host.deleteBook(*book->locations)) << book->title;
    EXPECT_THAT(entriesOf(shelf), IsEmpty());
}

TEST_F(Imports, RemovingAMarkupBookTakesWhatItsImportWroteAndNothingThatStoodBesideIt) {
    const fs::path shelf = host.folder("Downloads");
    const std::string showsShore = "<html><body><p>Words.</p><img src='shore.png'/></body></html>";
    const std::string dtbook = "<?xml version='1.0'?><dtbook xmlns='http://www.daisy.org/z3986/2005/dtbook/' "
                               "version='2005-3'><head><meta name='dc:Title' content='Portrait'/></head><book>"
                               "<bodymatter><level1><h1>Portrait</h1><imggroup><img src='p%E9/portrait%201.jpg' "
                               "alt='A portrait'/></imggroup></level1></bodymatter></book></dtbook>";
    // As a library of before left them, each added alone: in the library folder itself, beside a file that is no book
    // or another book, or a level deeper. Each goes alone, also where it shows another book; the last book of a folder
    // that then holds nothing but it and what it shows takes that folder, as no other book can show those files.
    struct Old {
        const char* path;
        const char* format;
        std::vector<std::string> alsoTakes;
    };
    const Old old[] = {{"Alone - Shore.html", "text/html", {}},
                       {"set/page.html", "text/html", {}},
                       {"deep/er/page.html", "text/html", {}},
                       {"both/a.html", "text/html", {}},
                       {"both/b.html", "text/html", {"both", "both/shore.png"}},
                       {"dt/book.xml", "application/x-dtbook+xml", {}}};
    std::string records;
    for (const auto& [path, format, alsoTakes] : old)
        records += std::string("<book format=\"") + format + "\" book_path=\"" + path + "\"/>";
    writeFile(shelf / "localcontent.db3", "<db>" + records + "</db>");
    for (const char* page : {"Alone - Shore.html", "set/page.html", "deep/er/page.html", "both/b.html"})
        writeFile(shelf / page, showsShore);
    writeFile(shelf / "both/a.html", "<html><body><img src='shore.png'/><object data='b.html'></object></body></html>");
    writeFile(shelf / "dt/book.xml", dtbook);
    for (const char* beside : {"shore.png", "set/shore.png", "set/diary.txt", "deep/er/shore.png", "both/shore.png",
                               "dt/p\xe9/portrait 1.jpg", "dt/unshown.jpg"})
        writeFile(shelf / beside, "beside");
    const auto oldEntries = entriesOf(shelf);

    // Added now, each with what it shows in a folder of its own, and one that shows nothing as a single file.
    source.write("the bay/p\xe9/caf\xe9 shore.png", "shore");
    source.write("the bay/the bay.html", "<html><body><p>Bay.</p><img src='p%E9/caf%E9%20shore.png'/></body></html>");
    source.write("caf\xe9 dt/p\xe9/portrait 1.jpg", "portrait");
    source.write("caf\xe9 dt/caf\xe9 book.xml", dtbook);
    source.write("plain/plain.html", "<html><body><p>Words alone.</p></body></html>");
    host.start();
    for (const char* file : {"the bay/the bay.html", "caf\xe9 dt/caf\xe9 book.xml", "plain/plain.html"})
        EXPECT_EQ(host.import(*host.scan(source / file).at(0)), ImportStatus::Added) << file;
    std::vector<const Book*> added;
    for (const Book* book : host.localBooks()) {
        if (!oldEntries.contains(fs::path(book->locations->url).lexically_relative(shelf)))
            added.push_back(book);
    }
    ASSERT_EQ(added.size(), 3u);
    std::set<std::string> plain;
    for (const Book* book : added) {
        const fs::path file = book->locations->url;
        if (file.parent_path() == shelf) {
            plain.insert(file.lexically_relative(shelf));
            continue;
        }
        // Its folder goes whole, and nothing beside it.
        const fs::path folder = file.parent_path();
        const std::set<std::string> own = {
            file.filename(), "p\xe9", file.extension() == ".xml" ? "p\xe9/portrait 1.jpg" : "p\xe9/caf\xe9 shore.png"};
        EXPECT_EQ(entriesOf(folder), own) << file;
        EXPECT_TRUE(host.deleteBook(*book->locations)) << file;
        EXPECT_FALSE(fs::exists(folder)) << file;
    }
    ASSERT_EQ(plain.size(), 1u);
    auto expected = oldEntries;
    expected.insert(plain.begin(), plain.end());
    EXPECT_EQ(entriesOf(shelf), expected);

    for (const auto& [path, format, alsoTakes] : old) {
        EXPECT_TRUE(host.deleteBook({.mimetype = format, .url = (shelf / path).c_str()})) << path;
        expected.erase(path);
        for (const std::string& taken : alsoTakes)
            expected.erase(taken);
        EXPECT_EQ(entriesOf(shelf), expected) << path;
    }
}

TEST_F(Imports, ARebuiltShelfListsMarkupBooksInTheirOwnFoldersOnceAndOneAddedAlone) {
    source.write("bay/shore.png", "shore");
    source.write("bay/maps/map.pdf", "%PDF");
    source.write("bay/the bay.html", "<html><head><title>The Bay</title></head><body><img src='shore.png'/>"
                                     "<object type='application/pdf' data='maps/map.pdf'></object></body></html>");
    source.write("plain/plain.html", "<html><head><title>Plain</title></head><body><p>Words alone.</p></body></html>");
    source.write("dt/portrait.jpg", "portrait");
    source.write("dt/book.xml", "<?xml version='1.0'?><dtbook xmlns='http://www.daisy.org/z3986/2005/dtbook/' "
                                "version='2005-3'><head><meta name='dc:Title' content='Portrait'/></head><book>"
                                "<bodymatter><level1><imggroup><img src='portrait.jpg' alt='A portrait'/></imggroup>"
                                "</level1></bodymatter></book></dtbook>");
    host.start();
    for (const char* file : {"bay/the bay.html", "plain/plain.html", "dt/book.xml"})
        EXPECT_EQ(host.import(*host.scan(source / file).at(0)), ImportStatus::Added) << file;
    const auto pathsOfBooks = [&] {
        std::set<std::string> paths;
        for (const Book* book : host.localBooks())
            paths.insert(book->locations->url);
        return paths;
    };
    const auto paths = pathsOfBooks();
    ASSERT_EQ(paths.size(), 3u);
    host.stop();

    const fs::path shelf = host.folder("Downloads");
    writeFile(shelf / "localcontent.db3", "");
    fs::remove(shelf / "localcontent.db3.previous");
    host.start();
    host.awaitThat([&] { return !host.localBooks().empty(); });
    // The picture and the document that the page shows are parts of it, no books of their own.
    EXPECT_EQ(pathsOfBooks(), paths);
    for (const Book* book : host.localBooks())
        EXPECT_TRUE(host.deleteBook(*book->locations)) << book->title;
    EXPECT_THAT(entriesOf(shelf), ElementsAre("localcontent.db3.damaged"));
}

std::string md5Of(const std::string& text) {
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Md5).toHex().toStdString();
}

/// The id that every machine gives an edition of the reader's own: the digest of the four fields of the book's id and
/// its form, each a netstring.
std::string editionIdOf(const Book& book) {
    std::string text;
    for (const std::string field : {book.title, book.author, book.edition, book.language, book.locations->mimetype})
        text += std::to_string(field.size()) + ':' + field + ',';
    return md5Of(text);
}

/// The id that libraries written before gave an edition that was not the first of its title.
std::string joinedIdOf(const Book& book) {
    return md5Of(std::string(book.title) + book.author + book.edition + book.language + '\n' +
                 book.locations->mimetype);
}

struct Editions : Imports {
    /// Adds the book that the file holds, and gives its id on the shelf.
    std::string add(const fs::path& file) {
        const Book* scanned = host.scan(file).at(0);
        const std::string format = scanned->locations->mimetype;
        EXPECT_EQ(host.import(*scanned), ImportStatus::Added) << file;
        // The newest comes first.
        for (const Book* book : host.localBooks()) {
            if (book->locations->mimetype == format)
                return book->id;
        }
        return "";
    }
    /// The first of a book's bookmarks, or nothing.
    std::string bookmarkOf(const std::string& id) {
        const Bookmark* first = host.call([&] { return bs_getBookmarks(id.c_str()); });
        return first ? first->data : "";
    }
    void removeBook(const std::string& id) {
        for (const Book* book : host.localBooks()) {
            if (book->id == id) {
                ASSERT_TRUE(host.deleteBook(*book->locations));
            }
        }
    }

    /// The plain id of "Lyrics" by Ann Author.
    const std::string plainId = "d63bad59e7f02c8777c011a093064ed8";
    /// A record of "Lyrics" as the shelf stores it, with its place.
    static std::string record(const std::string& id, const std::string& format, const std::string& path,
                              const std::string& place) {
        return R"(<book book_id=")" + id +
               R"(" title="Lyrics" author="Ann Author" edition="" language="" local_only="false" )"
               R"(added_to_db="1798649210852" size="1000" contentprovider_id="00000000-0000-0000-0000-000000000001" )"
               R"(local_id="Lyrics" thumbnail_url="" format=")" +
               format + R"(" book_path=")" + path +
               R"(" last_read="1798649210972" content_expires="0" description="" nvp0="_ReadingProgress!)" + place +
               R"("/>)";
    }
    /// "Lyric" by "sAnn Author", whose title and author join to the same letters as those of "Lyrics" by Ann Author.
    static BookFiles byAnotherAuthor(BookFiles files) {
        for (auto& [name, text] : files) {
            for (std::size_t at = text.find("Ann Author"); at != std::string::npos;
                 at = text.find("Ann Author", at + 2))
                text.insert(at, "s");
        }
        return files;
    }
    static fs::path written(const BookFiles& files, const fs::path& folder) {
        files.writeTo(folder);
        return folder;
    }

    const fs::path daisy202 = written(talkingBook("Lyrics").daisy202(), source / "two");
    const fs::path daisy3 = written(talkingBook("Lyrics").daisy3(), source / "three");
    const fs::path epub = source.write("lyrics.epub", talkingBook("Lyrics").epub3().zipped());
};

TEST_F(Editions, EachHasOneIdWhateverCameFirstAndGetsItsOwnBookmarksBackWhenAddedAgain) {
    host.start();
    // The DAISY 2.02 edition added, bookmarked and removed, then the DAISY 3 one added while the shelf holds no other,
    // and the DAISY 2.02 one again.
    const std::string older = add(daisy202);
    host.call([&] { bs_addBookmark(older.c_str(), "1", "In the DAISY 2.02 edition"); });
    removeBook(older);
    const std::string newer = add(daisy3);
    EXPECT_NE(newer, older);
    EXPECT_EQ(bookmarkOf(newer), "");
    EXPECT_EQ(add(daisy202), older);
    EXPECT_EQ(bookmarkOf(older), "In the DAISY 2.02 edition");

    // Each is the id that any machine derives from the file alone, whatever it holds beside it.
    const std::string third = add(epub);
    EXPECT_EQ(older, editionIdOf(*host.scan(daisy202).at(0)));
    EXPECT_EQ(newer, editionIdOf(*host.scan(daisy3).at(0)));
    EXPECT_EQ(third, editionIdOf(*host.scan(epub).at(0)));
    EXPECT_EQ(std::set<std::string>({older, newer, third, plainId}).size(), 4u);
    EXPECT_EQ(bookmarkOf(third), "");
}

TEST_F(Editions, NoTwoWhoseFieldsDivideTheSameLettersShareAnId) {
    const auto epubOf = [&](const std::string& name, const std::string& title, const std::string& author,
                            const std::string& edition) {
        BookFiles files = Epub{.title = title, .author = author, .chapters = {"<p>" + name + "</p>"}}.files();
        if (!edition.empty()) {
            std::string& package = files["OEBPS/content.opf"];
            package.insert(package.find("</metadata>"), "<dc:format>" + edition + "</dc:format>");
        }
        return source.write(name + ".epub", files.zipped());
    };
    host.start();
    const std::pair<fs::path, fs::path> pairs[] = {
        {epubOf("a", "Lyrics", "Ann Author", ""), epubOf("b", "Lyric", "sAnn Author", "")},
        {epubOf("c", "Emma", "", "2"), epubOf("d", "Emma2", "", "")},
    };
    for (const auto& [first, second] : pairs) {
        const Book one = *host.scan(first).at(0), other = *host.scan(second).at(0);
        ASSERT_EQ(joinedIdOf(one), joinedIdOf(other)) << first;
        const std::string id = add(first);
        host.call([&] { bs_addBookmark(id.c_str(), "1", "In the first"); });
        EXPECT_EQ(id, editionIdOf(one));
        EXPECT_NE(add(second), id) << second;
        EXPECT_EQ(bookmarkOf(editionIdOf(other)), "");
    }
}

TEST_F(Editions, AnEditionStoredUnderTheJoinedDigestKeepsItButAnotherWithTheSameLettersDoesNot) {
    // Written before the digest parted its fields: "Lyrics" by Ann Author as a DAISY 3 book, with its place.
    host.start();
    const Book scanned = *host.scan(daisy3).at(0);
    const std::string stored = joinedIdOf(scanned);
    // The records of a scan are the engine's, and go with it.
    const std::string mimetype = scanned.locations->mimetype;
    host.stop();
    const fs::path shelf = host.folder("Downloads");
    talkingBook("Lyrics").daisy3().writeTo(shelf / "Ann_Author_-_Lyrics");
    writeFile(shelf / "localcontent.db3",
              "<db>" + record(stored, mimetype, "Ann_Author_-_Lyrics/book.opf", "0.75") + "</db>");
    host.start();
    host.call([&] { bs_addBookmark(stored.c_str(), "1", "In the stored edition"); });

    // Its copy shares its id; a book whose title and author join to the same letters gets its own.
    const TalkingBook copy{.title = "Lyrics", .chapters = {{{{"Chapter one"}, {"Chapter two"}}, mp3Of({{440, 2}})}}};
    EXPECT_EQ(add(written(copy.daisy3(), source / "copy")), stored);
    const fs::path other = written(byAnotherAuthor(talkingBook("Lyric").daisy3()), source / "joined");
    ASSERT_EQ(joinedIdOf(*host.scan(other).at(0)), stored);
    EXPECT_EQ(add(other), editionIdOf(*host.scan(other).at(0)));

    // Removed and added again, the stored edition comes back under its id with its bookmark.
    removeBook(stored);
    host.restart();
    EXPECT_EQ(add(daisy3), stored);
    EXPECT_EQ(bookmarkOf(stored), "In the stored edition");
}

TEST_F(Editions, AShelfAsStoredBeforeKeepsItsIdsPlacesAndBookmarks) {
    // A DAISY 2.02 edition under the plain id, as the first edition added was kept, and a DAISY 3 one under the digest
    // of its edition.
    host.start();
    const std::string daisy3Format = host.scan(daisy3).at(0)->locations->mimetype;
    const std::string daisy3Id = joinedIdOf(*host.scan(daisy3).at(0));
    host.stop();
    const fs::path shelf = host.folder("Downloads");
    talkingBook("Lyrics").daisy202().writeTo(shelf / "Ann_Author_-_Lyrics");
    talkingBook("Lyrics").daisy3().writeTo(shelf / "Ann_Author_-_Lyrics_1");
    writeFile(shelf / "localcontent.db3",
              R"(<?xml version="1.0" encoding="UTF-8"?><db>)" +
                  record(plainId, "application/x-daisy202", "Ann_Author_-_Lyrics/ncc.html", "0.25") +
                  record(daisy3Id, daisy3Format, "Ann_Author_-_Lyrics_1/book.opf", "0.75") + "</db>");
    host.start();
    host.call([&] {
        bs_addBookmark(plainId.c_str(), "1", "In the DAISY 2.02 edition");
        bs_addBookmark(daisy3Id.c_str(), "1", "In the DAISY 3 edition");
    });
    host.restart();
    const auto places = [&] {
        std::map<std::string, std::string> found;
        for (const Book* book : host.localBooks())
            found[book->id] = valueOf(book->metaNvp, "_ReadingProgress");
        return found;
    };
    using Places = std::map<std::string, std::string>;
    EXPECT_EQ(places(), (Places{{plainId, "0.25"}, {daisy3Id, "0.75"}}));

    // Another copy of the DAISY 2.02 edition is that edition, and so shares its id, place and bookmarks; the EPUB is
    // an edition of its own.
    const TalkingBook copy{.title = "Lyrics", .chapters = {{{{"Chapter one"}, {"Chapter two"}}, mp3Of({{440, 2}})}}};
    EXPECT_EQ(add(written(copy.daisy202(), source / "copy")), plainId);
    EXPECT_EQ(add(epub), editionIdOf(*host.scan(epub).at(0)));
    EXPECT_EQ(places(), (Places{{plainId, "0.25"}, {daisy3Id, "0.75"}, {editionIdOf(*host.scan(epub).at(0)), ""}}));
    EXPECT_EQ(std::ranges::count(textsOf(host.localBooks(), &Book::id), plainId), 2);
    EXPECT_EQ(bookmarkOf(plainId), "In the DAISY 2.02 edition");

    // The DAISY 3 edition, removed and added again, comes back under its id with its bookmark.
    removeBook(daisy3Id);
    EXPECT_EQ(add(daisy3), daisy3Id);
    EXPECT_EQ(bookmarkOf(daisy3Id), "In the DAISY 3 edition");
    EXPECT_EQ(bookmarkOf(plainId), "In the DAISY 2.02 edition");
}

TEST_F(Editions, AStoredEditionWhoseFileWentMissingComesBackUnderItsIdAndNoOtherTakesIt) {
    // The DAISY 2.02 edition under the plain id, with its bookmark, and its folder gone, as the shelf marks it.
    writeFile(host.folder("Downloads") / "localcontent.db3",
              "<db>" + record(plainId, "application/x-daisy202", "", "0.25") + "</db>");
    host.start();
    host.call([&] { bs_addBookmark(plainId.c_str(), "1", "In the DAISY 2.02 edition"); });

    const std::string newer = add(daisy3);
    EXPECT_EQ(newer, editionIdOf(*host.scan(daisy3).at(0)));
    EXPECT_EQ(bookmarkOf(newer), "");
    EXPECT_EQ(add(daisy202), plainId);
    EXPECT_EQ(bookmarkOf(plainId), "In the DAISY 2.02 edition");
}

TEST_F(Editions, AStoredPlainIdEditionRemovedAndAddedAgainGetsItsIdBackAndNoOtherTakesIt) {
    // The DAISY 2.02 edition under the plain id, as the first edition added was kept, with its bookmark.
    const fs::path shelf = host.folder("Downloads");
    talkingBook("Lyrics").daisy202().writeTo(shelf / "Ann_Author_-_Lyrics");
    writeFile(shelf / "localcontent.db3",
              "<db>" + record(plainId, "application/x-daisy202", "Ann_Author_-_Lyrics/ncc.html", "0.25") + "</db>");
    host.start();
    host.call([&] { bs_addBookmark(plainId.c_str(), "1", "In the DAISY 2.02 edition"); });
    removeBook(plainId);
    ASSERT_THAT(host.localBooks(), IsEmpty());
    host.restart();

    // Another edition added after the removal gets its own digest and nothing of the removed one's, and so does a
    // book of the same format whose fields join to the same letters.
    const std::string newer = add(daisy3);
    EXPECT_EQ(newer, editionIdOf(*host.scan(daisy3).at(0)));
    EXPECT_EQ(bookmarkOf(newer), "");
    const fs::path joined = written(byAnotherAuthor(talkingBook("Lyric").daisy202()), source / "joined");
    ASSERT_EQ(joinedIdOf(*host.scan(joined).at(0)), joinedIdOf(*host.scan(daisy202).at(0)));
    const std::string other = add(joined);
    EXPECT_EQ(other, editionIdOf(*host.scan(joined).at(0)));
    EXPECT_EQ(bookmarkOf(other), "");
    EXPECT_EQ(add(daisy202), plainId);
    EXPECT_EQ(bookmarkOf(plainId), "In the DAISY 2.02 edition");

    // Removed and added once more, it is still that edition.
    removeBook(plainId);
    host.restart();
    EXPECT_EQ(add(daisy202), plainId);
    EXPECT_EQ(textsOf(host.localBooks(), &Book::id), (std::vector<std::string>{plainId, other, newer}));
}

/// Imports and saves without end, writing a byte to `added` for each book that the engine has confirmed.
[[noreturn]] void importForever(const fs::path& home, const fs::path& source, int added) {
    TestHost host(home);
    host.start();
    for (const Book* book = host.scan(source).at(0);;) {
        if (host.import(*book) != ImportStatus::Added || write(added, "+", 1) != 1)
            _exit(1);
        bs_setBookMetaNvp(book->id, "_ReadingProgress", "0.5");
    }
}

TEST(KilledEngine, LosesNoBookThatWasInTheLibrary) {
    const TempFolder home;
    const TempFolder source;
    talkingBook("Again").daisy202().writeTo(source.path());
    std::size_t confirmed = 0;
    std::minstd_rand random;
    for (int kills = 0; kills < 200; ++kills) {
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        const pid_t child = fork();
        if (child == 0)
            importForever(home.path(), source.path(), ends[1]);
        close(ends[1]);
        char byte;
        ASSERT_EQ(read(ends[0], &byte, 1), 1);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 6000));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        do
            ++confirmed;
        while (read(ends[0], &byte, 1) == 1);
        close(ends[0]);
    }

    TestHost host(home.path());
    host.start();
    const auto books = host.localBooks();
    EXPECT_GE(books.size(), confirmed);
    for (const Book* book : books)
        ASSERT_EQ(entriesOf(fs::path(book->locations->url).parent_path()), entriesOf(source.path()));
    host.stop();
    EXPECT_THAT(entriesOf(host.folder("Downloads")), Each(Not(testing::StartsWith(".scratch"))));
}

} // namespace
} // namespace test
