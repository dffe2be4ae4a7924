#include "engine/support/page_host.h"
#include "engine/support/reader_fixture.h"
#include "foundation/memory_budget.h"
#include "foundation/memorystream.h"
#include "foundation/sanitized_heap.h"
#include "loaders/plain_text.h"
#include "loaders/xhtml_document.h"
#include "support/folders.h"
#include "support/process_memory.h"

#include <ust/load.h>
#include <ust/meta.h>
#include <ust/reader.h>
#include <ust/stream.h>
#include <ust/text_settings.h>

#include <cstring>
#include <malloc.h>
#include <semaphore>
#include <sys/resource.h>
#include <thread>

using namespace testing;

namespace {

constexpr std::int64_t mib = 1 << 20;
/// Small enough for a test, and far below what the books below would take without it.
constexpr std::int64_t budget = 256 * mib;

/// The most that the process holds in the heap and in its resident pages while a load runs, beyond what it held
/// before: the address space is limited as a smaller machine would have it, so that nothing can take more than it has.
class LargeBook : public test::ReaderFixture {
protected:
    LargeBook() {
        ust::MemoryBudget::setLimit(budget);
        getrlimit(RLIMIT_AS, &unlimited_);
    }

    ~LargeBook() override {
        ust::MemoryBudget::setLimit(0);
        setrlimit(RLIMIT_AS, &unlimited_);
    }

    struct Outcome {
        bool loaded = false;
        bool laidOut = false;
        int error = 0;
        std::int64_t peak = 0;
        std::int64_t heldAfter = 0;
        /// What the layout kept beyond the loaded book.
        std::int64_t heldByLayout = 0;
    };

    /// Limits the address space as a smaller machine would have it, for what the test does next.
    void limitAddressSpace() {
        const rlimit limited{static_cast<rlim_t>(test::statusBytes("VmSize:") + 4 * budget), unlimited_.rlim_max};
        setrlimit(RLIMIT_AS, &limited);
    }

    /// Then divides the book into pages, as the application does at once.
    Outcome loadWithinLimits(const std::string& name, const std::string& bytes, bool layOut = false) {
        const std::filesystem::path path = folder / name;
        test::writeFile(path, bytes);
        malloc_trim(0);
        const std::int64_t heapBefore = heapInUse();
        const std::int64_t residentBefore = test::statusBytes("VmRSS:");
        // Starts the peak afresh.
        test::restartResidentPeak();
        limitAddressSpace();
        Outcome outcome{.loaded = ust_reader_load(path.c_str(), nullptr), .error = ust_reader_load_errors_getLatest()};
        const std::int64_t heapLoaded = heapInUse();
        if (outcome.loaded && layOut) {
            outcome.laidOut = ust_reader_textSettings_setLayout(layout_Automatic, false, nullptr);
            outcome.error = ust_reader_load_errors_getLatest();
        }
        setrlimit(RLIMIT_AS, &unlimited_);
        if (test::residentPeakIsMeasured)
            outcome.peak = test::statusBytes("VmHWM:") - residentBefore - test::sanitizerResidentOverhead;
        outcome.heldByLayout = heapInUse() - heapLoaded;
        outcome.heldAfter = heapInUse() - heapBefore;
        return outcome;
    }

    static std::int64_t heapInUse() {
        const struct mallinfo2 heap = mallinfo2();
        return static_cast<std::int64_t>(heap.uordblks + heap.hblkhd);
    }

