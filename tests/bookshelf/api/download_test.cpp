#include "bookshelf/api/engine_fixture.h"
#include "support/book_archives.h"
#include "support/small_disk.h"

namespace test {
namespace {

struct Downloads : EngineFixture {
    std::vector<Book*> offered() { return itemsOf(host.search("shelf", "")->books); }

    BookDownload* begin(const Book& book) {
        return bs_getBookDownload(host.call([&] { return bs_download(book.handle, book.locations); }));
    }
};

TEST_F(Downloads, OfOneTitleInTwoFormatsDeletingOneKeepsTheOther) {
    library.offer("Emma", "text");
    library.offer("Emma", "%PDF", "application/pdf").localId = "0";
    host.start();
    const auto books = offered();
    const Book* text = host.download(*books[0])->book;
    host.download(*books[1]);

    EXPECT_TRUE(host.deleteBook(*text->locations));
    host.restart();
    const auto left = host.localBooks();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(readFile(left[0]->locations->url), "%PDF");
    EXPECT_EQ(valueOf(left[0]->metaNvp, "org_mimetype"), "application/pdf");
}

TEST_F(Downloads, OneTitleFromTwoLibrariesIsKeptOnceFromEachAndADownloadAgainReplacesItsOwn) {
    host.addProvider({"other", ScriptedLibrary::implementationId});
    library.offer("Emma", "from the shelf");
    bs::Content::Book& elsewhere = library.offer("Emma", "from the other library");
    // The other library's own id for it may be the same too.
    elsewhere.contentProviderId = "other";
    elsewhere.localId = "0";
    host.start();
    for (int round = 0; round < 2; ++round) {
        for (const Book* book : offered())
            EXPECT_EQ(host.download(*book)->state, DownloadState::Complete) << book->contentProviderId;
        std::multiset<std::string> kept;
        for (const Book* book : host.localBooks())
            kept.insert(std::string(book->contentProviderId) + ": " + readFile(book->locations->url));
        EXPECT_THAT(kept, testing::ElementsAre("other: from the other library", "shelf: from the shelf")) << round;
        // Each library's book is on this device with its own file only.
        for (const Book* book : offered()) {
            std::vector<std::string> stored;
            for (const Location* location : itemsOf(book->locations)) {
                if (location->exists)
                    stored.push_back(readFile(location->url));
            }
            EXPECT_THAT(stored, ElementsAre(std::string(book->contentProviderId) == "other" ? "from the other library"
                                                                                            : "from the shelf"));
        }
    }
    EXPECT_THAT(library.asked, Not(testing::Contains(testing::StartsWith("return")))) << "no loan was ended";
}

TEST_F(Downloads, ADownloadAgainKeepsTheReadersPlaceAndBookmarksAndGivesThemToNoOtherBook) {
    host.addProvider({"other", ScriptedLibrary::implementationId});
    library.offer("Emma", "first");
    library.offer("Emma", "another book of the library's");
    bs::Content::Book& elsewhere = library.offer("Emma", "from the other library");
    elsewhere.contentProviderId = "other";
    elsewhere.localId = "0";
    const std::string id = library.books[0].id.toStdString();
    // As the previous release left it: the book's file, and its record with the reader's values.
    const fs::path shelf = host.folder("Downloads");
    writeFile(shelf / "Emma/emma.txt", "old");
    writeFile(shelf / "localcontent.db3",
              R"(<?xml version="1.0" encoding="UTF-8"?><db><book book_id=")" + id +
                  R"(" title="Emma" author="" edition="" language="" local_only="false" added_to_db="1600000000000" )"
                  R"(size="3" contentprovider_id="shelf" local_id="0" thumbnail_url="" format="text/plain" )"
                  R"(book_path="Emma/emma.txt" last_read="1600000500000" content_expires="0" description="" )"
                  R"(nvp0="org_mimetype!text/plain" nvp1="_ReadingProgress!0.425" nvp2="_AudioProgress!63"/></db>)");
    host.start();
    host.call([&] { bs_addBookmark(id.c_str(), "1", "chapter 2"); });
    const auto valuesOf = [&](const char* provider, const char* localId) {
        std::vector<std::string> values;
        for (const Book* book : host.localBooks()) {
            if (std::string_view(book->contentProviderId) == provider && std::string_view(book->localId) == localId)
                values.push_back(readFile(book->locations->url) + " " + valueOf(book->metaNvp, "_ReadingProgress") +
                                 " " + valueOf(book->metaNvp, "_AudioProgress"));
        }
        return values;
    };

