#include "api/open_book.h"
#include "audio/audio_engine.h"
#include "document/text_engine.h"
#include "engine/support/reader_fixture.h"
#include "foundation/memorystream.h"
#include "html/html_renderer.h"
#include "loaders/custom_document.h"
#include "loaders/daisy202.h"
#include "loaders/dtbook.h"
#include "support/sound.h"

#include <future>
#include <ust/load.h>
#include <ust/position.h>
#include <ust/reader.h>

using namespace ust;

namespace {

DocumentPtr smallBook() {
    return loadCustomDocument([](CustomDocumentState& book) {
        return book.addItem(CustomItemType::Section, "s") && book.addItem(CustomItemType::Paragraph, "one") &&
               book.addItem(CustomItemType::Paragraph, "two");
    });
}

/// Keeps the open book's worker moving, as playback does.
void keepMoving() {
    if (const auto engine = reader().engine()) {
        engine->startThread();
        engine->post([moving = engine.get()] {
            if (!moving->stepNext())
                moving->moveToStart();
            moving->post([moving] { moving->stepPrev(); });
        });
    }
}

/// Narrated without its text: the phrases of the first and last chapters point at their headings, and those between
/// at nothing.
test::BookFiles sharedHeadings(test::TalkingBook::Chapter chapter, bool daisy3) {
    using enum test::TalkingBook::Texts;
    test::TalkingBook book{.chapters = {chapter, chapter, chapter}};
    book.chapters[0].texts = book.chapters[2].texts = Heading;
    book.chapters[1].texts = None;
    return daisy3 ? book.daisy3() : book.daisy202();
}

} // namespace

TEST(Engine, RunsTasksInOrderAndCanBeStoppedFromOne) {
    auto engine = std::make_shared<TextEngine>(smallBook());
    EXPECT_FALSE(engine->post([] {}));
    engine->startThread();
    std::string order;
    std::promise<void> stopped;
    for (const char name : {'a', 'b', 'c'})
        engine->post([&, name] { order += name; });
    engine->post([&] {
        engine->stopThread();
        stopped.set_value();
    });
    stopped.get_future().wait();
    EXPECT_EQ(order, "abc");
    EXPECT_FALSE(engine->isThreadRunning());
}

TEST(Engine, GivesATextOnlyTheClipsOfItsOwnGroup) {
    const test::TempFolder folder;
    test::TalkingBook{.chapters = {{{{"One"}, {"Unheard", 0}, {"Three"}}, test::mp3Of({{440, 2}})}}}.daisy202().writeTo(
        folder.path());
    const auto engine = std::make_shared<TextEngine>(loadDaisy202Document(folder / "ncc.html"));
    const auto clipOf = [&](const char* id) {
        EXPECT_TRUE(engine->setPosition(engine->getDocumentPositionFromId("text.html", id, false))) << id;
        const Audio* clip = engine->getAudioPosition().audio();
        return clip ? clip->clipBegin : -1;
    };
    EXPECT_EQ(clipOf("p3"), 1);
    EXPECT_EQ(clipOf("p2"), -1);
    EXPECT_EQ(clipOf("p1"), 0);
}

TEST(TextEngine, WalksEveryTextInReadingOrderUntilTold) {
    const auto book = loadCustomDocument([](CustomDocumentState& book) {
        using enum CustomItemType;
        return book.addItem(Section, "1") && book.addItem(Paragraph, "one") && book.addItem(Paragraph, "two") &&
               book.addItem(Section, "2") && book.addItem(Section, "3") && book.addItem(Paragraph, "three") &&
               book.addItem(Paragraph, "four");
    });
    std::vector<std::string> seen;
    const auto readUpTo = [&](std::size_t count) {
        seen.clear();
        return TextEngine::forEachText(book, [&](const Text& text) {
            if (!text.content.empty())
                seen.push_back(text.content);
            return seen.size() < count;
        });
    };
    EXPECT_TRUE(readUpTo(10));
    EXPECT_THAT(seen, testing::ElementsAre("one", "two", "three", "four"));
    EXPECT_FALSE(readUpTo(3));
    EXPECT_THAT(seen, testing::ElementsAre("one", "two", "three"));

    int calls = 0;
    EXPECT_TRUE(TextEngine::forEachText(std::make_shared<Document>(), [&](const Text&) { return ++calls > 0; }));
    EXPECT_EQ(calls, 0);
}

