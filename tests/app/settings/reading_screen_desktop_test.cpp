#include "account/identity.h"
#include "account/unsaved_changes.h"
#include "account/user_storage.h"
#include "app/settings/open_book.h"
#include "app/support/desktop_entries.h"
#include "app/support/running_app.h"
#include "platform/desktop.h"
#include "platform/screen_reader.h"
#include "reader/bookmarks.h"
#include "reader/load_failure.h"
#include "reader/note_editor.h"
#include "reader/reader_module.h"
#include "shell/hand_off.h"
#include "shell/localization.h"
#include "shell/notifications.h"
#include "shell/router.h"
#include "shell/routes.h"
#include "shell/text_format.h"
#include "support/book_builder.h"
#include "support/pdf_builder.h"
#include "support/sound.h"

#include <gmock/gmock.h>
#include <gtkmm/menu.h>
#include <gtkmm/menubar.h>
#include <gtkmm/messagedialog.h>

#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace lq {
namespace {

using namespace std::chrono_literals;
using test::eventually;
using ReadingScreen = OpenBook;

TEST_F(ReadingScreen, ThePlayButtonFollowsOnceSettledAndThePageLearnsOfPlayingLater) {
    open(
        {.fileType = FileType::Text,
         .id = "long",
         .title = "Long",
         .text = test::xhtmlOf("<p>" + std::string(40, 'a') + " goes on and on, and on again, for a long while.</p>")});
    ASSERT_TRUE(pageGives("document.body.textContent.includes('long while')", "true"));
    LQReaderModule& reader = LQReaderModule::instance();
    reader.audioEngine.playAudio();
    struct Seen {
        bool playing;
        bool buttonSaysPause;
        std::string pageKnows;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    ASSERT_TRUE(eventually([&] {
        const Seen now{reader.audioEngine.isPlaying(), offers("Pause"), evaluate("String($.reader.isPlaying)")};
        if (seen.empty() || seen.back() != now)
            seen.push_back(now);
        return now.pageKnows == "true";
    }));
    // Playing, then the button, then the page.
    const auto saw = [&](const Seen& state) { return std::ranges::find(seen, state) != seen.end(); };
    EXPECT_TRUE(saw({true, false, "false"}));
    EXPECT_TRUE(saw({true, true, "false"}));
    EXPECT_TRUE(saw({true, true, "true"}));
    reader.audioEngine.stopAudio();
    EXPECT_TRUE(pageGives("String($.reader.isPlaying)", "false"));
    EXPECT_TRUE(eventually([&] { return !offers("Pause"); }));
}

TEST_F(ReadingScreen, NarrationStoppedAndStartedAtOnceGoesOnUnremarked) {
    const test::TempFolder folder;
    // Long enough to play on while the test looks, even with the waits lengthened under a sanitizer.
    const test::TalkingBook book{.chapters = {{{{"First", 1}, {"Low tone", 19}}, test::mp3Of({{400, 20}})}}};
    open({.id = "tones",
          .title = "Tones",
          .locations = {{"application/x-daisy202+zip", folder.write("tones.zip", book.daisy202().zipped()), true}}});
    LQAudiEngine& player = LQReaderModule::instance().audioEngine;
    int failures = 0;
    Subscriptions counting;
    counting.add(player.narrationFailed, [&] { ++failures; });
    player.playAudio();
    ASSERT_TRUE(eventually([&] { return player.isPlaying(); }));
    // The engine reports the first start and the stop only after the new start.
    player.stopAudio();
    player.playAudio();
    EXPECT_FALSE(eventually([&] { return failures > 0 || !player.isPlaying(); }, 1500ms));
    player.stopAudio();
}

TEST_F(ReadingScreen, ScreenReaderSwitchesInABurstLayThePageOutOnce) {
    openText();
    int pages = 0;
    Subscriptions counting;
    counting.add(LQReaderModule::instance().pages.bookBufferSignal, [&](const std::string&) { ++pages; });
    const auto switchUntilLaidOut = [&](int count) {
        return eventually([&] {
            ScreenReader::instance().statusChanged();
            return eventually([&] { return pages == count; }, 500ms);
        });
    };
    ASSERT_TRUE(switchUntilLaidOut(1));
    ScreenReader::instance().statusChanged();
    EXPECT_FALSE(eventually([&] { return pages > 1; }, 1s));
    EXPECT_TRUE(switchUntilLaidOut(2));
}

/// Every entry of the menu bar, by its path ("Navigation/Bookmark/Remove").
std::map<std::string, Gtk::MenuItem*> menuItems() {
    std::map<std::string, Gtk::MenuItem*> items;
    std::function<void(Gtk::MenuShell&, const std::string&)> walk = [&](Gtk::MenuShell& menu, const std::string& path) {
        for (Gtk::Widget* child : menu.get_children()) {
            auto* item = dynamic_cast<Gtk::MenuItem*>(child);
            if (!item || item->get_label().empty())
                continue;
            std::string title = item->get_label();
            std::erase(title, '_');
            items[path + title] = item;
            if (Gtk::Menu* submenu = item->get_submenu())
                walk(*submenu, path + title + '/');
        }
    };
    std::function<void(Gtk::Widget&)> findBar = [&](Gtk::Widget& widget) {
        if (auto* bar = dynamic_cast<Gtk::MenuBar*>(&widget))
            walk(*bar, "");
        else if (auto* container = dynamic_cast<Gtk::Container*>(&widget))
            for (Gtk::Widget* child : container->get_children())
                findBar(*child);
    };
    findBar(LQRouter::instance().window());
    return items;
}

/// The key that each entry shows, as a screen reader learns it and as GTK names keys.
std::map<std::string, std::string> shownKeys() {
    std::map<std::string, std::string> keys;
    for (const auto& [path, item] : menuItems()) {
        // The mnemonic, the path and the key, apart by semicolons.
        const char* given = atk_action_get_keybinding(ATK_ACTION(item->get_accessible()->gobj()), 0);
        const std::string binding = given ? given : "";
        if (const std::string key = binding.substr(binding.rfind(';') + 1); !key.empty())
            keys[path] = key;
    }
    return keys;
}

// In the text a screen reader takes a letter, with or without Shift, for a move of its own, and Insert as its key.
// A screen reader reads a link's part of its line at the link's place in its block, and the page draws silent room
// before each link for it, as long as the text before the link: a block of many links among much text, as an index
// may be, drew the square of its length, millions of characters. Its links have their room up to a bound.
TEST_F(ReadingScreen, ABlockOfManyLinksDrawsBoundedRoomForTheirLines) {
    std::string index = "<p>One <a href='#end'>link</a> alone.</p><p>";
    for (int entry = 0; entry < 400; ++entry)
        index += std::string(500, 'a') + " <a href='#end'>entry</a> ";
    index += "</p><p id='end'>The end.</p>";
    const test::TempFolder folder;
    const test::Epub epub{.chapters = {"<h1>Index</h1>" + index}};
    open({.fileType = FileType::Book,
          .id = "index",
          .title = "Index",
          .locations = {{"application/epub+zip", folder.write("index.epub", epub.files().zipped()), true}}});
    ASSERT_TRUE(pageGives("document.querySelectorAll('[aria-label]').length > 100", "true"));
    const std::string rooms = "[...document.querySelectorAll('[data-line-room]')].map((link) => "
                              "link.dataset.lineRoom.length)";
    // The link of the short block has its room, and the first links of the long one theirs.
    EXPECT_EQ(evaluate("((rooms) => rooms[0] > 4 && rooms[1] > 500 && rooms[2] > 1000)(" + rooms + ")"), "true");
    EXPECT_EQ(evaluate(rooms + ".reduce((sum, room) => sum + room, 0) <= 2 * 100000"), "true");
}

TEST_F(ReadingScreen, ALinkThatLeadsNowhereToBeNamedIsNotShownAsALink) {
    // Each link's line beside the same words without it: only a link that can be reached draws the icon that tells
    // links apart. One that holds nothing is named by the words where it leads, and here there are none.
    const test::TempFolder folder;
    const test::Epub epub{.chapters = {"<h1>Links</h1><p id='named'>Read <a href='#end'>on</a> here.</p>"
                                       "<p id='namedPlain'>Read on here.</p>"
                                       "<p id='empty'>An empty <a href='#blank'></a>link here.</p>"
                                       "<p id='emptyPlain'>An empty link here.</p><p id='end'>The end.</p>"
                                       "<div id='blank'></div>"}};
    open({.fileType = FileType::Book,
          .id = "links",
          .title = "Links",
          .locations = {{"application/epub+zip", folder.write("links.epub", epub.files().zipped()), true}}});
    ASSERT_TRUE(pageGives("document.querySelectorAll('[aria-label]').length", "1"));
    const auto differing = [&](const std::string& one, const std::string& other) {
        std::istringstream boxes(evaluate("['" + one + "', '" + other +
                                          "'].map((id) => { const box = document.getElementById(id)"
                                          ".getBoundingClientRect(); return [box.left, box.top, box.width, "
                                          "box.height].map(Math.round).join(' '); }).join(' ')"));
        int left = 0, top = 0, width = 0, height = 0, otherLeft = 0, otherTop = 0, otherWidth = 0, otherHeight = 0;
        if (!(boxes >> left >> top >> width >> height >> otherLeft >> otherTop >> otherWidth >> otherHeight) ||
            width != otherWidth || height != otherHeight || left != otherLeft)
            return -1;
        const Cairo::RefPtr<Cairo::ImageSurface> shot = pageShot();
        if (!shot || left < 0 || std::max(top, otherTop) < 0 || left + width > shot->get_width() ||
            std::max(top, otherTop) + height > shot->get_height())
            return -1;
        int count = 0;
        for (int row = 0; row < height; ++row) {
            const unsigned char* a = shot->get_data() + (top + row) * shot->get_stride() + left * 4;
            const unsigned char* b = shot->get_data() + (otherTop + row) * shot->get_stride() + left * 4;
            for (int pixel = 0; pixel < width * 4; pixel += 4)
                count += std::memcmp(a + pixel, b + pixel, 3) != 0;
        }
        return count;
    };
    EXPECT_GT(differing("named", "namedPlain"), 50);
    EXPECT_EQ(differing("empty", "emptyPlain"), 0);
}

TEST_F(ReadingScreen, TheMenusShowKeysThatAScreenReaderLeavesToTheProgram) {
    openText();
    std::map<std::string, std::string> keys;
    ASSERT_TRUE(eventually([&] { return (keys = shownKeys()).contains("Navigation/Bookmark/Remove"); }));
    for (const auto& [entry, key] : keys) {
        EXPECT_THAT(key,
                    testing::Not(testing::AnyOf(testing::MatchesRegex("(<Shift>)?."), testing::HasSubstr("Insert"))))
            << entry;
    }
    EXPECT_EQ(keys.at("Navigation/Bookmark/Remove"), "<Primary><Shift>b");
}

TEST_F(ReadingScreen, AChangeIsToldInTheWordsThatItsHintShows) {
    openText();
    ASSERT_TRUE(eventually([] { return menuItems().contains("Tools/Slower"); }));
    const std::pair<const char*, const char*> changes[] = {{"Tools/Slower", "Slower: [0-9]+ %"},
                                                           {"Tools/Faster", "Faster: [0-9]+ %"},
                                                           {"View/Larger Text", "Text size [0-9]+ %"},
                                                           {"View/Smaller Text", "Text size [0-9]+ %"}};
    for (const auto& [entry, told] : changes) {
        menuItems().at(entry)->activate();
        std::string said;
        EXPECT_TRUE(eventually([&] { return testing::Value(said = announcement(), testing::MatchesRegex(told)); }))
            << entry << " said \"" << said << '"';
        EXPECT_EQ(shownHint(), said) << entry;
    }
}

// A printed page is drawn larger and smaller by steps that are seen, a tenth of the way from its fitted width to eight
// times that, each told by the size it gives; past either end the size stays and is told again.
TEST_F(ReadingScreen, LargerAndSmallerTextStepAPrintedPageBySizesThatAreSeenAndTold) {
    LQUserStorage::instance().setBool(false, "inPDFtextonly");
    const test::TempFolder folder;
    const std::string pdf = test::Pdf{.pages = {test::pageOfLines({"Atlanta is the capital."})}}.bytes();
    open({.fileType = FileType::Book,
          .id = "towns",
          .title = "Towns",
          .locations = {{"application/pdf", folder.write("towns.pdf", pdf), true}}});
    ASSERT_TRUE(pageGives("document.querySelectorAll('#accessibilityContainer > [id]').length", "1"));
    ASSERT_TRUE(eventually([] { return menuItems().contains("View/Larger Text"); }));
    const std::pair<const char*, const char*> steps[] = {
        {"View/Larger Text", "133"},  {"View/Larger Text", "173"},  {"View/Smaller Text", "133"},
        {"View/Smaller Text", "100"}, {"View/Smaller Text", "100"},
    };
    for (const auto& [entry, percent] : steps) {
        menuItems().at(entry)->activate();
        const std::string told = std::string("Page size ") + percent + " %";
        EXPECT_TRUE(eventually([&] { return announcement() == told; })) << entry << " " << announcement();
        EXPECT_EQ(evaluate("String(Math.round(pdfLayout.view.scale * 100))"), percent) << entry;
        EXPECT_TRUE(eventually([&] { return announcement().empty(); }, 5s)) << entry;
    }
    for (int press = 0; press < 11; ++press)
        menuItems().at("View/Larger Text")->activate();
    EXPECT_TRUE(eventually([&] { return announcement() == "Page size 800 %"; })) << announcement();
}

// At the largest sizes a reader takes longer than a moment to read a notice: it stays until the next key does
// something, or for as long as its words take to read.
TEST_F(ReadingScreen, ANoticeStaysUntilTheNextKeyOrAsLongAsItsWordsTakeToRead) {
    openText();
    ASSERT_TRUE(eventually([] { return menuItems().contains("Tools/Go to Page"); }));
    constexpr char notice[] = "This book has no page numbers.";
    const auto noticeFor = [&](std::chrono::milliseconds time) {
        eventually([] { return false; }, time);
        return shownHint();
    };
    menuItems().at("Tools/Go to Page")->activate();
    ASSERT_TRUE(eventually([&] { return shownHint() == notice; }));
    // Six words, read one by one.
    EXPECT_EQ(noticeFor(4s), notice);
    // A modifier alone, as the reader begins the next key, is no key yet.
    test::outputOf({"xdotool", "key", "shift"});
    EXPECT_EQ(noticeFor(500ms), notice);
    test::outputOf({"xdotool", "key", "Down"});
    EXPECT_TRUE(eventually([&] { return shownHint().empty(); }, 1s));

    menuItems().at("Tools/Go to Page")->activate();
    ASSERT_TRUE(eventually([&] { return shownHint() == notice; }));
    EXPECT_EQ(noticeFor(4s), notice);
    EXPECT_TRUE(eventually([&] { return shownHint().empty(); }, 10s));
}

TEST_F(ReadingScreen, TheBookmarkKeysOfATextSayThatItKeepsNone) {
    openText();
    ASSERT_TRUE(eventually([] { return menuItems().contains("Navigation/Bookmark/Add"); }));
    constexpr char none[] = "Bookmarks and notes are kept only for the books in My Books.";
    for (const char* key : {"ctrl+b", "ctrl+alt+b", "ctrl+shift+b"}) {
        // Each is told anew once the one before has been read.
        ASSERT_TRUE(eventually([&] { return announcement().empty() && shownHint().empty(); }, 20s));
        test::outputOf({"xdotool", "key", key});
        EXPECT_TRUE(eventually([&] { return announcement() == none; })) << key << ": " << announcement();
    }
    // A note from the strip of actions, which would be written at a bookmark.
    ASSERT_TRUE(eventually([&] { return announcement().empty() && shownHint().empty(); }, 20s));
    menuItems().at("Tools/Actions on the Selection")->activate();
    ASSERT_TRUE(eventually([&] { return offers("Bookmark"); }));
    press("Bookmark");
    EXPECT_TRUE(eventually([&] { return announcement() == none; })) << announcement();
}

TEST_F(ReadingScreen, ANoteTakesUpTo200CharactersAndSaysWhyItRefusesMore) {
    openText();
    Sheet::present(std::make_unique<LQCreateNoteVC>(101, "a-book"));
    auto& note = dynamic_cast<Gtk::TextView&>(control("Note, up to 200 characters"));
    const Glib::RefPtr<Gtk::TextBuffer> text = note.get_buffer();
    text->insert_at_cursor(std::string(199, 'a'));
    text->insert_at_cursor("é");
    EXPECT_EQ(text->get_char_count(), 200);
    EXPECT_EQ(announcement(), "");
    text->insert_at_cursor("b");
    EXPECT_EQ(text->get_char_count(), 200);
    EXPECT_TRUE(eventually([&] { return announcement() == "The note is full: it holds up to 200 characters."; }))
        << announcement();
    // A paste that would pass the limit is refused whole.
    text->set_text(std::string(190, 'a'));
    text->insert_at_cursor("eleven char");
    EXPECT_EQ(text->get_char_count(), 190);
    closeSheet();
}

// A note whose bookmark was removed meanwhile, here or by a sync from another device, was said to be saved though
// nothing was stored, and its words were gone.
TEST_F(ReadingScreen, ANoteIsSaidSavedOnlyWhenItIsAndKeepsItsWordsWhenItsBookmarkHasGone) {
    const test::TempFolder folder;
    const test::Epub epub{.chapters = {"<h1>Walking</h1><p>Winston walked home.</p>", "<p>The second one.</p>"}};
    open({.fileType = FileType::Book,
          .id = "noted",
          .title = "Noted",
          .locations = {{"application/epub+zip", folder.write("noted.epub", epub.files().zipped()), true}}});
    ASSERT_TRUE(pageGives("document.querySelector('.nextDocument_inner') !== null", "true"));
    const auto noteField = [&]() -> Gtk::TextView& {
        return dynamic_cast<Gtk::TextView&>(control("Note, up to 200 characters"));
    };
    const auto write = [&](const std::string& words) {
        ASSERT_TRUE(bookmarks::saveBookmark("noted"));
        const unsigned uid = bookmarks::atReadingPosition().value_or(0);
        ASSERT_NE(uid, 0u);
        Sheet::present(std::make_unique<LQCreateNoteVC>(uid, "noted"));
        noteField().get_buffer()->insert_at_cursor(words);
    };

    write("Winston again");
    press("Save");
    EXPECT_TRUE(eventually([&] { return shownHint() == "Note saved"; })) << shownHint();
    std::vector<bookmarks::Entry> marks = bookmarks::list();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks.front().text, "Winston again");
    bookmarks::removeBookmark("noted", marks.front().uid);
    ASSERT_TRUE(eventually([&] { return shownHint().empty(); }, 10s));

    constexpr char gone[] = "The note was not saved: its bookmark has been removed. Its words stay here to be copied; "
                            "Escape leaves without them.";
    for (const int response : {Gtk::RESPONSE_ACCEPT, Gtk::RESPONSE_DELETE_EVENT}) {
        write("Lost words");
        bookmarks::removeBookmark("noted", bookmarks::atReadingPosition().value_or(0));
        dynamic_cast<Gtk::Dialog*>(noteField().get_toplevel())->response(response);
        EXPECT_TRUE(eventually([&] { return announcement() == gone; })) << response << ": " << announcement();
        EXPECT_TRUE(offers(gone)) << "seen in the editor";
        EXPECT_EQ(noteField().get_buffer()->get_text(), "Lost words") << response;
        EXPECT_NE(shownHint(), "Note saved");
        EXPECT_TRUE(bookmarks::list().empty()) << "nothing was stored";
        // Leaving again lets the words go, and still says nothing was saved.
        dynamic_cast<Gtk::Dialog*>(noteField().get_toplevel())->response(Gtk::RESPONSE_DELETE_EVENT);
        EXPECT_TRUE(eventually([&] { return !offers("Note, up to 200 characters"); })) << response;
        EXPECT_NE(shownHint(), "Note saved");
    }
}

// A note that could not be written was kept without a word of it from the editor, which closed: the one notice of what
// is not safe on disk says so, nothing says it was saved, and it is written once the store can write again. The book's
// file of bookmarks cannot be replaced while a folder stands where its new copy is written, whoever runs the test.
TEST_F(ReadingScreen, ANoteThatCannotBeWrittenIsSaidKeptAndIsWrittenOnceItCanBe) {
    const test::TempFolder folder;
    const test::Epub epub{.chapters = {"<h1>Walking</h1><p>Winston walked home.</p>", "<p>The second one.</p>"}};
    open({.fileType = FileType::Book,
          .id = "unwritten",
          .title = "Unwritten",
          .locations = {{"application/epub+zip", folder.write("unwritten.epub", epub.files().zipped()), true}}});
    ASSERT_TRUE(pageGives("document.querySelector('.nextDocument_inner') !== null", "true"));
    ASSERT_TRUE(bookmarks::saveBookmark("unwritten"));
    const unsigned uid = bookmarks::atReadingPosition().value_or(0);
    ASSERT_NE(uid, 0u);
    const std::filesystem::path file = QIDHelper::getDataSyncBookmarksDir() / "bm_unwritten.json";
    ASSERT_TRUE(std::filesystem::exists(file));
    const auto stored = [&] {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::vector<std::pair<std::string, bool>> told;
    const struct Listening {
        sigc::connection telling;
        ~Listening() { telling.disconnect(); }
    } listening{unsaved::tellTo([&](const std::string& key, bool failed) { told.emplace_back(key, failed); })};

    const std::filesystem::path obstacle = file.string() + ".tmp";
    std::filesystem::create_directories(obstacle / "in the way");
    Sheet::present(std::make_unique<LQCreateNoteVC>(uid, "unwritten"));
    auto& note = dynamic_cast<Gtk::TextView&>(control("Note, up to 200 characters"));
    note.get_buffer()->insert_at_cursor("Ask Winston why");
    press("Save");
    EXPECT_TRUE(eventually([&] { return !offers("Note, up to 200 characters"); })) << "the editor stays open";
    EXPECT_THAT(told, testing::ElementsAre(std::pair{std::string("storage-note_not_saved"), true}));
    EXPECT_THAT(LocalizedString("storage-note_not_saved"), testing::HasSubstr("It is kept, and saved as soon as"));
    EXPECT_NE(shownHint(), "Note saved");
    EXPECT_THAT(stored(), testing::Not(testing::HasSubstr(toBase64String("Ask Winston why"))));
    std::vector<bookmarks::Entry> marks = bookmarks::list();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks.front().text, "Ask Winston why") << "kept while it waits";

    std::filesystem::remove_all(obstacle);
    EXPECT_TRUE(unsaved::retryAll());
    EXPECT_THAT(stored(), testing::HasSubstr(toBase64String("Ask Winston why")));
    EXPECT_THAT(told, testing::Contains(std::pair{std::string("storage-saved_again"), false}));
}

TEST_F(ReadingScreen, WhereAmIIsShownOnceAlsoInABookOpenedAgain) {
    const auto dialogsShown = [] {
        std::set<Gtk::Window*> shown;
        eventually(
            [&] {
                for (Gtk::Window* window : Gtk::Window::list_toplevels())
                    if (dynamic_cast<Gtk::MessageDialog*>(window) && window->get_visible())
                        shown.insert(window);
                return false;
            },
            2s);
        return shown;
    };
    for (int opening = 0; opening < 2; ++opening) {
        openText();
        ASSERT_TRUE(eventually([] { return menuItems().contains("Tools/Where Am I?"); }));
        test::outputOf({"xdotool", "key", "ctrl+i"});
        const std::set<Gtk::Window*> shown = dialogsShown();
        EXPECT_EQ(shown.size(), 1u) << opening;
        for (Gtk::Window* dialog : shown)
            dynamic_cast<Gtk::Dialog&>(*dialog).response(0);
        EXPECT_FALSE(eventually([] { return false; }, 200ms));
        LQRouter::instance().returnToKeptScreens();
    }
}

/// The title and message of the alert in front, which the reader then answers with the button; empty when none is
/// shown within the time.
std::string answerAlert(int button, std::chrono::milliseconds within = 10s) {
    Gtk::MessageDialog* shown = nullptr;
    eventually(
        [&] {
            for (Gtk::Window* window : Gtk::Window::list_toplevels())
                if (auto* dialog = dynamic_cast<Gtk::MessageDialog*>(window); dialog && dialog->get_visible())
                    shown = dialog;
            return shown != nullptr;
        },
        within);
    if (!shown)
        return {};
    const std::string text = shown->property_text().get_value() + '\n' + shown->property_secondary_text().get_value();
    shown->response(button);
    EXPECT_FALSE(eventually([] { return false; }, 100ms));
    return text;
}

TEST_F(ReadingScreen, ABookGoesToAnApplicationOfTheReadersChoiceAndAFailedStartIsTold) {
    const test::DesktopEntries applications;
    applications.add("org.lumenquill.Lumenquill", "Lumenquill Itself", "application/pdf",
                     test::buildFolder() / "bin/lumenquill");
    applications.add("page-viewer", "Page Viewer", "application/pdf", applications.viewer());
    applications.add("gone-viewer", "Gone Viewer", "application/pdf", applications.viewer());
    applications.makeDefault("org.lumenquill.Lumenquill", "application/pdf");
    const test::TempFolder folder;
    const Location book{.mimeType = "application/pdf", .url = folder.write("picture.pdf", "%PDF-1.4"), .exists = true};
    // Once the desktop has taken the entries in.
    ASSERT_TRUE(eventually([] { return applicationsFor("application/pdf").size() == 2; }));

    openInOtherApplication(book);
    EXPECT_TRUE(offers("Page Viewer"));
    EXPECT_FALSE(offers("Lumenquill Itself"));
    // Removed while the reader chooses.
    applications.remove("gone-viewer");
    ASSERT_TRUE(eventually([] { return applicationsFor("application/pdf").size() == 1; }));
    press("Gone Viewer");
    EXPECT_EQ(answerAlert(0), "The application did not start\nGone Viewer could not be started. Open the book again "
                              "to choose another application.");

    openInOtherApplication(book);
    press("Page Viewer");
    EXPECT_TRUE(eventually([&] { return applications.opened() == book.url; })) << applications.opened();
    EXPECT_EQ(answerAlert(0, 1s), "");
}

TEST_F(ReadingScreen, AHelpPageOrALinkThatNoOtherApplicationOpensIsToldWithWhereItLies) {
    // This program is the only one for web pages, and it takes none.
    const test::DesktopEntries applications;
    applications.add("org.lumenquill.Lumenquill", "Lumenquill Itself", "text/html;x-scheme-handler/https",
                     test::buildFolder() / "bin/lumenquill");
    for (const char* kind : {"text/html", "x-scheme-handler/https"})
        applications.makeDefault("org.lumenquill.Lumenquill", kind);
    const test::TempFolder folder;
    showReader({.fileType = FileType::Book,
                .id = "broken",
                .title = "Broken",
                .locations = {{"application/epub+zip", folder.write("broken.epub", "not an archive"), true}}});
    ASSERT_THAT(answerAlert(1), testing::HasSubstr("Help says what can be done about it."));
    EXPECT_THAT(answerAlert(0), testing::AllOf(testing::StartsWith("The help could not be opened\n"),
                                               testing::HasSubstr("share/lumenquill/knowledge/"
                                                                  "error-messages-in-lumenquill.html")));

    openLink("https://example.org/news");
    EXPECT_THAT(answerAlert(0), testing::AllOf(testing::StartsWith("The link could not be opened\n"),
                                               testing::EndsWith("https://example.org/news")));

    // With a browser, the help opens at the entry.
    applications.add("browser", "Browser", "text/html", applications.viewer());
    applications.makeDefault("browser", "text/html");
    ASSERT_TRUE(eventually([] { return test::DesktopEntries::defaultFor("text/html") == "browser.desktop"; }));
    openHelp(loadErrorHelpPage(), loadErrorHelpFragment(5));
    EXPECT_TRUE(eventually([&] { return applications.opened().ends_with("error-messages-in-lumenquill.html#E5"); }))
        << applications.opened();
    EXPECT_EQ(answerAlert(0, 1s), "");
}

} // namespace
} // namespace lq
