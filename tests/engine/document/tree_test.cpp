#include "document/snapshot.h"
#include "foundation/memorystream.h"

#include <cctype>
#include <cstdio>
#include <gmock/gmock.h>
#include <limits>
#include <thread>

using namespace ust;
using namespace testing;

namespace {

struct Book {
    DocumentPtr document = std::make_shared<Document>();
    Seq& root = document->makeMainSeq(document->addSection("s"));

    Text& text(std::string content, std::string id = {}, SyncItem* parent = nullptr) {
        auto& text = document->items.makeChild<Text>(parent ? *parent : root);
        text.content = std::move(content);
        text.setId(std::move(id));
        document->syncIndex.set("s", text.id(), text);
        return text;
    }

    Audio& clip(double begin, double end, SyncItem* parent = nullptr) {
        auto& clip = document->items.makeChild<Audio>(parent ? *parent : root);
        clip.clipBegin = begin;
        clip.clipEnd = end;
        return clip;
    }
};

/// Paragraphs in braces, sentences in brackets, and a bar after each word or separator.
std::string outline(Text& text) {
    std::string result;
    text.traverseEnterExit([&](SyncItem& item, bool entering) {
        const auto* fragment = item.as<TextFragment>();
        if (fragment && fragment->firstChild())
            result += (fragment->type == TextFragment::Types::Paragraph ? "{}" : "[]")[!entering];
        else if (fragment && entering)
            (result += fragment->text()) += '|';
        return true;
    });
    return result;
}

DocumentPtr readSnapshot(std::string bytes) {
    serializer::StreamReader reader(std::make_shared<memorystream>(std::move(bytes)));
    return readDocument(reader);
}

std::string snapshotOf(const Document& document) {
    serializer::MemoryWriter writer;
    EXPECT_TRUE(writeDocument(writer, document));
    return writer.bytes();
}

} // namespace

TEST(SyncTree, StaysLinkedBothWaysThroughEveryEdit) {
    Book book;
    Text& b = book.text("b");
    book.text("b1", "", &b);
    Text& replaced = book.text("x");
    const auto make = [&](const char* content) -> Text& {
        auto& text = book.document->items.make<Text>();
        text.content = content;
        return text;
    };
    b.insertBefore(make("a"));
    b.insertAfter(make("c"));
    replaced.replaceWith(make("d"));

    std::string forwards;
    std::string backwards;
    book.root.traverse<Text>([&](Text& text) { forwards += text.content + ' '; });
    book.root.rtraverse<Text>([&](Text& text) { backwards += text.content + ' '; });
    EXPECT_EQ(forwards, "a b b1 c d ");
    EXPECT_EQ(backwards, "d c b1 b a ");
    EXPECT_EQ(book.root.childCount(), 4);
    EXPECT_EQ(b.firstChild()->find<Text>(), nullptr);
    EXPECT_EQ(b.firstChild()->findFirst<Text>()->content, "c");
    EXPECT_EQ(Document::getSection(replaced), nullptr);
}

TEST(SyncIndex, FindsEachItemUnderTheKeyThatWasLastGiven) {
    Book book;
    Text& first = book.text("One");
    Text& named = book.text("Two", "two");
    Text& second = book.text("Three");
    const std::string firstId = first.id();
    // An item may be registered under another item's automatic id, which then names it alone, and back.
    book.document->syncIndex.set("s", second.id(), named);
    book.document->syncIndex.set("other", firstId, second);
    // Ids are spelt in capitals: of sixteen items in a row, one has a letter in its last digit.
    Text* lettered = &book.text("Four");
    while (!std::isupper(static_cast<unsigned char>(lettered->id().back())))
        lettered = &book.text("More");
    std::string lower = lettered->id();
    lower.back() = static_cast<char>(std::tolower(static_cast<unsigned char>(lower.back())));
    for (auto [file, id, expected] : {std::tuple<std::string, std::string, SyncItem*>{"s", firstId, &first},
                                      {"s", "two", &named},
                                      {"s", second.id(), &named},
                                      {"other", firstId, &second},
                                      {"other", second.id(), nullptr},
                                      {"s", lettered->id(), lettered},
                                      {"s", lower, nullptr},
                                      {"s", firstId.substr(1), nullptr},
                                      {"none", firstId, nullptr}})
        EXPECT_EQ(book.document->syncIndex.find(file, id), expected) << file << '#' << id;
    EXPECT_EQ(book.document->syncIndex.keyOf(first), std::pair(std::string("s"), firstId));
    book.document->syncIndex.set("s", second.id(), second);
    EXPECT_EQ(book.document->syncIndex.find("s", second.id()), &second);
    EXPECT_EQ(book.document->syncIndex.find("s", "two"), &named);
    // Registered out of the order in which they were made, items are still found.
    book.document->syncIndex.set("late", second.id(), second);
    book.document->syncIndex.set("late", firstId, first);
    EXPECT_EQ(book.document->syncIndex.find("late", firstId), &first);
    EXPECT_EQ(book.document->syncIndex.find("late", second.id()), &second);
}

