#include "support/goal.h"

#include "engine/support/page_host.h"
#include "engine/support/reader_fixture.h"
#include "foundation/xml_parser.h"
#include "support/book_builder.h"
#include "support/folders.h"
#include "support/process_memory.h"

#include <ust/load.h>
#include <ust/reader.h>
#include <ust/text_settings.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <malloc.h>
#include <optional>

namespace {

constexpr std::int64_t mib = 1 << 20;

/// The least of three runs, in time and in peak, of a work that succeeds each time.
test::ForkedRun leastOf(const std::function<test::ForkedRun()>& measure) {
    test::ForkedRun least;
    for (int run = 0; run < 3; ++run) {
        const test::ForkedRun next = measure();
        if (!next.succeeded)
            return {};
        least = run == 0
                    ? next
                    : test::ForkedRun{true, std::min(least.seconds, next.seconds), std::min(least.peak, next.peak)};
    }
    return least;
}

/// Of a work that this program measures in a process forked from it, which only reads.
test::ForkedRun leastOf(const std::function<bool()>& work) {
    return leastOf([&] { return test::runForked(work); });
}

/// Of a book's load or layout, each in a copy of this program started for it alone: the heap that the rows before it
/// left would move its peak.
test::ForkedRun leastOf(const char* work, const std::vector<std::string>& arguments) {
    return leastOf([&] { return test::runFresh(work, arguments); });
}

/// Loads the book of the first argument as the application loads it, which ends with the load's code of the second,
/// and opens where the third says.
bool loadsAsExpected(const std::vector<std::string>& arguments) {
    test::installUrlCoder();
    const bool loaded = ust_reader_load(arguments.at(0).c_str(), nullptr);
    const bool asExpected =
        ust_reader_load_errors_getLatest() == std::stoi(arguments.at(1)) && loaded == (arguments.at(2) == "opens");
    ust_reader_free_document();
    return asExpected;
}

/// Loads the book of the first argument, divides it into pages and shows its first, as the application opens it, a
/// page of at least as many bytes as the second says.
bool laysOut(const std::vector<std::string>& arguments) {
    test::installUrlCoder();
    test::PageHost host;
    host.load(arguments.at(0));
    host.layOut();
    return host.body().size() >= std::stoul(arguments.at(1));
}

[[maybe_unused]] const bool named = test::nameWork("load", loadsAsExpected) && test::nameWork("lay out", laysOut);

/// A book loaded as the application loads it, which ends with the load's code `expected`, refused where it is that a
/// book is too large unless `opens` says otherwise.
test::ForkedRun load(const std::string& path, int expected, std::optional<bool> opens = std::nullopt) {
    return leastOf("load", {path, std::to_string(expected),
                            opens.value_or(expected != Err_TooLargeForMemory) ? "opens" : "is refused"});
}

/// A book loaded, divided into pages and showing its first, as the application opens it, a page of at least
/// `shortestPage` bytes.
test::ForkedRun loadAndLayOut(const std::string& path, std::size_t shortestPage = 1000) {
    return leastOf("lay out", {path, std::to_string(shortestPage)});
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

/// The time and peak of a load against those of a baseline, each within its goal.
void againstBaseline(bench::Goal& goal, const std::string& time, const std::string& peak, const test::ForkedRun& run,
                     const test::ForkedRun& baseline, double timeGoal, double peakGoal) {
    goal.atMost(time, timeRatio(run, baseline), timeGoal);
    goal.atMost(peak,
                baseline.succeeded ? peakRatio(run, static_cast<double>(baseline.peak))
                                   : std::numeric_limits<double>::infinity(),
                peakGoal);
}

/// A DAISY 2.02 book of `headings` headings, each a phrase of its own, in two SMIL files: the headings in turn in one
/// and the other, or the first half in one and the rest in the other.
test::BookFiles daisyOfTwoFiles(int headings, bool alternating) {
    std::string ncc = "<html><head><meta name='dc:title' content='Two files'/></head><body>";
    std::string smil[2];
    std::string text = "<html><body>";
    for (int heading = 0; heading < headings; ++heading) {
        const int file = alternating ? heading % 2 : heading * 2 / headings;
        const std::string id = std::to_string(heading);
        const std::string smilName = file == 0 ? "a.smil" : "b.smil";
        ncc += "<h1 id='h" + id + "'><a href='" + smilName + "#p" + id + "'>Heading " + id + "</a></h1>";
        smil[file] += "<par endsync='last' id='p" + id + "'><text src='text.html#t" + id + "' id='x" + id +
                      "'/><audio src='a.mp3' clip-begin='npt=" + id + ".0s' clip-end='npt=" + id + ".5s' id='a" + id +
                      "'/></par>";
        text += "<h1 id='t" + id + "'>Heading " + id + "</h1>";
    }
    const auto smilFile = [](const std::string& groups) {
        return "<?xml version='1.0'?><smil><body><seq dur='1s'>" + groups + "</seq></body></smil>";
    };
    return {{"ncc.html", ncc + "</body></html>"},
            {"a.smil", smilFile(smil[0])},
            {"b.smil", smilFile(smil[1])},
            {"text.html", text + "</body></html>"}};
}

/// A Word document whose body is these paragraphs.
test::BookFiles wordDocument(const std::string& body) {
    return {{"[Content_Types].xml", "<Types><Override PartName='/word/document.xml' ContentType='application/vnd."
                                    "openxmlformats-officedocument.wordprocessingml.document.main+xml'/></Types>"},
            {"word/document.xml", "<w:document xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main'>"
                                  "<w:body>" +
                                      body + "</w:body></w:document>"}};
}

} // namespace

LQ_GOAL(FileBounds) {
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

    // A chapter packed with bzip2, which no EPUB may use, that unpacks honestly to 50 MiB, against the small book.
    test::BookFiles bzipped = smallFiles;
    bzipped["OEBPS/ch2.xhtml"] = test::xhtmlOf(std::string(50 * mib, ' ') + "<p>Two</p>");
    const std::string bzip2 = folder.write("bzip2.epub", test::zippedWithMethod(bzipped, 12));
    bzipped = {};
    malloc_trim(0);
    const test::ForkedRun bzip2Load = load(bzip2, Err_Damaged, false);
    goal.atMost("time to refuse a chapter packed with bzip2 that unpacks to 50 MiB, against a small one",
                timeRatio(bzip2Load, smallLoad), 3);
    goal.atMost("peak memory of that book, against a small one",
                smallLoad.succeeded ? peakRatio({.succeeded = bzip2Load.succeeded, .peak = bzip2Load.peak + mib},
                                                static_cast<double>(smallLoad.peak + mib))
                                    : std::numeric_limits<double>::infinity(),
                2);

    // 4,000 headings whose phrases move between two SMIL files at each heading, against the same in the files' order.
    const std::string alternating = folder.write("alternating.zip", daisyOfTwoFiles(4000, true).zipped());
    const std::string inOrder = folder.write("in-order.zip", daisyOfTwoFiles(4000, false).zipped());
    againstBaseline(goal,
                    "time of a DAISY book of 4,000 headings that move between two SMIL files, against them in order",
                    "peak memory of that book, against them in order", load(alternating, Err_NoError),
                    load(inOrder, Err_NoError), 2, 1.5);

    // A text of ten million empty lines, against reading its 10 MB.
    const std::string emptyLines = folder.write("empty lines.txt", std::string(10'000'000, '\n'));
    const test::ForkedRun emptyLinesLoad = load(emptyLines, Err_NoError);
    const test::ForkedRun emptyLinesRead = leastOf([&] { return test::readFile(emptyLines).size() == 10'000'000; });
    goal.atMost("time of a text of ten million empty lines, against reading it",
                timeRatio(emptyLinesLoad, emptyLinesRead), 10);
    goal.atMost("peak memory of that text, against its size", peakRatio(emptyLinesLoad, 10e6), 3);

    // A text of a million one-letter lines, each a paragraph, against the same letters in lines of a thousand. Such a
    // text should open within 10 s, a line taking no longer than ten of its words, and a line should cost a few bytes
    // beyond its own two, as the book opens and once it shows its first page.
    std::string letters;
    std::string letterLines;
    for (int letter = 1; letter <= 1'000'000; ++letter) {
        letters += "a\n";
        letterLines += letter % 1000 == 0 ? "a\n" : "a ";
    }
    const std::string letterText = folder.write("letters.txt", letters);
    const std::string letterLineText = folder.write("letter lines.txt", letterLines);
    letters = letterLines = {};
    malloc_trim(0);
    const test::ForkedRun lettersLoad = load(letterText, Err_NoError);
    goal.atMost("time of a text of a million one-letter lines, against the same letters in lines of a thousand",
                timeRatio(lettersLoad, load(letterLineText, Err_NoError)), 10);
    goal.atMost("peak memory of those lines, against their size", peakRatio(lettersLoad, 2e6), 5);
    goal.atMost("peak memory of those lines divided into pages with the first shown, against their size",
                peakRatio(loadAndLayOut(letterText), 2e6), 10);

    // One Word run of 20 MB of words, against the same words in 2,000 paragraphs.
    constexpr int words = 4'000'000;
    std::string run = "<w:p><w:r><w:t>";
    std::string paragraphs;
    for (int word = 0; word < words; ++word) {
        run += "word ";
        if (word % 2000 == 0)
            paragraphs += word == 0 ? "<w:p><w:r><w:t>" : "</w:t></w:r></w:p><w:p><w:r><w:t>";
        paragraphs += "word ";
    }
    const std::string oneRun = folder.write("one run.docx", wordDocument(run + "</w:t></w:r></w:p>").zipped());
    const std::string manyParagraphs =
        folder.write("paragraphs.docx", wordDocument(paragraphs + "</w:t></w:r></w:p>").zipped());
    const std::string oneLine = folder.write("one line.txt", std::string_view(run).substr(run.find("word")));
    const std::string oneParagraph = folder.write(
        "one paragraph.epub", test::Epub{.chapters = {"<p>" + run.substr(run.find("word")) + "</p>"}}.files().zipped());
    run = paragraphs = {};
    malloc_trim(0);
    const test::ForkedRun oneRunLoad = load(oneRun, Err_NoError);
    againstBaseline(goal, "time of a Word run of 20 MB, against the same words in 2,000 paragraphs",
                    "peak memory of that run, against those paragraphs", oneRunLoad, load(manyParagraphs, Err_NoError),
                    1.5, 1.5);
    // A run, however long, should cost a small multiple of its bytes: one of 100 MB within 400 MB.
    goal.atMost("peak memory of that run, against its size", peakRatio(oneRunLoad, 5.0 * words), 4);
    // Dividing the book into pages measures the run, but leaves its words to be made when they are reached: the first
    // page shows the first of the pages that it fills.
    const test::ForkedRun oneRunLaidOut = loadAndLayOut(oneRun);
    goal.atMost("time of that run loaded and shown, against loading it", timeRatio(oneRunLaidOut, oneRunLoad), 2);
    goal.atMost("peak memory of that run shown, against its size", peakRatio(oneRunLaidOut, 5.0 * words), 4);
    goal.atMost("peak memory of the same words as one line of a text shown, against their size",
                peakRatio(loadAndLayOut(oneLine), 5.0 * words), 5);
    goal.atMost("peak memory of the same words as one paragraph of an EPUB shown, against their size",
                peakRatio(loadAndLayOut(oneParagraph), 5.0 * words), 5);

    // The same length in a script written without spaces, which is divided where its letters end: one line of a text,
    // one paragraph of an EPUB and one Word run, each shown, against its size.
    std::string spaceless;
    while (spaceless.size() < 5 * words)
        spaceless += "中文没有空格，日本語も同じです。";
    const std::pair<std::string, std::string> withoutSpaces[] = {
        {"line", folder.write("spaceless.txt", spaceless)},
        {"EPUB paragraph",
         folder.write("spaceless.epub", test::Epub{.chapters = {"<p>" + spaceless + "</p>"}}.files().zipped())},
        {"Word run",
         folder.write("spaceless.docx", wordDocument("<w:p><w:r><w:t>" + spaceless + "</w:t></w:r></w:p>").zipped())},
    };
    const auto spacelessSize = static_cast<double>(spaceless.size());
    spaceless = {};
    malloc_trim(0);
    for (const auto& [kind, path] : withoutSpaces)
        goal.atMost("peak memory of the same length without spaces as one " + kind + " shown, against its size",
                    peakRatio(loadAndLayOut(path), spacelessSize), 6);

    // A paragraph in tables nested 100,000 deep, and one in divisions as deep, against the same elements one after
    // another.
    constexpr int depth = 100'000;
    const auto nestedAndInTurn = [&](const std::string& open, const std::string& inside, const std::string& close) {
        std::string nested;
        std::string inTurn;
        for (int level = 0; level < depth; ++level) {
            nested += open;
            inTurn += open + close;
        }
        nested += inside;
        for (int level = 0; level < depth; ++level)
            nested += close;
        return std::pair{nested, inTurn + inside};
    };
    const std::string paragraph = "<w:p><w:r><w:t>deepest</w:t></w:r></w:p>";
    auto [nestedTables, tablesInTurn] =
        nestedAndInTurn("<w:tbl><w:tr><w:tc>", paragraph, "<w:p/></w:tc></w:tr></w:tbl>");
    const std::string deepTables = folder.write("deep tables.docx", wordDocument(nestedTables + paragraph).zipped());
    const std::string tables = folder.write("tables.docx", wordDocument(tablesInTurn + paragraph).zipped());
    auto [nestedDivisions, divisionsInTurn] = nestedAndInTurn("<div>", "<p>deepest</p>", "</div>");
    const std::string deepDivisions =
        folder.write("deep divisions.epub", test::Epub{.chapters = {nestedDivisions}}.files().zipped());
    const std::string divisions =
        folder.write("divisions.epub", test::Epub{.chapters = {divisionsInTurn}}.files().zipped());
    nestedTables = tablesInTurn = nestedDivisions = divisionsInTurn = {};
    malloc_trim(0);
    againstBaseline(goal, "time of a Word paragraph in tables nested 100,000 deep, against the tables in turn",
                    "peak memory of those tables, against them in turn", load(deepTables, Err_NoError),
                    load(tables, Err_NoError), 1.5, 1.5);
    againstBaseline(goal, "time of a chapter of divisions nested 100,000 deep, against them in turn",
                    "peak memory of those divisions, against them in turn", load(deepDivisions, Err_NoError),
                    load(divisions, Err_NoError), 1.5, 1.5);

    // A million empty divisions, each inside the one before, which pack into some 17 KB, shown as an EPUB against the
    // same nesting in an HTML file, whose elements without an id are no texts.
    std::string millionDeep;
    for (int level = 0; level < 1'000'000; ++level)
        millionDeep += "<div>";
    millionDeep += "<p>deepest</p>";
    for (int level = 0; level < 1'000'000; ++level)
        millionDeep += "</div>";
    const std::string millionDeepBook =
        folder.write("million deep.epub", test::Epub{.chapters = {millionDeep}}.files().zipped());
    const std::string millionDeepPage = folder.write("million deep.html", test::xhtmlOf(millionDeep));
    millionDeep = {};
    malloc_trim(0);
    againstBaseline(goal, "time of an EPUB of a million nested divisions shown, against the same as an HTML file",
                    "peak memory of that book shown, against the same as an HTML file", loadAndLayOut(millionDeepBook),
                    loadAndLayOut(millionDeepPage, 200), 3, 4);

    // A Word file of a million one-letter paragraphs, which packs into some 100 KB, against the 34 MB of its body. It
    // should open and show its first page within 400 MB.
    std::string letterParagraphs;
    for (int letter = 0; letter < 1'000'000; ++letter)
        letterParagraphs += "<w:p><w:r><w:t>a</w:t></w:r></w:p>";
    const auto bodySize = static_cast<double>(letterParagraphs.size());
    const std::string letterParagraphsBook = folder.write("letters.docx", wordDocument(letterParagraphs).zipped());
    letterParagraphs = {};
    malloc_trim(0);
    goal.atMost("peak memory of a Word file of a million one-letter paragraphs, against the size of its body",
                peakRatio(load(letterParagraphsBook, Err_NoError), bodySize), 400e6 / bodySize);
    goal.atMost("peak memory of those paragraphs divided into pages with the first shown, against that size",
                peakRatio(loadAndLayOut(letterParagraphsBook), bodySize), 400e6 / bodySize);
}
