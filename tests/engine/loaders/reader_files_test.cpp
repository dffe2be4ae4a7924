#include "api/open_book.h"
#include "engine/support/reader_fixture.h"
#include "support/pdf_builder.h"

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <ust/load.h>
#include <ust/position.h>

using namespace std::chrono_literals;
using namespace testing;
namespace fs = std::filesystem;

namespace {

class ReaderFile : public test::ReaderFixture {
protected:
    /// Loads the book by its name on a thread of its own, as another user where `asOther` is set: the superuser reads
    /// any file, so a file closed to its owner is closed to it only under another user's name. A load that waits is
    /// let go by a writer that comes and goes, so that the test fails rather than hangs.
    static std::optional<bool> loadWithin(const fs::path& book, std::chrono::milliseconds time, bool asOther = false) {
        auto loading = std::async(std::launch::async, [&] {
            if (asOther && ::geteuid() == 0)
                ::setfsuid(65534);
            return ust_reader_load(book.c_str(), nullptr);
        });
        if (loading.wait_for(time) == std::future_status::ready)
            return loading.get();
        if (const int writer = ::open(book.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); writer >= 0)
            ::close(writer);
        loading.wait();
        return std::nullopt;
    }

    bool loadsAndReads(const fs::path& book, const char* words) {
        const std::optional<bool> loaded = loadWithin(book, 10s);
        return loaded && *loaded && std::ranges::count(texts(), words) == 1;
    }
};

// Named as each kind of book is, whose loaders each open it their own way: by the archive, the whole text, the
// navigation file or Poppler. A book of many files does not follow a link out of its folder, and is refused so.
constexpr const char* bookNames[] = {"a.epub", "a.txt", "a.pdf", "a.docx", "a.html",
                                     "a.xml",  "a.m3u", "a.zip", "a.opf",  "ncc.html"};
constexpr std::size_t booksOfOneFile = 8;

TEST_F(ReaderFile, WhatIsNoFileThatCanBeReadIsRefusedAtOnceInEveryFormatSayingWhatItIs) {
    ASSERT_TRUE(load("open.txt", "Still here."));
    fs::create_directories(folder / "pipes");
    ASSERT_EQ(::mkfifo((folder / "pipes/held").c_str(), 0600), 0);
    // A writer that is there and never ends.
    ASSERT_EQ(::mkfifo((folder / "pipes/endless").c_str(), 0600), 0);
    const int writer = ::open((folder / "pipes/endless").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "PK\x03\x04%PDF", 8), 8);
    const fs::path closed = folder.write("closed", "Closed words.");
    fs::permissions(closed, fs::perms::none);

    const std::pair<fs::path, std::string> targets[] = {
        {folder / "pipes/held", "which is not a file that can be read: it is a pipe"},
        {folder / "pipes/endless", "which is not a file that can be read: it is a pipe"},
        {"/dev/zero", "which is not a file that can be read: it is a device"},
        {folder / "pipes", "which is not a file that can be read: it is a folder"},
        {closed, "with error: 13, Permission denied"},
    };
    const auto expectRefused = [&](const fs::path& book, const std::string& told, bool asOther = false) {
        EXPECT_EQ(loadWithin(book, 1s, asOther), false);
        if (!told.empty()) {
            EXPECT_THAT(loadErrors(), Contains(HasSubstr(told)));
        }
        EXPECT_STREQ(ust_reader_currenttext_get(), "Still here.");
    };
    for (const auto& [target, told] : targets) {
        for (std::size_t index = 0; index < std::size(bookNames); ++index) {
            SCOPED_TRACE(target.string() + " as " + bookNames[index]);
            const fs::path book = folder / "links" / target.filename() / bookNames[index];
            fs::create_directories(book.parent_path());
            fs::create_symlink(target, book);
            expectRefused(book, index < booksOfOneFile ? told : "", target == closed);
        }
    }
    for (const char* name : bookNames) {
        SCOPED_TRACE(std::string("a pipe named ") + name);
        const fs::path book = folder / "named" / name;
        fs::create_directories(book.parent_path());
        ASSERT_EQ(::mkfifo(book.c_str(), 0600), 0);
        expectRefused(book, "which is not a file that can be read: it is a pipe");
        fs::remove(book);
    }
    ::close(writer);
}

TEST_F(ReaderFile, OpensByALinkUnderANameOfAnyBytesAndWhenItMayOnlyBeRead) {
    const std::pair<const char*, std::string> books[] = {
        {"a.txt", "The words of the book.\n"},
        {"a.epub", test::Epub{.chapters = {"<p>The words of the book.</p>"}}.files().zipped()},
        {"a.pdf", test::Pdf{.pages = {{.lines = {{72, 72, "The words of the book."}}}}}.bytes()},
    };
    for (const auto& [name, bytes] : books) {
        SCOPED_TRACE(name);
        const fs::path book = folder.write(std::string("caf\xe9 ") + name, bytes);
        fs::permissions(book, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        EXPECT_TRUE(loadsAndReads(book, "The words of the book."));
        const fs::path link = folder / (std::string("link to ") + name);
        fs::create_symlink(book, link);
        EXPECT_TRUE(loadsAndReads(link, "The words of the book."));
    }
}

} // namespace
