#include "app/support/keyboard_reader.h"
#include "support/book_builder.h"

namespace {

using namespace test;

/// A book of the reader's own that cannot be shown: the alert says what is known.
using FailedBook = KeyboardReaderTest;

TEST_F(FailedBook, AnEpubOfPicturesAloneIsNotCalledMissing) {
    Epub pictures{.title = "Only Pictures", .manifest = "<item id='p1' href='p1.svg' media-type='image/svg+xml'/>"};
    BookFiles files = pictures.files();
    std::string& package = files["OEBPS/content.opf"];
    package.replace(package.find("<spine></spine>"), 15, "<spine><itemref idref='p1'/></spine>");
    files["OEBPS/p1.svg"] = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>";
    const auto book = folder.write("pictures.epub", files.zipped());
    start();
    outputOf({buildFolder() / "bin/lumenquill", book});

    see("could not be read as its format, or it has no pages that can be shown");
    EXPECT_FALSE(isShowing("missing"));
    pressButton("Close");
    see("Only Pictures");
}

} // namespace
