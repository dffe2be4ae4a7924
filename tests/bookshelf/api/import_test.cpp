#include "bookshelf/api/engine_fixture.h"
#include "local/async.h"
#include "local/send_to.h"
#include "support/book_builder.h"
#include "support/sound.h"

#include <ust/load.h>

#include <csignal>
#include <random>
#include <sys/wait.h>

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

TEST_F(Imports, AnotherEditionOfABookOnTheShelfIsKeptBesideItWithAPlaceOfItsOwn) {
    // The shelf as it is written now: a DAISY 2.02 book with its place, under the id of its title and author.
    const fs::path shelf = host.folder("Downloads");
    talkingBook("Lyrics").daisy202().writeTo(shelf / "Ann_Author_-_Lyrics");
    const std::string firstId = "d63bad59e7f02c8777c011a093064ed8";
    writeFile(
        shelf / "localcontent.db3",
        R"(<?xml version="1.0" encoding="UTF-8"?><db><book book_id=")" + firstId +
            R"(" title="Lyrics" author="Ann Author" edition="" language="" local_only="false" )"
            R"(added_to_db="1798649210852" size="1000" contentprovider_id="00000000-0000-0000-0000-000000000001" )"
            R"(local_id="Lyrics" thumbnail_url="" format="application/x-daisy202" )"
            R"(book_path="Ann_Author_-_Lyrics/ncc.html" last_read="1798649210972" content_expires="0" )"
            R"(description="" nvp0="dc:format!Daisy 2.02" nvp1="_ReadingProgress!0.25000000000000000000"/></db>)");
    talkingBook("Lyrics").daisy3().writeTo(source / "three");
    host.start();
    const auto progressOf = [&](const std::string& format) {
        std::map<std::string, std::string> found;
        for (const Book* book : host.localBooks()) {
            if (book->locations->mimetype == format)
                found[book->id] = valueOf(book->metaNvp, "_ReadingProgress");
        }
        return found;
    };
    const Book* edition = host.scan(source.path()).at(0);
    const std::string format = edition->locations->mimetype;
    ASSERT_EQ(edition->id, firstId);
    ASSERT_EQ(host.import(*edition), ImportStatus::Added);

    ASSERT_THAT(localTitles(), ElementsAre("Lyrics", "Lyrics"));
    const auto added = progressOf(format);
    ASSERT_EQ(added.size(), 1u);
    const std::string secondId = added.begin()->first;
    EXPECT_NE(secondId, firstId);
    EXPECT_TRUE(bs_setBookMetaNvp(secondId.c_str(), "_ReadingProgress", "0.75"));
    host.restart();
    using Places = std::map<std::string, std::string>;
    EXPECT_EQ(progressOf("application/x-daisy202"), (Places{{firstId, "0.25000000000000000000"}}));
    EXPECT_EQ(progressOf(format), (Places{{secondId, "0.75"}}));

    // Imported again, the edition comes back under its id, where its place is kept.
    for (const Book* book : host.localBooks()) {
        if (book->id == secondId) {
            ASSERT_TRUE(host.deleteBook(*book->locations));
        }
    }
    ASSERT_EQ(host.import(*host.scan(source.path()).at(0)), ImportStatus::Added);
    EXPECT_THAT(progressOf(format), testing::ElementsAre(testing::Key(secondId)));
    EXPECT_EQ(progressOf("application/x-daisy202"), (Places{{firstId, "0.25000000000000000000"}}));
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
