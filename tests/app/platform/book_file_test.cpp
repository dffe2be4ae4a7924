#include "books/import_preparation.h"
#include "platform/book_file.h"
#include "support/folders.h"

#include <gmock/gmock.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

namespace lq {
namespace {

namespace fs = std::filesystem;
using Kind = BookFile::Kind;

/// A socket bound at `path`, as a program that serves one leaves it.
class BoundSocket {
public:
    explicit BoundSocket(const fs::path& path) : descriptor_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{.sun_family = AF_UNIX, .sun_path = {}};
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        bound_ = ::bind(descriptor_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~BoundSocket() { ::close(descriptor_); }
    bool bound() const { return bound_; }

private:
    int descriptor_;
    bool bound_ = false;
};

// Each opens at once, whether or not anything writes to it or ever ends: a test that waits here has found the fault.
TEST(BookFile, RefusesWhatIsNoRegularFileAsItOpensItAndTellsWhatItIs) {
    const test::TempFolder folder;
    ASSERT_EQ(::mkfifo((folder / "held.zip").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((folder / "held.txt").c_str(), 0600), 0);
    const BoundSocket socket(folder / "served.epub");
    ASSERT_TRUE(socket.bound());
    fs::create_directory(folder / "shelf.epub");
    fs::create_symlink(folder / "held.zip", folder / "link to pipe.zip");
    fs::create_symlink("/dev/zero", folder / "zero.txt");
    fs::create_symlink(folder / "shelf.epub", folder / "link to folder");

    const std::pair<fs::path, Kind> cases[] = {
        {folder / "held.zip", Kind::Pipe},         {folder / "held.txt", Kind::Pipe},
        {folder / "link to pipe.zip", Kind::Pipe}, {"/dev/zero", Kind::Device},
        {folder / "zero.txt", Kind::Device},       {"/dev/null", Kind::Device},
        {folder / "served.epub", Kind::Socket},    {folder / "shelf.epub", Kind::Folder},
        {folder / "link to folder", Kind::Folder},
    };
    for (const auto& [path, kind] : cases) {
        const BookFile file = BookFile::open(path);
        EXPECT_FALSE(file.isOpen()) << path;
        EXPECT_EQ(file.kind(), kind) << path;
        EXPECT_NE(notAFileKey(file.kind()), "") << path;
        EXPECT_EQ(file.readWhole().fault, WholeRead::Fault::NotOpen) << path;
        // Neither digested nor unpacked: each would wait on it, or never end.
        EXPECT_EQ(md5(path), "") << path;
        EXPECT_EQ(prepareImport(path, folder / "scratch").refused, path.extension() == ".zip" ? kind : Kind::Regular)
            << path;
    }
}

TEST(BookFile, OpensARegularFileOfAnyNameAndTellsWhyTheSystemWouldNotOpenOne) {
    const test::TempFolder folder;
    for (const char* name : {"caf\xe9.txt", "-dash.zip", "empty", ".hidden.epub", "new\nline.pdf"}) {
        const fs::path path = folder.write(name, name[0] == 'e' ? "" : "Some words.\n");
        fs::create_symlink(path, folder / (std::string("link to ") + name));
        for (const fs::path& opened : {path, folder / (std::string("link to ") + name)}) {
            const BookFile file = BookFile::open(opened);
            EXPECT_TRUE(file.isOpen()) << opened;
            EXPECT_EQ(file.kind(), Kind::Regular) << opened;
            EXPECT_EQ(file.size(), fs::file_size(path)) << opened;
        }
    }
    EXPECT_EQ(md5(folder / "empty"), "d41d8cd98f00b204e9800998ecf8427e");

    const BookFile gone = BookFile::open(folder / "gone" / "book.epub");
    EXPECT_FALSE(gone.isOpen());
    EXPECT_EQ(gone.kind(), Kind::Unopened);
    EXPECT_EQ(gone.error(), ENOENT);
    EXPECT_EQ(notAFileKey(gone.kind()), "");
}

TEST(BookFile, IsReadAsItWasOpenedSoThatOneThatGrowsEndsAndOneThatShrinksIsNotTakenWhole) {
    const test::TempFolder folder;
    const fs::path path = folder.write("growing.txt", "abc");
    {
        const BookFile file = BookFile::open(path);
        std::ofstream(path, std::ios::app) << "def";
        EXPECT_EQ(md5(file), "900150983cd24fb0d6963f7d28e17f72");
    }
    const BookFile file = BookFile::open(path);
    fs::resize_file(path, 2);
    EXPECT_EQ(md5(file), "");
    const WholeRead shrunk = file.readWhole();
    EXPECT_EQ(shrunk.fault, WholeRead::Fault::EndedShort);
    EXPECT_EQ(shrunk.bytes, std::nullopt);
}

// A text is read whole as it opens: one past the bound is refused at once, unread, however large it claims to be.
TEST(BookFile, ReadsWholeUpToTheBoundAndRefusesALargerFileUnread) {
    const test::TempFolder folder;
    const std::pair<std::uintmax_t, bool> cases[] = {
        {largestWholeRead - 1, true},
        {largestWholeRead, true},
        {largestWholeRead + 1, false},
        {std::uintmax_t{40} << 30, false},
    };
    for (const auto& [size, read] : cases) {
        const fs::path path = folder / "book.txt";
        fs::remove(path);
        std::ofstream(path) << "Words.";
        fs::resize_file(path, size);
        const BookFile file = BookFile::open(path);
        EXPECT_EQ(file.tooLargeToReadWhole(), !read) << size;
        EXPECT_EQ(isTextTooLargeToRead(path, file), !read) << size;
        const WholeRead whole = file.readWhole();
        EXPECT_EQ(whole.fault, read ? WholeRead::Fault::None : WholeRead::Fault::TooLarge) << size;
        ASSERT_EQ(whole.bytes.has_value(), read) << size;
        EXPECT_EQ(whole.bytes.value_or("").size(), read ? size : 0) << size;
    }
    // Whatever the library adds as a plain text is refused, by any name that it takes for one. Any other kind of book,
    // as an audio book, may be larger than anything read whole: it is not refused.
    const std::pair<const char*, bool> names[] = {
        {"BOOK.TXT", true}, {"entities.ent", true}, {"book.zip", false}, {"book.epub", false}, {"txt", false}};
    for (const auto& [name, refused] : names) {
        std::ofstream(folder / name) << "PK";
        fs::resize_file(folder / name, largestWholeRead + 1);
        EXPECT_EQ(isTextTooLargeToRead(folder / name, BookFile::open(folder / name)), refused) << name;
    }
}

} // namespace
} // namespace lq
