#include "api/open_book.h"
#include "engine/support/reader_fixture.h"
#include "foundation/memorystream.h"
#include "foundation/stream_handles.h"
#include "support/comma_locale.h"

#include <ust/bookmarks.h>
#include <ust/contents.h>
#include <ust/navigation.h>
#include <ust/position.h>
#include <ust/reader.h>
#include <ust/search.h>
#include <ust/stream.h>

using namespace testing;

namespace {

class Bookmarks : public test::ReaderFixture {
protected:
    Bookmarks() { restart(); }

    void restart() {
        ust_reader_free_library();
        std::string text;
        for (int line = 0; line < 1100; ++line)
            text += "line " + std::to_string(line) + '\n';
        EXPECT_TRUE(load("book.txt", text));
    }

    /// To the number in the line, which is its second word.
    static void goTo(int line) {
        const auto book = ust::reader().document();
        ust::reader().jumpTo(
            ust::DocumentPosition::atFragment(book, book->textIndex[line]->rfind<ust::TextFragment>()));
    }

    static std::string written(bool (*write)(int)) {
        const auto writer = std::make_shared<ust::serializer::MemoryWriter>();
        EXPECT_TRUE(write(ust::addWriteStream(writer)));
        return writer->bytes();
    }

    static int streamOf(std::string bytes) {
        return ust::addReadStream(std::make_shared<ust::memorystream>(std::move(bytes)));
    }
};

} // namespace

TEST_F(Bookmarks, AllSurviveARestartAndLeadToTheirWords) {
    const test::CommaLocale locale;
    for (int line = 1; line < 1100; ++line) {
        goTo(line);
        ASSERT_TRUE(ust_reader_bookmark_add(line));
    }
    EXPECT_FALSE(ust_reader_bookmark_add(5000)) << "the place is taken";
    const std::string file = written(ust_reader_bookmark_write);
    restart();
    ASSERT_TRUE(ust_reader_bookmark_read(streamOf(file)));
    EXPECT_EQ(ust_reader_bookmark_getCount(), 1099u);
    EXPECT_EQ(ust_reader_bookmark_getUid(0), 1099u);
    EXPECT_TRUE(ust_reader_bookmark_compareUId(7, 8));
    EXPECT_STREQ(ust_reader_bookmark_getText(7), "line 7");
    for (int line = 1; line < 1100; ++line) {
        ASSERT_TRUE(ust_reader_bookmark_navigateTo(line));
        ASSERT_EQ(ust_reader_currenttext_getWord(), std::to_string(line));
        ASSERT_EQ(ust_reader_bookmark_get(), static_cast<unsigned>(line));
    }
}

