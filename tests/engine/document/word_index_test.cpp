#include "api/open_book.h"
#include "audio/audio_engine.h"
#include "audio/tts_engine.h"
#include "audio/utterance.h"
#include "document/document.h"
#include "document/text_engine.h"
#include "document/text_steps.h"
#include "engine/support/reader_fixture.h"
#include "foundation/memorystream.h"
#include "foundation/text.h"
#include "loaders/dtbook.h"
#include "support/sound.h"

#include <ust/navigation.h>
#include <ust/position.h>

using namespace ust;

namespace {

bool readable(const Document& book, const Text& text) {
    return hasWordsOfItsOwn(book, text);
}

/// The words that each text read of those that the lookups lead to, from one end of the book to the other.
std::vector<std::string> chain(const Document& book, bool forward) {
    std::vector<Text*> all;
    book.traverseAllSyncs<Text>([&](Text& text) { all.push_back(&text); });
    std::vector<std::string> reached;
    if (all.empty())
        return reached;
    Text* at = forward ? all.front() : all.back();
    if (readable(book, *at))
        reached.emplace_back(trimmed(book.phraseWords.of(*at)));
    while ((at = forward ? book.wordIndex().after(*at) : book.wordIndex().before(*at)))
        reached.emplace_back(trimmed(book.phraseWords.of(*at)));
    return reached;
}

/// From every text of the book, each way, the index finds what a walk of the tree finds.
void expectAsWalked(const Document& book, const std::string& name) {
    const auto hasWords = [&](const Text& text) { return readable(book, text); };
    book.traverseAllSyncs<Text>([&](Text& text) {
        EXPECT_EQ(book.wordIndex().after(text), book.findAfter<Text>(text, hasWords)) << name << ' ' << text.id();
        EXPECT_EQ(book.wordIndex().before(text), book.findBefore<Text>(text, hasWords)) << name << ' ' << text.id();
        // Speech goes on to the next text that holds a word or is said whole.
        const auto isSpoken = [](const Text& each) {
            return each.firstWord() != nullptr || Utterance::isSpokenWhole(each);
        };
        EXPECT_EQ(book.wordIndex().readAfter(text, isSpoken), book.findAfter<Text>(text, isSpoken))
            << name << ' ' << text.id();
    });
}

std::string repeated(std::string_view piece, int times) {
    std::string all;
    for (int time = 0; time < times; ++time)
        all += piece;
    return all;
}

using Texts = std::vector<std::string>;

struct BookOfStretches {
    const char* name;
    std::string bytes;
    /// The texts with words, in order.
    Texts texts;
};

std::vector<BookOfStretches> booksWithStretchesWithoutWords() {
    const std::string emptyRun = repeated("<div></div>", 50);
    // A narrated phrase whose element begins with another: the phrase's text has no content, and reads the words of
    // both.
    test::BookFiles narrated = test::TalkingBook{.chapters = {{{{"Heading"}, {"One"}, {"Two"}}}}}.epub3();
    std::string& chapter = narrated["OEBPS/ch1.xhtml"];
    chapter.replace(chapter.find(">One<"), 5, "><em id='inner'>Note:</em> blah<");
    // Narrated but for its second chapter, which speech reads, with empty elements around and between its words.
    // The first chapter ends in words without a clip, which lead on to the clip after them.
    const std::string mp3 = test::mp3Of({{440, 1}, {550, 1}});
    test::BookFiles inPart = test::TalkingBook{
        .chapters = {{{{"Heard"}, {"Phrase"}}, mp3},
                     {{{"Spoken"}, {"Also"}}, "", {}, false},
                     {{{"Again"}, {"End"}},
                      mp3}}}.epub3();
    // The narrated chapters have empty elements between their clips.
    for (const char* file : {"OEBPS/ch1.xhtml", "OEBPS/ch3.xhtml"}) {
        std::string& narratedChapter = inPart[file];
        narratedChapter.replace(narratedChapter.find("<p id='p2'>"), 0, emptyRun);
    }
    std::string& heard = inPart["OEBPS/ch1.xhtml"];
    heard.replace(heard.rfind("</body>"), 7, "<p>Unheard</p></body>");
    std::string& spoken = inPart["OEBPS/ch2.xhtml"];
    spoken.replace(spoken.find("Also"), 4, "Also</p>" + emptyRun + "<p>" + "More");
    spoken.replace(spoken.find("<body>"), 6, "<body>" + emptyRun);
    spoken.replace(spoken.rfind("</body>"), 7, emptyRun + "</body>");
    return {
        {"none.epub", test::Epub{.chapters = {"<div><div></div></div><p>&#160;</p>"}}.files().zipped(), {}},
        {"ends.epub",
         test::Epub{.chapters = {"<p>First.</p>" + emptyRun + "<p>Last.</p>"}}.files().zipped(),
         {"First.", "Last."}},
        // Chapters of nothing but empty elements around the one that has words.
        {"chapters.epub",
         test::Epub{.chapters = {emptyRun, "<div><p>Only.</p></div>", emptyRun}}.files().zipped(),
         {"Only."}},
        // A text within a text, a paragraph of a full stop alone, which has no word, and one of no-break spaces.
        {"inline.html",
         "<html><body><h1>Title</h1><p>Another <em>one</em> there.</p><p>.</p><p>&#160;&#160;</p><div><p>Inner."
         "</p></div></body></html>",
         {"Title", "Another", "one", "there.", "Inner."}},
        // Groups of lines that wait to be made: the one between holds only no-break spaces.
        {"lines.txt", "First\n" + repeated("\u00a0\n", 320) + "Last", {"First", "Last"}},
        {"narrated.epub", narrated.zipped(), {"Heading", "Note: blah", "Note:", "blah", "Two"}},
        {"in-part.epub", inPart.zipped(), {"Heard", "Phrase", "Unheard", "Spoken", "Also", "More", "Again", "End"}},
    };
}

/// An engine that walks every place between, as the steps did before the index.
template <class Kind>
class Walking : public Kind {
public:
    using Kind::Kind;