    rlimit unlimited_{};
};

std::string repeated(std::string_view piece, std::int64_t bytes) {
    std::string text;
    text.reserve(bytes + piece.size());
    while (std::ssize(text) < bytes)
        text += piece;
    return text;
}

TEST_F(LargeBook, OneThatWouldOutgrowTheBudgetIsRefusedAndLeavesNothingBehind) {
    test::TalkingBook talking{.chapters = {{}}};
    for (int phrase = 0; phrase < 300'000; ++phrase)
        talking.chapters.front().phrases.push_back({"Word", 0.5});
    const std::pair<std::string, std::string> cases[] = {
        // Each element becomes a text with its fragments, many times its size.
        {"spans.epub", test::Epub{.chapters = {repeated("<span>a</span> ", 24 * mib)}}.files().zipped()},
        {"paragraphs.epub", test::Epub{.chapters = {repeated("<p>One more. Two.</p>", 24 * mib)}}.files().zipped()},
        {"phrases.zip", talking.daisy202().zipped()},
    };
    for (const auto& [name, bytes] : cases) {
        EXPECT_LT(std::ssize(bytes), 8 * mib) << name;
        const Outcome outcome = loadWithinLimits(name, bytes);
        EXPECT_FALSE(outcome.loaded) << name;
        EXPECT_EQ(outcome.error, Err_TooLargeForMemory) << name;
        EXPECT_THAT(loadErrors(), Contains(HasSubstr("The book is too large to be held in memory"))) << name;
        EXPECT_LT(outcome.peak, budget + 64 * mib) << name;
        EXPECT_LT(outcome.heldAfter, 16 * mib) << name;
    }
    // Reading a book's details for the library reads its package, which can be as large.
    std::string items;
    for (int item = 0; item < 1'000'000; ++item)
        items +=
            "<item id='i" + std::to_string(item) + "' href='" + std::to_string(item) + ".png' media-type='image/png'/>";
    const std::filesystem::path details = folder.write("details.epub", test::Epub{.manifest = items}.files().zipped());
    EXPECT_FALSE(ust_meta_open(ust_stream_loadFileStream(details.c_str()), "details.epub", nullptr, 0));
    // The engine is whole afterwards, and a book that fits opens.
    EXPECT_TRUE(loadWithinLimits("small.epub", test::Epub{.chapters = {"<p>Small</p>"}}.files().zipped()).loaded);
    EXPECT_THAT(texts(), Contains("Small"));
}

TEST_F(LargeBook, OneForWhichTheMachineHasTooLittleMemoryIsToldSoWhicheverAllocationFails) {
#if LQ_SANITIZERS_HOLD_THE_HEAP
    GTEST_SKIP() << "The sanitizer's runtime ends the process where the heap has no more";
#endif
    // Within a budget far larger than the machine's memory, the heap and the markup library fail first, at
    // whatever point of the load the address space runs out.
    ust::MemoryBudget::setLimit(std::int64_t{1} << 50);
    const std::string book =
        test::Epub{.chapters = std::vector<std::string>(4, repeated("<p>One <em>more</em>. Two.</p>\n", 2 * mib))}
            .files()
            .zipped();
    test::writeFile(folder / "book.epub", book);
    int refused = 0;
    for (const std::int64_t room : {8 * mib, 24 * mib, 48 * mib, 96 * mib}) {
        malloc_trim(0);
        const rlimit limited{static_cast<rlim_t>(test::statusBytes("VmSize:") + room), unlimited_.rlim_max};
        setrlimit(RLIMIT_AS, &limited);
        const bool loaded = ust_reader_load((folder / "book.epub").c_str(), nullptr);
        const int error = ust_reader_load_errors_getLatest();
        setrlimit(RLIMIT_AS, &unlimited_);
        EXPECT_EQ(error, loaded ? Err_NoError : Err_TooLargeForMemory) << room / mib << " MiB";
        refused += !loaded;
    }
    EXPECT_GT(refused, 0);
    // And where it runs out as the loaded book is divided into pages.
    refused = 0;
    for (const std::int64_t room : {8 * mib, 32 * mib}) {
        ASSERT_TRUE(ust_reader_load((folder / "book.epub").c_str(), nullptr));
        malloc_trim(0);
        const rlimit limited{static_cast<rlim_t>(test::statusBytes("VmSize:") + room), unlimited_.rlim_max};
        setrlimit(RLIMIT_AS, &limited);
        const bool laidOut = ust_reader_textSettings_setLayout(layout_Automatic, false, nullptr);
        const int error = ust_reader_load_errors_getLatest();
        setrlimit(RLIMIT_AS, &unlimited_);
        EXPECT_EQ(error, laidOut ? Err_NoError : Err_TooLargeForMemory) << room / mib << " MiB";
        refused += !laidOut;
    }
    EXPECT_GT(refused, 0);
}

TEST_F(LargeBook, OneThatFitsOnlyUntilItIsDividedIntoPagesIsRefusedThere) {
    // Loading it takes some four fifths of this budget, and dividing it into pages more than is left.
    constexpr std::int64_t fitsTheLoad = 256 * mib;
    ust::MemoryBudget::setLimit(fitsTheLoad);
    const std::string bytes =
        test::Epub{.chapters = {repeated("<p><span>a</span> <b>b</b></p>", 4 * mib)}}.files().zipped();
    EXPECT_LT(std::ssize(bytes), 8 * mib);
    const Outcome outcome = loadWithinLimits("pages.epub", bytes, true);
    ASSERT_TRUE(outcome.loaded);
    EXPECT_FALSE(outcome.laidOut);
    EXPECT_EQ(outcome.error, Err_TooLargeForMemory);
    EXPECT_THAT(loadErrors(), Contains(HasSubstr("The book is too large to be held in memory")));
    EXPECT_LT(outcome.peak, fitsTheLoad + 64 * mib);
    EXPECT_LT(outcome.heldByLayout, 16 * mib);

    // Once the book is open, its memory is settled, and a layout for a change of settings is measured by itself.
    ust::MemoryBudget::setLimit(0);
    ASSERT_TRUE(loadWithinLimits("pages.epub", bytes, true).laidOut);
    ust::MemoryBudget::setLimit(fitsTheLoad / 2);
    EXPECT_TRUE(ust_reader_textSettings_setLayout(layout_Automatic, true, nullptr));
}

TEST_F(LargeBook, AnAttributeIsRefusedWithinTheBudgetBeforeItIsCopied) {
    // Most of the budget in one attribute, from an archive of a few hundred kilobytes: the whole chapter is read into
    // memory within the budget, and a copy of it that the parser or the reading model would make is not.
    const std::string title(160 * mib, 'a');
    const std::string bytes = test::Epub{.chapters = {"<p title=\"" + title + "\">Text</p>"}}.files().zipped();
    EXPECT_LT(std::ssize(bytes), 2 * mib);
    const Outcome outcome = loadWithinLimits("title.epub", bytes);
    EXPECT_FALSE(outcome.loaded);
    EXPECT_EQ(outcome.error, Err_TooLargeForMemory);
    // The allocator keeps some of the buffers that the reading outgrew, and they are resident too.
    EXPECT_LT(outcome.peak, budget + budget / 2);
    EXPECT_LT(outcome.heldAfter, 16 * mib);
}

TEST_F(LargeBook, TakesNoMoreThanWhatItsFileHolds) {
    // A spine that names one chapter a million times, in some fifty kilobytes: each chapter is read once.
    const std::string repeated = test::spineNamingOneChapter(1'000'000).zipped();
    EXPECT_LT(std::ssize(repeated), 256 << 10);
    Outcome outcome = loadWithinLimits("repeating.epub", repeated);
    ASSERT_TRUE(outcome.loaded);
    EXPECT_THAT(texts(), ElementsAre("One", "Two"));
    EXPECT_LT(outcome.peak, 160 * mib);

    // One attribute of 50 MiB, which the archive packs into a few hundred kilobytes: what it unpacks to, a few times.
    ust::MemoryBudget::setLimit(1 << 30);
    const std::string title(50 * mib, 't');
    outcome = loadWithinLimits("title.epub",
                               test::Epub{.chapters = {"<p title=\"" + title + "\">Text</p>"}}.files().zipped());
    ASSERT_TRUE(outcome.loaded);
    EXPECT_THAT(texts(), ElementsAre("Text"));
    EXPECT_LT(outcome.peak, 3 * std::ssize(title));
}

TEST_F(LargeBook, ElementsNestedAHundredThousandDeepAreReadAndShown) {
    constexpr int depth = 100'000;
    const auto nested = [&](std::string_view open, std::string_view content, std::string_view close) {
        return repeated(open, depth * std::ssize(open)) + std::string(content) +
               repeated(close, depth * std::ssize(close));
    };
    const test::BookFiles word{
        {"[Content_Types].xml", "<Types><Override PartName='/word/document.xml' ContentType='application/vnd."
                                "openxmlformats-officedocument.wordprocessingml.document.main+xml'/></Types>"},
        {"word/document.xml",
         "<w:document xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main'><w:body>" +
             nested("<w:tbl><w:tr><w:tc>", "<w:p><w:r><w:t>deepest</w:t></w:r></w:p>", "</w:tc></w:tr></w:tbl>") +
             "<w:p><w:r><w:t>after</w:t></w:r></w:p></w:body></w:document>"},
    };
    const std::string chapter = nested("<div>", "<p>deepest</p>", "</div>") + "<p>after</p>";
    // Some 4 MB of tables, and 1 MB of divisions, each of which is a text of an EPUB's reading.
    const struct {
        std::string name;
        std::string bytes;
        std::int64_t peak;
    } books[] = {
        {"tables.docx", word.zipped(), 64 * mib},
        {"elements.epub", test::Epub{.chapters = {chapter}}.files().zipped(), 128 * mib},
        // Each element is in the language of the outermost, which is declared once.
        {"language.epub",
         test::Epub{.chapters = {"<div lang='" + std::string(2000, 'x') + "'>" + chapter + "</div>"}}.files().zipped(),
         128 * mib},
        {"elements.html", test::xhtmlOf(chapter), 48 * mib},
    };
    for (const auto& [name, bytes, peak] : books) {
        const Outcome outcome = loadWithinLimits(name, bytes, true);
        ASSERT_TRUE(outcome.laidOut) << name;
        EXPECT_EQ(outcome.error, Err_NoError) << name;
        EXPECT_THAT(texts(), ElementsAre("deepest", "after")) << name;
        EXPECT_LT(outcome.peak, peak) << name;
    }
}

TEST_F(LargeBook, AZipEntryIsReadNoFurtherThanItsArchiveSays) {
    // A chapter of 300 MiB, past the budget, packed into some hundreds of kilobytes.
    test::BookFiles files = test::Epub{.chapters = {"<p>One</p>", ""}}.files();
    files.remove("OEBPS/ch2.xhtml");
    const std::string honest =
        test::zippedWithRepeats(files, "OEBPS/ch2.xhtml", "<html><body>", "<p>Two</p>\n", 300 * mib);
    EXPECT_LT(std::ssize(honest), 4 * mib);
    // Refused by the size that it states, before it is inflated.
    Outcome outcome = loadWithinLimits("honest.epub", honest);
    EXPECT_FALSE(outcome.loaded);
    EXPECT_EQ(outcome.error, Err_TooLargeForMemory);
    EXPECT_LT(outcome.peak, 32 * mib);
    // Saying it holds 1,000 bytes, it is read to that size and the book is told damaged.
    outcome = loadWithinLimits("lying.epub", test::withStatedSize(honest, "OEBPS/ch2.xhtml", 1000));
    ASSERT_TRUE(outcome.loaded);
    EXPECT_EQ(outcome.error, Err_Damaged);
    EXPECT_THAT(loadErrors(), Contains("ERRO : Damaged zip entry, longer than its archive says: OEBPS/ch2.xhtml\n"));
    const std::vector<std::string> read = texts();
    EXPECT_THAT(read, Contains("Two"));
    EXPECT_LT(read.size(), 1000u / 8);
    EXPECT_LT(outcome.peak, 32 * mib);

    // Saying it holds more than its packed bytes could, it is damaged, and no room is made for what it says: the rest
    // of the book opens.
    test::BookFiles small = files;
    small["OEBPS/ch2.xhtml"] = test::xhtmlOf("<p>Two</p>");
    const std::string packed = small.zipped();
    const test::BookFiles notes{{"notes.txt", "One two three."}};
    const std::pair<std::string, std::string> overstated[] = {
        {"deflated.epub", test::withStatedSize(packed, "OEBPS/ch2.xhtml", 200 * mib)},
        {"notes.zip", test::withStatedSize(notes.zipped(), "notes.txt", 200 * mib)},
    };
    for (const auto& [name, bytes] : overstated) {
        outcome = loadWithinLimits(name, bytes);
        EXPECT_EQ(outcome.error, Err_Damaged) << name;
        EXPECT_THAT(loadErrors(), Contains(HasSubstr("Damaged zip entry, larger than its packed data can hold")))
            << name;
        EXPECT_LT(outcome.peak, 32 * mib) << name;
    }
    EXPECT_TRUE(loadWithinLimits("deflated.epub", overstated[0].second).loaded);
    EXPECT_THAT(texts(), ElementsAre("One"));
}

TEST_F(LargeBook, AFilePastTheWholeReadLimitIsABookTooLarge) {
    ust::MemoryBudget::setLimit(1 << 30);
    const std::filesystem::path path = folder / "blank.txt";
    test::writeFile(path, "Text");
    // Sparse, so that it costs no disk.
    std::filesystem::resize_file(path, ust::ustream::largestWholeRead + 1);
    EXPECT_FALSE(ust_reader_load(path.c_str(), nullptr));
    EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_TooLargeForMemory);
}

TEST_F(LargeBook, WritingAPageSpendsWhatTheBooksBudgetHasLeft) {
    test::PageHost host;
    const std::string paragraph = repeated("Words of a page. ", mib);
    ASSERT_TRUE(load("page.epub", test::Epub{.chapters = {"<p>" + paragraph + "</p>"}}.files().zipped()));
    host.layOut();
    const std::string page = host.loads().back();
    EXPECT_GT(test::fetchResource(page).size(), paragraph.size());
    // The book itself holds more than this, and its paragraph is written in one piece.
    ust::MemoryBudget::setLimit(2 * mib);
    EXPECT_ANY_THROW(test::fetchResource(page));
    ust::MemoryBudget::setLimit(budget);
    EXPECT_GT(test::fetchResource(page).size(), paragraph.size());
}

/// An HTML book of `megabytes` that takes about 28 times as much once it is read, in paragraphs of some fifteen hundred
/// sentences: one paragraph of megabytes would only be cut into words where it is read, and so would the lines of a
/// plain text.
std::string prose(int megabytes) {
    return "<html><body>" +
           repeated("<p>" + repeated("Some words of prose, and more of them. ", 1500) + "</p>\n", megabytes * mib) +
           "</body></html>";
}

TEST_F(LargeBook, IsRefusedWhateverWasOpenedAndClosedBefore) {
    // About 330 MiB once it is read, past the budget; the other about 220 MiB, within it.
    const std::filesystem::path tooLarge = folder.write("large.html", prose(12));
    const std::filesystem::path fits = folder.write("fits.html", prose(8));
    limitAddressSpace();
    EXPECT_FALSE(ust_reader_load(tooLarge.c_str(), nullptr));
    EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_TooLargeForMemory);
    ASSERT_TRUE(ust_reader_load(fits.c_str(), nullptr));
    // Something that the process keeps, after the book, holds the heap that the book had in the process.
    const std::string kept(64 << 10, 'k');
    ust_reader_free_document();
    EXPECT_FALSE(ust_reader_load(tooLarge.c_str(), nullptr));
    EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_TooLargeForMemory);
    EXPECT_TRUE(ust_reader_load(fits.c_str(), nullptr));
    EXPECT_EQ(kept.size(), 64u << 10);
}

