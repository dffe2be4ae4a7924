#include "app/support/running_app.h"
#include "books/download_manager.h"
#include "books/import_preparation.h"
#include "books/thumbnail_service.h"
#include "books/zip_helper.h"
#include "support/book_archives.h"
#include "support/book_builder.h"
#include "support/pdf_builder.h"
#include "support/small_disk.h"

#include <fcntl.h>
#include <gdkmm/wrap_init.h>
#include <gmock/gmock.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>
#include <stop_token>

namespace lq {
namespace {

class Import : public testing::Test {
protected:
    PreparedImport prepare(const std::string& name, const std::string& bytes) {
        return prepareImport(folder.write(name, bytes), scratch);
    }

    test::TempFolder folder;
    std::filesystem::path scratch = folder / "deep/scratch";
};

TEST_F(Import, UnpacksAnArchiveThatHoldsABookAndUsesOtherFilesWhereTheyLie) {
    const test::BookFiles files{{"a/b/NCC.HTML", "ncc"}, {"a\\c.smil", "smil"}, {"__MACOSX/a/._x", "junk"}};
    EXPECT_EQ(prepare("Book.ZIP", files.zipped()).path, scratch);
    EXPECT_EQ(test::readFile(scratch / "a/b/NCC.HTML"), "ncc");
    EXPECT_EQ(test::readFile(scratch / "a/c.smil"), "smil");
    EXPECT_FALSE(exists(scratch / "__MACOSX"));

    EXPECT_EQ(prepare("a.txt", "abc").path, folder / "a.txt");
    EXPECT_EQ(md5(folder / "a.txt"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(md5(folder.path()), "");
}

TEST_F(Import, RefusesArchivesThatAreEmptyOfBooksDamagedOrLeadOutside) {
    std::string damaged = test::BookFiles{{"ncc.html", std::string(5000, 'x') + "end"}}.zipped();
    damaged[45] ^= 0x55;
    const std::pair<std::string, const char*> cases[] = {
        {test::BookFiles{{"1.mp3", "x"}}.zipped(), "no_book_in_zip"},
        {"not an archive", "no_book_in_zip"},
        {damaged, "unpack_failed"},
        {test::BookFiles{{"ncc.html", "x"}, {"a/../../evil", "x"}}.zipped(), "unpack_failed"},
        {test::BookFiles{{"ncc.html", "x"}, {"..\\evil", "x"}}.zipped(), "unpack_failed"},
        {test::BookFiles{{"ncc.html", "x"}, {folder / "deep/evil", "x"}}.zipped(), "unpack_failed"},
        {test::BookFiles{{"ncc.html", "x"}, {"ncc.html/below", "x"}}.zipped(), "unpack_failed"},
    };
    for (const auto& [bytes, failure] : cases)
        EXPECT_THAT(prepare("book.zip", bytes).failureKey, testing::EndsWith(failure));
    EXPECT_FALSE(exists(folder / "deep/evil"));
}

/// Bytes that do not pack, so that an archive of them is as large as they are.
std::string noise(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t state = 1;
    for (char& byte : bytes)
        byte = static_cast<char>((state = state * 1664525 + 1013904223) >> 24);
    return bytes;
}

TEST_F(Import, RefusesAnArchiveThatWouldBecomeFarLargerThanItIs) {
    using LQZipHelper::UnzipResult;
    /// Within the limits of a book but for `change`.
    const auto unzip = [&](const test::BookFiles& files, const std::filesystem::path& to,
                           const std::function<void(ust_zip_limits&)>& change) {
        ust_zip_limits limits = ust_zip_bookLimits();
        change(limits);
        return LQZipHelper::unzip(folder.write("book.zip", files.zipped()), folder / to, {}, LQZipHelper::reservedRoom,
                                  limits);
    };
    // A SMIL file of 8 MB that packs into some 8 KB: the ratio is past any real book's, once past the allowance.
    const std::string smil =
        "<smil><body><par><text src='a.html#p1'/></par>" + std::string(8 << 20, ' ') + "</body></smil>";
    const test::BookFiles large{{"ncc.html", "ncc"}, {"a.smil", smil}};
    EXPECT_EQ(unzip(large, "large", [](ust_zip_limits& limits) { limits.allowance = 1 << 20; }), UnzipResult::TooLarge);
    EXPECT_LE(file_size(folder / "large/a.smil"), 1 << 20);
    // Within it, as is a small archive such as that of a recording of silence, it may become much larger than it is.
    EXPECT_EQ(prepare("small.zip", large.zipped()).path, scratch);
    EXPECT_EQ(test::readFile(scratch / "a.smil"), smil);

    // A real audio book packs hardly at all, and is unpacked whatever its size below the cap on the total.
    const test::BookFiles audio{{"ncc.html", "ncc"}, {"1.mp3", noise(3000)}, {"2.mp3", noise(3000)}};
    const auto totalOf = [](std::uint64_t total, std::uint64_t leastPerFile) {
        return [=](ust_zip_limits& limits) {
            limits.largestTotal = total;
            limits.leastPerFile = leastPerFile;
        };
    };
    EXPECT_EQ(unzip(audio, "whole", totalOf(6100, 0)), UnzipResult::Unpacked);
    EXPECT_EQ(unzip(audio, "cut", totalOf(5000, 0)), UnzipResult::TooLarge);
    // Each file takes room on the disk however small it is.
    EXPECT_EQ(unzip(audio, "blocks", totalOf(6100, ust_zip_bookLimits().leastPerFile)), UnzipResult::TooLarge);
    EXPECT_EQ(test::readFile(folder / "whole/2.mp3"), noise(3000));
}

TEST_F(Import, RefusesAnArchiveOfMoreEntriesThanABookHasAtOnceAndKeepsNothing) {
    test::BookFiles many{{"ncc.html", "ncc"}};
    for (int entry = 0; entry < 200'000; ++entry)
        many.emplace_back("a/" + std::to_string(entry), "x");
    const auto archive = folder.write("many.zip", many.zipped());
    // Refused on its listing, before anything is written: an import that began to unpack would end at its first
    // entry, as it was asked to stop, and say so instead.
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_EQ(prepareImport(archive, scratch, stopped.get_token()).failureKey, "import-error-message-too_many_files");
    EXPECT_FALSE(exists(scratch));

    // A large real book, with a recording and a text for each of its thousands of phrases, is unpacked.
    many.resize(1 + 20'000);
    EXPECT_EQ(prepareImport(folder.write("large.zip", many.zipped()), scratch).path, scratch);
    EXPECT_EQ(test::readFile(scratch / "a/19999"), "x");
}

TEST_F(Import, UnpacksJustTheArchivesThatADownloadLetsThrough) {
    for (const auto& [what, mimeType, files, isWithinThem] : test::archivesAtTheLimits()) {
        remove_all(scratch);
        const PreparedImport prepared = prepare("book.zip", files.zipped());
        if (isWithinThem) {
            EXPECT_EQ(prepared.path, scratch) << what << ": " << prepared.failureKey;
        } else {
            // Each holds a book, so a refusal says which limit it passed.
            EXPECT_THAT(prepared.failureKey,
                        testing::AnyOf("import-error-message-too_many_files", "import-error-message-too_large"))
                << what;
        }
    }
}

TEST_F(Import, LooksForRoomFirstAndStopsBeforeTheDiskIsFull) {
    const test::SmallDisk disk(folder / "disk", 512 << 10);
    if (!disk.available())
        GTEST_SKIP() << "No right to mount a file system";
    using LQZipHelper::UnzipResult;
    const auto unzip = [&](const test::BookFiles& files) {
        return LQZipHelper::unzip(folder.write("book.zip", files.zipped()), disk.path() / "book", {}, 0);
    };
    // The library copies what was unpacked, so half the room is for the book.
    EXPECT_EQ(unzip({{"ncc.html", "ncc"}, {"1.mp3", noise(300 << 10)}}), UnzipResult::NoRoom);
    EXPECT_FALSE(exists(disk.path() / "book"));
    EXPECT_EQ(unzip({{"ncc.html", "ncc"}, {"1.mp3", noise(100 << 10)}, {"2.smil", std::string(200 << 10, ' ')}}),
              UnzipResult::NoRoom);
    EXPECT_EQ(unzip({{"ncc.html", "ncc"}, {"1.mp3", noise(100 << 10)}}), UnzipResult::Unpacked);

    remove_all(disk.path() / "book");
    disk.fill();
    EXPECT_EQ(prepareImport(folder.write("a.zip", test::BookFiles{{"ncc.html", "ncc"}}.zipped()), disk.path() / "book")
                  .failureKey,
              "import-error-message-no_room");
}

TEST(Thumbnail, IsTheBooksOwnCoverAndLeavesNoFileWhenThereIsNone) {
    const test::TempFolder folder;
    const auto make = [&](const test::BookFiles& files) {
        int pageCount = 0;
        return makeThumbnail({"application/epub+zip", folder.write("book.epub", files.zipped())}, folder / "cover",
                             pageCount);
    };
    test::Epub epub{.chapters = {"<p>Text</p>"}};
    EXPECT_FALSE(make(epub.files()));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);

    epub.manifest = "<item id='c' href='c.png' media-type='image/png' properties='cover-image'/>";
    test::BookFiles files = epub.files();
    files["OEBPS/c.png"] = "picture";
    EXPECT_TRUE(make(files));
    EXPECT_EQ(test::readFile(folder / "cover"), "picture");
}

// Poppler reads the file that was looked at: a pipe named as a PDF was waited on for ever.
TEST(Thumbnail, OfAPdfIsItsFirstPageAndAPipeHasNone) {
    const test::TempFolder folder;
    int pageCount = 0;
    const std::string pdf = test::Pdf{.pages = {{.lines = {{72, 72, "Words."}}}, {}}}.bytes();
    EXPECT_TRUE(makeThumbnail({"application/pdf", folder.write("a.pdf", pdf)}, folder / "cover", pageCount));
    EXPECT_EQ(pageCount, 2);
    const std::filesystem::path pipe = folder / "held.pdf";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    auto drawing = std::async(std::launch::async, [&] {
        return makeThumbnail({"application/pdf", pipe}, folder / "none", pageCount);
    });
    if (drawing.wait_for(std::chrono::seconds(1)) != std::future_status::ready) {
        ADD_FAILURE() << "waited on a pipe";
        ::close(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    }
    EXPECT_FALSE(drawing.get());
    EXPECT_FALSE(std::filesystem::exists(folder / "none"));
}

/// Of this process, in bytes.
long peakResidentSize() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024;
}

TEST(Thumbnail, IsNotDecodedFromAPictureOfTooManyPixels) {
    // The C++ types of pictures, which the program has from GTK.
    Glib::init();
    Gdk::wrap_init();
    const test::TempFolder folder;
    EXPECT_TRUE(decodeCover(folder.write("small.png", test::blackPng(600, 900))));
    const auto bomb = folder.write("bomb.png", test::blackPng(20000, 20000));
    const long before = peakResidentSize();
    EXPECT_FALSE(decodeCover(bomb));
    // Decoded, it would take 1.2 GB.
    EXPECT_LT(peakResidentSize() - before, 200 << 20);
    EXPECT_FALSE(decodeCover(folder.write("text.png", "no picture")));
}

TEST(Download, NeedsTwiceItsSizeAndTellsAFullDiskFromAnUnreadableOne) {
    constexpr unsigned mebibyte = 1 << 20;
    EXPECT_TRUE(fitsOnDisk(mebibyte, 0));
    EXPECT_FALSE(fitsOnDisk(mebibyte + 1, 0));
    EXPECT_TRUE(fitsOnDisk(mebibyte + 1, std::nullopt));
    EXPECT_FALSE(fitsOnDisk(21 * mebibyte / 2, 20 * mebibyte - 1));
    EXPECT_TRUE(fitsOnDisk(21 * mebibyte / 2, 20 * mebibyte));
}

} // namespace

} // namespace lq