TEST(Fragments, AreCutExactlyAsStoredPositionsExpect) {
    for (auto [content, expected] : {std::pair{"Hi there. Bye", "{[Hi| |there|.|][ |Bye|]}"},
                                     {"3.14 is pi.", "{[3.14| |is| |pi.|]}"},
                                     {"a\nb", "{[a|]}{[b|]}"},
                                     {"Oh... ?é", "{[Oh..|.|][ |?|][é|]}"},
                                     {"Wait! Go? Now; a!b", "{[Wait|!|][ |Go|?|][ |Now|;|][ |a!b|]}"},
                                     {"", ""}}) {
        Book book;
        Text& text = book.text(content);
        book.document->detectFragments(false, false);
        EXPECT_EQ(outline(text), expected);
    }
}

/// Passing over a word's letters at once must cut every text as a step for each character does, whatever the character:
/// one that the step acts on and the passing missed would be read as a letter. Each byte in the places where the step
/// meets a character, in whole texts, preformatted ones, after a number and in long paragraphs, cut both ways.
TEST(Fragments, AreCutAlikeWhetherAWordsLettersArePassedOrSteppedThrough) {
    const std::vector<std::string> places{"ab%cd",     "ab% cd",       "ab%\ncd",     "ab%%cd",   "ab%% cd",
                                          "%ab",       "ab%",          "ab %",        "% %",      "x.y%z. w",
                                          "中文%中文", "中文%%。中文", "ありがとう%", "สวัสดี%ครับ", "e\u0301%e"};
    struct Way {
        const char* name;
        const char* element;
        std::uint32_t numberLength;
        std::size_t longParagraphBytes;
    };
    const Way ways[]{{"whole", "p", 0, 64 * 1024},
                     {"preformatted", "pre", 0, 64 * 1024},
                     {"after a number", "p", 3, 64 * 1024},
                     {"in a long paragraph", "p", 0, 3}};
    const auto cut = [](const std::string& content, const Way& way, bool pass) {
        Book book;
        book.document->passLettersWithinWords = pass;
        book.document->longParagraphBytes = way.longParagraphBytes;
        Text& text = book.text(content);
        text.element = way.element;
        text.setNumberLength(way.numberLength);
        book.document->detectFragments(false, false);
        return outline(text) + " " + std::to_string(book.document->textFragmentCount);
    };
    for (int byte = 0; byte < 256; ++byte) {
        for (const std::string& place : places) {
            std::string content;
            for (const char c : place)
                content += c == '%' ? static_cast<char>(byte) : c;
            for (const Way& way : ways)
                EXPECT_EQ(cut(content, way, true), cut(content, way, false))
                    << byte << " in \"" << place << "\" " << way.name;
        }
    }
}

