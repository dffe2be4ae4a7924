#include "books/download_manager.h"
#include "books/import_preparation.h"
#include "books/thumbnail_service.h"
#include "books/zip_helper.h"
#include "support/book_builder.h"

#include <gmock/gmock.h>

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