    /// A narrated book's clips are sought through the tree, and not through their index.
    DocumentPosition getNextEnginePosition(const DocumentPosition& from) override {
        if constexpr (std::is_base_of_v<AudioEngine, Kind>) {
            if (!from.section->spoken)
                return {from.document, from.section, startOf(from).template findFirst<Audio>()};
        }
        return Kind::getNextEnginePosition(from);
    }
    DocumentPosition getPrevEnginePosition(const DocumentPosition& from) override {
        if constexpr (std::is_base_of_v<AudioEngine, Kind>) {
            const auto sounds = [&](const Audio& clip) { return !from.document->silentClips.has(clip); };
            if (!from.section->spoken && from.offset <= AudioEngine::rewindSeconds)
                return {from.document, from.section, startOf(from).template findLast<Audio>(!from.item, sounds)};
        }
        return Kind::getPrevEnginePosition(from);
    }

protected:
    bool movesByTextAt(const DocumentPosition&) const override { return false; }

private:
    static const SyncItem& startOf(const DocumentPosition& from) {
        return from.item ? *from.item : *from.section->mainSeq;
    }
};

/// Every place that an engine may stand at: each text bare and at its first word, and each clip.
std::vector<DocumentPosition> everyPlace(const DocumentPtr& book) {
    std::vector<DocumentPosition> places;
    book->traverseAllSyncs([&](SyncItem& item) {
        if (Text* text = item.as<Text>()) {
            places.push_back(DocumentPosition::at(book, text));
            places.push_back(DocumentPosition::atText(book, text));
        } else if (item.as<Audio>()) {
            places.push_back(DocumentPosition::at(book, &item));
        }
    });
    return places;
}

/// As many words on or back as are read in that time, each found by a walk of the tree, as a step in time found them
/// before the index.
DocumentPosition walkedTimeStep(const DocumentPosition& from, double seconds, bool& ranOut) {
    const SyncItem* start = from.fragment ? from.fragment : from.item;
    TextFragment* reached = nullptr;
    for (int left = static_cast<int>(std::abs(seconds) * 160 / 60); start && left > 0; --left) {
        const auto isWord = TextFragment::ofType(TextFragment::Types::Word);
        TextFragment* word = seconds > 0 ? from.document->findAfter<TextFragment>(*start, isWord)
                                         : from.document->findBefore<TextFragment>(*start, isWord);
        start = word;
        reached = word ? word : reached;
    }
    ranOut = !start;
    return DocumentPosition::atFragment(from.document, reached);
}

/// From every text and every word, a step in time by one word or by many, each way, ends where the walk's does.
void expectTimeStepsAsWalked(const DocumentPtr& book, const std::string& name) {
    std::vector<DocumentPosition> places = everyPlace(book);
    book->traverseAllSyncs<TextFragment>([&](TextFragment& fragment) {
        if (fragment.type == TextFragment::Types::Word)
            places.push_back(DocumentPosition::atFragment(book, &fragment));
    });
    for (const DocumentPosition& place : places) {
        if (!place.text())
            continue;
        for (const double seconds : {0.4, -0.4, 10.001, -10.001}) {
            bool ranOut = false;
            bool walkRanOut = false;
            const DocumentPosition reached = timeStep(place, seconds, &ranOut);
            const DocumentPosition walked = walkedTimeStep(place, seconds, walkRanOut);
            EXPECT_TRUE(reached == walked && ranOut == walkRanOut)
                << name << ' ' << seconds << " s from " << place.item->id() << " reached "
                << (reached.fragment ? reached.fragment->text() : "nothing") << " for "
                << (walked.fragment ? walked.fragment->text() : "nothing");
        }
    }
}

/// From every place, each of the engine's own moves ends where the walk's does.
template <class Kind>
void expectStepsAsWalked(const DocumentPtr& book, const std::string& name) {
    const auto indexed = std::make_shared<Kind>(book);
    const auto walked = std::make_shared<Walking<Kind>>(book);
    const auto expectAlike = [&](const char* move, const auto& take) {
        const bool movedByIndex = take(*indexed);
        const bool movedByWalk = take(static_cast<Kind&>(*walked));
        const DocumentPosition there = indexed->getPosition();
        const DocumentPosition expected = walked->getPosition();
        EXPECT_EQ(movedByIndex, movedByWalk) << name << ' ' << move;
        EXPECT_TRUE(there == expected) << name << ' ' << move << " reached "
                                       << (there.item ? there.item->id() : "nothing") << " for "
                                       << (expected.item ? expected.item->id() : "nothing");
    };
    expectAlike("to the start", [](Kind& engine) { return engine.moveToStart(); });
    expectAlike("to the end", [](Kind& engine) { return engine.moveToEnd(); });
    for (const DocumentPosition& place : everyPlace(book)) {
        const auto from = [&](auto move) {
            return [&place, move](Kind& engine) { return engine.setPosition(place) && move(engine); };
        };
        expectAlike("next", from([](Kind& engine) { return engine.stepNext(); }));
        expectAlike("previous", from([](Kind& engine) { return engine.stepPrev(); }));
        expectAlike("next section", from([](Kind& engine) { return engine.moveNextSection(); }));
        expectAlike("previous section", from([](Kind& engine) { return engine.movePrevSection(); }));
        if constexpr (std::is_base_of_v<AudioEngine, Kind>) {
            // A step in time stops at the first or last words of a section that speech reads.
            expectAlike("on in time", from([](Kind& engine) { return engine.navigateByTime(10.001); }));
            expectAlike("back in time", from([](Kind& engine) { return engine.navigateByTime(-10.001); }));
        }
    }
}

class WordIndexOfABook : public test::ReaderFixture {};

} // namespace