TEST(Totals, PlaceEventsOnBothScalesAndCanBeRepeated) {
    Book book;
    const Audio& first = book.clip(0, 2);
    auto& pageNumber = book.document->items.makeChild<Par>(book.root);
    pageNumber.classFlags = Par::PageNumber;
    const Text& text = book.text("7", "", &pageNumber);
    const Audio& second = book.clip(2, 5, &pageNumber);
    book.clip(9, 0);
    book.document->calcTotals();
    book.document->calcTotals();

    EXPECT_EQ(book.document->totalAudioLength, 5);
    EXPECT_EQ(book.document->audioPosition(first), std::numeric_limits<double>::min());
    EXPECT_EQ(book.document->audioPosition(text), 0.4);
    EXPECT_EQ(book.document->textPosition(second), 0.5);
    EXPECT_EQ(book.document->eventPosition(second), 0.75);
    EXPECT_EQ(book.document->classCounts.at(Event::Class::PageNumber), 2);
    EXPECT_EQ(book.document->getPositionIndexEntry(PositionKind::Automatic, 0.5), &second);
}

TEST(Headings, ClaimTheirOwnStretchesWhateverTheOrderOfTheList) {
    Book book;
    const Text& opening = book.text(std::string(99, 'x') + "é and more");
    const Text& one = book.text("one", "one");
    const Text& body = book.text("body");
    const Text& two = book.text("two", "two");
    for (const char* link : {"s#two", "nowhere#x", "s#one"})
        book.document->headings.emplace_back(link, Heading::Kind::Normal, 1, link);
    book.document->calcTotals();
    book.document->syncHeadingsList();

    EXPECT_EQ(book.document->headingOf(opening)->label, std::string(99, 'x'));
    EXPECT_EQ(book.document->headingOf(body)->id, "s#one");
    EXPECT_EQ(book.document->headingOf(body)->meta.textPosition, book.document->textPosition(one));
    EXPECT_EQ(book.document->headingOf(body)->meta.texts, 2);
    EXPECT_EQ(book.document->headingOf(two)->id, "s#two");
}

TEST(Pages, LoseDuplicatesAndAreNumberedWhenAllAlike) {
    Document document;
    for (const char* link : {"a", "b", "b", "c", "d"})
        document.pages.emplace_back("", link, "Page");
    document.verifyPages();
    EXPECT_THAT(document.pages, ElementsAre(Field(&Page::label, "Page"), _, _, Field(&Page::label, "Page (4)")));
}

TEST(Snapshot, HasTheFixedLayout) {
    using namespace std::string_literals;
    Book book;
    book.root.setId("r");
    book.clip(1.5, 3.75).setId("c");
    const auto word = [](char value) { return value + "\0\0\0"s; };
    const auto seconds = [&](char value) { return word(value) + word(0); };
    const std::string clip = "uST_\0"s + word(17) + '\xF2' + word(0) + seconds(1) + seconds(3) + word(1) + "c\xFB\xFD" +
                             word(18) + word(18) + word(16);
    const std::string root = "uST_\0"s + word(16) + "\xF4\0"s + seconds(0) + word(1) + "r\xFA" + clip + '\xFD' +
                             word(17) + word(18) + word(18);
    EXPECT_EQ(snapshotOf(*book.document), "\1\0\1\0"s + seconds(1) + word(1) + 's' + root);
}

// The format has always held a clip without an end as one that ends at 0, and reads as it did.
TEST(Snapshot, StoresAClipThatEndsWithItsFileAsOneWithoutAnEnd) {
    const auto stored = [](double end) {
        Book book;
        book.root.setId("r");
        book.clip(2, end).setId("c");
        return snapshotOf(*book.document);
    };
    const std::string bytes = stored(Audio::endOfFile);
    EXPECT_EQ(bytes, stored(0));
    const DocumentPtr document = readSnapshot(bytes);
    document->calcTotals();
    EXPECT_EQ(document->sections[0].mainSeq->find<Audio>()->clipEnd, 0);
    EXPECT_EQ(document->totalAudioLength, 0);
}

