#include "foundation/block_memory_stream.h"
#include "foundation/bufferedstream.h"
#include "foundation/filestream.h"
#include "foundation/load_error.h"
#include "foundation/log.h"
#include "foundation/memorystream.h"
#include "foundation/picture_size.h"
#include "foundation/stream_handles.h"
#include "foundation/zip_archive.h"
#include "support/book_builder.h"

#include <gmock/gmock.h>
#include <random>
#include <ust/stream.h>
#include <ust/zip.h>

using namespace ust;

namespace {

std::string noise(std::size_t size) {
    std::minstd_rand random(size);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>('a' + random() % 16);
    return bytes;
}

void expectRandomReadsEqual(ustream& stream, const std::string& bytes, int reads) {
    std::minstd_rand random(7);
    ASSERT_TRUE(stream.open());
    for (int count = 0; count < reads; ++count) {
        const std::int64_t target = random() % (bytes.size() + 1);
        ASSERT_TRUE(count % 2 ? stream.seek(target) : stream.seek(target - stream.tell(), Whence::Current)) << target;
        const std::size_t length = random() % 3000;
        std::string piece(length, '\0');
        piece.resize(stream.read(piece.data(), piece.size()));
        ASSERT_EQ(piece, bytes.substr(target, length)) << target;
        ASSERT_EQ(stream.tell(), target + std::ssize(piece));
    }
    EXPECT_TRUE(stream.seek(bytes.size()));
    EXPECT_FALSE(stream.seek(-1));
    EXPECT_EQ(stream.readAll(), bytes);
}

/// Gives `size` bytes and says that it holds `stated`, as a stream that cannot tell its size or an archive that lies.
class Tap : public ustream {
public:
    Tap(std::int64_t size, std::int64_t stated) : size_(size), stated_(stated) {}

    bool open() override { return isOpen_ = true; }
    bool isOpen() override { return isOpen_; }
    void close() override { isOpen_ = false; }
    bool seek(std::int64_t offset, Whence = Whence::Start) override { return offset == 0 && (given_ = 0) == 0; }
    std::int64_t len() override { return stated_; }
    std::int64_t tell() override { return given_; }
    std::int64_t read(void* buffer, std::int64_t length) override {
        const std::int64_t count = std::min(length, size_ - given_);
        std::fill_n(static_cast<char*>(buffer), count, 'x');
        given_ += count;
        return count;
    }

private:
    std::int64_t size_;
    std::int64_t stated_;
    std::int64_t given_ = 0;
    bool isOpen_ = false;
};

class Archive : public testing::Test {
protected:
    int open(const std::filesystem::path& file) { return ust_zip_open(ust_stream_loadFileStream(file.c_str())); }

    std::optional<std::string> extract(int archive, const char* name) {
        const int out = ust_stream_newWriteFileStream((folder / "out").c_str());
        const bool copied = ust_stream_copyTo(ust_zip_getFile(archive, name), out);
        ust_stream_destroyStream(out);
        return copied ? std::optional(test::readFile(folder / "out")) : std::nullopt;
    }

    test::TempFolder folder;
};

} // namespace