TEST_F(WordIndexOfABook, LeadsFromEachTextToTheNearestWordsEachWay) {
    for (const auto& [name, bytes, texts] : booksWithStretchesWithoutWords()) {
        ASSERT_TRUE(load(name, bytes)) << name;
        const Document& book = *reader().document();
        EXPECT_EQ(chain(book, true), texts) << name;
        EXPECT_EQ(chain(book, false), Texts(texts.rbegin(), texts.rend())) << name;
        expectAsWalked(book, name);
    }
}

TEST_F(WordIndexOfABook, LeadsTheEnginesOwnStepsWhereTheirWalkLeads) {
    for (const auto& [name, bytes, texts] : booksWithStretchesWithoutWords()) {
        ASSERT_TRUE(load(name, bytes)) << name;
        const DocumentPtr book = reader().document();
        expectStepsAsWalked<TextEngine>(book, name);
        expectStepsAsWalked<TTSEngine>(book, name);
        expectTimeStepsAsWalked(book, name);
        if (book->hasAudio()) {
            // A step back passes the clips that were found to have no sound.
            book->silentClips.set(*book->clipIndex.front(), true);
            expectStepsAsWalked<AudioEngine>(book, name);
        }
    }
}

TEST(WordIndex, LeadsThroughTextsWithinTexts) {
    // As a DTBook alone gives them: a list and its items hold paragraphs and no words of their own, and a paragraph's
    // words stand on both sides of a stressed one.
    const std::string empty = repeated("<p></p>", 50);
    const std::string dtbook =
        "<dtbook><book><level1><h1 id='h'>Title</h1>" + empty +
        "<list id='l'><li id='i'><p id='a'>Item one</p></li><li id='j'><p id='b'></p></li><li id='k'><p id='c'>&#160;"
        "</p></li></list><p id='g'>Outer <em id='m'>inner</em> tail</p>" +
        empty + "<sidebar id='s'><p id='d'></p><p id='e'>Side</p></sidebar>" + empty +
        "</level1><level1/><level1><p id='f'>End.</p></level1></book></dtbook>";
    // Left uncut, as the phrases of a narrated book are, each text is read whole, and the list around them is not.
    for (const bool cut : {true, false}) {
        Document nested;
        ASSERT_TRUE(loadDTBook(nested, nested.manifest.append({}), std::make_shared<memorystream>(dtbook)));
        if (cut)
            nested.detectFragments(true, true);
        nested.calcTotals();
        const std::string name = cut ? "nested" : "nested, uncut";
        expectAsWalked(nested, name);
        const auto book = std::shared_ptr<Document>(&nested, [](Document*) {});
        expectStepsAsWalked<TextEngine>(book, name);
        expectStepsAsWalked<TTSEngine>(book, name);
        expectTimeStepsAsWalked(book, name);
    }
}