TEST_F(Bookmarks, AreNamedByTheSentenceThatTheyMark) {
    ust_reader_free_library();
    ASSERT_TRUE(load("book.txt", "It rains. The chief staple is cotton. It shines.\nAnother line\n"));
    const auto book = ust::reader().document();
    const auto* staple = book->textIndex[0]->find<ust::TextFragment>(
        [](const ust::TextFragment& fragment) { return fragment.text() == "staple"; });
    ASSERT_NE(staple, nullptr);
    ust::reader().jumpTo(ust::DocumentPosition::atFragment(book, const_cast<ust::TextFragment*>(staple)));
    ASSERT_TRUE(ust_reader_bookmark_add(5));
    EXPECT_THAT(ust_reader_bookmark_getSentence(5),
                AllOf(HasSubstr("The chief staple is cotton."), Not(HasSubstr("It"))));
    EXPECT_THAT(ust_reader_bookmark_getText(5), StartsWith("It rains."));
    EXPECT_STREQ(ust_reader_bookmark_getSentence(6), "");

    // Going to a page leads to its number, and a bookmark there marks the words that follow it.
    ASSERT_TRUE(load({.chapters = {"<p>Before.</p><p>The rank <span id='p7' epub:type='pagebreak'>757</span> and file "
                                   "went over. Later ones.</p>"},
                      .pages = "<li><a href='ch1.xhtml#p7'>757</a></li>"}));
    ASSERT_TRUE(ust_reader_pages_navigateTo(0));
    ASSERT_TRUE(ust_reader_bookmark_add(8));
    EXPECT_THAT(ust_reader_bookmark_getSentence(8), AllOf(HasSubstr("and file went over."), Not(HasSubstr("757"))));

    // A sentence goes on past the inline elements within it, which are texts of their own: the name ended at the
    // first of them.
    const std::string dtbook =
        R"(<?xml version="1.0" encoding="UTF-8"?>)"
        R"(<dtbook version="2005-2" xml:lang="en" xmlns="http://www.daisy.org/z3986/2005/dtbook/">)"
        R"(<head><meta content="T" name="dc:Title"/></head><book><bodymatter><level1><p>)"
        R"(<sent id="a">Published by the Library (<acronym pronounce="no" title="The Library">TPB</acronym>).</sent>)"
        R"( <sent id="b">Next one.</sent></p></level1></bodymatter></book></dtbook>)";
    const test::Epub epub{
        .chapters = {"<p>Published by the Library (<abbr title='The Library'>TPB</abbr>). Next one.</p>"}};
    for (const std::string name : {"DTBook", "EPUB"}) {
        ASSERT_TRUE(name == "EPUB" ? load(epub) : load("book.xml", dtbook)) << name;
        const auto book = ust::reader().document();
        ust::reader().jumpTo(ust::DocumentPosition::atFragment(
            book, const_cast<ust::TextFragment*>(book->textIndex.front()->find<ust::TextFragment>())));
        ASSERT_TRUE(ust_reader_bookmark_add(9)) << name;
        EXPECT_STREQ(ust_reader_bookmark_getSentence(9), "Published by the Library (TPB).") << name;
    }
}

TEST_F(Bookmarks, ABadFileOrAFullDiskLosesNothing) {
    for (const int line : {3, 9}) {
        goTo(line);
        ust_reader_bookmark_add(line);
    }
    const std::string file = written(ust_reader_bookmark_write);
    EXPECT_FALSE(ust_reader_bookmark_write(ust_stream_newWriteFileStream("/dev/full")));
    EXPECT_FALSE(ust_reader_history_write(ust_stream_newWriteFileStream("/dev/full")));
    EXPECT_FALSE(ust_reader_bookmark_read(987654));
    EXPECT_FALSE(ust_reader_bookmark_read(streamOf("another kind of file")));
    EXPECT_EQ(ust_reader_bookmark_getCount(), 2u);

    EXPECT_FALSE(ust_reader_bookmark_read(streamOf(file.substr(0, file.size() - 6))));
    EXPECT_EQ(ust_reader_bookmark_getCount(), 1u);
}

TEST_F(Bookmarks, AreSteppedThroughAndReportedOnArrivalAndLeaving) {
    for (const int line : {9, 3}) {
        goTo(line);
        ust_reader_bookmark_add(line);
    }
    goTo(0);
    static std::string events;
    events.clear();
    ust_reader_bookmark_setOnEvent(
        [](unsigned event, unsigned uid) { events += (event == 0 ? "+" : "-") + std::to_string(uid); });
    EXPECT_THAT(steps(nav_Bookmark, true, ust_reader_currenttext_getWord), ElementsAre("3", "9"));
    EXPECT_THAT(steps(nav_Bookmark, false, ust_reader_currenttext_getWord), ElementsAre("3"));
    EXPECT_EQ(events, "+3-3+9-9+3");
}

TEST_F(Bookmarks, TheHistorySurvivesARestartAndGoesRound) {
    EXPECT_EQ(written(ust_reader_history_write).size(), 99u);
    goTo(1);
    ust::reader().updateHistory(ust::reader().engine()->getPosition());
    goTo(2);
    ust::reader().onPlaybackStop();
    goTo(3);
    const std::string file = written(ust_reader_history_write);
    restart();
    ASSERT_TRUE(ust_reader_history_read(streamOf(file)));
    ASSERT_TRUE(ust_reader_history_navigateToLastPosition());
    for (const char* word : {"2", "1", "3", "2"}) {
        ASSERT_TRUE(ust_reader_navigation_prevOfMode(nav_History));
        EXPECT_STREQ(ust_reader_currenttext_getWord(), word);
    }
    goTo(50);
    ust_reader_navigation_block_onPosChange(true);
    ust::reader().moveTo(
        ust::DocumentPosition::atText(ust::reader().document(), ust::reader().document()->textIndex[60]));
    EXPECT_TRUE(ust_reader_navigation_prevOfMode(nav_History)) << "from a place that the history does not know";
}