TEST_F(LargeBook, EachLoadCountsItsOwnMemoryWhateverOtherThreadsTake) {
    // Each half of the first load takes about 110 MiB; the other thread takes as much, as a load of its own or not.
    const std::string half = prose(4);
    const auto load = [&] {
        return ust::loadXhtmlStreamDocument(std::make_shared<ust::memorystream>(half), "half.html");
    };
    limitAddressSpace();
    for (const bool otherIsALoad : {true, false}) {
        std::binary_semaphore halfLoaded(0);
        std::binary_semaphore otherHolds(0);
        std::binary_semaphore done(0);
        bool otherWasRefused = false;
        std::thread other([&] {
            halfLoaded.acquire();
            std::optional<ust::MemoryBudget::Scope> scope;
            if (otherIsALoad)
                scope.emplace();
            const ust::DocumentPtr taken = load();
            try {
                ust::MemoryBudget::check();
            } catch (const ust::TooLargeForMemory&) {
                otherWasRefused = true;
            }
            otherHolds.release();
            done.acquire();
        });
        bool refused = false;
        try {
            const ust::MemoryBudget::Scope scope;
            const ust::DocumentPtr first = load();
            halfLoaded.release();
            otherHolds.acquire();
            const ust::DocumentPtr second = load();
            ust::MemoryBudget::check();
        } catch (const ust::TooLargeForMemory&) {
            refused = true;
        }
        done.release();
        other.join();
        EXPECT_FALSE(refused) << otherIsALoad;
        EXPECT_FALSE(otherWasRefused);
    }
    // A load of three such halves is still refused.
    const ust::MemoryBudget::Scope scope;
    std::vector<ust::DocumentPtr> held;
    EXPECT_THROW(for (int part = 0; part < 3; ++part) held.push_back(load()), ust::TooLargeForMemory);
}

} // namespace