TEST(Streams, ReadTheSameWhereverTheyAreSought) {
    const std::string bytes = noise(10'000);
    bufferedstream buffered(std::make_shared<memorystream>(bytes), 64);
    expectRandomReadsEqual(buffered, bytes, 500);
    blockMemoryStream cached(std::make_shared<memorystream>(bytes), 64, 2);
    expectRandomReadsEqual(cached, bytes, 500);
}

// What was opened is read, as far as it reached then: a file that grows ends, and one put in its place is not read.
TEST(Streams, AFileIsReadAsItWasOpened) {
    const test::TempFolder folder;
    const std::filesystem::path path = folder.write("book.txt", "abcdef");
    filestream file(path);
    ASSERT_TRUE(file.open());
    std::ofstream(path, std::ios::app) << "ghi";
    EXPECT_EQ(file.len(), 6);
    EXPECT_EQ(file.readAll(), "abcdef");
    ASSERT_TRUE(file.seek(-2, Whence::End));
    std::string end(4, '\0');
    end.resize(file.read(end.data(), std::ssize(end)));
    EXPECT_EQ(end, "ef");
    std::filesystem::rename(folder.write("other.txt", "other"), path);
    ASSERT_TRUE(file.seek(0));
    EXPECT_EQ(file.readAll(), "abcdef");
}

TEST(Streams, AHostStreamIsReadToItsRealEndAndClosedOnce) {
    static int left;
    static int closes;
    left = 5;
    closes = 0;
    ust_stream_setOnIsOpen([](int) { return closes == 0; });
    ust_stream_setOnClose([](int) { ++closes; });
    ust_stream_setOnSize([](int) { return int64_t{100}; });
    ust_stream_setOnRead(
        [](int, void* buffer, uint64_t) { return int64_t{left-- > 0 && (*static_cast<char*>(buffer) = 'x')}; });
    const int handle = ust_stream_newReadStream();
    EXPECT_EQ(lookupReadStream(handle)->readAll(), "xxxxx");
    EXPECT_TRUE(ust_stream_destroyStream(handle));
    EXPECT_FALSE(ust_stream_destroyStream(handle));
    EXPECT_EQ(closes, 1);
}

TEST(Streams, TheVerifierLogsADifference) {
    const int verifier = ust_stream_streamVerifier(addReadStream(std::make_shared<memorystream>("same")),
                                                   addReadStream(std::make_shared<memorystream>("sane")));
    clearLoadErrors();
    EXPECT_EQ(lookupReadStream(verifier)->readAll(), "same");
    EXPECT_THAT(getLoadError(0), testing::StartsWith("ERRO : FAIL: (read: 4"));
}

TEST(Streams, AreReadWholeUpToTheirLimitAndNoFurtherWhateverSizeTheySay) {
    constexpr std::int64_t limit = 10'000;
    const struct {
        std::int64_t size;
        std::int64_t stated;
        bool whole;
        /// The most that may be read before the stream is refused.
        std::int64_t mostRead;
    } cases[] = {
        {limit, limit, true, limit},
        {limit, 0, true, limit},
        {limit, -1, true, limit},
        {limit / 3, limit, true, limit / 3},
        // Saying more than the limit, it is refused before a byte is read.
        {limit + 1, limit + 1, false, 0},
        {limit / 3, 100 * limit, false, 0},
        // Saying less or nothing, it is read no further than a byte past the limit.
        {100 * limit, 0, false, limit + 1},
        {100 * limit, limit / 2, false, limit + 1},
    };
    for (const auto& [size, stated, whole, mostRead] : cases) {
        Tap stream(size, stated);
        ASSERT_TRUE(stream.open());
        bool tooLarge = false;
        const std::optional<std::string> bytes = stream.readAll(limit, tooLarge);
        EXPECT_EQ(bytes, whole ? std::optional(std::string(size, 'x')) : std::nullopt) << size << ' ' << stated;
        EXPECT_EQ(tooLarge, !whole) << size << ' ' << stated;
        EXPECT_LE(stream.tell(), mostRead) << size << ' ' << stated;
    }
}

TEST(Serializer, ReadsWhatItWroteAndNothingBeyondTheData) {
    serializer::MemoryWriter writer;
    writer.writeUInt16(258);
    writer.writeString("abc");
    writer.writeUInt32(0xFFFFFFFF);
    EXPECT_EQ(writer.bytes(), std::string("\2\1\3\0\0\0abc\xFF\xFF\xFF\xFF", 13));

    serializer::StreamReader reader(std::make_shared<memorystream>(writer.bytes()));
    EXPECT_EQ(reader.readUInt16(), 258);
    EXPECT_EQ(reader.readString(), "abc");
    EXPECT_FALSE(reader.exhausted());
    EXPECT_EQ(reader.readString(), "");
    EXPECT_TRUE(reader.exhausted());
}

TEST_F(Archive, ReadsWhatZipAndPythonWrite) {
    const std::string text = noise(100'000);
    folder.write("in/Grüße.txt", text);
    const std::string python =
        "python3 -c \"import zipfile as z; a = z.ZipFile('../a.zip', 'w', z.ZIP_%s); "
        "f = a.open('Grüße.txt', 'w', force_zip64=%s); f.write(open('Grüße.txt', 'rb').read()); f.close(); a.close()\"";
    const auto withPython = [&](const char* method, const char* zip64) {
        char command[400];
        return std::string(command, std::snprintf(command, sizeof command, python.c_str(), method, zip64));
    };
    for (const std::string& command : {std::string("zip -q -0 ../a.zip *"),
                                       {"zip -q -9 ../a.zip *"},
                                       {"zip -q -fz ../a.zip *"},
                                       withPython("STORED", "False"),
                                       withPython("DEFLATED", "True")}) {
        remove(folder / "a.zip");
        ASSERT_EQ(std::system(("cd " + (folder / "in").string() + " && LC_ALL=C.UTF-8 " + command).c_str()), 0)
            << command;
        const int archive = open(folder / "a.zip");
        EXPECT_STREQ(ust_zip_fileName(archive, 0), "Grüße.txt") << command;
        EXPECT_TRUE(extract(archive, "Grüße.txt") == text) << command;
    }
}

TEST_F(Archive, SeeksAtRandomInAnEntryLargerThanItsCache) {
    const std::string audio = noise(30 << 20);
    folder.write("big.mp3", audio);
    for (const std::string level : {"-0", "-1"}) {
        ASSERT_EQ(
            std::system(
                ("cd " + folder.path().string() + " && rm -f a.zip && zip -q " + level + " a.zip big.mp3").c_str()),
            0);
        expectRandomReadsEqual(*takeReadStream(ust_zip_getSeekableFile(open(folder / "a.zip"), "big.mp3")), audio, 20);
    }
}

TEST_F(Archive, FindsAnEntryByItsWholeNameOrItsEndOnly) {
    const int archive = open(folder.write(
        "a.zip", test::BookFiles{{"b/11.mp3", "11"}, {"b/c/Ch.HTML", "deep"}, {"CH.html", "top"}}.zipped()));
    EXPECT_EQ(extract(archive, "ch.html"), "top");
    EXPECT_EQ(extract(archive, "c/ch.html"), "deep");
    EXPECT_EQ(extract(archive, "/b/c/../11.mp3"), "11");
    EXPECT_EQ(extract(archive, "1.mp3"), std::nullopt);
    EXPECT_EQ(extract(archive, ""), std::nullopt);
    EXPECT_EQ(ust_zip_fileCount(open(folder.write("no.zip", "not an archive"))), 0);
}

TEST_F(Archive, ACorruptEntryAndAFullDiskFailTheCopy) {
    std::string zip = test::BookFiles{{"mimetype", "stored as it is"}, {"big", noise(50'000)}, {"small", "x"}}.zipped();
    const int sound = open(folder.write("sound.zip", zip));
    for (const char* name : {"big", "small"})
        EXPECT_EQ(ust_stream_copyTo(ust_zip_getFile(sound, name), ust_stream_newWriteFileStream("/dev/full")), 0)
            << name;

    zip[zip.find("stored as")] ^= 1;
    zip[zip.size() / 2] ^= 1;
    const int damaged = open(folder.write("damaged.zip", zip));
    for (const char* name : {"mimetype", "big"})
        EXPECT_EQ(extract(damaged, name), std::nullopt) << name;
}

TEST_F(Archive, AnEntryLongerThanItSaysOrEncipheredFailsTheCopyAndIsNoLoadsFault) {
    const test::BookFiles files{{"text", noise(50'000)}, {"other", "x"}};
    const std::pair<const char*, std::string> cases[] = {
        {"longer", test::withStatedSize(files.zipped(), "text", 1000)},
        {"enciphered", test::encipheredZip(files)},
    };
    for (const auto& [what, zip] : cases) {
        replaceLoadError(LoadError::None);
        EXPECT_EQ(extract(open(folder.write("a.zip", zip)), "text"), std::nullopt) << what;
        EXPECT_EQ(latestLoadError, LoadError::None) << what;
    }
    // Within a load, the entry is read to the size that the archive states, no further, and tells the load.
    ZipArchive archive(std::make_shared<memorystream>(cases[0].second));
    ASSERT_TRUE(archive.open());
    bool faulty = false;
    EXPECT_EQ(readWholeUpToFault(archive.openEntry("text"), faulty), files.front().second.substr(0, 1000));
    EXPECT_TRUE(faulty);
    EXPECT_EQ(latestLoadError, LoadError::Damaged);
}

// What is to be held in memory is copied only within what the engine itself reads whole: a small archive may say that
// it inflates to any size, or say little and inflate past it. Nothing is written of what is refused.
TEST_F(Archive, AnEntryIsCopiedWholeOnlyWithinWhatIsReadWhole) {
    const std::int64_t bound = ustream::largestWholeRead;
    const auto copied = [&](int reader) {
        const int out = ust_stream_newWriteFileStream((folder / "out").c_str());
        const ust_stream_WholeCopy copy = ust_stream_copyWholeTo(reader, out);
        ust_stream_destroyStream(out);
        ust_stream_destroyStream(reader);
        return std::pair{copy, std::filesystem::file_size(folder / "out")};
    };
    // At the bound it is copied; saying more, it is refused before a byte is read; saying less, as a stream that
    // cannot tell its size, no more than a byte past the bound is read.
    const struct {
        std::int64_t size, stated;
        ust_stream_WholeCopy copy;
        std::int64_t mostRead;
    } taps[] = {
        {bound, bound, wholeCopy_copied, bound},
        {bound + 1, bound + 1, wholeCopy_tooLarge, 0},
        {bound + 1, 10, wholeCopy_tooLarge, bound + 1},
    };
    for (const auto& [size, stated, copy, mostRead] : taps) {
        const auto tap = std::make_shared<Tap>(size, stated);
        EXPECT_EQ(copied(addReadStream(tap)), std::pair(copy, std::uintmax_t(copy == wholeCopy_copied ? size : 0)))
            << size << ' ' << stated;
        EXPECT_LE(tap->tell(), mostRead) << size << ' ' << stated;
    }

    const test::BookFiles notes{{"notes.txt", "One two three."}};
    const std::string over = test::zippedWithRepeats(notes, "text.txt", "", "    ", bound + 1);
    const struct {
        const char* what;
        std::string zip;
        const char* entry;
        ust_stream_WholeCopy copy;
    } entries[] = {
        {"small", notes.zipped(), "notes.txt", wholeCopy_copied},
        {"past the bound", over, "text.txt", wholeCopy_tooLarge},
        {"saying less than it holds", test::withStatedSize(over, "text.txt", 1000), "text.txt", wholeCopy_failed},
        {"not there", notes.zipped(), "other.txt", wholeCopy_failed},
    };
    for (const auto& [what, zip, entry, copy] : entries) {
        const int archive = open(folder.write("a.zip", zip));
        EXPECT_EQ(copied(ust_zip_getFile(archive, entry)),
                  std::pair(copy, std::uintmax_t(copy == wholeCopy_copied ? 14 : 0)))
            << what;
        ust_stream_destroyStream(archive);
    }
}

TEST_F(Archive, EntriesThatShareOrOverlapTheirBytesMakeItDamaged) {
    const std::string zip = test::BookFiles{{"one.xhtml", noise(5'000)}, {"two.xhtml", noise(5'000)}}.zipped();
    // Where the directory says the second entry's local header starts.
    const std::size_t secondOffset = zip.rfind("PK\x01\x02", zip.rfind("two.xhtml")) + 42;
    const auto pointedAt = [&](std::uint32_t offset) {
        std::string changed = zip;
        for (int byte = 0; byte < 4; ++byte)
            changed[secondOffset + byte] = static_cast<char>(offset >> 8 * byte);
        return changed;
    };
    const std::pair<const char*, std::string> cases[] = {{"shared", pointedAt(0)}, {"overlapping", pointedAt(100)}};
    for (const auto& [name, bytes] : cases) {
        clearLoadErrors();
        EXPECT_EQ(ust_zip_fileCount(open(folder.write("a.zip", bytes))), 0) << name;
        ASSERT_EQ(getLoadErrorCount(), 1u) << name;
        EXPECT_THAT(getLoadError(0), testing::HasSubstr("the entries one.xhtml and two.xhtml share their data"))
            << name;
    }
    EXPECT_EQ(ust_zip_fileCount(open(folder.write("a.zip", zip))), 2);
}

TEST(Unpacking, WritesFilesButNotFoldersOrResourceForksWhicheverSlashSeparatesThem) {
    for (const auto& [name, written] : std::initializer_list<std::pair<const char*, bool>>{
             {"a/ncc.html", true},
             {"a\\b\\c.smil", true},
             {"a/b/", false},
             {"a\\b\\", false},
             {"a\\b/.", false},
             {"__MACOSX/a/._x", false},
             {"__MACOSX\\._x", false},
             {"", false},
         })
        EXPECT_EQ(ust_zip_unpackingWrites(name), written) << name;
}

TEST(Unpacking, ABudgetIsOnlyEverLoweredAndSpentWithinWhatItHolds) {
    const ust_zip_limits limits{
        .largestTotal = 1000, .largestRatio = 10, .allowance = 100, .mostEntries = 3, .leastPerFile = 7};
    ust_zip_budget budget;
    EXPECT_FALSE(ust_zip_beginBudget(&limits, 50, 4, &budget));
    EXPECT_EQ(budget.bytesLeft, 0u);
    ASSERT_TRUE(ust_zip_beginBudget(&limits, 50, 3, &budget));
    EXPECT_EQ(budget.bytesLeft, 500u);
    EXPECT_FALSE(ust_zip_capBudget(&budget, 600));
    EXPECT_FALSE(ust_zip_capBudget(&budget, 500));
    EXPECT_EQ(budget.bytesLeft, 500u);
    EXPECT_TRUE(ust_zip_capBudget(&budget, 20));
    EXPECT_EQ(budget.bytesLeft, 20u);
    EXPECT_TRUE(ust_zip_spendOnFile(&budget));
    EXPECT_FALSE(ust_zip_spendOnBytes(&budget, 14));
    EXPECT_TRUE(ust_zip_spendOnBytes(&budget, 13));
    EXPECT_EQ(budget.bytesLeft, 0u);
    EXPECT_FALSE(ust_zip_spendOnFile(&budget));
}

TEST(PictureSize, IsReadFromTheHeaderOfEveryKindThatAPageShows) {
    using namespace std::string_literals;
    const std::pair<std::string, std::optional<std::pair<std::uint32_t, std::uint32_t>>> cases[] = {
        {test::blackPng(20000, 3), {{20000, 3}}},
        {"GIF89a\x10\x27\x02\x00"s, {{10000, 2}}},
        // Metadata first, then a progressive frame.
        {"\xFF\xD8\xFF\xE1\x00\x04xy\xFF\xFF\xC2\x00\x11\x08\x4E\x20\x27\x10"s, {{10000, 20000}}},
        {"\xFF\xD8\xFF\xE1\x00\x04xy\xFF\xD9"s, std::nullopt},
        {"RIFF\0\0\0\0WEBPVP8X\0\0\0\0\0\0\0\0\x0F\x27\0\x01\0\0"s, {{10000, 2}}},
        {"RIFF\0\0\0\0WEBPVP8L\0\0\0\0\x2F\x0F\x27\0\0"s, {{10000, 1}}},
        {"RIFF\0\0\0\0WEBPVP8 \0\0\0\0\0\0\0\x9D\x01\x2A\x10\x27\x02\x00"s, {{10000, 2}}},
        {"BM"s + std::string(16, '\0') + "\x10\x27\0\0\xFE\xFF\xFF\xFF"s, {{10000, 2}}},
        {"\0\0\0\x18"
         "ftypavif"s +
             std::string(20, '\0') + "ispe\0\0\0\0\0\0\x27\x10\0\0\0\x03"s,
         {{10000, 3}}},
        // Cut short, or no picture.
        {test::blackPng(3, 3).substr(0, 20), std::nullopt},
        {"RIFF\0\0\0\0WEBP"s, std::nullopt},
        {"<svg/>", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [bytes, size] : cases) {
        const auto declared = ust::declaredPictureSize(bytes);
        ASSERT_EQ(declared.has_value(), size.has_value()) << testing::PrintToString(bytes);
        if (size) {
            EXPECT_EQ(std::pair(declared->width, declared->height), *size) << testing::PrintToString(bytes);
        }
    }
    EXPECT_TRUE(ust::isPastPixelBudget(test::blackPng(20000, 20000)));
    EXPECT_FALSE(ust::isPastPixelBudget(test::blackPng(7000, 7000)));
}