    const auto books = offered();
    EXPECT_EQ(host.download(*books[0])->state, DownloadState::Complete);
    EXPECT_THAT(valuesOf("shelf", "0"), ElementsAre("first 0.425 63"));
    EXPECT_FALSE(fs::exists(shelf / "Emma/emma.txt"));
    EXPECT_TRUE(host.call([&] { return bs_setBookMetaNvp(id.c_str(), "_ReadingProgress", "0.5"); }));
    EXPECT_EQ(host.download(*books[0])->state, DownloadState::Complete);
    for (const Book* other : {books[1], books[2]})
        EXPECT_EQ(host.download(*other)->state, DownloadState::Complete);

    host.restart();
    EXPECT_THAT(valuesOf("shelf", "0"), ElementsAre("first 0.5 63"));
    EXPECT_THAT(valuesOf("shelf", "1"), ElementsAre("another book of the library's  "));
    EXPECT_THAT(valuesOf("other", "0"), ElementsAre("from the other library  "));
    EXPECT_STREQ(host.call([&] { return bs_getBookmarks(id.c_str()); })->data, "chapter 2");
    // The reader's values stay pairs of the record, as a release before this one wrote them.
    EXPECT_THAT(readFile(shelf / "localcontent.db3"),
                testing::ContainsRegex(R"(<book book_id="[^"]+" title="Emma" [^>]*local_id="0" [^>]* nvp[0-9]+=")"
                                       R"(_ReadingProgress!0\.5")"));
}

TEST_F(Downloads, AnArchiveIsCompleteJustWhenTheApplicationCanUnpackIt) {
    std::vector<std::pair<std::string, bool>> verdicts;
    for (const auto& [what, mimeType, files, isWithinThem] : archivesAtTheLimits()) {
        library.offer(QString::fromStdString(what), files.zipped(), QString::fromStdString(mimeType));
        verdicts.emplace_back(what, isWithinThem);
    }
    host.start();
    const auto books = offered();
    ASSERT_EQ(books.size(), verdicts.size());
    for (std::size_t index = 0; index < books.size(); ++index) {
        const auto& [what, isWithinThem] = verdicts[index];
        const BookDownload* download = host.download(*books[index]);
        EXPECT_EQ(download->state, isWithinThem ? DownloadState::Complete : DownloadState::Failed) << what;
        if (!isWithinThem) {
            EXPECT_THAT(download->message.load(), testing::HasSubstr("cannot be opened")) << what;
        }
    }
}

TEST_F(Downloads, AnArchiveIsDamagedJustWhenTheReadingEngineWouldRefuseAnEntry) {
    const BookFiles book = Epub{.chapters = {"<p>" + std::string(4096, 'x') + "</p>"}}.files();
    const std::string whole = book.zipped();
    const std::pair<const char*, std::string> archives[] = {
        {"whole", whole},
        // An entry packed as no book may be, which any archiver unpacks but the engine does not.
        {"packed by bzip2", zippedWithMethod(book, 12)},
        {"damaged half-way", damagedHalfWay(whole, "OEBPS/ch1.xhtml")},
        {"whose checksum is wrong", withWrongChecksum(whole, "OEBPS/ch1.xhtml")},
        {"enciphered", encipheredZip(book, false)},
    };
    for (const auto& [what, bytes] : archives)
        library.offer(what, bytes, "application/epub+zip");
    host.start();
    const auto books = offered();
    ASSERT_EQ(books.size(), std::size(archives));
    for (std::size_t index = 0; index < books.size(); ++index) {
        const BookDownload* download = host.download(*books[index]);
        const bool isWhole = index == 0;
        EXPECT_EQ(download->state, isWhole ? DownloadState::Complete : DownloadState::Failed) << archives[index].first;
        if (!isWhole) {
            EXPECT_THAT(download->message.load(), testing::HasSubstr("damaged")) << archives[index].first;
        }
    }
    EXPECT_EQ(host.localBooks().size(), 1u);
}

TEST_F(Downloads, WhatUnpackingLeavesOutIsReadWithinAsMuchAgainAsABookMayTake) {
    // Resource forks are checked though never written: a fork that unpacks past the allowance of a small book is no
    // book's, but one of a few bytes is.
    BookFiles forked = TalkingBook{.chapters = {{.phrases = {{"Hello"}}, .mp3 = "ID3"}}}.daisy202();
    forked.emplace_back("__MACOSX/._ncc.html", "fork");
    BookFiles bomb = forked;
    bomb.emplace_back("__MACOSX/._smil", std::string(std::size_t{260} << 20, '\0'));
    library.offer("Forked", forked.zipped(), "application/x-daisy202+zip");
    library.offer("Bomb", bomb.zipped(), "application/x-daisy202+zip");
    host.start();
    const auto books = offered();
    ASSERT_EQ(books.size(), 2u);
    EXPECT_EQ(host.download(*books[0])->state, DownloadState::Complete);
    const BookDownload* refused = host.download(*books[1]);
    EXPECT_EQ(refused->state, DownloadState::Failed);
    EXPECT_THAT(refused->message.load(), testing::HasSubstr("unpacks to more than a book can take"));
}

// A zipped text of a few megabytes that unpacks to a gigabyte is refused by what it unpacks to, before any of it is
// unpacked to be looked at: a scratch disk too small for it shows the order.
TEST_F(Downloads, AnArchiveThatUnpacksPastWhatABookMayTakeIsRefusedBeforeAnyOfItIsUnpacked) {
    library.offer("Bomb", zippedWithRepeats({}, "book.txt", "Words.", "    ", std::uint64_t{1} << 30),
                  "text/plain+zip");
    library.offer("Notes", BookFiles{{"book.txt", "Words of a text."}}.zipped(), "text/plain+zip");
    const test::SmallDisk scratch(host.folder("scratch"), 4 << 20);
    if (!scratch.available())
        GTEST_SKIP() << "no right to mount a small disk";
    const QByteArray temporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(QString::fromStdString(scratch.path().string())));
    const auto restore = qScopeGuard([&] { temporary.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", temporary); });
    host.start();
    const auto books = offered();
    ASSERT_EQ(books.size(), 2u);
    const BookDownload* refused = host.download(*books[0]);
    EXPECT_EQ(refused->state, DownloadState::Failed);
    EXPECT_THAT(refused->message.load(), testing::HasSubstr("unpacks to more than a book can take"));
    EXPECT_EQ(host.download(*books[1])->state, DownloadState::Complete);
    EXPECT_EQ(host.localBooks().size(), 1u);
}

TEST_F(Downloads, FailuresEndInTheFailedStateAndAddNothing) {
    library.offer("Gone", "");
    library.files.on("GET", "/books/0", HttpReply::withStatus(404));
    library.offer("Unknown type", "bytes", "application/x-unknown");
    host.start();
    for (const Book* book : offered())
        EXPECT_EQ(host.download(*book)->state, DownloadState::Failed) << book->title;
    EXPECT_THAT(entriesOf(host.folder("Downloads")), IsEmpty());
    EXPECT_THAT(host.download(*offered()[0])->message.load(), testing::HasSubstr("error 404"));
    EXPECT_THAT(host.download(*offered()[1])->message.load(), testing::HasSubstr("cannot be read"));
    for (const auto& entry : fs::recursive_directory_iterator(host.folder("tmp")))
        EXPECT_FALSE(entry.is_regular_file()) << entry.path();

    Location other = *offered()[0]->locations;
    other.size += 1;
    EXPECT_EQ(host.download(*offered()[0], &other), nullptr);
}

TEST_F(Downloads, QueuedOnesCanBeAbortedAndAChangeOfUserAbortsTheRest) {
    for (int i = 0; i < 5; ++i)
        library.offer("Book " + QString::number(i), "text");
    library.files.on("GET", "/books/*", HttpReply::silence());
    host.start();
    std::vector<BookDownload*> downloads;
    for (const Book* book : offered())
        downloads.push_back(begin(*book));

    host.call([&] { bs_abortDownload(downloads.back()->handle); });
    EXPECT_EQ(host.endOf(downloads.back()->state), DownloadState::Aborted);
    EXPECT_FALSE(host.call([&] { return bs_changeDownloadDir(source.path().c_str()); }));

    host.call([] { bs_setUserId("7"); });
    for (const BookDownload* download : downloads)
        EXPECT_EQ(host.endOf(download->state), DownloadState::Aborted);
    EXPECT_TRUE(host.call([&] { return bs_changeDownloadDir((source / "books").c_str()); }));
    EXPECT_TRUE(fs::is_directory(source / "books_7"));
}

TEST_F(Downloads, ALoanIsReturnedOnceItsProviderAnswersAndAnExpiredOneIsDeleted) {
    library.offer("Lent", "text").addMetaNvp("Expires", "2090-01-01T00:00:00");
    library.offer("Expired", "text").addMetaNvp("Expires", "2001-01-01T00:00:00");
    host.start();
    const Book* lent = host.download(*offered()[0])->book;
    host.download(*offered()[1]);
    library.silent = true;
    EXPECT_TRUE(host.deleteBook(*lent->locations));

    host.restart();
    EXPECT_THAT(localTitles(), IsEmpty());
    const fs::path database = host.folder("Downloads") / "localcontent.db3";
    EXPECT_THAT(readFile(database), testing::HasSubstr("Lent"));

    // Opening the library checks its books, as the timer does every minute.
    host.call([&] {
        library.silent = false;
        bs_changeDownloadDir(host.folder("Downloads").c_str());
    });
    host.stop();
    EXPECT_THAT(readFile(database), Not(testing::HasSubstr("<book")));
    EXPECT_THAT(entriesOf(host.folder("Downloads")), IsEmpty());
}

TEST_F(Downloads, TheReaderChoosesAmongABooksVariants) {
    const bs::Content::Location large = library.offer("Large", "LARGE").locations[0];
    bs::Content::Book& book = library.offer("Atlas", "small");
    book.addLocation(large);
    book.addMetaNvps(
        {{"ShowL2LConfirmDlg", "1"}, {"GroupCount", "2"}, {"Group0", book.locations[0].url}, {"Group1", large.url}});
    host.start();
    EXPECT_EQ(host.download(*offered()[1]), nullptr);

    host.onMessage = [](Message& message) {
        message.params->next->selected = message.params->next->next->selected = true;
    };
    EXPECT_EQ(readFile(host.download(*offered()[1])->book.load()->locations->url), "LARGE");
}

TEST_F(Downloads, AnAssignmentAsksWhichMemberItIsFor) {
    const char* organisation = "70acb76c-78f7-4cc1-8587-487e14aa3c50";
    host.addProvider({organisation, ScriptedLibrary::implementationId});
    library.offer("Emma", "text").contentProviderId = organisation;
    library.commandResults = {{"getBookshareOrganizationMemberListSize", "2"},
                              {"getBookshareOrganizationMemberName", "Pupil "}};
    host.start();
    const Book* book = offered()[0];

    host.onMessage = [](Message& message) { message.answer = -1; };
    EXPECT_FALSE(host.call([&] { return bs_doBookAction(book->handle, Action_Assign); }));

    host.onMessage = [](Message& message) { message.answer = 1; };
    const BookActionResult* result = host.bookAction(*book, Action_Assign);
    EXPECT_EQ(library.asked.back(), "setBookshareOrganizationMemberDownloadFor Pupil 1");
    EXPECT_EQ(result->action, Action_Assign);
    EXPECT_EQ(result->followUp, 1);
    EXPECT_EQ(host.bookAction(*book, 3)->action, 0);
}

TEST_F(Downloads, APlainFileArrivesWhereTheHostWantsIt) {
    host.start();
    const FileDownload* download = host.call([&] {
        return bs_getFileDownload(bs_queueFileDownload(library.files.url("/issues/a").c_str(), (source / "a").c_str()));
    });
    EXPECT_EQ(host.endOf(download->state), DownloadState::Complete);
    EXPECT_EQ(download->progress, 1.0);
    EXPECT_EQ(readFile(source / "a"), "Issue /issues/a");
}

} // namespace
} // namespace test