TEST(Snapshot, SurvivesDamageWithoutLoopingOrHoarding) {
    Book book;
    auto& par = book.document->items.makeChild<Par>(book.root);
    par.endSyncFlag = -1;
    book.text("text", "t", &par).attributes = {{"a", "b"}};
    const std::string bytes = snapshotOf(*book.document);
    EXPECT_EQ(readSnapshot(bytes)->sections[0].mainSeq->find<Par>()->endSyncFlag, -1);

    for (std::size_t at = 4; at < bytes.size(); ++at) {
        std::string damaged = bytes;
        damaged[at] = '\xFF';
        const DocumentPtr document = readSnapshot(damaged);
        document->calcTotals();
        EXPECT_LE(document->eventCount, 1) << at;
        EXPECT_THAT(readSnapshot(bytes.substr(0, at))->sections, Each(Field(&Section::mainSeq, nullptr))) << at;
    }
}

TEST(SyncTree, AVeryLongSectionNeedsNoDeepRecursion) {
    constexpr int paragraphs = 200'000;
    Book book;
    for (int count = 0; count < paragraphs; ++count)
        book.text("word");
    const DocumentPtr copy = readSnapshot(snapshotOf(*book.document));
    int walked = 0;
    for (Text* text = copy->sections[0].mainSeq->rfind<Text>(); text; text = text->findLast<Text>())
        ++walked;
    EXPECT_EQ(walked, paragraphs);
}

TEST(Fragments, ALongParagraphEndsAtAWordsEndPastItsLengthOrWhereALetterEndsAndIsCutWhenReached) {
    for (auto [content, preformatted, expected] :
         {std::tuple{"aaa bbb ccc ddd eee", false, "{[aaa| |bbb| |ccc| |]}{[ddd| |eee|]}"},
          {"One. Two three four five", false, "{[One|.|][ |Two| |three| |]}{[four| |five|]}"},
          {"abcdefghijklmno vw", false, "{[abcdefghijklmno| |]}{[vw|]}"},
          {"abcdefghijklmnopqrstu vw", false, "{[abcdefghijklmnopqrst|]}{[u| |vw|]}"},
          {"ab cd\nef gh ij kl mn op", true, "{[ab| |cd\n|]}{[ef| |gh| |ij| |kl| |]}{[mn| |op|]}"},
          {"short\nab cd ef gh ij. kl", false, "{[short|]}{[ab| |cd| |ef| |gh| |]}{[ij|.|][ |kl|]}"},
          // Lengths are in bytes. A paragraph ends between words, or past twice its length where no space comes,
          // never within a character or between a letter and its marks.
          {"中文没有空格。这是一句", false, "{[中文没有空格。|]}{[这是一句|]}"},
          {"ae\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301", false,
           "{[ae\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301|]}{[e\u0301|]}"},
          {"สวัสดี ครับ ลาก่อน", false, "{[สวัสดี| |]}{[ครับ| |]}{[ลาก่อน|]}"},
          {"مرحبا بالعالم", false, "{[مرحبا| |]}{[بالعالم|]}"}}) {
        Book book;
        book.document->longParagraphBytes = 10;
        Text& text = book.text(content);
        text.element = preformatted ? "pre" : "p";
        book.document->detectFragments(false, false);
        book.document->calcTotals();
        // Only the paragraphs are made with the book, and the count holds every piece.
        int waiting = 0;
        text.forEachChild<TextFragment>(
            [&](const TextFragment& paragraph) { waiting += paragraph.childrenDeferred(); });
        EXPECT_GT(waiting, 0) << content;
        EXPECT_EQ(book.document->textFragmentCount, std::ranges::count(std::string(expected), '|') +
                                                        std::ranges::count(std::string(expected), '{') +
                                                        std::ranges::count(std::string(expected), '['))
            << content;
        EXPECT_EQ(outline(text), expected) << content;
    }
}

