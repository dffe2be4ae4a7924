#include "api/open_book.h"
#include "document/search.h"
#include "engine/support/page_host.h"
#include "engine/support/reader_fixture.h"
#include "foundation/memorystream.h"
#include "html/simple_html_generator.h"
#include "loaders/plain_text.h"
#include "support/folders.h"

#include <cstdio>
#include <gmock/gmock.h>
#include <regex>
#include <ust/answer.h>
#include <ust/bookmarks.h>
#include <ust/contents.h>
#include <ust/navigation.h>
#include <ust/position.h>

using namespace ust;
using namespace testing;
using namespace std::string_literals;

namespace {

/// Short lines in several scripts, with blank lines and runs of spaces between them, and one line long enough to be
/// made as the book is built: more than a few groups of lines.
std::string lines() {
    const char* samples[] = {
        "The quick brown fox.  It jumps!  Over the dog?",
        "北京欢迎你。我们一起去看看吧",
        "ภาษาไทยไม่มีช่องว่างระหว่างคำ แต่มีระหว่างประโยค",
        "مرحبا بالعالم. هذه جملة ثانية",
        "שלום עולם; משפט שני.",
        "नमस्ते दुनिया। यह दूसरा वाक्य है.",
        "   ",
        "a",
    };
    std::string text;
    for (int line = 0; line < 5000; ++line) {
        text += samples[line % std::size(samples)];
        text += line % 97 == 0 ? "\n\n\n" : "\n";
        if (line == 2500)
            text += std::string(70'000, 'w') + " end.\n";
    }
    return text;
}

DocumentPtr build(const std::string& text, bool linesWait) {
    auto document = std::make_shared<Document>(Format::PlainText);
    if (!linesWait)
        document->longestWaitingLine = 0;
    buildPlainTextSection(*document, "a.txt", text);
    finishPlainTextDocument(*document);
    return document;
}

int groupsWaiting(const Document& document) {
    int waiting = 0;
    document.traverseAllMade([&](const SyncItem& item) { waiting += Document::waitingTexts(item) != nullptr; });
    return waiting;
}

/// Every item below the sections, as what tells it apart but its id.
std::vector<std::string> outline(const Document& document) {
    std::vector<std::string> all;
    document.traverseAllSyncs([&](SyncItem& item) {
        char line[96];
        if (const auto* fragment = item.as<TextFragment>()) {
            std::snprintf(line, sizeof line, "%u fragment %d at %u+%u", fragment->index,
                          static_cast<int>(fragment->type), fragment->offset, fragment->length);
            all.emplace_back(line);
        } else if (const auto* text = item.as<Text>()) {
            std::snprintf(line, sizeof line, "%u text %g ", text->index, text->audioTime);
            all.push_back(line + text->content);
        }
    });
    return all;
}

/// A page's markup with its automatic ids, which follow serial numbers, and its texts' page numbers.
std::string withoutIds(const std::string& markup) {
    static const std::regex serial("[0-9A-F]{16}");
    return std::regex_replace(markup, serial, "#");
}

struct Divided {
    std::vector<std::string> pages;
    std::vector<std::ptrdiff_t> pageOfText;
    int waitingOnceDivided = 0;
    /// Once a page in the middle is shown.
    int waitingOnceShown = 0;
};

Divided divide(Document& document) {
    const auto owned = std::make_shared<SimpleHTMLGenerator>();
    SimpleHTMLGenerator& generator = *owned;
    generator.markWords = true;
    generator.documentMaxSize = 60'000;
    generator.attach(document);
    Divided divided;
    divided.waitingOnceDivided = groupsWaiting(document);
    const std::size_t middle = generator.pages().size() / 2;
    const std::string shown = withoutIds(generator.pageBody(middle));
    divided.waitingOnceShown = groupsWaiting(document);
    for (std::size_t page = 0; page < generator.pages().size(); ++page)
        divided.pages.push_back(page == middle ? shown : withoutIds(generator.pageBody(page)));
    for (const Text* text : document.textIndex)
        divided.pageOfText.push_back(std::ranges::find(generator.pages(), generator.getManifestItem(*text)) -
                                     generator.pages().begin());
    generator.detach();
    return divided;
}

std::string idOf(std::uint64_t serial) {
    char id[17];
    std::snprintf(id, sizeof id, "%016llX", static_cast<unsigned long long>(serial));
    return id;
}

} // namespace

/// The text's characters in code units of `width` bytes, UTF-16's or UTF-32's, without a byte-order mark.
std::string inCodeUnits(std::u32string_view text, int width, bool bigEndian) {
    std::string bytes;
    const auto unit = [&](std::uint32_t value) {
        for (int at = 0; at < width; ++at)
            bytes += static_cast<char>(value >> 8 * (bigEndian ? width - 1 - at : at));
    };
    for (const char32_t character : text) {
        if (width == 2 && character > 0xFFFF) {
            unit(0xD800 + ((character - 0x10000) >> 10));
            unit(0xDC00 + ((character - 0x10000) & 0x3FF));
        } else {
            unit(character);
        }
    }
    return bytes;
}

TEST(PlainText, TextInUtf16OrUtf32WithoutAMarkIsToldByItsZeroBytesWhereverItIsRead) {
    const auto guessed = [](const std::string& bytes) -> std::optional<std::string> {
        std::size_t length = 0;
        const std::unique_ptr<char, void (*)(char*)> text(ust_text_guessToUtf8(bytes.data(), bytes.size(), &length),
                                                          ust_answer_free);
        return text ? std::optional(std::string(text.get(), length)) : std::nullopt;
    };
    const std::pair<std::u32string, std::string> texts[] = {
        {U"Hello there.\nA second line.\n", "Hello there.\nA second line.\n"},
        {U"Привет, мир! Это простой текст.\nВторая строка.", "Привет, мир! Это простой текст.\nВторая строка."},
        {U"Γειά σου κόσμε, καλημέρα.", "Γειά σου κόσμε, καλημέρα."},
        {U"Two 😀 and 𝄞, beyond the first plane.", "Two 😀 and 𝄞, beyond the first plane."},
        {U"H", "H"},
    };
    for (const auto& [characters, text] : texts) {
        for (const int width : {2, 4}) {
            for (const bool bigEndian : {false, true}) {
                const std::string bytes = inCodeUnits(characters, width, bigEndian);
                const std::string label = text.substr(0, 12) + " in " + std::to_string(width * 8) +
                                          (bigEndian ? " big-endian" : " little-endian");
                EXPECT_EQ(readPlainText(std::make_shared<memorystream>(bytes)), text) << label;
                EXPECT_EQ(guessed(bytes), text) << label;
            }
        }
    }
    // In UTF-32 every letter is told by its width, Chinese too.
    const std::string chinese = "中文没有空格的句子。日本語も同じです。";
    for (const bool bigEndian : {false, true}) {
        const std::string bytes = inCodeUnits(U"中文没有空格的句子。日本語も同じです。", 4, bigEndian);
        EXPECT_EQ(readPlainText(std::make_shared<memorystream>(bytes)), chinese) << bigEndian;
        EXPECT_EQ(guessed(bytes), chinese) << bigEndian;
    }
    // What has only a stray zero, or none, stays 8-bit text.
    for (const auto& [bytes, text, guess] :
         {std::tuple{"plain\0text with one zero in it"s, "plain text with one zero in it"s,
                     std::optional("plain\0text with one zero in it"s)},
          {"\xE4\xB8\xAD\xE6\x96\x87 UTF-8", "中文 UTF-8", "中文 UTF-8"},
          // The loader of UTF-8 shows what is not UTF-8 as it is told to; the guess reads it in its 8-bit encoding.
          {"Caf\xE9 cr\xE8me", "Caf? cr?me", "Café crème"}}) {
        EXPECT_EQ(readPlainText(std::make_shared<memorystream>(bytes)), text) << text;
        EXPECT_EQ(guessed(bytes), guess) << text;
    }
}

TEST(PlainText, LinesThatWaitToBeMadeCountReadAndShowAsLinesMadeAtOnce) {
    const std::string text = lines();
    const DocumentPtr made = build(text, false);
    const DocumentPtr waiting = build(text, true);
    ASSERT_EQ(groupsWaiting(*made), 0);
    const int atOpen = groupsWaiting(*waiting);
    ASSERT_GE(atOpen, 5);

    EXPECT_EQ(waiting->eventCount, made->eventCount);
    EXPECT_EQ(waiting->textEventCount, made->textEventCount);
    EXPECT_EQ(waiting->textFragmentCount, made->textFragmentCount);
    EXPECT_EQ(waiting->classCounts, made->classCounts);
    ASSERT_FALSE(waiting->headings.empty());
    EXPECT_EQ(waiting->headings.front().label, made->headings.front().label);
    EXPECT_EQ(waiting->headings.front().meta.events, made->headings.front().meta.events);
    EXPECT_EQ(waiting->headings.front().meta.texts, made->headings.front().meta.texts);
    EXPECT_EQ(waiting->headings.front().meta.fragments, made->headings.front().meta.fragments);
    // The place where the book opens, its heading, has only the first group made, and walks for groups or clips pass
    // over the lines that wait.
    EXPECT_FALSE(waiting->sections.front().mainSeq->find<Par>());
    waiting->traverseAllSyncs<Audio>([](const Audio&) { ADD_FAILURE(); });
    EXPECT_EQ(groupsWaiting(*waiting), atOpen);

    // A text and a fragment of a group that waits, by their automatic ids.
    const DeferredTexts* last = nullptr;
    waiting->textIndex.forEachEntry([](const Text&) {}, [&](const DeferredTexts& texts) { last = &texts; });
    ASSERT_TRUE(last);
    const auto* byId = itemAs<Text>(waiting->syncIndex.find("a.txt", idOf(last->firstSerial())));
    ASSERT_TRUE(byId);
    EXPECT_EQ(byId->index, last->firstIndex());
    const std::pair<std::string, std::string> key("a.txt", byId->id());
    EXPECT_EQ(waiting->syncIndex.keyOf(*byId), key);
    const TextFragment* paragraph = waiting->findFragment(idOf(last->firstSerial() + 1));
    ASSERT_TRUE(paragraph);
    EXPECT_EQ(&paragraph->owner(), byId);
    EXPECT_EQ(paragraph->index, byId->index + 1);
    EXPECT_FALSE(waiting->findFragment(idOf(last->firstSerial())));
    EXPECT_FALSE(waiting->syncIndex.find("a.txt", idOf(last->firstSerial() + 1)));
    EXPECT_EQ(waiting->firstFragmentFrom(*byId), paragraph);
    EXPECT_EQ(groupsWaiting(*waiting), atOpen - 1);

    // Places by share of the book and by number, each found through the group that it is in, which alone is made.
    for (const double position : {0.0, 0.0001, 0.31, 0.5, 0.77, 0.999, 1.0}) {
        const Event* left = waiting->getPositionIndexEntry(PositionKind::Text, position);
        const Event* right = made->getPositionIndexEntry(PositionKind::Text, position);
        ASSERT_TRUE(left && right) << position;
        EXPECT_EQ(left->index, right->index) << position;
        EXPECT_EQ(waiting->textPosition(*left), made->textPosition(*right)) << position;
        const TextFragment* leftNext = waiting->firstFragmentFrom(*left);
        const TextFragment* rightNext = made->firstFragmentFrom(*right);
        ASSERT_TRUE(leftNext && rightNext) << position;
        EXPECT_EQ(leftNext->index, rightNext->index) << position;
    }
    EXPECT_LT(groupsWaiting(*waiting), atOpen - 1);
    EXPECT_GT(groupsWaiting(*waiting), atOpen - 10);

    // A search reads the lines that wait, and makes only the groups that hold what it finds.
    const int beforeSearch = groupsWaiting(*waiting);
    const SearchResults found = searchIgnoringCase(*waiting, "W end");
    ASSERT_EQ(found.hits.size(), 1u);
    EXPECT_EQ(groupsWaiting(*waiting), beforeSearch);
    // Dividing into pages leaves the groups waiting, showing a page makes the one or two on it, and the pages show
    // what the made lines show.
    const int beforeDividing = groupsWaiting(*waiting);
    const Divided madePages = divide(*made);
    const Divided waitingPages = divide(*waiting);
    EXPECT_EQ(waitingPages.waitingOnceDivided, beforeDividing);
    EXPECT_LT(waitingPages.waitingOnceShown, beforeDividing);
    EXPECT_GE(waitingPages.waitingOnceShown, beforeDividing - 2);
    EXPECT_GT(madePages.pages.size(), 3u);
    EXPECT_EQ(waitingPages.pages, madePages.pages);
    EXPECT_EQ(waitingPages.pageOfText, madePages.pageOfText);

    // A search that finds something in every group.
    const SearchResults many = searchIgnoringCase(*waiting, "שני");
    // A search that finds something in every group.
    const SearchResults manyMade = searchIgnoringCase(*made, "שני");
    ASSERT_EQ(many.hits.size(), manyMade.hits.size());
    EXPECT_EQ(many.hits.back().item->index, manyMade.hits.back().item->index);
    EXPECT_EQ(many.hits.back().startByte, manyMade.hits.back().startByte);

    // Once all is made, every item is the same.
    EXPECT_EQ(outline(*waiting), outline(*made));
    EXPECT_EQ(groupsWaiting(*waiting), 0);
}

TEST(PlainText, OpensShowsAndReadsOnWithOnlyTheLinesItReachesMade) {
    const test::TempFolder folder;
    std::string text;
    for (int line = 0; line < 30'000; ++line)
        text += "Line " + std::to_string(line) + ". Of a long text.\n";
    const std::filesystem::path path = folder.write("long.txt", text);
    test::PageHost host;
    host.load(path);
    host.layOut();
    ASSERT_NE(host.body().find(R"(class="word">0</span>)"), std::string::npos);
    const Document& document = *reader().document();
    const int groups = static_cast<int>(document.textIndex.size() + 150) / 151;
    // Only the groups that the first page shows are made.
    const std::string page = host.body();
    int shown = 0;
    for (std::size_t at = page.find(R"(class="text")"); at != std::string::npos;
         at = page.find(R"(class="text")", at + 1))
        ++shown;
    const int shownGroups = shown / 151 + 2;
    ASSERT_LT(shownGroups, groups / 4);
    EXPECT_GE(groupsWaiting(document), groups - shownGroups);

    // Reading on across a group's end, and a step to a place, make the groups that they reach.
    ASSERT_TRUE(ust_reader_relativeposition_navigateTo(0.5));
    EXPECT_THAT(ust_reader_currenttext_get(), StartsWith("Line 1"));
    for (int step = 0; step < 200; ++step)
        ASSERT_TRUE(ust_reader_navigation_nextOfMode(nav_Paragraph));
    EXPECT_THAT(ust_reader_currenttext_get(), StartsWith("Line 15"));
    EXPECT_GE(groupsWaiting(document), groups - 2 * shownGroups - 2);

    // A tap on a line names it by its id, which finds it through its own group alone.
    const DeferredTexts* last = nullptr;
    document.textIndex.forEachEntry([](const Text&) {}, [&](const DeferredTexts& texts) { last = &texts; });
    ASSERT_TRUE(last);
    const int beforeTap = groupsWaiting(document);
    EXPECT_EQ(test::runCommand({"navigateId", idOf(last->firstSerial()), ""}), (test::CommandResult{true, {"true"}}));
    EXPECT_THAT(ust_reader_currenttext_get(), StartsWith("Line 29"));
    EXPECT_EQ(groupsWaiting(document), beforeTap - 1);
}

TEST(PlainText, ALineAsLongAsItsMarkupMayFillAPageLeavesItsGroupWaitingAsTheBookIsDivided) {
    // A line of some 40 KB, whose words' markup may pass a reading page, but which is one paragraph and never divided.
    const test::TempFolder folder;
    std::string text;
    for (int line = 0; line < 2'000; ++line)
        text += "Line " + std::to_string(line) + ".\n";
    for (int word = 0; word < 6'000; ++word)
        text += "w" + std::to_string(word) + " ";
    text += "\nEnd\n";
    test::PageHost host;
    host.load(folder.write("long line.txt", text));
    const Document& document = *reader().document();
    const DeferredTexts* withLongLine = nullptr;
    document.textIndex.forEachEntry([](const Text&) {}, [&](const DeferredTexts& texts) { withLongLine = &texts; });
    ASSERT_TRUE(withLongLine);
    std::size_t longest = 0;
    withLongLine->forEachContent([&](const std::string& content) { longest = std::max(longest, content.size()); });
    ASSERT_GT(longest * 16, 512u << 10);
    host.layOut(layout_SimplifiedLayout);
    EXPECT_TRUE(withLongLine->group().childrenDeferred());
    // Its page shows it whole once it is reached.
    ASSERT_TRUE(ust_reader_relativeposition_navigateTo(1));
    EXPECT_THAT(host.body(), AllOf(HasSubstr(">w5999</span>"), HasSubstr(">End</span>")));
}

namespace {

class PlainTextBook : public test::ReaderFixture {};

} // namespace

TEST_F(PlainTextBook, ABookmarkOnAChaptersNumberMakesNoLinesBeforeIt) {
    // Chapters named by their numbers, which their print pages are numbered by too.
    test::BookFiles files;
    for (int chapter = 1; chapter <= 9; ++chapter) {
        std::string lines;
        for (int line = 0; line < 400; ++line)
            lines += "Chapter " + std::to_string(chapter) + ", line " + std::to_string(line) + ".\n";
        files[std::to_string(chapter) + ".txt"] = lines;
    }
    ASSERT_TRUE(load("chapters.zip", files.zipped(), "application/kdd+zip"));
    const Document& document = *reader().document();
    ASSERT_TRUE(ust_reader_pages_navigateTo(7));
    ASSERT_STREQ(ust_reader_currenttext_get(), "8");
    const int before = groupsWaiting(document);
    ASSERT_GT(before, 20);
    ASSERT_TRUE(ust_reader_bookmark_add(1));
    EXPECT_STREQ(ust_reader_bookmark_getSentence(1), "Chapter 8, line 0.");
    EXPECT_GE(groupsWaiting(document), before - 1);
}
