#include "api/open_book.h"
#include "document/text_engine.h"
#include "engine/support/reader_fixture.h"
#include "loaders/custom_document.h"
#include "loaders/daisy202.h"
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
