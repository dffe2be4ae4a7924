#include "datasync/client_fixture.h"

#include <ust/bookmarks.h>
#include <ust/load.h>
#include <ust/position.h>
#include <ust/stream.h>

namespace {

class ExportedBookmarks : public test::ClientFixture {};

} // namespace

TEST_F(ExportedBookmarks, LoadInTheReadingEngine) {
    ASSERT_TRUE(ust_reader_load(folder.write("book.txt", "first line\nsecond line").c_str(), nullptr));
    ust_reader_relativeposition_navigateTo(1);
    device->open("book");
    const int deleted = test::Device::addBookmark(0.1);
    const int kept = test::Device::addBookmark(ust_reader_relativeposition_get());
    datasync_lq_bookmarks_add(2, "section", "of an unknown type", "", 0, "", 0);
    datasync_lq_bookmarks_delete(deleted);
    ASSERT_TRUE(datasync_lq_bookmarks_export((folder / "marks").c_str()));

    ASSERT_TRUE(ust_reader_bookmark_read(ust_stream_loadFileStream((folder / "marks").c_str())));
    EXPECT_EQ(ust_reader_bookmark_getCount(), 1u);
    EXPECT_STREQ(ust_reader_bookmark_getText(kept), "second line");
}