TEST(Fragments, ThePiecesOfALongParagraphAreNumberedAndNamedAsIfTheyHadBeenCutWithTheBook) {
    Book book;
    book.document->longParagraphBytes = 64;
    auto& note = book.document->items.makeChild<Par>(book.root);
    note.classFlags = Par::Note;
    std::string words;
    for (int word = 0; word < 100; ++word)
        words += "w" + std::to_string(word) + (word % 9 == 8 ? ". " : " ");
    book.text("Before it.");
    Text& text = book.text(words, "", &note);
    book.text("After it.");
    book.document->detectFragments(false, true);
    book.document->calcTotals();
    const int events = book.document->eventCount;
    const int fragments = book.document->textFragmentCount;
    const std::map<Event::Class, int> classes = book.document->classCounts;

    // A piece found by its automatic id is made with its paragraph, from the middle of the text.
    std::vector<const TextFragment*> paragraphs;
    text.forEachChild<TextFragment>([&](const TextFragment& paragraph) { paragraphs.push_back(&paragraph); });
    ASSERT_GE(paragraphs.size(), 4u);
    const TextFragment& third = *paragraphs[2];
    ASSERT_TRUE(third.childrenDeferred());
    char id[17];
    std::snprintf(id, sizeof id, "%016llX", static_cast<unsigned long long>(third.serial() + 4));
    TextFragment* found = book.document->findFragment(id);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->serial(), third.serial() + 4);
    EXPECT_EQ(&found->owner(), &text);
    EXPECT_FALSE(third.childrenDeferred());
    EXPECT_TRUE(paragraphs[1]->childrenDeferred());
    // An id that no piece has makes none.
    const TextFragment* lastWaiting = nullptr;
    for (const TextFragment* paragraph : paragraphs)
        lastWaiting = paragraph->childrenDeferred() ? paragraph : lastWaiting;
    ASSERT_NE(lastWaiting, nullptr);
    for (const char* unknown : {"7FFFFFFFFFFFFFFF", "not an id", ""})
        EXPECT_EQ(book.document->findFragment(unknown), nullptr) << unknown;
    EXPECT_TRUE(lastWaiting->childrenDeferred());

    // Made in any order, every fragment has the serial number of the one before it and one more, the index of the one
    // before it and one more unless a text comes between, and the class of its text; counting them all again changes
    // nothing.
    std::vector<std::tuple<std::uint64_t, std::uint32_t, Event::Class>> numbered;
    book.root.rtraverse<TextFragment>([&](const TextFragment&) {});
    book.root.traverse<TextFragment>([&](const TextFragment& fragment) {
        numbered.emplace_back(fragment.serial(), fragment.index, fragment.eventClass);
        EXPECT_EQ(fragment.eventClass, &fragment.owner() == &text ? Event::Class::Note : Event::Class::None);
    });
    ASSERT_EQ(numbered.size(), static_cast<std::size_t>(fragments));
    for (std::size_t at = 1; at < numbered.size(); ++at) {
        EXPECT_EQ(std::get<0>(numbered[at]), std::get<0>(numbered[at - 1]) + 1) << at;
        if (std::get<1>(numbered[at]) != std::get<1>(numbered[at - 1]) + 1) {
            EXPECT_EQ(std::get<1>(numbered[at]), std::get<1>(numbered[at - 1]) + 2) << "a text comes between, " << at;
        }
    }
    book.document->calcTotals();
    std::size_t at = 0;
    book.root.traverse<TextFragment>([&](const TextFragment& fragment) {
        EXPECT_EQ(std::tuple(fragment.serial(), fragment.index, fragment.eventClass), numbered[at++]);
    });
    EXPECT_EQ(book.document->eventCount, events);
    EXPECT_EQ(book.document->textFragmentCount, fragments);
    EXPECT_EQ(book.document->classCounts, classes);
}

TEST(Fragments, ThreadsThatReachALongParagraphAtOnceFindTheSamePieces) {
    Book book;
    book.document->longParagraphBytes = 4096;
    std::string words;
    for (int word = 0; word < 20'000; ++word)
        words += "word ";
    Text& text = book.text(words);
    book.document->detectFragments(false, true);
    book.document->calcTotals();
    std::vector<std::pair<const TextFragment*, int>> seen(8);
    {
        std::vector<std::jthread> readers;
        for (auto& [first, count] : seen) {
            readers.emplace_back([&, &first = first, &count = count] {
                first = text.firstWord();
                text.traverse<TextFragment>([&](const TextFragment&) { ++count; });
            });
        }
    }
    for (const auto& each : seen)
        EXPECT_EQ(each, seen.front());
    EXPECT_EQ(seen.front().second, book.document->textFragmentCount);
}
