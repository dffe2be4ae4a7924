#include "account/data_service.h"
#include "reader/bookmarks.h"
#include "reader/load_failure.h"
#include "reader/no_further_step.h"
#include "reader/page_bridge.h"
#include "reader/search_sheet.h"
#include "reader/sleep_timer.h"
#include "reader/speed_change.h"
#include "reader/stream_registry.h"
#include "reader/track.h"
#include "reader/where_am_i.h"
#include "shell/text_format.h"
#include "support/book_builder.h"
#include "support/folders.h"

#include <gmock/gmock.h>
#include <lq/largest_whole_read.h>
#include <sys/stat.h>
#include <ust/load.h>
#include <ust/navigation.h>
#include <ust/search.h>

#include <chrono>

namespace lq {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;

/// Ten seconds come before the first heading, and the third heading is empty.
const BookOutline outline({{"One", 1, 0.1, 100}, {"Two", 2, 0.5, 60}, {"Empty", 3, 0.8, 0}, {"Four", 1, 0.8, 30}}, 200);

TEST(Track, ShowsThePositionWithinItsSection) {
    EXPECT_EQ(Track(outline, 1, true).infoAt(125), (TrackInfo{"0:15", 0.25, "-0:45"}));
    EXPECT_EQ(Track(outline, {}, true).infoAt(5), (TrackInfo{"0:05", 0.5, "-0:05"}));
    EXPECT_EQ(Track(outline, 0, false).infoAt(0.2).remaining, "25.0%");
    EXPECT_EQ(Track(outline, 2, false).infoAt(0.8), (TrackInfo{"", 0, "0.0%"}));
    EXPECT_EQ(Track(outline, 3, false).infoAt(1).remaining, "100.0%");
    EXPECT_EQ(Track({}, {}, false).infoAt(0.5), (TrackInfo{"", 0.5, "50.0%"}));
    EXPECT_EQ(Track({{}, 60}, {}, true).infoAt(30), (TrackInfo{"0:30", 0.5, "-0:30"}));
}

TEST(Track, SaysTheTimeReachedWithinItsSection) {
    EXPECT_EQ(Track(outline, 1, true).spokenAt(125), "15 seconds of 1 minute");
    EXPECT_EQ(Track(outline, 0, true).spokenAt(10 + 61), "1 minute 1 second of 1 minute 40 seconds");
    // Past the end, the section's end.
    EXPECT_EQ(Track(outline, 1, true).spokenAt(500), "1 minute of 1 minute");
    // At the section's start, and where nothing is narrated, its heading says where it is.
    EXPECT_EQ(Track(outline, 1, true).spokenAt(110.5), "");
    EXPECT_EQ(Track(outline, 1, false).spokenAt(0.6), "");
}

TEST(Track, StandsAtItsStartWhileTheReaderIsInItsFirstText) {
    const BookOutline book({{"Cover", 1, 0.5, 0}, {"Chapter", 1, 0.6, 0}}, 0);
    EXPECT_EQ(Track(book, 0, false).infoAt(0.53, 0.5).remaining, "0.0%");
    EXPECT_EQ(Track(book, 0, false).infoAt(0.53, 0.52).remaining, "30.0%");
    EXPECT_EQ(Track(book, 0, false).infoAt(0.53).remaining, "30.0%");
}

TEST(Track, StartsBeforeTheFirstHeadingWhereTheBookDoes) {
    const BookOutline book({{"Chapter", 1, 0.05, 0}}, 0, 0.04);
    EXPECT_EQ(Track(book, {}, false).infoAt(0.04), (TrackInfo{"", 0, "0.0%"}));
    EXPECT_EQ(Track(book, {}, false).infoAt(0.045).remaining, "50.0%");
    EXPECT_DOUBLE_EQ(Track(book, {}, false).positionAtSlider(0), 0.04);
}

TEST(Track, KeepsTheSlidersRightEndWithinTheSection) {
    EXPECT_DOUBLE_EQ(Track(outline, 1, true).positionAtSlider(1), 110 + 60 * 0.99999);
    EXPECT_DOUBLE_EQ(Track(outline, 0, false).positionAtSlider(1), 0.5 * 0.9999);
}

TEST(BookOutline, CountsSubHeadingsIntoAHeadingsTime) {
    EXPECT_EQ(outline.timeInHeading(0), 160);
    EXPECT_EQ(outline.timeInHeading(1), 60);
    EXPECT_EQ(outline.timeInHeading(3), 30);
}

TEST(SleepTimer, ShowsTheTimeLeftAndRunsOutOnce) {
    int ranOut = 0;
    SleepTimer timer([&] { ++ranOut; });
    for (const auto& [left, text] : {std::pair{3600s, "60 minutes"}, {850s, "14 minutes"}, {45s, "45 seconds"}}) {
        timer.sleepTimerOn(left);
        EXPECT_THAT(timer.offTitle(), HasSubstr(text));
    }
    for (int second = 0; second < 45; ++second)
        timer.sleepTimerTick();
    EXPECT_EQ(ranOut, 1);
    EXPECT_FALSE(timer.isRunning());
}

TEST(SpeedChange, StepsWithinTheLimitsOfEachKind) {
    const std::tuple<SpeedKind, int, bool, int, const char*> cases[] = {
        {SpeedKind::SystemVoice, 95, true, 100, "maximum"},     {SpeedKind::SystemVoice, 50, false, 40, "decrease"},
        {SpeedKind::DownloadedVoice, 60, false, 50, "minimum"}, {SpeedKind::Narration, 100, true, 125, "increase"},
        {SpeedKind::Narration, 75, false, 75, "minimum"},
    };
    for (const auto& [kind, from, faster, to, message] : cases) {
        EXPECT_EQ(changeSpeed(kind, from, faster).speed, to);
        EXPECT_THAT(changeSpeed(kind, from, faster).messageKey, testing::EndsWith(message));
    }
}

TEST(TextSize, StaysWithinTheList) {
    const std::vector sizes{100, 110, 120, 130, 140};
    EXPECT_EQ(pinchedTextSize(sizes, 100, 2), 130);
    EXPECT_EQ(pinchedTextSize(sizes, 120, 2), std::nullopt);
    EXPECT_EQ(steppedTextSize(sizes, 100, false), std::nullopt);
}

TEST(NavigationMode, FallsBackToOneThatTheBookSupports) {
    const LQNavigationModelDataProvider modes;
    const auto only = [](int supported) { return [=](int mode) { return mode == supported; }; };
    EXPECT_EQ(modes.modeForBook(nav_Page, false, only(nav_Page)), nav_Page);
    EXPECT_EQ(modes.modeForBook(nav_Page, false, only(nav_Default)), nav_Default);
    EXPECT_EQ(modes.modeForBook(nav_Page, true, only(nav_Paragraph)), nav_Paragraph);
    EXPECT_EQ(modes.modeForBook(nav_Page, false, only(nav_Paragraph)), nav_Page);
}

TEST(WhereAmI, BeginsWithAPastedTextsOwnWords) {
    const ReadingSource source{
        .fileType = FileType::Text, .plainText = std::string(29, 'a') + "éé\nmore", .text = "<?xml"};
    const std::string summary =
        whereAmISummary(source, {.relativePosition = 0.5, .audioPosition = 61, .audioLength = 3661});
    EXPECT_THAT(summary, testing::StartsWith(std::string(29, 'a') + "é...\n\n"));
    for (const char* part : {"50.0%", "1 minute 1 second", "1 hour 0 minutes"})
        EXPECT_THAT(summary, HasSubstr(part));
}

TEST(WhereAmI, GivesAPlaceTheNumberThatTheListsGiveIt) {
    // Where Am I shows tenths, the lists of bookmarks, headings, pages and places found the whole number; the whole
    // number is cut from the tenths, so that a place just short of the next whole one is not one less in the lists.
    const struct {
        double fraction;
        const char* listed;
        const char* whereAmI;
    } places[] = {
        {0.4296, "43%", "43.0%"}, {0.4249, "42%", "42.5%"}, {0.999, "99%", "99.9%"},
        {1.0, "100%", "100.0%"},  {0.004, "0%", "0.4%"},    {0, "0%", "0.0%"},
    };
    const ReadingSource book{.fileType = FileType::Book, .title = "Georgia"};
    for (const auto& [fraction, listed, whereAmI] : places) {
        EXPECT_EQ(placePercent(fraction), listed) << fraction;
        EXPECT_EQ(placePercentWithTenths(fraction), whereAmI) << fraction;
        EXPECT_THAT(whereAmISummary(book, {.relativePosition = fraction}), HasSubstr(std::string("\n") + whereAmI))
            << fraction;
    }
}

TEST(WhereAmI, NamesThePageAsTheBookNumbersIt) {
    const ReadingSource book{.fileType = FileType::Book, .title = "Georgia"};
    struct Case {
        std::optional<unsigned> page;
        std::optional<std::string> label;
        std::string firstLabel;
        std::string lastLabel;
        unsigned count;
        const char* said;
    };
    const Case cases[] = {
        {0, "752", "752", "758", 7, "Page:\n752 of 758\n"},
        {2, "vii", "v", "200", 200, "Page:\nvii, page 3 of 200\n"},
        {4, "5", "1", "xii", 12, "Page:\n5, page 5 of 12\n"},
        {1, "A-2", "A-1", "A-9", 9, "Page:\nA-2, page 2 of 9\n"},
        // Before the first page: the page that comes, never a page 0 that the book lacks.
        {{}, {}, "752", "758", 7, "Page:\nBefore page 752 of 758\n"},
        {{}, {}, "i", "x", 10, "Page:\nBefore page i, page 1 of 10\n"},
    };
    for (const Case& each : cases) {
        const std::string summary = whereAmISummary(book, {.page = each.page,
                                                           .pageLabel = each.label,
                                                           .firstPageLabel = each.firstLabel,
                                                           .lastPageLabel = each.lastLabel,
                                                           .pageCount = each.count});
        EXPECT_THAT(summary, HasSubstr(each.said)) << summary;
    }
    EXPECT_THAT(whereAmISummary(book, {}), testing::Not(HasSubstr("Page:")));
}

TEST(Bookmark, IsNamedByItsPageAndTheSentenceThatItMarks) {
    using bookmarks::nameOf;
    EXPECT_EQ(nameOf("757", "  The chief staple\n is cotton. "), "Page 757: The chief staple is cotton.");
    EXPECT_EQ(nameOf({}, "Before the pages."), "Before the pages.");
    EXPECT_EQ(nameOf("xii", ""), "Page xii");
    EXPECT_EQ(nameOf("", " "), "Bookmark");
    const std::string name = nameOf("3", std::string(150, 'a'));
    EXPECT_EQ(name, "Page 3: " + std::string(100, 'a') + "...");
}

TEST(NoFurtherStep, SaysInWordsWhatIsMissing) {
    const std::tuple<int, bool, const char*> cases[] = {
        {nav_HeadingLevel3, true, "No next heading"},
        {nav_HeadingLevel1, false, "No previous heading"},
        {nav_Page, true, "No next page"},
        {nav_EngineDefault, false, "No previous phrase"},
        {nav_Bookmark, true, "No next bookmark"},
        {nav_Time15Seconds, true, "End of Book"},
        {nav_Time10Minutes, false, "Beginning of the book"},
        {nav_Default, true, "No next step"},
    };
    for (const auto& [mode, forward, said] : cases)
        EXPECT_EQ(noFurtherStep(mode, forward), said) << mode;
    for (int mode = nav_Time10Seconds; mode <= nav_EngineDefault; ++mode)
        for (const bool forward : {true, false})
            EXPECT_THAT(noFurtherStep(mode, forward), testing::Not(HasSubstr("reader-"))) << mode;
}

TEST(LoadFailure, HasAMessageForEveryCode) {
    for (int code = 0; code <= 20; ++code)
        EXPECT_THAT(describeFailure({}, code, "").message, testing::Not(HasSubstr("reader-"))) << code;
    EXPECT_NE(describeFailure({}, 4, "").message.substr(0, 20), describeFailure({}, 20, "").message.substr(0, 20));
    EXPECT_THAT(describeFailure({}, Err_TooLargeForMemory, "").message, HasSubstr("too large"));
}

TEST(LoadFailure, TellsADamagedOrLockedFileByItsOwnKind) {
    const auto told = [](const char* mimeType, int code) {
        return describeFailure({.locations = {{.mimeType = mimeType}}}, code, "").message;
    };
    EXPECT_THAT(told("application/pdf", Err_Damaged), HasSubstr("PDF file is damaged"));
    EXPECT_THAT(told("application/pdf", Err_Locked), HasSubstr("PDF file is protected"));
    for (const char* other :
         {"application/epub+zip", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"}) {
        EXPECT_THAT(told(other, Err_Damaged), HasSubstr("The file is damaged")) << other;
        EXPECT_THAT(told(other, Err_Locked), HasSubstr("The book is locked")) << other;
        for (const int code : {Err_Damaged, Err_Locked})
            EXPECT_THAT(told(other, code), testing::Not(HasSubstr("PDF"))) << other << ' ' << code;
    }
}

TEST(LoadFailure, SaysAFileThatIsGoneOrCannotBeReadAsTheSystemDoes) {
    const test::TempFolder folder;
    const auto told = [](const std::filesystem::path& file) {
        return describeFailure({.locations = {{.mimeType = "application/epub+zip", .url = file}}}, 0, "").message;
    };
    const std::filesystem::path there = folder.write("there.epub", "not an archive");
    EXPECT_THAT(told(folder / "gone.epub"), HasSubstr("is not there any more: " + (folder / "gone.epub").string()));
    EXPECT_THAT(told(there / "inside.epub"), HasSubstr("cannot be read: Not a directory"));
    EXPECT_THAT(told(there), HasSubstr("The book is damaged"));
}

// A shelved book whose file has become what is no file: the engine is never given it, and waits on nothing.
TEST(LoadFailure, LeavesWhatIsNoFileUnreadAndSaysWhatItIs) {
    const test::TempFolder folder;
    ASSERT_EQ(::mkfifo((folder / "held.txt").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((folder / "held.epub").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", folder / "endless.txt");
    const std::pair<std::filesystem::path, const char*> cases[] = {
        {folder / "held.txt", "is a pipe, not a file"},
        {folder / "held.epub", "is a pipe, not a file"},
        {folder / "endless.txt", "is a device, not a file"},
    };
    for (const auto& [file, told] : cases) {
        const ReadingSource source{
            .locations = {{file.extension() == ".txt" ? "text/plain" : "application/epub+zip", file, true}}};
        const LoadResult result = loadSource(source);
        EXPECT_FALSE(result.loaded) << file;
        EXPECT_EQ(result.errorCode, 0) << file;
        EXPECT_THAT(describeFailure(source, result.errorCode, "").message, HasSubstr(file.string() + ' ' + told));
    }
}

// A text past what may be read whole would have stalled the program reading it, or exhausted its memory.
TEST(LoadFailure, TellsOfATextTooLargeToReadAtOnceAndOpensOneOfAHundredMegabytes) {
    registerHostStreamCallbacks();
    const test::TempFolder folder;
    const std::string large = folder.write("large.txt", "Words.");
    std::filesystem::resize_file(large, std::uintmax_t{40} << 30);
    // A few megabytes that inflate to a gigabyte.
    const std::string zipped = folder.write(
        "large.zip", test::zippedWithRepeats({}, "large.txt", "Words.", "    ", 2 * std::uint64_t{largestWholeRead}));
    for (const auto& [mimeType, path] : {std::pair{"text/plain", large}, std::pair{"text/plain+zip", zipped}}) {
        const ReadingSource source{.locations = {{mimeType, path, true}}};
        const auto start = std::chrono::steady_clock::now();
        const LoadResult result = loadSource(source);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << path;
        EXPECT_FALSE(result.loaded) << path;
        EXPECT_EQ(result.errorCode, Err_TooLargeForMemory) << path;
        EXPECT_THAT(describeFailure(source, result.errorCode, "").message, HasSubstr("too large to open")) << path;
    }

    std::string words;
    for (std::size_t line = 0; words.size() < 100'000'000; ++line)
        words += "Line " + std::to_string(line) + " of a long text.\n";
    const std::string hundred = folder.write("hundred.txt", words);
    EXPECT_TRUE(loadSource({.locations = {{"text/plain", hundred, true}}}).loaded);
}

TEST(LoadFailure, NeverTakesTheCodeOfAnEarlierLoad) {
    const test::TempFolder folder;
    const std::string broken = folder.write("broken.epub", "not an archive");
    EXPECT_FALSE(loadSource({.locations = {{"application/epub+zip", broken, true}}}).loaded);
    EXPECT_NE(loadSource({.locations = {{"application/pdf", folder / "missing.pdf", true}}}).errorCode, 0);
    EXPECT_EQ(loadSource({.locations = {{"application/epub+zip", broken, false}}}).errorCode, 0);
}

TEST(BookLoading, ReadsAZippedTextAsTheSameTextUnzipped) {
    registerHostStreamCallbacks();
    const test::TempFolder folder;
    const struct {
        std::string name;
        std::string bytes;
        std::string sentence;
    } texts[] = {
        {"ja-sjis.txt",
         "\x93\x8C\x8B\x9E\x82\xA9\x82\xE7\x91\xE5\x8D\xE3\x82\xDC\x82\xC5\x81\x41\x90\x56\x8A\xB2\x90\xFC\x82\xC5\x96"
         "\xF1\x93\xF1\x8E\x9E\x8A\xD4\x94\xBC\x82\xC5\x82\xB7\x81\x42\x87\x40\x89\x77\x82\xCC\x91\x8B\x8C\xFB\x82\xC5"
         "\x90\xD8\x95\x84\x82\xF0\x94\x83\x82\xA2\x82\xDC\x82\xB7\x81\x60\x81\x42",
         "東京から大阪まで、新幹線で約二時間半です。①駅の窓口で切符を買います～。"},
        {"ru-1251.TXT",
         "\xD1\xFA\xE5\xF8\xFC\x20\xE6\xE5\x20\xE5\xF9\xB8\x20\xFD\xF2\xE8\xF5\x20\xEC\xFF\xE3\xEA\xE8\xF5\x20\xF4\xF0"
         "\xE0"
         "\xED\xF6\xF3\xE7\xF1\xEA\xE8\xF5\x20\xE1\xF3\xEB\xEE\xEA\x2C\x20\xE4\xE0\x20\xE2\xFB\xEF\xE5\xE9\x20\xE6\xE5"
         "\x20\xF7\xE0\xFE\x2E\x20\xD8\xE8\xF0\xEE\xEA\xE0\xFF\x20\xFD\xEB\xE5\xEA\xF2\xF0\xE8\xF4\xE8\xEA\xE0\xF6\xE8"
         "\xFF\x20\xFE\xE6\xED\xFB\xF5\x20\xE3\xF3\xE1\xE5\xF0\xED\xE8\xE9\x20\xE4\xE0\xF1\xF2\x20\xEC\xEE\xF9\xED\xFB"
         "\xE9\x20\xF2\xEE\xEB\xF7\xEE\xEA\x20\xEF\xEE\xE4\xFA\xB8\xEC\xF3\x20\xF1\xE5\xEB\xFC\xF1\xEA\xEE\xE3\xEE\x20"
         "\xF5\xEE\xE7\xFF\xE9\xF1\xF2\xE2\xE0\x2E",
         "Съешь же ещё этих мягких французских булок, да выпей же чаю. Широкая электрификация южных губерний даст "
         "мощный толчок подъёму сельского хозяйства."},
    };
    for (const auto& [name, bytes, sentence] : texts) {
        const std::string unzipped = folder.write(name, bytes);
        // The text follows a file that is none, as an archive may hold notes beside the book.
        const std::string zipped =
            folder.write(name + ".zip", test::BookFiles{{"cover.jpg", "\xFF\xD8"}, {name, bytes}}.zipped());
        for (const auto& [mimeType, path] : {std::pair{"text/plain", unzipped}, std::pair{"text/plain+zip", zipped}}) {
            ASSERT_TRUE(loadSource({.locations = {{mimeType, path, true}}}).loaded) << path;
            ust_reader_search_exactIgnoreCase(sentence.substr(0, 12).c_str());
            ASSERT_EQ(ust_reader_search_getCount(), 1u) << path;
            EXPECT_EQ(ust_reader_search_getText(0), sentence) << path;
        }
    }
}

TEST(PageBridge, QuotesArgumentsAndOpensOnlyWebAndMailLinks) {
    const char* const call[] = {"show", "a\");alert(1)//", "b"};
    EXPECT_EQ(pageCall(call), R"js(show("a\");alert(1)//","b");)js");
    for (const char* link : {"https://example.org", "HTTP://example.org", "mailto:a@example.org"})
        EXPECT_TRUE(isSafeLink(link)) << link;
    for (const char* link : {"file:///bin/sh", "javascript:alert(1)", "smb://host", "/bin/sh", ""})
        EXPECT_FALSE(isSafeLink(link)) << link;
}

TEST(SearchRow, BeginsAtTheSentenceThatHoldsTheMatch) {
    const std::string longSentence = "Far back, " + std::string(60, 'x') + " the word.";
    for (const auto& [text, match, start] : {
             std::tuple{std::string("follows it. The second sentence is here."), std::size_t{16}, SearchRowStart{12}},
             {"One! Two? Three; four", 17, {17}},
             {"A line ends.\nThe next.", 14, {13}},
             // Within a word or a number, a mark ends nothing.
             {"See 3.5 and e.g.x here", 17, {0}},
             {"The first words.", 4, {0}},
             {longSentence, longSentence.size() - 5, {longSentence.find(' ', longSentence.size() - 45), true}},
         })
        EXPECT_EQ(searchRowStart(text, match), start) << text;
    // Where the engine knows that the sentence began before the match, no mark ends it there.
    EXPECT_EQ(searchRowStart("Say Mr. Smith and more", 18, 18), SearchRowStart{0});
    EXPECT_EQ(searchRowStart("Say Mr. Smith and more", 18), SearchRowStart{8});
}

} // namespace
} // namespace lq