TEST_F(Bookmarks, APlaceDeepInAParagraphOfManyThousandWordsIsFoundAgainWithoutCuttingTheRest) {
    std::string line;
    for (int word = 0; word < 40'000; ++word)
        line += "w" + std::to_string(word) + ' ';
    ASSERT_TRUE(load("long.txt", "Title\n" + line));
    ASSERT_TRUE(ust_reader_search_exactIgnoreCase("w20000 "));
    ASSERT_TRUE(ust_reader_search_navigateTo(0));
    for (int step = 0; step < 5; ++step)
        ASSERT_TRUE(ust_reader_navigation_nextOfMode(nav_Word));
    // The history keeps the start of the sentence, which is a stretch of the line, as long as the line has no other.
    const std::string sentence = ust_reader_currenttext_getSentence();
    ASSERT_THAT(sentence, HasSubstr("w20000"));
    ust::reader().updateHistory(ust::reader().engine()->getPosition());
    const std::string file = written(ust_reader_history_write);

    ASSERT_TRUE(load("long.txt", "Title\n" + line));
    const int atOpen = paragraphsWaiting();
    ASSERT_GE(atOpen, 3);
    ASSERT_TRUE(ust_reader_history_read(streamOf(file)));
    ASSERT_TRUE(ust_reader_history_navigateToLastPosition());
    EXPECT_EQ(ust_reader_currenttext_getSentence(), sentence);
    EXPECT_EQ(ust_reader_currenttext_getWord(), sentence.substr(0, sentence.find(' ')));
    EXPECT_EQ(paragraphsWaiting(), atOpen - 1);
}

TEST_F(Bookmarks, AreFoundWhereGoingToThemLeads) {
    // A page's number in a block of its own and a list item that begins with its words each hold texts of no words
    // of their own, which lead on to the words after them.
    ASSERT_TRUE(load({.chapters = {"<section><div><span epub:type='pagebreak' id='p9' title='9'>9</span></div>"
                                   "<h2>Tales</h2><ol><li>Alden, <cite>Why the Chimes Rang</cite>.</li>"
                                   "<li>Andersen, <cite>Fairy Tales</cite>.</li></ol></section>"},
                      .pages = "<li><a href='ch1.xhtml#p9'>9</a></li>"}));
    const auto book = ust::reader().document();
    unsigned added = 0;
    for (std::size_t index = 0; index < book->textIndex.size(); ++index) {
        const unsigned uid = 101 + index;
        ust::reader().jumpTo(ust::DocumentPosition::at(book, book->textIndex[index]));
        const std::string words = book->textIndex[index]->content;
        if (!ust_reader_bookmark_add(uid)) {
            EXPECT_NE(ust_reader_bookmark_get(), ust::noIndex) << "text " << index << " '" << words << "'";
            continue;
        }
        ++added;
        EXPECT_EQ(ust_reader_bookmark_get(), uid) << words;
        ASSERT_TRUE(ust_reader_relativeposition_navigateTo(1.1));
        ASSERT_TRUE(ust_reader_bookmark_navigateTo(uid));
        EXPECT_EQ(ust_reader_bookmark_get(), uid)
            << "text " << index << " '" << words << "', reached '" << ust_reader_currenttext_get() << "'";
    }
    EXPECT_GE(added, 5u);

    // Passing from the page's number to the words that it leads to neither leaves the bookmark nor reaches it again.
    ust::reader().jumpTo(ust::DocumentPosition::at(book, book->textIndex[0]));
    static std::string events;
    events.clear();
    ust_reader_bookmark_setOnEvent(
        [](unsigned event, unsigned uid) { events += (event == 0 ? "+" : "-") + std::to_string(uid); });
    for (const std::size_t index : {2, 3})
        ust::reader().jumpTo(ust::DocumentPosition::at(book, book->textIndex[index]));
    EXPECT_EQ(events, "-101+104");
}