TEST(Conductor, SwapsDocumentsAndEnginesUnderARunningWorker) {
    ust_reader_relativeposition_setOnChanged([](double, double) { ust_reader_currenttext_getWord(); });
    std::weak_ptr<Document> previous;
    for (int swap = 0; swap < 1000; ++swap) {
        reader().setDocument(smallBook());
        ASSERT_TRUE(previous.expired());
        previous = reader().document();
        keepMoving();
        reader().setTTSType(swap % 2);
        keepMoving();
    }
    ust_reader_free_library();
}

TEST(Conductor, StopsItsWorkerAtExit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto exitWhileMoving = [] {
        reader().setDocument(smallBook());
        keepMoving();
        std::exit(0);
    };
    EXPECT_EXIT(exitWhileMoving(), testing::ExitedWithCode(0), "");
}

class SharedTexts : public test::ReaderFixture {};

TEST_F(SharedTexts, TheBooksIndexesFindWhatAWalkOfItsTreeFinds) {
    const auto expectAsWalked = [](const Document& book, const std::string& name) {
        const auto hasWords = [&](const Text& text) { return hasWordsOfItsOwn(book, text); };
        book.traverseAllSyncs([&](const SyncItem& item) {
            EXPECT_EQ(book.firstFragmentFrom(item), item.findFirst<TextFragment>()) << name << ' ' << item.id();
            EXPECT_EQ(book.clipAfter(item), book.findAfter<Audio>(item)) << name << ' ' << item.id();
            EXPECT_EQ(book.clipBefore(item), book.findBefore<Audio>(item)) << name << ' ' << item.id();
            if (const Text* text = item.as<Text>()) {
                EXPECT_EQ(book.wordIndex().after(*text), book.findAfter<Text>(item, hasWords))
                    << name << ' ' << item.id();
                EXPECT_EQ(book.wordIndex().before(*text), book.findBefore<Text>(item, hasWords))
                    << name << ' ' << item.id();
            }
        });
        for (const Section& section : book.sections)
            EXPECT_EQ(book.firstTextOf(section), section.mainSeq->find<Text>()) << name << ' ' << section.index;
    };
    const test::TalkingBook::Chapter heard{{{"Heading"}, {"Two"}, {"3", 1, true}, {"Four"}}};
    // A group without a clip gets an empty text, also in the chapter whose texts are gone.
    test::TalkingBook::Chapter partlyHeard = heard;
    partlyHeard.phrases.insert(partlyHeard.phrases.begin() + 1, {"Unheard", 0});
    // Without any text the book gets a title page.
    test::TalkingBook unwritten{.chapters = {heard, heard}};
    for (auto& chapter : unwritten.chapters)
        chapter.texts = test::TalkingBook::Texts::None;
    const std::pair<const char*, std::string> books[] = {
        {"daisy202.zip", sharedHeadings(partlyHeard, false).zipped()},
        {"daisy3.zip", sharedHeadings(partlyHeard, true).zipped()},
        {"unwritten.zip", unwritten.daisy3().zipped()},
    };
    for (const auto& [name, bytes] : books) {
        ASSERT_TRUE(load(name, bytes)) << name;
        expectAsWalked(*reader().document(), name);
    }

    // Texts within texts, as a DTBook alone gives them.
    Document nested;
    ASSERT_TRUE(loadDTBook(nested, nested.manifest.append({}),
                           std::make_shared<memorystream>(
                               "<dtbook><book><level1><h1 id='h'>Title</h1><p id='a'>Outer <em id='b'>inner</em> "
                               "tail</p><list id='l'><li id='i'><p id='c'></p></li></list></level1><level1/><level1>"
                               "<p id='d'>End.</p></level1></book></dtbook>")));
    nested.detectFragments(true, true);
    nested.calcTotals();
    expectAsWalked(nested, "nested");
}