TEST_F(WordIndexOfABook, TakesAStepPastEmptyElementsWithoutVisitingThem) {
    ASSERT_TRUE(load({.chapters = {"<p>First.</p>" + repeated("<div></div>", 1'000) + "<p>Last.</p>"}}));
    const DocumentPtr book = reader().document();
    // Words put among the empty elements once the book is counted are met by a walk, and not by the index.
    auto& stray = book->items.make<Text>();
    stray.content = "Stray";
    SyncItem* within = &stray;
    for (const auto type : {TextFragment::Types::Paragraph, TextFragment::Types::Sentence, TextFragment::Types::Word}) {
        auto& piece = book->items.makeChild<TextFragment>(*within);
        piece.type = type;
        piece.length = stray.content.size();
        within = &piece;
    }
    book->textIndex[500]->insertAfter(stray);
    ASSERT_TRUE(readable(*book, stray));
    for (const int mode : {nav_EngineDefault, nav_Sentence, nav_Word, nav_Paragraph, nav_TextSync}) {
        ASSERT_TRUE(ust_reader_navigation_nextOfMode(mode)) << mode;
        EXPECT_STREQ(ust_reader_currenttext_get(), "Last.") << mode;
        ASSERT_TRUE(ust_reader_navigation_prevOfMode(mode)) << mode;
        EXPECT_STREQ(ust_reader_currenttext_get(), "First.") << mode;
    }
    // Speech goes on from the first paragraph to the last in the same way.
    const auto speech = std::make_shared<TTSEngine>(book);
    std::vector<std::string> said;
    speech->onSpeak = [&](const char* text, const unsigned*, const unsigned*) { said.emplace_back(trimmed(text)); };
    ASSERT_TRUE(speech->setPosition(DocumentPosition::atText(book, book->textIndex.front())));
    ASSERT_TRUE(speech->play());
    EXPECT_EQ(said, (std::vector<std::string>{"First.", "Last."}));
}

TEST_F(WordIndexOfABook, IsMadeWithoutTheWordsThatWaitToBeMade) {
    const std::string longParagraph = repeated("word ", 20'000);
    ASSERT_TRUE(load({.chapters = {"<p>Before.</p><p>" + longParagraph + "</p><p>" + repeated("\u00a0 ", 30'000) +
                                   "</p><p>After.</p>"}}));
    const Document& book = *reader().document();
    ASSERT_EQ(paragraphsWaiting(), 2);
    const Text& before = *book.textIndex.front();
    ASSERT_EQ(trimmed(before.content), "Before.");
    // The long paragraph of words is made as the lookup reaches it, and the one of spaces is passed over unmade.
    const Text* found = book.wordIndex().after(before);
    EXPECT_EQ(paragraphsWaiting(), 1);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->firstWord()->text(), "word");
    found = book.wordIndex().after(*found);
    ASSERT_TRUE(found);
    EXPECT_EQ(trimmed(found->content), "After.");
    EXPECT_EQ(paragraphsWaiting(), 1);
}

TEST(WordIndex, KnowsOnlyTheTextsThatTheBookCounted) {
    // A text made once the book is counted, as a title page is, is not in the index, and a step from it walks; a step
    // from a counted text passes it.
    Document book;
    Seq& root = book.makeMainSeq(book.addSection("s"));
    const auto text = [&](const char* content) -> Text& {
        auto& made = book.items.make<Text>();
        made.content = content;
        return made;
    };
    Text& first = text("First");
    root.addChild(first);
    root.addChild(text(""));
    Text& last = text("Last");
    root.addChild(last);
    book.calcTotals();
    Text& late = text("Late");
    first.insertBefore(late);
    Text& later = text("Later");
    last.insertBefore(later);

    EXPECT_EQ(book.wordIndex().after(late), &first);
    EXPECT_EQ(book.wordIndex().before(late), nullptr);
    EXPECT_EQ(book.wordIndex().after(first), &last);
    EXPECT_EQ(book.wordIndex().before(last), &first);
    EXPECT_EQ(book.wordIndex().before(later), &first);
    // Counted again, the book has an index of what it now holds.
    book.calcTotals();
    EXPECT_EQ(book.wordIndex().after(first), &later);
    EXPECT_EQ(book.wordIndex().before(first), &late);
}
