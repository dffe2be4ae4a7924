#include "support/goal.h"

#include "engine/support/reader_fixture.h"
#include "foundation/xml_parser.h"
#include "support/book_builder.h"
#include "support/folders.h"
#include "support/process_memory.h"

#include <ust/load.h>
#include <ust/reader.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <malloc.h>

namespace {

constexpr std::int64_t mib = 1 << 20;

/// The least of three forked runs, in time and in peak, of a work that succeeds each time.
test::ForkedRun leastOf(const std::function<bool()>& work) {
    test::ForkedRun least;
    for (int run = 0; run < 3; ++run) {
        const test::ForkedRun next = test::runForked(work);
        if (!next.succeeded)
            return {};
        least = run == 0
                    ? next
                    : test::ForkedRun{true, std::min(least.seconds, next.seconds), std::min(least.peak, next.peak)};
    }
    return least;
}

/// A book loaded as the application loads it, which ends with the load's code `expected`, refused where it is that a
/// book is too large.
test::ForkedRun load(const std::string& path, int expected) {
    return leastOf([&] {
        const bool loaded = ust_reader_load(path.c_str(), nullptr);
        const bool asExpected =
            ust_reader_load_errors_getLatest() == expected && loaded == (expected != Err_TooLargeForMemory);
        ust_reader_free_document();
        return asExpected;
    });
}

/// A run that did not end as it should fails its goal.
double ratio(const test::ForkedRun& run, double measured, double baseline) {
    return run.succeeded && baseline > 0 ? measured / baseline : std::numeric_limits<double>::infinity();
}

double timeRatio(const test::ForkedRun& run, const test::ForkedRun& baseline) {
    return baseline.succeeded ? ratio(run, run.seconds, baseline.seconds) : std::numeric_limits<double>::infinity();
}

double peakRatio(const test::ForkedRun& run, double baselineBytes) {
    return ratio(run, static_cast<double>(run.peak), baselineBytes);
}

} // namespace

LQ_GOAL(FileBounds) {
    test::installUrlCoder();
    const test::TempFolder folder;

    // A spine that names one chapter a million times, in some fifty kilobytes, against reading its package alone.
    test::BookFiles repeating = test::spineNamingOneChapter(1'000'000);
    const std::string spine = folder.write("spine.epub", repeating.zipped());
    const std::string packageText = repeating["OEBPS/content.opf"];
    repeating = {};
    malloc_trim(0);
    const test::ForkedRun spineLoad = load(spine, Err_NoError);
    const test::ForkedRun packageRead = leastOf([&] {
        return ust::XML::parseText(packageText, {.onStart = [](std::string_view, ust::XML::AttributeList&) {}}) ==
               ust::XML::Parsed::Whole;
    });
    goal.atMost("time of a book whose spine names one chapter a million times, against reading its package",
                timeRatio(spineLoad, packageRead), 4);
    goal.atMost("peak memory of that book, against the size of its package",
                peakRatio(spineLoad, static_cast<double>(packageText.size())), 8);

    // One attribute of 50 MiB, packed into a few hundred kilobytes, against what it unpacks to.
    const std::string attribute = folder.write(
        "attribute.epub",
        test::Epub{.chapters = {"<p title=\"" + std::string(50 * mib, 't') + "\">Text</p>"}}.files().zipped());
    malloc_trim(0);
    goal.atMost("peak memory of a book with an attribute of 50 MiB, against 50 MiB",
                peakRatio(load(attribute, Err_NoError), 50.0 * mib), 3);

    // A chapter that honestly says it holds 4 GiB, and one that says 1,000 bytes and inflates to 3 GiB, against the
    // same book with its chapter small.
    test::BookFiles files = test::Epub{.chapters = {"<p>One</p>", ""}}.files();
    files.remove("OEBPS/ch2.xhtml");
    test::BookFiles smallFiles = files;
    smallFiles["OEBPS/ch2.xhtml"] = test::xhtmlOf("<p>Two</p>");
    const std::string small = folder.write("small.epub", smallFiles.zipped());
    const std::string honest = folder.write(
        "honest.epub", test::zippedWithRepeats(files, "OEBPS/ch2.xhtml", "<html><body>", "<p>Two</p>\n", 4ull << 30));
    const std::string lying = folder.write(
        "lying.epub", test::withStatedSize(
                          test::zippedWithRepeats(files, "OEBPS/ch2.xhtml", "<html><body>", "<p>Two</p>\n", 3ull << 30),
                          "OEBPS/ch2.xhtml", 1000));
    const test::ForkedRun smallLoad = load(small, Err_NoError);
    const test::ForkedRun honestLoad = load(honest, Err_TooLargeForMemory);
    const test::ForkedRun lyingLoad = load(lying, Err_Damaged);
    goal.atMost("time to refuse a chapter that says it holds 4 GiB, against a small one",
                timeRatio(honestLoad, smallLoad), 3);
    goal.atMost("time of a chapter that says 1,000 bytes and inflates to 3 GiB, against a small one",
                timeRatio(lyingLoad, smallLoad), 3);
    // A load so small adds hardly a page to what the process holds, so the peaks are compared with a mebibyte more.
    goal.atMost(
        "peak memory of either, against a small one",
        smallLoad.succeeded && lyingLoad.succeeded
            ? peakRatio({.succeeded = honestLoad.succeeded, .peak = std::max(honestLoad.peak, lyingLoad.peak) + mib},
                        static_cast<double>(smallLoad.peak + mib))
            : std::numeric_limits<double>::infinity(),
        2);
}