TEST_F(SharedTexts, AStepFindsThemWithoutPassingTheGroupsBetween) {
    // Phrases that share their heading, then clips without a text, then texts without a clip in a chapter whose
    // heading alone is narrated. A chapter without any clip is spoken, and its texts are places of their own.
    using enum test::TalkingBook::Texts;
    test::TalkingBook::Chapter chapter{{{"Heading"}}};
    chapter.phrases.resize(200, {"Phrase"});
    test::TalkingBook::Chapter unheard{{{"Appendix"}}};
    unheard.phrases.resize(200, {"Words", 0});
    test::TalkingBook narrated{.chapters = {chapter, chapter, unheard}};
    narrated.chapters[0].texts = Heading;
    narrated.chapters[1].texts = None;
    ASSERT_TRUE(load("book.zip", narrated.daisy202().zipped()));
    const DocumentPtr book = reader().document();
    Text& firstPhrase = *book->textIndex[1];
    Audio& unwrittenClip = *book->sections[1].mainSeq->find<Audio>();
    Text& unheardText = *book->textIndex.back();

    const auto textEngine = std::make_shared<TextEngine>(book);
    textEngine->renderer = std::make_shared<HTMLRenderer>();
    const auto wordAfterFirstPhrase = [&] {
        EXPECT_TRUE(textEngine->setPosition(DocumentPosition::at(book, &firstPhrase)));
        const TextFragment* word = textEngine->getPosition().fragment;
        return word ? std::string(word->text()) : "";
    };
    const auto textOfUnwrittenClip = [&] {
        return textEngine->getTextPosition(DocumentPosition::at(book, &unwrittenClip)).item;
    };
    const auto audioEngine = std::make_shared<AudioEngine>(book);
    const auto clipOfUnheardText = [&] { return audioEngine->placeFor(DocumentPosition::at(book, &unheardText)).item; };
    ASSERT_EQ(wordAfterFirstPhrase(), "Heading");
    ASSERT_EQ(textOfUnwrittenClip(), book->textIndex.front());
    ASSERT_EQ(clipOfUnheardText(), book->clipIndex.back());

    // A walk would meet what is put into the tree once the book is counted; the indexes do not know it.
    const auto stray = [&](SyncItem& after) -> Par& {
        auto& group = book->items.make<Par>();
        after.insertAfter(group);
        auto& text = book->items.makeChild<Text>(group);
        text.content = "Stray";
        auto& word = book->items.makeChild<TextFragment>(text);
        word.type = TextFragment::Types::Word;
        word.length = text.content.size();
        return group;
    };
    stray(*firstPhrase.parent());
    stray(*unwrittenClip.parent());
    book->items.makeChild<Audio>(stray(*unheardText.parent()));
    EXPECT_EQ(wordAfterFirstPhrase(), "Heading");
    EXPECT_EQ(textOfUnwrittenClip(), book->textIndex.front());
    EXPECT_EQ(clipOfUnheardText(), book->clipIndex.back());
}

TEST(TextEngine, StepsOverTextsThatOnlyHoldOthers) {
    // Texts within texts, as a DTBook alone gives them: the list and its items hold the paragraphs and no words, and
    // each element ends in a marker.
    Document nested;
    ASSERT_TRUE(loadDTBook(nested, nested.manifest.append({}),
                           std::make_shared<memorystream>("<dtbook><book><level1><h1 id='h'>Title</h1><list id='l'><li "
                                                          "id='i'><p id='p'>Item one</p></li><li id='j'><p "
                                                          "id='q'>Two</p></li></list></level1></book></dtbook>")));
    nested.detectFragments(true, true);
    nested.calcTotals();
    const auto book = std::shared_ptr<Document>(&nested, [](Document*) {});
    std::vector<std::string> forwards;
    TextEngine::forEachText(book, [&](const Text& text) {
        forwards.push_back(text.content);
        return true;
    });
    EXPECT_THAT(forwards, testing::ElementsAre("Title", "Item one", "Two"));

    const auto engine = std::make_shared<TextEngine>(book);
    ASSERT_TRUE(engine->moveToEnd());
    std::vector<std::string> backwards{engine->getPosition().text()->content};
    while (engine->stepPrev())
        backwards.push_back(engine->getPosition().text()->content);
    EXPECT_THAT(backwards, testing::ElementsAre("Two", "Item one", "Title"));
}
