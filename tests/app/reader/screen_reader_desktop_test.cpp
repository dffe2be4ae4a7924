#include "app/support/desktop_entries.h"
#include "app/support/running_app.h"
#include "app/support/screen_reader_voice.h"
#include "app/support/stored_bookmarks.h"
#include "support/book_builder.h"
#include "support/folders.h"
#include "support/http_server.h"
#include "support/pdf_builder.h"
#include "support/screen.h"
#include "support/sink_recorder.h"
#include "support/sound.h"
#include "support/synthesiser_log.h"

#include <atspi/atspi.h>
#include <glibmm/ustring.h>
#include <gmock/gmock.h>
#include <ust/gobject_ptr.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <regex>
#include <set>
#include <span>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tuple>

namespace {

using namespace std::chrono_literals;
using test::eventually;
using test::RunningApp;

/// A PDF of three pages, a town's line on each.
std::string threeTownsPdf() {
    return test::Pdf{.pages = {test::pageOfLines({"Atlanta is the capital."}),
                               test::pageOfLines({"Savannah is the oldest."}),
                               test::pageOfLines({"Macon lies between."})}}
        .bytes();
}

/// What a screen reader learns of the program: where the focus and the caret go, and what the slider says.
class WithScreenReader : public testing::Test {
protected:
    WithScreenReader() {
        // As the desktop's own switch does. The program follows it, and turns caret browsing on.
        test::outputOf({"gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus",
                        "--method", "org.freedesktop.DBus.Properties.Set", "org.a11y.Status", "ScreenReaderEnabled",
                        "<true>"});
        atspi_init();
        listen();
    }

    ~WithScreenReader() override {
        for (const char* kind : followedEvents)
            atspi_event_listener_deregister_from_callback(follow, this, kind, nullptr);
    }

    struct Node {
        AtspiRole role = ATSPI_ROLE_INVALID;
        std::string name;
        bool sensitive = false;

        bool operator==(const Node&) const = default;
    };

    Node focused() const { return describe(focus_.get()); }
    /// Whether the focus comes to the sentence, lent the role that has the screen reader read it.
    bool focusComesTo(const std::string& sentence) const {
        return test::eventually(
            [&] {
                return focused() == Node{ATSPI_ROLE_LIST_ITEM, sentence, true};
            },
            std::chrono::seconds(5));
    }
    AtspiAccessible* focusedObject() const { return focus_.get(); }
    AtspiAccessible* caretObject() const { return caret_.get(); }

    std::string caretText() const {
        if (!caret_)
            return {};
        atspi_accessible_clear_cache(caret_.get());
        const ust::GObjectPtr<AtspiText> text(atspi_accessible_get_text_iface(caret_.get()));
        return text ? ust::takeString(atspi_text_get_text(text.get(), 0, -1, nullptr)) : "";
    }

    /// The text of the caret's object from the caret on.
    std::string textFromCaret() const {
        const ust::GObjectPtr<AtspiText> text(caret_ ? atspi_accessible_get_text_iface(caret_.get()) : nullptr);
        return text ? ust::takeString(atspi_text_get_text(text.get(), caretOffset_, -1, nullptr)) : "";
    }

    /// The line at the caret, as a screen reader reads it: an object within it, such as a picture, stands as U+FFFC.
    std::string caretLine() const {
        const ust::GObjectPtr<AtspiText> text(caret_ ? atspi_accessible_get_text_iface(caret_.get()) : nullptr);
        if (!text)
            return {};
        AtspiTextRange* range =
            atspi_text_get_string_at_offset(text.get(), caretOffset_, ATSPI_TEXT_GRANULARITY_LINE, nullptr);
        std::string line = range ? range->content : "";
        if (range)
            g_boxed_free(ATSPI_TYPE_TEXT_RANGE, range);
        return line;
    }

    /// The description of the picture in the caret's line, as a screen reader names it; empty for a line without one.
    std::string pictureAtCaret() const {
        if (caretLine().find("\uFFFC") == std::string::npos)
            return {};
        for (int index = 0, count = atspi_accessible_get_child_count(caret_.get(), nullptr); index < count; ++index) {
            const ust::GObjectPtr<AtspiAccessible> child(
                atspi_accessible_get_child_at_index(caret_.get(), index, nullptr));
            if (child && atspi_accessible_get_role(child.get(), nullptr) == ATSPI_ROLE_IMAGE)
                return describe(child.get()).name;
        }
        return {};
    }

    /// The text without the marks that take no room and are not heard, which the page puts where a line may not break.
    static std::string withoutUnheardMarks(std::string text) {
        for (const char* unheard : {"\u2060", "\u200B", "\uFEFF"})
            for (std::size_t at; (at = text.find(unheard)) != std::string::npos;)
                text.erase(at, std::string_view(unheard).size());
        return text;
    }

    /// The lines of a paragraph as drawn, by where its letters stand, each without the spaces at its ends. Letters that
    /// take no height, as a formula's words do, go with the line they stand in. A line breaks between words: the web
    /// view may place the first letter of a line that begins a sentence of a right-to-left paragraph in the line
    /// before, and that letter goes with the other letters of its word.
    static std::vector<std::string> drawnLines(AtspiAccessible* paragraph) {
        const ust::GObjectPtr<AtspiText> text(atspi_accessible_get_text_iface(paragraph));
        std::vector<std::string> lines;
        if (!text)
            return lines;
        const Glib::ustring all = ust::takeString(atspi_text_get_text(text.get(), 0, -1, nullptr));
        auto letterAt = all.begin();
        std::optional<int> lineTop;
        int lineStart = 0;
        // Where the word at the offset begins, where all its letters before the offset are drawn in the line.
        std::optional<int> wordStart;
        const int count = atspi_text_get_character_count(text.get(), nullptr);
        for (int offset = 0; offset <= count; ++offset) {
            const ust::Owned<AtspiRect, g_free> letter(
                offset < count ? atspi_text_get_character_extents(text.get(), offset, ATSPI_COORD_TYPE_SCREEN, nullptr)
                               : nullptr);
            const bool isSpace = letterAt != all.end() && g_unichar_isspace(*letterAt);
            if (letterAt != all.end())
                ++letterAt;
            if (letter && letter->height == 0) {
                wordStart.reset();
                continue;
            }
            if (offset == count || (lineTop && std::abs(letter->y - *lineTop) > letter->height / 2)) {
                const int end = offset < count && !isSpace && wordStart > lineStart ? *wordStart : offset;
                std::string line =
                    withoutUnheardMarks(ust::takeString(atspi_text_get_text(text.get(), lineStart, end, nullptr)));
                line.erase(0, line.find_first_not_of(" \n"));
                line.erase(line.find_last_not_of(" \n") + 1);
                lines.push_back(line);
                lineStart = end;
                lineTop.reset();
            }
            if (letter && !lineTop)
                lineTop = letter->y;
            if (isSpace)
                wordStart = offset + 1;
        }
        return lines;
    }

    /// The words of each line as drawnLines finds them, without the characters that stand for the objects among them.
    static std::vector<std::string> drawnWords(AtspiAccessible* paragraph) {
        std::vector<std::string> lines = drawnLines(paragraph);
        for (std::string& line : lines) {
            for (std::size_t at; (at = line.find("\uFFFC")) != std::string::npos;)
                line.erase(at, std::string_view("\uFFFC").size());
            line.erase(0, line.find_first_not_of(' '));
        }
        return lines;
    }

    /// The page's first paragraph, list item or table cell whose own text holds the words; null for none.
    static AtspiAccessible* blockHolding(const RunningApp& app, const std::string& words) {
        const std::function<AtspiAccessible*(AtspiAccessible*)> search =
            [&](AtspiAccessible* node) -> AtspiAccessible* {
            const AtspiRole role = atspi_accessible_get_role(node, nullptr);
            if (role == ATSPI_ROLE_PARAGRAPH || role == ATSPI_ROLE_LIST_ITEM || role == ATSPI_ROLE_TABLE_CELL) {
                const ust::GObjectPtr<AtspiText> text(atspi_accessible_get_text_iface(node));
                if (text &&
                    ust::takeString(atspi_text_get_text(text.get(), 0, -1, nullptr)).find(words) != std::string::npos)
                    return static_cast<AtspiAccessible*>(g_object_ref(node));
            }
            for (int index = 0, count = atspi_accessible_get_child_count(node, nullptr); index < count; ++index) {
                const ust::GObjectPtr<AtspiAccessible> child(atspi_accessible_get_child_at_index(node, index, nullptr));
                if (AtspiAccessible* found = child ? search(child.get()) : nullptr)
                    return found;
            }
            return nullptr;
        };
        const ust::GObjectPtr<AtspiAccessible> page(find(app, ATSPI_ROLE_DOCUMENT_WEB));
        return page ? search(page.get()) : nullptr;
    }

    /// What the application last announced; empty when it announces nothing now.
    std::string announcement(const RunningApp& app) const {
        // A message bar, whose words a screen reader says without a role's name before them.
        const ust::GObjectPtr<AtspiAccessible> bar(find(app, ATSPI_ROLE_INFO_BAR));
        const ust::GObjectPtr<AtspiAccessible> label(bar ? atspi_accessible_get_child_at_index(bar.get(), 0, nullptr)
                                                         : nullptr);
        return label ? describe(label.get()).name : "";
    }

    /// As a screen reader's key for the next link does: the caret goes to the page's first link within its paragraph,
    /// where the page's own caret lies in the blank before it.
    static bool putCaretOnFirstLink(const RunningApp& app) {
        const ust::GObjectPtr<AtspiAccessible> link(findInPage(app, ATSPI_ROLE_LINK));
        const ust::GObjectPtr<AtspiAccessible> paragraph(link ? atspi_accessible_get_parent(link.get(), nullptr)
                                                              : nullptr);
        const ust::GObjectPtr<AtspiHyperlink> hyperlink(link ? atspi_accessible_get_hyperlink(link.get()) : nullptr);
        const ust::GObjectPtr<AtspiText> text(paragraph ? atspi_accessible_get_text_iface(paragraph.get()) : nullptr);
        return hyperlink && text &&
               atspi_text_set_caret_offset(text.get(), atspi_hyperlink_get_start_index(hyperlink.get(), nullptr),
                                           nullptr);
    }

    /// The position slider's value, in per cent; -1 while none is shown.
    double sliderValue(const RunningApp& app) const {
        const ust::GObjectPtr<AtspiAccessible> slider(find(app, ATSPI_ROLE_SLIDER));
        const ust::GObjectPtr<AtspiValue> value(slider ? atspi_accessible_get_value_iface(slider.get()) : nullptr);
        return value ? atspi_value_get_current_value(value.get(), nullptr) : -1;
    }

    const test::TempFolder folder;

    /// EPUBs of a sentence each, one for each title, as an import or a sync brings them to My Books.
    std::vector<std::filesystem::path> booksTitled(std::initializer_list<std::string> titles) const {
        std::vector<std::filesystem::path> books;
        for (const std::string& title : titles) {
            const test::Epub epub{.title = title, .chapters = {"<p>So begins " + title + "</p>"}};
            books.push_back(folder.write(title + ".epub", epub.files().zipped()));
        }
        return books;
    }

    /// A book whose first page holds only a black cover, "A black cover", and whose next part is `next`, which may
    /// show a black "logo.png".
    std::string coverBook(const std::string& name, const std::string& next) const {
        test::Epub epub{.chapters = {"<div><img src='cover.png' alt='A black cover'/></div>", next},
                        .manifest = "<item id='cover' href='cover.png' media-type='image/png'/>"
                                    "<item id='logo' href='logo.png' media-type='image/png'/>"};
        test::BookFiles files = epub.files();
        files["OEBPS/cover.png"] = test::blackPng(200, 300);
        files["OEBPS/logo.png"] = test::blackPng(40, 40);
        return folder.write(name, files.zipped());
    }

    static constexpr const char* continueButton = "Continue to the next part of the book";

    /// Whether the cover that a book opens on is heard, and then Ctrl+Tab puts the focus on the button that goes on.
    bool continueTakesTheFocus(RunningApp& app) const {
        if (!eventually([&] { return focused().name == "A black cover"; }))
            return false;
        eventually([] { return false; }, 1s);
        app.press("ctrl+Tab");
        const bool came = eventually(
            [&] {
                return focused() == Node{ATSPI_ROLE_PUSH_BUTTON, continueButton, true};
            },
            5s);
        eventually([] { return false; }, 1s);
        return came;
    }

    static Node describe(AtspiAccessible* node) {
        if (!node)
            return {};
        atspi_accessible_clear_cache(node);
        const ust::GObjectPtr<AtspiStateSet> states(atspi_accessible_get_state_set(node));
        return {atspi_accessible_get_role(node, nullptr), ust::takeString(atspi_accessible_get_name(node, nullptr)),
                atspi_state_set_contains(states.get(), ATSPI_STATE_SENSITIVE) != 0};
    }

    /// Whether the object leads up to its application through objects that are all still there, as a screen reader
    /// finds the application of an object that has the focus: through the parents that it knew of.
    static bool heldByLiveObjects(AtspiAccessible* node) {
        if (!node)
            return false;
        for (ust::GObjectPtr<AtspiAccessible> at(g_object_ref(node)); at;
             at.reset(atspi_accessible_get_parent(at.get(), nullptr))) {
            const ust::GObjectPtr<AtspiStateSet> states(atspi_accessible_get_state_set(at.get()));
            if (atspi_state_set_contains(states.get(), ATSPI_STATE_DEFUNCT))
                return false;
        }
        return true;
    }

    /// Whether Ctrl+Tab gives the focus to the first link of the Word document of links, which the screen reader is
    /// then given a second to hear.
    bool ctrlTabComesToTheGuide(RunningApp& app) const {
        app.press("ctrl+Tab");
        const bool came = eventually(
            [&] {
                return focused() == Node{ATSPI_ROLE_LINK, "Read the reader\u2019s guide", true};
            },
            5s);
        eventually([] { return false; }, 1s);
        return came;
    }

    /// The first of the page's own objects with this role.
    static AtspiAccessible* findInPage(const RunningApp& app, AtspiRole role) {
        const ust::GObjectPtr<AtspiAccessible> page(find(app, ATSPI_ROLE_DOCUMENT_WEB));
        return page ? findIn(page.get(), role, true) : nullptr;
    }

    /// The names of the page's own objects with this role, in the page's order.
    static std::vector<std::string> namesInPage(const RunningApp& app, AtspiRole role) {
        std::vector<std::string> names;
        const std::function<void(AtspiAccessible*)> collect = [&](AtspiAccessible* node) {
            if (atspi_accessible_get_role(node, nullptr) == role)
                names.push_back(describe(node).name);
            for (int index = 0, count = atspi_accessible_get_child_count(node, nullptr); index < count; ++index) {
                if (const ust::GObjectPtr<AtspiAccessible> child(
                        atspi_accessible_get_child_at_index(node, index, nullptr));
                    child)
                    collect(child.get());
            }
        };
        if (const ust::GObjectPtr<AtspiAccessible> page(find(app, ATSPI_ROLE_DOCUMENT_WEB)); page)
            collect(page.get());
        return names;
    }

    /// What holds the page's blocks: the group that holds a text page whole, or else the page itself.
    static AtspiAccessible* pageBlocks(const RunningApp& app) {
        AtspiAccessible* page = find(app, ATSPI_ROLE_DOCUMENT_WEB);
        if (!page || atspi_accessible_get_child_count(page, nullptr) != 1)
            return page;
        AtspiAccessible* only = atspi_accessible_get_child_at_index(page, 0, nullptr);
        if (only && atspi_accessible_get_role(only, nullptr) == ATSPI_ROLE_PANEL) {
            g_object_unref(page);
            return only;
        }
        if (only)
            g_object_unref(only);
        return page;
    }

    static AtspiAccessible* find(const RunningApp& app, AtspiRole role) {
        const ust::GObjectPtr<AtspiAccessible> desktop(atspi_get_desktop(0));
        for (int index = 0, count = atspi_accessible_get_child_count(desktop.get(), nullptr); index < count; ++index) {
            const ust::GObjectPtr<AtspiAccessible> program(
                atspi_accessible_get_child_at_index(desktop.get(), index, nullptr));
            if (program && static_cast<pid_t>(atspi_accessible_get_process_id(program.get(), nullptr)) == app.pid())
                return findIn(program.get(), role);
        }
        return nullptr;
    }

private:
    static AtspiAccessible* findIn(AtspiAccessible* node, AtspiRole role, bool inPage = false) {
        if (atspi_accessible_get_role(node, nullptr) == role)
            return g_object_ref(node);
        // The page is a tree of its own, and holds none of the application's controls.
        if (!inPage && atspi_accessible_get_role(node, nullptr) == ATSPI_ROLE_DOCUMENT_WEB)
            return nullptr;
        for (int index = 0, count = atspi_accessible_get_child_count(node, nullptr); index < count; ++index) {
            const ust::GObjectPtr<AtspiAccessible> child(atspi_accessible_get_child_at_index(node, index, nullptr));
            if (AtspiAccessible* found = child ? findIn(child.get(), role, inPage) : nullptr)
                return found;
        }
        return nullptr;
    }

    static constexpr const char* followedEvents[] = {"object:state-changed:focused", "object:text-caret-moved",
                                                     "object:children-changed:remove", "window:activate"};

    void listen() {
        for (const char* kind : followedEvents)
            ASSERT_TRUE(atspi_event_listener_register_from_callback(follow, this, nullptr, kind, nullptr));
    }

    static void follow(AtspiEvent* event, void* self) {
        auto& test = *static_cast<WithScreenReader*>(self);
        if (std::string_view(event->type).starts_with("window:")) {
            test.activations_.emplace_back(g_object_ref(event->source));
        } else if (std::string_view(event->type).starts_with("object:children-changed")) {
            if (G_VALUE_HOLDS_OBJECT(&event->any_data) && test.focus_ &&
                g_value_get_object(&event->any_data) == test.focus_.get())
                ++test.focusesGone_;
        } else if (!std::string_view(event->type).ends_with("focused")) {
            test.caret_.reset(g_object_ref(event->source));
            test.caretOffset_ = event->detail1;
            ++test.caretMoves_;
            test.arrivals_.push_back(
                {.isFocus = false, .object = ust::GObjectPtr<AtspiAccessible>(g_object_ref(event->source))});
        } else if (event->detail1 > 0) {
            test.focus_.reset(g_object_ref(event->source));
            // Asking about it here would let other events in meanwhile.
            test.history_.emplace_back(g_object_ref(event->source));
            const std::size_t arrival = test.arrivals_.size();
            test.arrivals_.push_back(
                {.isFocus = true, .object = ust::GObjectPtr<AtspiAccessible>(g_object_ref(event->source))});
            // A screen reader asks where the caret is as the focus comes. Events that come in meanwhile follow this
            // one.
            if (const ust::GObjectPtr<AtspiText> text(atspi_accessible_get_text_iface(event->source)); text)
                test.arrivals_[arrival].caretOffset = atspi_text_get_caret_offset(text.get(), nullptr);
        }
        g_boxed_free(ATSPI_TYPE_EVENT, event);
    }

    ust::GObjectPtr<AtspiAccessible> focus_;
    ust::GObjectPtr<AtspiAccessible> caret_;
    int caretOffset_ = 0;

protected:
    /// A focus or a caret that came to an object.
    struct Arrival {
        bool isFocus = false;
        ust::GObjectPtr<AtspiAccessible> object;
        /// For a focus, where the caret was within the object as it came; -1 when outside.
        int caretOffset = -1;
    };
    /// Every focus and every move of the caret, in order.
    std::vector<Arrival> arrivals_;
    /// Every focus, in order.
    std::vector<ust::GObjectPtr<AtspiAccessible>> history_;
    /// Every window that became active, in order.
    std::vector<ust::GObjectPtr<AtspiAccessible>> activations_;
    int caretMoves_ = 0;
    /// How often the object that had the focus has left the page while it had it.
    int focusesGone_ = 0;

    /// How often a focus has come to an object of this role and name since the history was last cleared.
    long timesFocused(const Node& node) const {
        return std::ranges::count_if(history_, [&](const auto& focus) { return describe(focus.get()) == node; });
    }
};

TEST_F(WithScreenReader, TheTextTakesTheFocusAndAHeadingJumpGoesOnFromTheHeading) {
    const test::Epub epub{
        .chapters = {"<p>Cover</p>",
                     "<h1>Start</h1><p>First words.</p><h2 id='later'>Later part</h2><p>Words after the part.</p>"},
        .contents = "<li><a href='ch1.xhtml'>Cover</a></li><li><a href='ch2.xhtml'>Start</a><ol><li>"
                    "<a href='ch2.xhtml#later'>Later part</a></li></ol></li>"};
    RunningApp app(folder.write("parts.epub", epub.files().zipped()));
    // A role of its own makes the screen reader read the text that gets the focus.
    ASSERT_TRUE(eventually([&] { return focused() == Node{ATSPI_ROLE_LIST_ITEM, "Cover", true}; }));
    EXPECT_TRUE(eventually([&] { return sliderValue(app) == 0; }));

    app.press("alt+h");
    ASSERT_TRUE(eventually([&] { return app.activeWindow() == "Book Navigation"; }));
    app.press("Down");
    app.press("Down");
    app.press("Return");
    EXPECT_TRUE(eventually([&] { return focused() == Node{ATSPI_ROLE_LIST_ITEM, "Later part", true}; }));
    EXPECT_TRUE(eventually([&] { return caretText() == "Later part"; }));
    EXPECT_EQ(sliderValue(app), 0);
    // A reader presses on once the heading has been spoken. The wait goes on hearing of the caret.
    eventually([] { return false; }, 1s);
    app.press("Down");
    EXPECT_TRUE(eventually([&] { return caretText() == "Words after the part."; }));
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, AHeadingStepIsHeardByTheWholeHeadingThoughItsNumberIsASentenceOfItsOwn) {
    // As a DAISY producer marks a numbered heading: the number is a sentence, and the words another.
    const std::string dtbook =
        test::dtbookOf("Numbered", "<h1><sent id='s1'>Preface</sent></h1><p><sent id='s2'>Some words first.</sent></p>"
                                   "<h1><sent id='s3'>1. </sent><sent id='s4'>Research questions</sent></h1>"
                                   "<p><sent id='s5'>What was asked.</sent></p>"
                                   "<h1><sent id='s6'>2. </sent><sent id='s7'>Method</sent></h1>"
                                   "<p><sent id='s8'>How.</sent></p>");
    RunningApp app(folder.write("numbered.xml", dtbook));
    ASSERT_TRUE(eventually([&] { return focused().name == "Preface"; })) << focused().name;
    eventually([] { return false; }, 1s);
    app.press("ctrl+Down");
    EXPECT_TRUE(focusComesTo("1. Research questions")) << focused().name;
    eventually([] { return false; }, 1s);
    // The reading position is the heading's first sentence, its number, from which a phrase step goes on.
    app.press("alt+Right");
    EXPECT_TRUE(focusComesTo("Research questions")) << focused().name;
    eventually([] { return false; }, 1s);
    // A sentence of a heading reached by another step is that sentence alone.
    app.press("alt+Left");
    EXPECT_TRUE(focusComesTo("1.")) << focused().name;
    eventually([] { return false; }, 1s);
    // A heading chosen from the list of headings is heard whole as the keys come back to the text.
    app.press("alt+h");
    ASSERT_TRUE(eventually([&] { return app.activeWindow() == "Book Navigation"; }));
    app.press("Down");
    app.press("Return");
    EXPECT_TRUE(focusComesTo("2. Method")) << focused().name;
    eventually([] { return false; }, 1s);

    // Away from the text a step is announced by the same words.
    app.press("Tab");
    ASSERT_TRUE(eventually([&] { return focused().role != ATSPI_ROLE_LIST_ITEM; })) << focused().name;
    app.press("ctrl+Up");
    EXPECT_TRUE(eventually([&] { return announcement(app) == "1. Research questions"; }, 5s)) << announcement(app);
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, APageReachedWhileTheBookPlaysTakesTheFocusOnALiveObjectWithoutAWord) {
    const test::Epub epub{
        .chapters = {"<h1>First</h1><p>Only a <em>short</em> line.</p>", "<h1>Second</h1><p>The next line.</p>"}};
    RunningApp app(folder.write("two.epub", epub.files().zipped()));
    ASSERT_TRUE(eventually([&] { return focused().name == "First"; }));
    eventually([] { return false; }, 1s);
    history_.clear();
    app.press("ctrl+space");
    // The object that had the focus goes with its page; the new page's focus stands on an object without a role of
    // its own, which the screen reader takes in silently, as the book says where it is.
    EXPECT_TRUE(eventually(
        [&] {
            const Node now = focused();
            return !history_.empty() && now.role != ATSPI_ROLE_INVALID && now.role != ATSPI_ROLE_LIST_ITEM &&
                   now.sensitive;
        },
        20s))
        << focused().name;
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, TheBooksOwnStepReadsASentenceThatInlineElementsCutWhole) {
    const std::string cut = "The lowest temperature, 40° F. and below, is rare in the hills.";
    const test::Epub epub{.chapters = {"<h1>Climate</h1><p>Mild. The lowest temperature, <span "
                                       "xmlns:ssml='http://www.w3.org/2001/10/synthesis' ssml:ph='forty degrees'>40° "
                                       "F.</span> and below, is <em>rare</em> in the hills. Snow falls.</p>"}};
    RunningApp app(folder.write("climate.epub", epub.files().zipped()));
    ASSERT_TRUE(eventually([&] { return focused().name == "Climate"; }));
    app.press("ctrl+u");
    ASSERT_TRUE(eventually([&] { return app.selected() == "15 seconds selected"; }));
    for (int row = 0; row < 15 && app.selected() != "The book's own steps"; ++row) {
        const std::string before = app.selected();
        app.press("Down");
        ASSERT_TRUE(eventually([&] { return app.selected() != before; }));
    }
    app.press("Return");
    ASSERT_TRUE(app.comesToShow("Next, The book's own steps"));
    for (const std::string& sentence : {std::string("Mild."), cut, std::string("Snow falls.")}) {
        app.press("alt+Page_Down");
        EXPECT_TRUE(eventually(
            [&] {
                return focused() == Node{ATSPI_ROLE_LIST_ITEM, sentence, true};
            },
            5s))
            << focused().name;
    }
    app.press("alt+Page_Up");
    EXPECT_TRUE(eventually([&] { return focused() == Node{ATSPI_ROLE_LIST_ITEM, cut, true}; }, 5s)) << focused().name;
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, ANarratedBookOpensOnPlayAndTabReachesEveryControlByName) {
    const test::TalkingBook book{.chapters = {{{{"Opening", 1}, {"A tone", 1}}, test::mp3Of({{400, 2}})}}};
    RunningApp app(folder.write("tone.zip", book.daisy202().zipped()));
    ASSERT_TRUE(eventually([&] { return focused() == Node{ATSPI_ROLE_PUSH_BUTTON, "Play", true}; }));

    // The text gets its focus a moment after the view that holds it.
    history_.clear();
    for (int presses = 0; presses < 20 && (presses < 2 || !(focused().name == "Play")); ++presses) {
        const Node before = focused();
        app.press("Tab");
        eventually([&] { return !(focused() == before); }, 2s);
        // The view that holds the text first.
        if (focused().role == ATSPI_ROLE_FILLER)
            eventually([&] { return focused().role != ATSPI_ROLE_FILLER; }, 3s);
    }
    eventually([&] { return focused().name == "Play"; }, 2s);
    std::vector<Node> ring;
    for (const auto& node : history_)
        ring.push_back(describe(node.get()));
    const auto named = [&](const std::string& name) {
        return std::ranges::any_of(ring, [&](const Node& node) { return node.name == name; });
    };
    for (const char* control : {"Menu", "Search", "Bookmark", "Text Settings", "Audio Settings", "Book Options",
                                "Position in this section", "Book Navigation", "Play", "Navigation Mode"})
        EXPECT_TRUE(named(control)) << control;
    EXPECT_TRUE(named("Opening"));
    for (const Node& node : ring)
        EXPECT_TRUE(node.role == ATSPI_ROLE_FILLER || (node.sensitive && !node.name.empty()))
            << node.name << ' ' << atspi_role_get_name(node.role);
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, ABookmarkedLineIsReadWholeAndTheReadingPositionFollowsTheCaret) {
    // Long enough to wrap, so that the mark stands among lines.
    const std::string first = "The principal occupation of the valley is farming, which in that year engaged seven "
                              "tenths of the land and the labour of three fifths of the people who work for a living.";
    const std::string second = "The products are so many that almost everything can be grown there.";
    const std::string later = "Cotton is raised in every county of the valley but three.";
    const test::Epub epub{.chapters = {"<h1>Farming</h1><p>" + first + " " + second + "</p><p>" + later + "</p>"}};
    RunningApp app(folder.write("farming.epub", epub.files().zipped()));
    ASSERT_TRUE(eventually([&] { return focused().name == "Farming"; }));
    eventually([] { return false; }, 1s);
    const auto readsLine = [&](const std::string& key, const std::string& start) {
        app.press(key);
        return eventually([&] { return caretLine().starts_with(start); }, 5s);
    };
    const auto bookmark = [&] {
        constexpr char added[] = "Bookmark added";
        ASSERT_TRUE(eventually([&] { return !app.showsNow(added); }));
        app.press("ctrl+b");
        ASSERT_TRUE(eventually([&] { return app.showsNow(added); }));
    };

    // No Enter: the bookmark goes where the caret has read, once the line has been heard.
    ASSERT_TRUE(readsLine("Down", "The principal"));
    eventually([] { return false; }, 1s);
    bookmark();
    ASSERT_TRUE(readsLine("Up", "Farming"));
    EXPECT_TRUE(readsLine("Down", "The principal"));
    // Line by line to the next paragraph, each read whole, the mark's own too.
    std::string read = caretLine();
    for (int lines = 0; lines < 10 && !caretLine().starts_with("Cotton"); ++lines) {
        const std::string before = caretLine();
        app.press("Down");
        ASSERT_TRUE(eventually([&] { return caretLine() != before; }, 5s)) << before;
        read += caretLine();
    }
    std::erase_if(read, [](char letter) { return letter == '\n'; });
    const std::string objectReplacement = "\xEF\xBF\xBC";
    for (std::size_t at; (at = read.find(objectReplacement)) != std::string::npos;)
        read.erase(at, objectReplacement.size());
    EXPECT_THAT(read, testing::HasSubstr(first + " " + second));
    const ust::GObjectPtr<AtspiAccessible> mark(findInPage(app, ATSPI_ROLE_PUSH_BUTTON));
    ASSERT_TRUE(mark);
    EXPECT_EQ(describe(mark.get()).name, "Bookmark");
    eventually([] { return false; }, 1s);
    bookmark();

    app.press("alt+b");
    ASSERT_TRUE(eventually([&] { return app.activeWindow() == "Book Navigation"; }));
    // Each is named by the sentence that it marks, a long one shortened, and not by its paragraph's first words.
    EXPECT_TRUE(app.comesToShow(first.substr(0, 100) + "..."));
    EXPECT_TRUE(app.comesToShow(later));
    EXPECT_FALSE(app.shows("Farming..."));
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, AnAlertOrADialogOverTheTextGivesTheKeysBackWhereTheyWere) {
    const std::string sentence =
        "The principal occupation of the valley is farming, which in that year engaged seven "
        "tenths of the land and the labour of three fifths of the people who work for a living.";
    const test::Epub epub{.chapters = {"<h1>Farming</h1><p>" + sentence + " " + sentence + " " + sentence + "</p>"}};
    RunningApp app(folder.write("farming.epub", epub.files().zipped()));
    ASSERT_TRUE(eventually([&] { return focused().name == "Farming"; }));
    eventually([] { return false; }, 1s);
    const auto nextLine = [&] {
        const std::string before = caretLine();
        app.press("Down");
        return eventually([&] { return caretLine() != before; }, 5s) ? caretLine() : "";
    };
    ASSERT_EQ(nextLine().substr(0, 13), "The principal");
    // The page lets go of the focus before the window opens, and takes it again once the window has closed: the
    // sentence at the caret takes the focus, which the screen reader reads, with the caret still where it was, as the
    // caret that comes back alone is passed over in silence.
    for (const auto& [key, role] : {std::pair{"ctrl+i", ATSPI_ROLE_ALERT},
                                    {"alt+b", ATSPI_ROLE_DIALOG},
                                    {"F7", ATSPI_ROLE_DIALOG},
                                    {"F8", ATSPI_ROLE_DIALOG}}) {
        const std::string line = caretLine();
        const std::size_t shown = activations_.size();
        app.press(key);
        ASSERT_TRUE(eventually([&] {
            return activations_.size() > shown && describe(activations_.back().get()).role == role;
        })) << key;
        // A screen reader says an alert by its name, and then its texts: without a name it says "alert" alone.
        EXPECT_FALSE(describe(activations_.back().get()).name.empty()) << key;
        eventually([] { return false; }, 500ms);
        arrivals_.clear();
        app.press("Escape");
        ASSERT_TRUE(eventually([&] { return describe(activations_.back().get()).role == ATSPI_ROLE_FRAME; })) << key;
        EXPECT_TRUE(focusComesTo(sentence)) << key << ": " << focused().name;
        const auto told = std::ranges::find_if(arrivals_, [&](const Arrival& arrival) {
            return arrival.isFocus && arrival.object.get() == focusedObject();
        });
        ASSERT_NE(told, arrivals_.end()) << key;
        EXPECT_NE(told->caretOffset, -1) << key << ": the caret had left the sentence as its focus came";
        eventually([] { return false; }, 1s);
        EXPECT_EQ(arrivals_.end() - told, 1) << key << ": the caret moved after the focus";
        const std::string after = nextLine();
        EXPECT_FALSE(after.empty() || after == line || after.starts_with("Farming")) << key << ": " << after;
    }
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, WhereAmIAndTheTextAreReachedFromASettingsSheet) {
    const test::Epub epub{.chapters = {"<h1>Farming</h1><p>Corn grows in the valley.</p>"}};
    RunningApp app(folder.write("farming.epub", epub.files().zipped()));
    ASSERT_TRUE(eventually([&] { return focused().name == "Farming"; }));
    const Node place{ATSPI_ROLE_LIST_ITEM, "Farming", true};
    for (const char* sheet : {"F7", "F8"}) {
        app.press(sheet);
        ASSERT_TRUE(eventually([&] { return describe(activations_.back().get()).role == ATSPI_ROLE_DIALOG; })) << sheet;
        const std::string title = app.activeWindow();
        app.press("ctrl+i");
        EXPECT_TRUE(eventually([&] { return describe(activations_.back().get()).role == ATSPI_ROLE_ALERT; })) << sheet;
        app.press("Escape");
        EXPECT_TRUE(eventually([&] { return app.activeWindow() == title; })) << sheet;
        // Back to the text, which reads on from where the reader is.
        history_.clear();
        app.press("F6");
        EXPECT_TRUE(eventually([&] { return describe(activations_.back().get()).role == ATSPI_ROLE_FRAME; })) << sheet;
        EXPECT_TRUE(eventually([&] { return timesFocused(place) == 1; }, 5s)) << sheet << ": " << focused().name;
    }
    // A book without page numbers has no page to go to.
    app.press("ctrl+g");
    EXPECT_TRUE(eventually([&] { return announcement(app) == "This book has no page numbers."; }));
    EXPECT_EQ(describe(activations_.back().get()).role, ATSPI_ROLE_FRAME);
    // Escape in the text goes back to the screen that the book was opened from.
    app.press("Escape");
    EXPECT_TRUE(eventually([&] { return app.activeWindow().starts_with("My Books"); })) << app.activeWindow();
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, ASheetThatClosesAfterAStepReadsThePlaceThatTheStepReachedAndTheCaretGoesOnFromIt) {
    const test::Epub epub{.chapters = {"<h1>Opening</h1><p>First words.</p><p>Second words.</p>"}};
    RunningApp app(folder.write("steps.epub", epub.files().zipped()));
    ASSERT_TRUE(eventually([&] { return focused().name == "Opening"; })) << focused().name;
    eventually([] { return false; }, 1s);
    // The step leaves the caret in the heading until the next key in the page, which F7 is not.
    app.press("alt+Right");
    ASSERT_TRUE(focusComesTo("First words.")) << focused().name;
    eventually([] { return false; }, 1500ms);
    app.press("F7");
    ASSERT_TRUE(eventually([&] { return describe(activations_.back().get()).role == ATSPI_ROLE_DIALOG; }));
    eventually([] { return false; }, 1500ms);
    history_.clear();
    app.press("Escape");
    EXPECT_TRUE(eventually(
        [&] {
            return timesFocused({ATSPI_ROLE_LIST_ITEM, "First words.", true}) == 1;
        },
        5s))
        << focused().name;
    EXPECT_EQ(timesFocused({ATSPI_ROLE_LIST_ITEM, "Opening", true}), 0);
    eventually([] { return false; }, 1s);
    app.press("Down");
    EXPECT_TRUE(eventually([&] { return caretText() == "Second words."; }, 5s)) << caretText();
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, TheTextThatTheKeysComeBackToTakesTheFocusBeforeTheCaret) {
    const std::string sentence = "Corn grows in the valley.";
    const test::Epub epub{.chapters = {"<h1>Farming</h1><p>" + sentence + "</p><p>Wheat grows on the hills.</p>"}};
    RunningApp app(folder.write("farming.epub", epub.files().zipped()));
    ASSERT_TRUE(eventually([&] { return focused().name == "Farming"; }));
    eventually([] { return false; }, 1s);
    // The reading position follows the caret, which stays in the sentence while the keys are elsewhere.
    app.press("Down");
    ASSERT_TRUE(eventually([&] { return caretText() == sentence; }, 5s)) << caretText();
    eventually([] { return false; }, 1s);
    // A caret that comes to the object before its focus has the screen reader take it for the focus, and the focus
    // that follows is passed over in silence.
    const auto comesBack = [&](const std::vector<const char*>& keys, const std::string& from) {
        for (const char* key : keys)
            app.press(key);
        ASSERT_TRUE(eventually([&] { return focused().role != ATSPI_ROLE_LIST_ITEM; }, 5s)) << from;
        eventually([] { return false; }, 500ms);
        arrivals_.clear();
        app.press("F6");
        ASSERT_TRUE(focusComesTo(sentence)) << from << ": " << focused().name;
        EXPECT_TRUE(eventually([&] { return caretText() == sentence; }, 5s)) << from << ": " << caretText();
        AtspiAccessible* spoken = focusedObject();
        const auto first =
            std::ranges::find_if(arrivals_, [&](const Arrival& arrival) { return arrival.object.get() == spoken; });
        ASSERT_NE(first, arrivals_.end()) << from;
        EXPECT_TRUE(first->isFocus) << from << ": the caret came first";
        EXPECT_EQ(first->caretOffset, -1) << from << ": the caret was within the object as the focus came";
        eventually([] { return false; }, 1s);
    };
    comesBack({"Tab"}, "the position slider");
    comesBack({"Tab", "Tab"}, "the Book Navigation button");
    comesBack({"Tab", "Tab"}, "the Book Navigation button");
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, EveryKeyOfTheBookDoesWhatItSaysInASheetOrSaysWhyNot) {
    const test::Epub epub{.chapters = {"<h1>Farming</h1><p>Corn grows in the valley. It grows tall and green.</p>"}};
    RunningApp app(folder.write("farming.epub", epub.files().zipped()));
    ASSERT_TRUE(eventually([&] { return focused().name == "Farming"; }));
    const std::string book = app.activeWindow();
    const auto sheetComes = [&](const std::string& title) {
        return eventually([&] { return app.activeWindow() == title; }, 5s);
    };
    // Ctrl+Space plays and pauses, and says which, whatever control of a settings sheet has the keys.
    for (const auto& [key, title] : {std::pair{"F7", "Text Settings"}, {"F8", "Audio Settings"}}) {
        app.press(key);
        ASSERT_TRUE(sheetComes(title)) << app.activeWindow();
        for (int control = 0; control < 12; ++control) {
            app.press("ctrl+space");
            EXPECT_TRUE(eventually([&] { return app.player("status") == "Playing"; }, 5s)) << title << control;
            EXPECT_TRUE(eventually([&] { return announcement(app) == "Playing"; }, 5s)) << title << control;
            app.press("ctrl+space");
            EXPECT_TRUE(eventually([&] { return app.player("status") != "Playing"; }, 5s)) << title << control;
            EXPECT_TRUE(eventually([&] { return announcement(app) == "Paused"; }, 5s)) << title << control;
            app.press("Tab");
        }
        app.press("Escape");
        ASSERT_TRUE(sheetComes(book));
    }

    // The keys that open Book Navigation at a tab, and Go to Page, go to that tab in it, which stays open.
    app.press("alt+h");
    ASSERT_TRUE(sheetComes("Book Navigation"));
    ASSERT_TRUE(eventually([&] { return focused().name == "Headings"; }, 5s));
    const std::size_t windows = activations_.size();
    for (const auto& [key, name] : {std::pair{"alt+b", "No bookmarks."},
                                    {"ctrl+g", "Go to Page"},
                                    {"alt+p", "Go to Page"},
                                    {"alt+h", "Headings"}}) {
        app.press(key);
        EXPECT_TRUE(eventually([&] { return focused().name == name; }, 5s)) << key << ": " << focused().name;
    }
    EXPECT_EQ(activations_.size(), windows);
    // A list, which would take Ctrl+Space for its own, leaves it to the book.
    for (const char* state : {"Playing", "Paused"}) {
        app.press("ctrl+space");
        EXPECT_TRUE(eventually([&] { return announcement(app) == state; }, 5s)) << state;
    }
    // Another closes it and does what it says: a settings sheet takes the place of another, and a bookmark is added,
    // also from the words of an empty list, which have the focus.
    app.press("alt+b");
    ASSERT_TRUE(eventually([&] { return focused().name == "No bookmarks."; }, 5s)) << focused().name;
    app.press("ctrl+b");
    EXPECT_TRUE(eventually([&] { return announcement(app) == "Bookmark added"; }, 5s)) << announcement(app);
    EXPECT_EQ(app.activeWindow(), book);
    // A key that has nothing to do here says why: where the place has a bookmark or has none, and in a book that has
    // no other view or voice, also from Book Navigation, which it closes.
    for (const auto& [key, why] : {std::pair{"ctrl+b", "This place has a bookmark already. Ctrl+Alt+B edits its note."},
                                   {"ctrl+shift+b", "Bookmark removed"},
                                   {"ctrl+alt+b", "No bookmark here."},
                                   {"alt+h", ""},
                                   {"F9", "This book has no other view or voice to switch to."}}) {
        app.press(key);
        if (*why)
            EXPECT_TRUE(eventually([&] { return announcement(app) == why; }, 5s)) << key << ": " << announcement(app);
        else
            EXPECT_TRUE(sheetComes("Book Navigation")) << app.activeWindow();
    }
    EXPECT_TRUE(sheetComes(book)) << app.activeWindow();
    app.press("F8");
    ASSERT_TRUE(sheetComes("Audio Settings"));
    app.press("F7");
    EXPECT_TRUE(sheetComes("Text Settings")) << app.activeWindow();
    app.press("Escape");
    ASSERT_TRUE(sheetComes(book));

    // Over a text being written, it says why it does nothing.
    app.press("ctrl+f");
    ASSERT_TRUE(sheetComes("Search"));
    app.type("corn");
    app.press("F7");
    EXPECT_TRUE(eventually([&] { return announcement(app) == "Search is open. Press Escape to close it first."; }))
        << announcement(app);
    EXPECT_EQ(app.activeWindow(), "Search");
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, AKeyOfTheBookWithCtrlIsTheBooksOnASliderAndOverAnAlertAndAListKeepsItsOwn) {
    // A slider takes Ctrl and an arrow or a paging key for a step of its own, and a window for a move of its focus:
    // the heading key changed the speed or the text's size, or said nothing over an alert.
    const test::Epub epub{.chapters = {"<h1>Farming</h1><p>Corn grows in the valley.</p>",
                                       "<h1>Harvest</h1><p>The corn is cut.</p>", "<h1>Winter</h1><p>It rests.</p>"}};
    RunningApp app(folder.write("farming.epub", epub.files().zipped()));
    ASSERT_TRUE(focusComesTo("Farming"));
    const std::string book = app.activeWindow();
    const auto valueOf = [](AtspiAccessible* slider) {
        const ust::GObjectPtr<AtspiValue> value(slider ? atspi_accessible_get_value_iface(slider) : nullptr);
        return value ? atspi_value_get_current_value(value.get(), nullptr) : -1;
    };
    for (const auto& [sheet, slider, key, heading] :
         {std::tuple{"F8", "Speech rate", "ctrl+Down", "Harvest"}, {"F7", "Text size", "ctrl+Up", "Farming"}}) {
        app.press(sheet);
        ASSERT_TRUE(eventually([&] { return focused().role == ATSPI_ROLE_SLIDER && focused().name == slider; }, 5s))
            << focused().name;
        const double before = valueOf(focusedObject());
        app.press(key);
        EXPECT_TRUE(focusComesTo(heading)) << key << ": " << focused().name;
        EXPECT_EQ(app.activeWindow(), book);
        app.press(sheet);
        ASSERT_TRUE(eventually([&] { return focused().name == slider; }, 5s)) << focused().name;
        EXPECT_EQ(valueOf(focusedObject()), before) << slider;
        app.press("Escape");
        ASSERT_TRUE(eventually([&] { return app.activeWindow() == book; }, 5s));
    }
    app.press("ctrl+i");
    ASSERT_TRUE(eventually([&] { return describe(activations_.back().get()).role == ATSPI_ROLE_ALERT; }, 5s));
    app.press("ctrl+Down");
    EXPECT_TRUE(
        eventually([&] { return announcement(app) == "Where Am I? is open. Press Escape to close it first."; }, 5s))
        << announcement(app);
    app.press("Escape");
    // In a list, Ctrl and an arrow move among its rows, as in any list.
    app.press("alt+h");
    ASSERT_TRUE(eventually([&] { return app.activeWindow() == "Book Navigation"; }, 5s));
    ASSERT_TRUE(eventually([&] { return focused().name == "Headings"; }, 5s)) << focused().name;
    app.press("ctrl+Down");
    eventually([] { return false; }, 1s);
    EXPECT_EQ(app.activeWindow(), "Book Navigation");
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, ABookHandedOverInPlaceOfAnotherWhosePageHadTheKeysSaysItsTitle) {
    const test::Epub first{.title = "The First Book", .chapters = {"<h1>Opening</h1><p>One.</p>"}};
    const test::Epub second{.title = "The Second Book", .chapters = {"<h1>Beginning</h1><p>Two.</p>"}};
    RunningApp app(folder.write("first.epub", first.files().zipped()));
    ASSERT_TRUE(eventually([&] { return focused().name == "Opening"; }));
    // As a file manager does: a second launch hands the file over.
    ASSERT_TRUE(app.handOver({folder.write("second.epub", second.files().zipped())}));
    EXPECT_TRUE(eventually([&] { return announcement(app) == "The Second Book"; }, 10s)) << announcement(app);
    EXPECT_TRUE(eventually([&] { return focused().name == "Beginning"; }));
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, ABookHandedOverAtTheStartIsTheFirstThingHeardAndTakesTheFirstKey) {
    const test::Epub epub{.title = "Towns",
                          .chapters = {"<h1>Towns</h1><p>Atlanta is the capital.</p><p>Savannah is "
                                       "the oldest.</p>"}};
    RunningApp app(folder.write("towns.epub", epub.files().zipped()));
    // The reader presses a key as soon as the window comes.
    ASSERT_TRUE(eventually([&] { return !activations_.empty(); }, 30s));
    app.press("Down");
    // The window comes with the book in it: My Books, which the book takes the place of, is never heard.
    EXPECT_EQ(describe(activations_.front().get()).name, "Towns – Lumenquill");
    // The key waits for the page to put the focus and the caret at the reading position, and no longer.
    ASSERT_TRUE(eventually([&] { return focused().name == "Towns"; }, 10s)) << focused().name;
    EXPECT_TRUE(eventually([&] { return caretText() == "Atlanta is the capital."; }, 1s)) << caretText();
    // And the page, taking the focus to the reading position, does not pull the caret back there.
    eventually([] { return false; }, 2s);
    EXPECT_EQ(caretText(), "Atlanta is the capital.");
    EXPECT_EQ(timesFocused(Node{ATSPI_ROLE_PUSH_BUTTON, "Add a Book", true}), 0);
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, ABookHandedOverAtTheStartComesWithTheWindowThoughTheProgramIsStartedAgainMeanwhile) {
    const test::Epub epub{.title = "Towns", .chapters = {"<h1>Towns</h1><p>Atlanta is the capital.</p>"}};
    RunningApp app(folder.write("towns.epub", epub.files().zipped()));
    // As the reader, waiting, starts it from the desktop's menu, or as a second start that came at once does.
    ASSERT_TRUE(app.handOver({}));
    ASSERT_TRUE(eventually([&] { return !activations_.empty(); }, 30s));
    EXPECT_EQ(describe(activations_.front().get()).name, "Towns – Lumenquill");
    ASSERT_TRUE(eventually([&] { return focused().name == "Towns"; }, 10s)) << focused().name;
    EXPECT_EQ(timesFocused(Node{ATSPI_ROLE_PUSH_BUTTON, "Add a Book", true}), 0);
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, AWordDocumentIsHeardFromItsFirstSentenceAsItOpensAndAgainOnCtrlHome) {
    // The first sentence holds a link of runs in several formats, which cut it into pieces. A screen reader passes over
    // a focus on an item that holds objects of its own in silence, as on a list's.
    const std::string first = "Before link Read the reader\u2019s guide after.";
    RunningApp app((test::sourceFolder() / "tests/engine/office/links/links.docx").string());
    EXPECT_TRUE(focusComesTo(first)) << focused().name;
    EXPECT_EQ(atspi_accessible_get_child_count(focusedObject(), nullptr), 0);
    eventually([] { return false; }, 1s);
    for (int lines = 0; lines < 2; ++lines) {
        const int caretMoves = caretMoves_;
        app.press("Down");
        ASSERT_TRUE(eventually([&] { return caretMoves_ > caretMoves; }, 5s));
        eventually([] { return false; }, 300ms);
    }
    // Ctrl+Home and Ctrl+End read the sentence that they go to whole, as a step does. A screen reader tells a caret
    // that they move by its letter, or by its line, and a caret that leaves a selection as the text unselected: the
    // caret stays until the next key, which goes on from the sentence.
    for (const auto& [key, sentence] : {std::pair{"ctrl+End", "The end."}, {"ctrl+Home", first.c_str()}}) {
        const int caretMoves = caretMoves_;
        app.press(key);
        EXPECT_TRUE(focusComesTo(sentence)) << key << ": " << focused().name;
        eventually([] { return false; }, 1s);
        EXPECT_EQ(caretMoves_, caretMoves) << key;
        const ust::GObjectPtr<AtspiText> text(atspi_accessible_get_text_iface(focusedObject()));
        EXPECT_TRUE(text && atspi_text_get_n_selections(text.get(), nullptr) == 0) << key;
    }
    // The objects that the sentence hides while the focus comes to it are the page's again as the keys that step
    // through links are pressed: the screen reader says nothing of a focus on one that is no object of the page.
    EXPECT_TRUE(ctrlTabComesToTheGuide(app)) << focused().name;
    const ust::GObjectPtr<AtspiAccessible> parent(atspi_accessible_get_parent(focusedObject(), nullptr));
    const int index = atspi_accessible_get_index_in_parent(focusedObject(), nullptr);
    const ust::GObjectPtr<AtspiAccessible> child(
        parent ? atspi_accessible_get_child_at_index(parent.get(), index, nullptr) : nullptr);
    EXPECT_TRUE(child && describe(child.get()) == focused()) << index;
    EXPECT_TRUE(heldByLiveObjects(focusedObject()));
    app.press("Down");
    EXPECT_TRUE(eventually([&] { return caretLine().starts_with("A map:"); }, 5s)) << caretLine();
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, AStepIsAnnouncedOnceWhereverTheFocusIs) {
    const test::TalkingBook book{.chapters = {{{{"Opening", 1}, {"A low tone", 1}}, test::mp3Of({{300, 2}})},
                                              {{{"Middle", 1}, {"A tone", 1}}, test::mp3Of({{400, 2}})},
                                              {{{"Closing", 1}, {"A high tone", 1}}, test::mp3Of({{500, 2}})}}};
    RunningApp app(folder.write("tones.zip", book.daisy202().zipped()));
    ASSERT_TRUE(eventually([&] { return focused() == Node{ATSPI_ROLE_PUSH_BUTTON, "Play", true}; }));
    for (const char* heading : {"Middle", "Closing"}) {
        app.press("ctrl+Down");
        EXPECT_TRUE(eventually([&] { return announcement(app) == heading; }, 5s)) << heading;
    }
    app.press("ctrl+Up");
    EXPECT_TRUE(eventually([&] { return announcement(app) == "Middle"; }, 5s));
    EXPECT_EQ(focused().name, "Play");

    // In the text the screen reader reads the step from the caret, and hears no announcement over it.
    app.press("F6");
    ASSERT_TRUE(eventually([&] { return caretText() == "Middle"; }));
    app.press("ctrl+Up");
    EXPECT_TRUE(eventually([&] { return caretText() == "Opening"; }, 5s));
    EXPECT_FALSE(eventually([&] { return announcement(app) == "Opening"; }, 2s));
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, AStepThatCannotGoOnIsToldAlsoWhileTheBookPlays) {
    std::string last = "<h1>Last</h1>";
    for (int sentence = 0; sentence < 20; ++sentence)
        last += "<p>The last chapter goes on and on for a long while.</p>";
    const test::Epub epub{.chapters = {"<h1>First</h1><p>A short beginning.</p>", last}};
    RunningApp app(folder.write("two.epub", epub.files().zipped()));
    ASSERT_TRUE(eventually([&] { return focused().name == "First"; }));
    app.press("ctrl+Down");
    ASSERT_TRUE(eventually([&] { return caretText() == "Last"; }, 5s)) << caretText();
    for (const bool playing : {false, true}) {
        if (playing) {
            app.press("ctrl+space");
            ASSERT_TRUE(eventually([&] { return app.player("status") == "Playing"; }));
        }
        app.press("ctrl+Down");
        EXPECT_TRUE(eventually([&] { return announcement(app) == "No next heading"; }, 5s))
            << playing << ' ' << announcement(app);
        eventually([] { return false; }, 5500ms);
    }
    EXPECT_TRUE(app.quit());
}

/// A Word document of the main part alone, as a zip.
std::string wordDocumentOf(const std::string& document) {
    return test::BookFiles{{"[Content_Types].xml", "<Types><Override PartName='/word/document.xml' ContentType="
                                                   "'application/vnd.openxmlformats-officedocument.wordprocessingml."
                                                   "document.main+xml'/></Types>"},
                           {"word/document.xml", document}}
        .zipped();
}

/// A table of two rows of two cells between two paragraphs, as a Word document and as a chapter of HTML.
std::pair<std::string, std::string> tableOfTwoRows() {
    const auto paragraph = [](const std::string& text) { return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>"; };
    const auto cell = [&](const std::string& text) { return "<w:tc>" + paragraph(text) + "</w:tc>"; };
    const std::string document =
        "<w:document xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main'><w:body>" +
        paragraph("Before the table.") + "<w:tbl><w:tr>" + cell("Top left") + cell("Top right") + "</w:tr><w:tr>" +
        cell("Bottom left") + cell("Bottom right") + "</w:tr></w:tbl>" + paragraph("After the table.") +
        "</w:body></w:document>";
    return {wordDocumentOf(document), "<p>Before the table.</p><table><tr><td>Top left</td><td>Top right</td></tr>"
                                      "<tr><td>Bottom left</td><td>Bottom right</td></tr></table><p>After the "
                                      "table.</p>"};
}

/// Lines that begin with a link, in each format that a reader's book comes in: one whose sentence goes on for lines,
/// and one that holds a sentence after the link's, between a paragraph before them and one after. The last paragraph
/// tells one such book from another, which the library would take for the same.
std::vector<std::pair<std::string, std::string>> linesThatBeginWithALink(const std::string& last) {
    const std::string wrapped =
        "words that go on and on past the end of the line, as a sentence in a list of long items "
        "may do when the window is narrow or the text is large, and on again to a third line "
        "of words at the least, which the reader hears whole.";
    const std::string more = "two. And a second sentence after it.";
    const auto bodyOf = [&](const std::string& list, const std::string& item) {
        const std::string itemEnd = "</" + item.substr(1, item.find_first_of(" >") - 1) + ">";
        const std::string listEnd = list.empty() ? "" : "</" + list.substr(1, list.find_first_of(" >") - 1) + ">";
        return "<p>Before the list.</p>" + list + item + "<a href='#end'>Wrapped</a> " + wrapped + itemEnd + item +
               "<a href='#end'>Item</a> " + more + itemEnd + listEnd + "<p id='end'>The end.</p><p>" + last + "</p>";
    };
    const auto paragraph = [](const std::string& runs) { return "<w:p>" + runs + "</w:p>"; };
    const auto run = [](const std::string& text) { return "<w:r><w:t xml:space='preserve'>" + text + "</w:t></w:r>"; };
    const auto linked = [&](const std::string& words, const std::string& after) {
        return paragraph("<w:hyperlink w:anchor='end'>" + run(words) + "</w:hyperlink>" + run(" " + after));
    };
    const std::string word = wordDocumentOf(
        "<w:document xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main'><w:body>" +
        paragraph(run("Before the list.")) + linked("Wrapped", wrapped) + linked("Item", more) +
        paragraph("<w:bookmarkStart w:id='0' w:name='end'/>" + run("The end.") + "<w:bookmarkEnd w:id='0'/>") +
        paragraph(run(last)) + "</w:body></w:document>");
    return {{"lines.html", test::xhtmlOf(bodyOf("<ul>", "<li>"))},
            {"lines.epub", test::Epub{.title = last, .chapters = {bodyOf("", "<p>")}}.files().zipped()},
            {"lines.xml", test::dtbookOf(last, bodyOf("<list type='ul'>", "<li>"))},
            {"lines.docx", word}};
}

/// Table cells that begin with a link, in each format that a reader's book comes in: one whose sentence goes on for
/// lines, one that holds a sentence after the link's, and a plain one that goes on for lines, between a paragraph
/// before the table and one after. The cells are alike in length, so that neither column is squeezed, and share no
/// words that a line could be heard for. The last paragraph tells one such book from another.
std::vector<std::pair<std::string, std::string>> cellsThatBeginWithALink(const std::string& last) {
    const std::string wrapped = "words that go on past the end of the cell's line, as a long cell in a narrow column "
                                "does, and on again to a third line at the least.";
    const std::string more = "two. Then another sentence follows it, which runs for several lines by itself.";
    const std::string plain = "A plain cell whose sentence grows longer than its column is wide, wrapping once more.";
    const std::string final = "Last cell, holding few words.";
    const auto bodyOf = [&](const std::string& table, const std::string& tableEnd) {
        return "<p>Before the table.</p>" + table + "<tr><td><a href='#end'>Wrapped</a> " + wrapped +
               "</td><td><a href='#end'>Cell</a> " + more + "</td></tr><tr><td>" + plain + "</td><td>" + final +
               "</td></tr>" + tableEnd + "<p id='end'>The end.</p><p>" + last + "</p>";
    };
    const auto paragraph = [](const std::string& runs) { return "<w:p>" + runs + "</w:p>"; };
    const auto run = [](const std::string& text) { return "<w:r><w:t xml:space='preserve'>" + text + "</w:t></w:r>"; };
    const auto cell = [&](const std::string& runs) { return "<w:tc>" + paragraph(runs) + "</w:tc>"; };
    const auto linked = [&](const std::string& words, const std::string& after) {
        return cell("<w:hyperlink w:anchor='end'>" + run(words) + "</w:hyperlink>" + run(" " + after));
    };
    const std::string word = wordDocumentOf(
        "<w:document xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main'><w:body>" +
        paragraph(run("Before the table.")) + "<w:tbl><w:tr>" + linked("Wrapped", wrapped) + linked("Cell", more) +
        "</w:tr><w:tr>" + cell(run(plain)) + cell(run(final)) + "</w:tr></w:tbl>" +
        paragraph("<w:bookmarkStart w:id='0' w:name='end'/>" + run("The end.") + "<w:bookmarkEnd w:id='0'/>") +
        paragraph(run(last)) + "</w:body></w:document>");
    return {{"cells.html", test::xhtmlOf(bodyOf("<table>", "</table>"))},
            {"cells.epub", test::Epub{.title = last, .chapters = {bodyOf("<table>", "</table>")}}.files().zipped()},
            {"cells.xml", test::dtbookOf(last, bodyOf("<table>", "</table>"))},
            {"cells.docx", word}};
}

/// A recording of two headings and three pages, "Home" with pages 1 and 2 and "Life" with page 3, without a text.
test::TalkingBook pagesWithoutText() {
    using Phrase = test::TalkingBook::Phrase;
    constexpr auto none = test::TalkingBook::Texts::None;
    return {.chapters = {{{{"Home"}, Phrase{"1", 1, true}, {"A phrase"}, Phrase{"2", 1, true}, {"More"}},
                          test::mp3Of({{300, 5}}),
                          none},
                         {{{"Life"}, Phrase{"3", 1, true}, {"Last"}}, test::mp3Of({{400, 3}}), none}}};
}

TEST_F(WithScreenReader, EveryAnnouncementShowsWithItsWordsAsItAppears) {
    // A screen reader asks, as a message bar appears, whether the bar and its words show, and says only words that
    // do; on a busy desktop it asks a while before the program has laid the window out anew. Asked at once, they show.
    struct Appeared {
        std::string words;
        bool shows = false;
    };
    std::vector<Appeared> appeared;
    const auto noted = [](AtspiEvent* event, void* data) {
        if (event->detail1 == 0 || atspi_accessible_get_role(event->source, nullptr) != ATSPI_ROLE_INFO_BAR)
            return;
        const ust::GObjectPtr<AtspiAccessible> label(atspi_accessible_get_child_at_index(event->source, 0, nullptr));
        const ust::GObjectPtr<AtspiStateSet> bar(atspi_accessible_get_state_set(event->source));
        const ust::GObjectPtr<AtspiStateSet> words(label ? atspi_accessible_get_state_set(label.get()) : nullptr);
        static_cast<std::vector<Appeared>*>(data)->push_back(
            {label ? describe(label.get()).name : "", bar && words &&
                                                          atspi_state_set_contains(bar.get(), ATSPI_STATE_SHOWING) &&
                                                          atspi_state_set_contains(words.get(), ATSPI_STATE_SHOWING)});
    };
    const std::unique_ptr<AtspiEventListener, void (*)(AtspiEventListener*)> listener(
        atspi_event_listener_new(noted, &appeared, nullptr), [](AtspiEventListener* listening) {
            atspi_event_listener_deregister(listening, "object:state-changed:showing", nullptr);
            g_object_unref(listening);
        });
    ASSERT_TRUE(atspi_event_listener_register(listener.get(), "object:state-changed:showing", nullptr));
    const test::TalkingBook book = pagesWithoutText();
    RunningApp app(folder.write("heard.zip", book.daisy3().zipped()));
    ASSERT_TRUE(eventually([&] { return focused() == Node{ATSPI_ROLE_PUSH_BUTTON, "Play", true}; }));
    // A key's answer, and a menu's as the window that the menu hung from has the keyboard again.
    for (const auto& [keys, words] : {std::pair<std::vector<const char*>, const char*>{{"ctrl+plus"}, "Faster: 125 %"},
                                      {{"ctrl+t", "Return"}, "Sleep timer set: reading stops in 15 minutes"}}) {
        appeared.clear();
        for (const char* key : keys) {
            eventually([] { return false; }, 500ms);
            app.press(key);
        }
        ASSERT_TRUE(eventually([&] { return !appeared.empty(); }, 5s)) << words;
        EXPECT_EQ(appeared.front().words, words);
        EXPECT_TRUE(appeared.front().shows) << words;
    }
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, APageReachedInABookWithoutTextIsToldAsWhereAmITellsIt) {
    const test::TalkingBook book = pagesWithoutText();
    RunningApp app(folder.write("heard.zip", book.daisy3().zipped()));
    ASSERT_TRUE(eventually([&] { return focused() == Node{ATSPI_ROLE_PUSH_BUTTON, "Play", true}; }));
    // Its page shows the cover, named as a cover.
    const auto cover = [&] {
        return describe(ust::GObjectPtr<AtspiAccessible>(findInPage(app, ATSPI_ROLE_IMAGE)).get()).name;
    };
    EXPECT_TRUE(eventually([&] { return cover() == "Book cover"; }, 5s)) << cover();
    // A phrase step tells the time that it reached within the heading, which the heading's name, said at every step,
    // did not; one back to the heading's start names the heading.
    const std::regex within("[1-4] seconds? of 5 seconds");
    app.press("alt+Right");
    EXPECT_TRUE(eventually([&] { return std::regex_match(announcement(app), within); }, 5s)) << announcement(app);
    const std::string first = announcement(app);
    app.press("alt+Right");
    EXPECT_TRUE(eventually([&] { return announcement(app) != first; }, 5s)) << announcement(app);
    EXPECT_TRUE(std::regex_match(announcement(app), within)) << announcement(app);
    app.press("alt+Left");
    EXPECT_TRUE(eventually([&] { return announcement(app) == first; }, 5s)) << announcement(app);
    app.press("alt+Left");
    EXPECT_TRUE(eventually([&] { return announcement(app) == "Home"; }, 5s)) << announcement(app);
    // A heading step names the heading.
    app.press("ctrl+Down");
    EXPECT_TRUE(eventually([&] { return announcement(app) == "Life"; }, 5s)) << announcement(app);
    app.press("ctrl+g");
    ASSERT_TRUE(eventually([&] { return focused().name == "Go to Page"; }));
    app.type("2");
    app.press("Return");
    EXPECT_TRUE(eventually([&] { return announcement(app) == "Page: 2 of 3"; }, 5s)) << announcement(app);
    app.press("ctrl+Page_Down");
    EXPECT_TRUE(eventually([&] { return announcement(app) == "Page: 3 of 3"; }, 5s)) << announcement(app);
    app.press("ctrl+i");
    EXPECT_TRUE(eventually([&] { return app.shows("3 of 3", false); }, 5s));
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, AnEmptyListSaysWhatItWouldHoldAndTheKeysFindNoTableOfNoRows) {
    RunningApp app(folder.write("plain.txt", "A plain text without pages.\n"));
    ASSERT_TRUE(eventually([&] { return focused().role == ATSPI_ROLE_LIST_ITEM; }));
    const auto tableFocused = [&] {
        return std::ranges::any_of(history_,
                                   [](const auto& node) { return describe(node.get()).role == ATSPI_ROLE_TABLE; });
    };
    const auto tabAround = [&] {
        history_.clear();
        for (int press = 0; press < 6; ++press) {
            app.press("Tab");
            eventually([] { return false; }, 200ms);
        }
        EXPECT_FALSE(tableFocused());
        EXPECT_TRUE(
            std::ranges::any_of(history_, [](const auto& node) { return describe(node.get()).name == "Close"; }));
    };
    app.press("alt+p");
    ASSERT_TRUE(eventually([&] { return focused().name == "Go to Page"; }));
    EXPECT_TRUE(app.shows("This book has no page numbers."));
    tabAround();
    // The bookmarks say that there are none where their rows would be, as the tab opens and as the last one goes.
    const Node noBookmarks{ATSPI_ROLE_LABEL, "No bookmarks.", true};
    app.press("alt+b");
    EXPECT_TRUE(eventually([&] { return focused() == noBookmarks; })) << focused().name;
    tabAround();
    app.press("Escape");
    ASSERT_TRUE(eventually([&] { return focused().role == ATSPI_ROLE_LIST_ITEM; }));
    app.press("ctrl+b");
    ASSERT_TRUE(eventually([&] { return announcement(app) == "Bookmark added"; }, 5s)) << announcement(app);
    history_.clear();
    app.press("alt+b");
    ASSERT_TRUE(eventually([&] { return focused() == Node{ATSPI_ROLE_TABLE, "Bookmarks", true}; })) << focused().name;
    app.press("Delete");
    EXPECT_TRUE(eventually([&] { return focused() == noBookmarks; })) << focused().name;
    EXPECT_TRUE(app.quit());
}

// The last bookmark deleted in Book Navigation is taken out of the stored bookmarks at once, also where the program
// ends straight after, and only its mark leaves the page: the page under the sheet, drawn again without the mark, moved
// its caret out of the word that the mark had followed, which a screen reader took for the focus come back to the book.
TEST_F(WithScreenReader, DeletingTheLastBookmarkTakesItOutAtOnceAndMovesNothingOfThePageButItsMark) {
    const test::Epub epub{.chapters = {"<h1>Farming</h1><p>Corn grows in the valley.</p>"}};
    const Node noBookmarks{ATSPI_ROLE_LABEL, "No bookmarks.", true};
    const auto showsAMark = [&](const RunningApp& app) {
        return ust::GObjectPtr<AtspiAccessible>(findInPage(app, ATSPI_ROLE_PUSH_BUTTON)) != nullptr;
    };
    const auto bookmarkAndDelete = [&](RunningApp& app) {
        ASSERT_TRUE(eventually([&] { return focused().name == "Farming"; })) << focused().name;
        eventually([] { return false; }, 1s);
        app.press("ctrl+b");
        ASSERT_TRUE(eventually([&] { return announcement(app) == "Bookmark added"; }, 5s)) << announcement(app);
        ASSERT_TRUE(eventually([&] { return showsAMark(app); }, 5s));
        ASSERT_EQ(test::storedBookmarks(test::programData()).size(), 1U);
        app.press("alt+b");
        ASSERT_TRUE(eventually([&] {
            return focused() == Node{ATSPI_ROLE_TABLE, "Bookmarks", true};
        })) << focused().name;
        eventually([] { return false; }, 500ms);
        caretMoves_ = 0;
        focusesGone_ = 0;
        app.press("Delete");
        ASSERT_TRUE(eventually([&] { return focused() == noBookmarks; })) << focused().name;
    };
    {
        RunningApp app(folder.write("farming.epub", epub.files().zipped()));
        bookmarkAndDelete(app);
        EXPECT_THAT(test::storedBookmarks(test::programData()), testing::IsEmpty());
        EXPECT_TRUE(eventually([&] { return !showsAMark(app); }, 5s));
        eventually([] { return false; }, 1s);
        EXPECT_EQ(caretMoves_, 0) << "to " << textFromCaret();
        // The rows that had the focus stay until the words have it: a focus whose object has gone is found again by a
        // screen reader with the whole sheet around it.
        EXPECT_EQ(focusesGone_, 0);
        EXPECT_EQ(focused(), noBookmarks);
        // The sheet closed, the keys come back to the place that was read, the caret where it was.
        history_.clear();
        app.press("Escape");
        EXPECT_TRUE(eventually([&] {
            return std::ranges::any_of(history_,
                                       [](const auto& node) { return describe(node.get()).name == "Farming"; });
        })) << focused().name;
        EXPECT_EQ(textFromCaret(), "Farming");
        // And once more, the program ended as soon as the focus has come to the words.
        bookmarkAndDelete(app);
        EXPECT_TRUE(app.quit());
    }
    EXPECT_THAT(test::storedBookmarks(test::programData()), testing::IsEmpty());
}

TEST_F(WithScreenReader, SpeechInPlaceOfNarrationReadsFromThePhraseAndF9WhilePlayingGoesOnInTheOtherVoice) {
    const test::TalkingBook book{.chapters = {{{{"Opening", 1}, {"A low tone", 1}}, test::mp3Of({{300, 2}})},
                                              {{{"Closing", 1}, {"A high tone", 1}}, test::mp3Of({{500, 2}})}}};
    RunningApp app(folder.write("tones.epub", book.epub3().zipped()));
    ASSERT_TRUE(eventually([&] { return focused() == Node{ATSPI_ROLE_PUSH_BUTTON, "Play", true}; }));
    app.press("F9");
    ASSERT_TRUE(eventually([&] { return announcement(app) == "Using synthetic speech"; }, 5s));
    const auto said = [](const test::SynthesiserLog& log, const std::string& phrase) {
        const std::vector<std::string> texts = log.texts();
        return std::ranges::any_of(texts, [&](const std::string& text) { return text.find(phrase) == 0; });
    };
    {
        const test::SynthesiserLog log;
        app.press("ctrl+space");
        EXPECT_TRUE(eventually([&] { return said(log, "A low tone"); }, 10s));
        EXPECT_TRUE(said(log, "Opening"));
        EXPECT_EQ(app.player("status"), "Playing");
    }
    // Back to the narration while speaking: it plays on, and the synthesiser is given nothing more.
    const test::SynthesiserLog log;
    const test::SinkRecorder sink;
    app.press("F9");
    EXPECT_TRUE(eventually([&] { return announcement(app) == "Using the narration"; }, 5s));
    EXPECT_TRUE(eventually([&] {
        return std::ranges::any_of(sink.tones(), [](const test::HeardTone& tone) {
            return tone.seconds() > 0.5 && (std::abs(tone.hertz - 300) < 20 || std::abs(tone.hertz - 500) < 20);
        });
    }));
    EXPECT_EQ(app.player("status"), "Playing");
    EXPECT_EQ(focused().name, "Pause");
    EXPECT_FALSE(said(log, "Closing"));
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, ABookNarratedInPartSaysEachChangeOfVoiceAndReadsOnInSpeechWithTheTextLit) {
    constexpr char lit[] = "255,255,0";
    const test::TalkingBook book{
        .chapters = {{{{"Opening", 1}, {"A low tone", 1}}, test::mp3Of({{300, 2}})},
                     {.phrases = {{"Unheard"}, {"Words without narration."}}, .narrated = false}}};
    RunningApp app(folder.write("partly.epub", book.epub3().zipped()));
    ASSERT_TRUE(eventually([&] { return focused() == Node{ATSPI_ROLE_PUSH_BUTTON, "Play", true}; }));
    // A step across the edge says the change of voice, both ways, before the place.
    app.press("ctrl+Down");
    EXPECT_TRUE(eventually(
        [&] { return announcement(app) == "No narration from here: synthetic speech reads on. Unheard"; }, 5s))
        << announcement(app);
    EXPECT_TRUE(eventually([&] { return app.standsOn("Unheard", lit); }));
    app.press("ctrl+Up");
    EXPECT_TRUE(eventually([&] { return announcement(app) == "The narration reads on from here. Opening"; }, 5s))
        << announcement(app);
    app.press("alt+Right");
    ASSERT_TRUE(eventually([&] { return announcement(app) == "A low tone"; }, 5s)) << announcement(app);

    // Playing runs from the narration into speech, which is said, and reads the text without narration lit.
    const test::SynthesiserLog log;
    const test::SinkRecorder sink;
    app.press("ctrl+space");
    EXPECT_TRUE(
        eventually([&] { return announcement(app) == "No narration from here: synthetic speech reads on"; }, 10s));
    const auto said = [&](const std::string& phrase) {
        return std::ranges::any_of(log.texts(), [&](const std::string& text) { return text.find(phrase) == 0; });
    };
    EXPECT_TRUE(eventually([&] { return said("Words without narration."); }, 10s));
    EXPECT_TRUE(said("Unheard"));
    EXPECT_TRUE(std::ranges::any_of(sink.tones(), [](const test::HeardTone& tone) {
        return tone.seconds() > 0.5 && std::abs(tone.hertz - 300) < 20;
    }));
    EXPECT_TRUE(eventually([&] { return app.standsOn("Words without narration.", lit); }, 10s));
    EXPECT_TRUE(eventually([&] { return announcement(app) == "End of Book"; }, 10s)) << announcement(app);
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, TheEndOfTheBookIsSaidWhereThePlayingRunsOutAndAgainOnPlayThere) {
    const test::TalkingBook book{.chapters = {{{{"Opening", 1}, {"A low tone", 1}}, test::mp3Of({{300, 2}})},
                                              {{{"Closing", 1}, {"A high tone", 1}}, test::mp3Of({{500, 2}})}}};
    RunningApp app(folder.write("tones.epub", book.epub3().zipped()));
    ASSERT_TRUE(eventually([&] { return focused() == Node{ATSPI_ROLE_PUSH_BUTTON, "Play", true}; }));
    const auto playSaysTheEnd = [&](const char* when) {
        SCOPED_TRACE(when);
        // Said afresh each time, and not left over from before.
        EXPECT_TRUE(eventually([&] { return announcement(app).empty(); }, 5s));
        app.press("ctrl+space");
        EXPECT_TRUE(eventually([&] { return announcement(app) == "End of Book"; }, 10s));
        EXPECT_TRUE(eventually([&] { return app.player("status") == "Paused"; }));
    };
    app.press("alt+Down");
    ASSERT_TRUE(eventually([&] { return announcement(app) == "A high tone"; }, 5s));
    playSaysTheEnd("narration runs out");
    app.press("ctrl+i");
    EXPECT_TRUE(app.comesToShow("100.0%"));
    app.press("Return");
    ASSERT_TRUE(eventually([&] { return focused().name == "Play"; }));
    playSaysTheEnd("narration played at the end");

    // The voice reads the last phrase again, and says the end as the narration does.
    app.press("F9");
    ASSERT_TRUE(eventually([&] { return announcement(app) == "Using synthetic speech"; }, 5s));
    playSaysTheEnd("speech runs out");
    playSaysTheEnd("speech played at the end");
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, AStepFromTheMediaControlsIsToldAsItsKeyWouldAndEachHeadingIsATrackOfItsOwn) {
    // A new reader steps by 15 seconds.
    const test::TalkingBook book{.chapters = {{{{"Opening", 10}, {"A low tone", 10}}, test::mp3Of({{300, 20}})},
                                              {{{"Closing", 10}, {"A high tone", 10}}, test::mp3Of({{500, 20}})}}};
    RunningApp app(folder.write("tones.epub", book.epub3().zipped()));
    ASSERT_TRUE(eventually([&] { return focused() == Node{ATSPI_ROLE_PUSH_BUTTON, "Play", true}; }));
    const auto track = [&] {
        return app.player("metadata mpris:trackid") + ' ' + app.player("metadata xesam:trackNumber") + ' ' +
               app.player("metadata mpris:length");
    };
    const std::string first = "'/org/lumenquill/track/1' 1 20000000";
    const std::string second = "'/org/lumenquill/track/2' 2 20000000";
    EXPECT_EQ(track(), first);
    for (const auto& [command, heard, now] : {std::tuple{"next", "A low tone", first},
                                              {"next", "Closing", second},
                                              {"next", "A high tone", second},
                                              {"previous", "A low tone", first},
                                              {"previous", "Opening", first}}) {
        EXPECT_TRUE(eventually([&] { return announcement(app).empty(); }, 5s));
        app.player(command);
        EXPECT_TRUE(eventually([&] { return announcement(app) == heard; }, 5s))
            << command << " " << heard << ": " << announcement(app);
        EXPECT_TRUE(eventually([&] { return track() == now; }, 5s)) << heard << ": " << track();
    }
    EXPECT_EQ(focused().name, "Play");

    // Speech has no time line.
    app.press("F9");
    EXPECT_TRUE(eventually([&] { return app.player("metadata mpris:length").empty(); }, 5s));
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, APlaceReachedFromAListIsReadOnceFromItsOwnSentence) {
    const std::string hit = "The chief staple is cotton.";
    const test::Epub epub{.chapters = {"<h1>Farming</h1><p>Farming is the main work. " + hit +
                                       " Corn comes next.</p><h2>Mining</h2><p>Stone is quarried.</p><p>Iron is mined "
                                       "too.</p><p>Clay is dug.</p>"}};
    RunningApp app(folder.write("farming.epub", epub.files().zipped()));
    ASSERT_TRUE(eventually([&] { return focused().name == "Farming"; }));
    const auto readsOnce = [&](const std::string& text) {
        const Node place{ATSPI_ROLE_LIST_ITEM, text, true};
        EXPECT_TRUE(eventually([&] { return focused() == place; }, 5s)) << text;
        EXPECT_TRUE(eventually([&] { return textFromCaret().starts_with(text); })) << textFromCaret();
        // Nothing more comes to the screen reader meanwhile.
        eventually([] { return false; }, 2s);
        EXPECT_EQ(timesFocused(place), 1) << text;
    };
    const auto choose = [&](const std::string& key, const std::string& window, int downs) {
        app.press(key);
        ASSERT_TRUE(eventually([&] { return app.activeWindow() == window; }));
        for (int row = 0; row < downs; ++row)
            app.press("Down");
        history_.clear();
        app.press("Return");
    };

    app.press("ctrl+f");
    ASSERT_TRUE(eventually([&] { return app.activeWindow() == "Search"; }));
    app.type("staple");
    app.press("Return");
    ASSERT_TRUE(app.comesToShow("Places found: 1"));
    history_.clear();
    app.press("Return");
    readsOnce(hit);
    app.press("ctrl+b");
    ASSERT_TRUE(app.comesToShow("Bookmark added"));
    // The next line goes on from the sentence.
    app.press("Down");
    EXPECT_TRUE(eventually([&] { return caretLine().starts_with("Mining"); }, 5s)) << caretLine();

    choose("alt+h", "Book Navigation", 0);
    readsOnce("Farming");
    // The bookmark is reached at the sentence that it marks.
    choose("alt+b", "Book Navigation", 0);
    readsOnce(hit);
    // Where the reader already is, too: on a new object, as the screen reader passes over a focus on the one where it
    // is.
    const ust::GObjectPtr<AtspiAccessible> before(g_object_ref(focusedObject()));
    choose("alt+b", "Book Navigation", 0);
    readsOnce(hit);
    EXPECT_NE(focusedObject(), before.get());

    // A screen reader takes a caret that moves after a paging key for a scroll, and would read its line over the
    // step's text: the caret waits for the next key, and goes on from the step's place then.
    const int caretMoves = caretMoves_;
    app.press("alt+Page_Down");
    ASSERT_TRUE(eventually([&] { return focused().role == ATSPI_ROLE_LIST_ITEM && focused().name != hit; }, 5s));
    eventually([] { return false; }, 2s);
    EXPECT_EQ(caretMoves_, caretMoves);
    app.press("Down");
    EXPECT_TRUE(eventually([&] { return caretMoves_ > caretMoves; }, 5s));
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, WhileTheBookPlaysTheCaretFollowsThePlayingAndNotTheOtherWayRound) {
    // The middle chapter plays on for longer than the test looks, even with the waits lengthened under a sanitizer.
    const test::TalkingBook book{.chapters = {{{{"Opening", 10}, {"A low tone", 10}}, test::mp3Of({{300, 20}})},
                                              {{{"Middle", 40}, {"A tone", 40}}, test::mp3Of({{400, 80}})},
                                              {{{"Closing", 10}, {"A high tone", 10}}, test::mp3Of({{500, 20}})}}};
    RunningApp app(folder.write("tones.zip", book.daisy202().zipped()));
    ASSERT_TRUE(eventually([&] { return focused() == Node{ATSPI_ROLE_PUSH_BUTTON, "Play", true}; }));
    app.press("ctrl+Down");
    ASSERT_TRUE(eventually([&] { return announcement(app) == "Middle"; }, 5s));
    app.player("play");
    ASSERT_TRUE(eventually([&] { return app.player("status") == "Playing"; }));
    // A page learns of the playing a moment late, so that the first sentence lit takes the caret.
    eventually([] { return false; }, 1500ms);

    // The reader goes back to the text and reads ahead while the book plays on where it was.
    app.press("F6");
    ASSERT_TRUE(eventually([&] { return focused().name == "Middle"; }));
    // The caret that the focus finds counts as old for a while.
    eventually([] { return false; }, 2500ms);
    for (const char* line : {"A tone", "Closing", "A high tone"}) {
        app.press("Down");
        ASSERT_TRUE(eventually([&] { return caretText() == line; }, 5s)) << line << ": " << caretText();
    }
    EXPECT_FALSE(eventually([&] { return app.nowPlaying() != "Middle"; }, 2s)) << app.nowPlaying();
    EXPECT_EQ(app.player("status"), "Playing");
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, APlaceChosenFromAListInANarratedBookIsToldOnThePlayButton) {
    const test::TalkingBook book{.chapters = {{{{"Opening", 1}, {"A low tone", 1}}, test::mp3Of({{300, 2}})},
                                              {{{"Middle", 1}, {"A tone", 1}}, test::mp3Of({{400, 2}})},
                                              {{{"Closing", 1}, {"A high tone", 1}}, test::mp3Of({{500, 2}})}}};
    RunningApp app(folder.write("tones.zip", book.daisy202().zipped()));
    ASSERT_TRUE(eventually([&] { return focused() == Node{ATSPI_ROLE_PUSH_BUTTON, "Play", true}; }));
    app.press("alt+h");
    ASSERT_TRUE(eventually([&] { return app.activeWindow() == "Book Navigation"; }));
    app.press("Down");
    app.press("Down");
    app.press("Return");
    // Once the keys are back on the play button, and not before, when the screen reader would not hear it.
    EXPECT_TRUE(eventually([&] { return announcement(app) == "Closing"; }, 10s));
    EXPECT_EQ(focused().name, "Play");
    EXPECT_TRUE(app.activeWindow().ends_with("Lumenquill"));
    EXPECT_EQ(app.nowPlaying(), "Closing");
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, TheKeyThatPlaysAndPausesLeavesTheFocusAndIsSilentInTheText) {
    const test::TalkingBook book{.chapters = {{{{"Opening", 1}, {"A low tone", 1}}, test::mp3Of({{300, 2}})},
                                              {{{"Middle", 1}, {"A tone", 1}}, test::mp3Of({{400, 2}})},
                                              {{{"Closing", 10}, {"A high tone", 10}}, test::mp3Of({{500, 20}})}}};
    RunningApp app(folder.write("tones.zip", book.daisy202().zipped()));
    const Node play{ATSPI_ROLE_PUSH_BUTTON, "Play", true};
    ASSERT_TRUE(eventually([&] { return focused() == play; }));
    // The play button takes the focus again once the book has loaded.
    eventually([] { return false; }, 2s);
    // On the play button the screen reader hears its new name, and no new focus.
    history_.clear();
    app.press("ctrl+space");
    ASSERT_TRUE(eventually([&] { return app.player("status") == "Playing"; }));
    EXPECT_TRUE(eventually([&] { return focused().name == "Pause"; }, 5s));
    app.press("ctrl+space");
    ASSERT_TRUE(eventually([&] { return app.player("status") != "Playing"; }));
    EXPECT_TRUE(eventually([&] { return focused().name == "Play"; }, 5s));
    EXPECT_TRUE(history_.empty());

    // In the text neither the focus nor the caret moves while the book plays on, also into another section; once it
    // stops, the caret goes to where it stopped.
    app.press("F6");
    ASSERT_TRUE(eventually([&] { return focused().role == ATSPI_ROLE_LIST_ITEM; }));
    eventually([] { return false; }, 2500ms);
    const int caretMoves = caretMoves_;
    history_.clear();
    app.press("ctrl+space");
    ASSERT_TRUE(eventually([&] { return app.player("status") == "Playing"; }));
    ASSERT_TRUE(eventually([&] { return app.nowPlaying() == "Closing"; }, 10s)) << app.nowPlaying();
    eventually([] { return false; }, 1s);
    EXPECT_EQ(caretMoves_, caretMoves);
    EXPECT_FALSE(std::ranges::any_of(
        history_, [](const auto& node) { return describe(node.get()).role == ATSPI_ROLE_PUSH_BUTTON; }));
    app.press("ctrl+space");
    ASSERT_TRUE(eventually([&] { return app.player("status") != "Playing"; }));
    EXPECT_TRUE(eventually([&] { return caretText() == "Closing" || caretText() == "A high tone"; }, 5s))
        << caretText();
    // A key pressed as it stops goes on from there, and is not undone as the caret comes.
    eventually([] { return false; }, 1500ms);
    if (caretText() != "Closing")
        app.press("Up");
    ASSERT_TRUE(eventually([&] { return caretText() == "Closing"; }, 5s)) << caretText();
    eventually([] { return false; }, 1500ms);
    app.press("ctrl+space");
    ASSERT_TRUE(eventually([&] { return app.player("status") == "Playing"; }));
    eventually([] { return false; }, 1s);
    test::outputOf({"xdotool", "key", "ctrl+space", "sleep", "0.1", "key", "Down"});
    EXPECT_TRUE(eventually([&] { return caretText() == "A high tone"; }, 5s)) << caretText();
    eventually([] { return false; }, 1500ms);
    EXPECT_EQ(caretText(), "A high tone");
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, AFormulaIsReadInItsLineInItsSpokenFormWhereverTheCaretIsAndPlayingGoesOnPastIt) {
    // As a converter from TeX writes them: within a word, within a sentence, and set apart as a table of one row.
    const test::Epub epub{
        .chapters = {"<h1>Lines</h1><p>In the <span><math alttext='Alternative text not available'><mi>x</mi><mi>y</mi>"
                     "</math></span>-plane a line is <math><mi>y</mi><mo>=</mo><mi>m</mi><mi>x</mi><mo>+</mo><mi>b</mi>"
                     "</math>, with a slope.</p><math display='block'><mtable><mtr><mtd><mn>2</mn><mi>x</mi></mtd><mtd>"
                     "<mo>=</mo><mn>1</mn></mtd><mtd><mspace width='2em'/></mtd></mtr></mtable></math>"
                     "<p>The next paragraph.</p><p>So the proof of the theorem ends with its mark<br/>. "
                     "<math><mi>□</mi></math></p>"}};
    RunningApp app(folder.write("lines.epub", epub.files().zipped()));
    ASSERT_TRUE(eventually([&] { return focused().name == "Lines"; }));

    // A screen reader reads a line from wherever the caret lands in it, and an object within the line breaks that up:
    // a formula is its spoken form in the text of its line, and what draws it is no object, nor text, of the page.
    const auto objects = [&] {
        int found = 0;
        const ust::GObjectPtr<AtspiAccessible> page(find(app, ATSPI_ROLE_DOCUMENT_WEB));
        const auto walk = [&](const auto& self, AtspiAccessible* node) -> void {
            found += atspi_accessible_get_role(node, nullptr) == ATSPI_ROLE_IMAGE;
            for (int index = 0, count = atspi_accessible_get_child_count(node, nullptr); index < count; ++index) {
                const ust::GObjectPtr<AtspiAccessible> child(atspi_accessible_get_child_at_index(node, index, nullptr));
                if (child)
                    self(self, child.get());
            }
        };
        if (page)
            walk(walk, page.get());
        return found;
    };
    eventually([] { return false; }, 1s);
    app.press("Down");
    // Each formula's words begin with a joiner, which is not heard.
    const std::string line = "In the \u2060x y-plane a line is \u2060y equals m x plus b, with a slope.";
    EXPECT_TRUE(eventually([&] { return caretText() == line; }, 5s)) << caretText();
    EXPECT_EQ(objects(), 0);
    // From within the line, and within the words of a formula, as the screen reader asks for it.
    const ust::GObjectPtr<AtspiText> text(atspi_accessible_get_text_iface(caretObject()));
    ASSERT_TRUE(text);
    for (const char* from : {"line is", "equals", "with"}) {
        const auto offset = static_cast<int>(line.find(from));
        AtspiTextRange* range =
            atspi_text_get_text_at_offset(text.get(), offset, ATSPI_TEXT_BOUNDARY_LINE_START, nullptr);
        EXPECT_EQ(range ? std::string(range->content) : "", line) << from;
        if (range)
            g_boxed_free(ATSPI_TYPE_TEXT_RANGE, range);
    }
    // Played from the start, each formula is said once in words, and the playing goes on to the end.
    const test::SynthesiserLog log;
    app.player("play");
    ASSERT_TRUE(eventually([&] { return app.player("status") == "Playing"; }));
    EXPECT_TRUE(eventually([&] { return app.player("status") == "Paused"; }, 30s));
    std::vector<std::string> said = log.texts();
    std::erase_if(said, [](const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; });
    EXPECT_THAT(said, testing::IsSupersetOf({" x y", " y equals m x plus b", " 2 x equals 1"}));
    EXPECT_THAT(said, testing::Contains(testing::HasSubstr("The next paragraph.")));
    EXPECT_EQ(std::ranges::count(said, " x y"), 1);
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, TheCaretGoesDownOntoAFormulaAndPastIt) {
    // As a proof ends, with its mark; and a wide formula under the far end of the line above.
    const test::Epub epub{
        .chapters = {"<h1>Proof</h1><p>So the proof of the theorem ends with its mark<br/>. "
                     "<math><mi>\u25A1</mi></math></p><p>Then a formula stands under the end of this "
                     "line<br/>of <math><mspace width='30em'/><mi>z</mi></math> words.</p>"
                     "<p>Proof</p><p><math><mtable><mtr><mtd><mi>t</mi></mtd></mtr><mtr><mtd><mi>u</mi>"
                     "</mtd></mtr></mtable></math></p><p><math><mi>\u25A0</mi></math></p>"
                     "<p>After the proof.</p>"}};
    RunningApp app(folder.write("proof.epub", epub.files().zipped()));
    ASSERT_TRUE(eventually([&] { return focused().name == "Proof"; }));
    eventually([] { return false; }, 1s);
    // From the far end of the line above, where the caret stands over the formula's drawing, which has no place of
    // its own in the text that a screen reader reads.
    for (const auto& [above, below] : {std::pair{"So the proof", ". "}, {"Then a formula", "of "}}) {
        for (int presses = 0; presses < 4 && !caretLine().starts_with(above); ++presses) {
            app.press("Down");
            eventually([&] { return caretLine().starts_with(above); }, 1s);
        }
        ASSERT_THAT(caretLine(), testing::StartsWith(above));
        app.press("End");
        eventually([] { return false; }, 500ms);
        app.press("Down");
        EXPECT_TRUE(eventually([&] { return caretLine().starts_with(below); }, 3s)) << above << ": " << caretLine();
    }
    app.press("End");
    eventually([] { return false; }, 500ms);
    app.press("Down");
    EXPECT_TRUE(eventually([&] { return caretLine() == "Proof"; }, 3s)) << caretLine();
    // A formula that is a paragraph of its own, as a converter from TeX sets one apart, and the mark after it: from
    // the start of the line above, Down lands in the drawing, which no screen reader knows of, and went on from there
    // to the end of the book. Each is read in its words, down and back up.
    app.press("Home");
    for (const auto& [key, line] : {std::pair{"Down", "Line 1: t"},
                                    {"Down", "black square"},
                                    {"Down", "After the proof."},
                                    {"Up", "black square"},
                                    {"Up", "Line 1: t"},
                                    {"Up", "Proof"}}) {
        eventually([] { return false; }, 500ms);
        const int caretMoves = caretMoves_;
        app.press(key);
        EXPECT_TRUE(
            eventually([&] { return caretMoves_ > caretMoves && caretLine().find(line) != std::string::npos; }, 3s))
            << key << " to " << line << ": " << caretLine();
    }
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, ANoteReferenceLeadsToItsNoteWhichIsReadAndThePlaceInHistoryLeadsBack) {
    const std::string note = "Called the Chattooga in the hills.";
    const test::Epub epub{
        .chapters = {"<h1>Rivers</h1><p id='one'>The river rises in the north. This is because the upper "
                     "Savannah<a href='#n1' epub:type='noteref'>1</a> was once another river.</p>"
                     "<p id='two'>Many rivers cross the state.</p><p>The coast is low.</p>"
                     "<section epub:type='footnotes' id='three'><p epub:type='footnote' id='n1'>" +
                     note + " It joins the Tallulah.</p></section>"},
        .pages = "<li><a href='ch1.xhtml#one'>1</a></li><li><a href='ch1.xhtml#two'>2</a></li>"
                 "<li><a href='ch1.xhtml#three'>3</a></li>"};
    RunningApp app(folder.write("rivers.epub", epub.files().zipped()));
    ASSERT_TRUE(eventually([&] { return focused().name == "Rivers"; }));
    eventually([] { return false; }, 1s);
    ASSERT_TRUE(putCaretOnFirstLink(app));
    eventually([] { return false; }, 1s);
    history_.clear();
    app.press("Return");
    EXPECT_TRUE(eventually([&] { return focused() == Node{ATSPI_ROLE_LIST_ITEM, note, true}; }, 5s)) << focused().name;
    EXPECT_TRUE(eventually([&] { return textFromCaret().starts_with(note); })) << textFromCaret();
    // Where Am I tells the place that the screen reader reads.
    const auto whereAmI = [&](const std::string& page) {
        app.press("ctrl+i");
        EXPECT_TRUE(app.comesToShow("Page:\n" + page)) << page;
        app.press("Return");
        ASSERT_TRUE(eventually([&] { return app.activeWindow().ends_with("Lumenquill"); }));
    };
    whereAmI("3 of 3");

    // Navigation, Previous, Place in History.
    const auto pressUntil = [&](const char* key, const std::string& entry) {
        for (int presses = 0; presses < 12 && app.selected() != entry; ++presses) {
            const std::string before = app.selected();
            app.press(key);
            eventually([&] { return app.selected() != before; }, 2s);
        }
        return app.selected() == entry;
    };
    app.press("F10");
    ASSERT_TRUE(pressUntil("Right", "Navigation"));
    ASSERT_TRUE(pressUntil("Down", "Previous"));
    app.press("Right");
    ASSERT_TRUE(pressUntil("Down", "Place in History"));
    app.press("Return");
    const std::string left = "This is because the upper Savannah";
    EXPECT_TRUE(
        eventually([&] { return focused().role == ATSPI_ROLE_LIST_ITEM && focused().name.starts_with(left); }, 5s))
        << focused().name;
    EXPECT_TRUE(eventually([&] { return textFromCaret().starts_with(left); })) << textFromCaret();
    whereAmI("1 of 3");
    EXPECT_TRUE(app.quit());
}

/// Three sentences, each on a page of its own.
test::Epub townsWithPages() {
    return {.chapters = {"<h1>Towns</h1><p id='one'>Atlanta is the capital.</p><p id='two'>Savannah is the oldest.</p>"
                         "<p id='three'>Macon lies between.</p>"},
            .pages = "<li><a href='ch1.xhtml#one'>1</a></li><li><a href='ch1.xhtml#two'>2</a></li>"
                     "<li><a href='ch1.xhtml#three'>3</a></li>"};
}

TEST_F(WithScreenReader, APageStepIsReadOnceFromItsPage) {
    RunningApp app(folder.write("towns.epub", townsWithPages().files().zipped()));
    ASSERT_TRUE(eventually([&] { return focused().name == "Towns"; }));
    eventually([] { return false; }, 1s);
    // Go to Page says where the reader is, also before the first page.
    app.press("ctrl+g");
    ASSERT_TRUE(eventually([&] { return focused().name == "Go to Page"; }));
    EXPECT_EQ(ust::takeString(atspi_accessible_get_description(focusedObject(), nullptr)),
              "Current page: Before page 1 of 3");
    app.press("Escape");
    ASSERT_TRUE(eventually([&] { return describe(activations_.back().get()).role == ATSPI_ROLE_FRAME; }));
    // The caret comes back to the page a little after its window: a move then would be counted as the step's.
    eventually([] { return false; }, 1s);
    // The key pages the screen reader's own view too: its caret, moved then, would have the line read over the page.
    for (const auto& [key, sentence] : {std::pair{"ctrl+Page_Down", "Atlanta is the capital."},
                                        {"ctrl+Page_Down", "Savannah is the oldest."},
                                        {"ctrl+Page_Up", "Atlanta is the capital."}}) {
        const int caretMoves = caretMoves_;
        app.press(key);
        EXPECT_TRUE(focusComesTo(sentence)) << key << ": " << focused().name;
        eventually([] { return false; }, 2s);
        EXPECT_EQ(caretMoves_, caretMoves) << key;
    }
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, TheFirstLineDownFromAPageNumberReadsOn) {
    const std::string dtbook = test::dtbookOf("Pages", "<h1>Chapter</h1><p>Before the page.</p><pagenum id='page_7' "
                                                       "page='normal'>7</pagenum><p>After the page.</p>");
    RunningApp app(folder.write("pages.xml", dtbook));
    ASSERT_TRUE(eventually([&] { return focused().name == "Chapter"; }));
    app.press("ctrl+g");
    ASSERT_TRUE(eventually([&] { return focused().name == "Go to Page"; }));
    app.type("7");
    app.press("Return");
    ASSERT_TRUE(focusComesTo("7")) << focused().name;
    eventually([] { return false; }, 1s);
    app.press("Down");
    EXPECT_TRUE(eventually([&] { return caretText() == "After the page."; }, 5s)) << caretText();
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, TheWordsAfterAnInlineElementGoOnInTheLineOfTheirSentence) {
    // The words after an acronym are a text of their own; ahead of punctuation they join it without a space. A link
    // between two sentences, a text of its own too, stands in their line, and is still a link.
    const std::string dtbook =
        "<?xml version='1.0'?><dtbook xmlns='http://www.daisy.org/z3986/2005/dtbook/'><head>"
        "<meta name='dc:Title' content='Published'/></head><book><bodymatter><level1><h1>Chapter</h1>"
        "<p><sent id='s1'>Published by the library (<acronym pronounce='no' title='The library'>TPB</acronym>)."
        "</sent></p><p><sent id='s2'>Say <acronym title='The library'>TPB</acronym> and more.</sent></p>"
        "<p>Towns grow. <a href='#s3'>The last line</a> comes next.</p>"
        "<p><sent id='s3'>Next line.</sent></p></level1></bodymatter></book></dtbook>";
    RunningApp app(folder.write("published.xml", dtbook));
    ASSERT_TRUE(eventually([&] { return focused().name == "Chapter"; }));
    eventually([] { return false; }, 1s);
    std::vector<std::string> lines;
    for (int presses = 0; presses < 8 && (lines.empty() || lines.back() != "Next line."); ++presses) {
        const int caretMoves = caretMoves_;
        app.press("Down");
        eventually([&] { return caretMoves_ > caretMoves; }, 5s);
        eventually([] { return false; }, 300ms);
        // The link stands as an object, with the silent characters that keep it in its line.
        std::string line = caretLine();
        for (const std::string_view silent : {"\u2060", "\u200B", "\uFFFC"})
            for (std::size_t at = line.find(silent); at != std::string::npos; at = line.find(silent))
                line.erase(at, silent.size());
        while (!line.empty() && (line.back() == '\n' || line.back() == ' '))
            line.pop_back();
        lines.push_back(line);
    }
    EXPECT_THAT(lines, testing::ElementsAre("Published by the library (TPB).", "Say TPB and more.",
                                            "Towns grow. The last line comes next.", "Next line."));
    // The link stands before the last line, where Ctrl+Tab finds none further.
    app.press("ctrl+shift+Tab");
    EXPECT_TRUE(eventually(
        [&] {
            return focused() == Node{ATSPI_ROLE_LINK, "The last line", true};
        },
        5s))
        << focused().name;
    EXPECT_TRUE(app.quit());
}

/// An EPUB of these chapters, whose pictures of "picture.png" show one black square.
std::string epubWithPicture(std::vector<std::string> chapters) {
    test::BookFiles files = test::Epub{.chapters = std::move(chapters),
                                       .manifest = "<item id='picture' href='picture.png' "
                                                   "media-type='image/png'/>"}
                                .files();
    files["OEBPS/picture.png"] = test::blackPng(40, 40);
    return files.zipped();
}

/// A Word document of these paragraphs, whose pictures show one black square.
std::string wordWithPictures(std::initializer_list<std::string> paragraphs) {
    std::string body;
    for (const std::string& paragraph : paragraphs)
        body += "<w:p>" + paragraph + "</w:p>";
    return test::BookFiles{
        {"[Content_Types].xml", "<Types><Override PartName='/word/document.xml' ContentType='application/"
                                "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml'/>"
                                "</Types>"},
        {"word/document.xml", "<w:document xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main' "
                              "xmlns:r='http://schemas.openxmlformats.org/officeDocument/2006/relationships' "
                              "xmlns:wp='http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing' "
                              "xmlns:a='http://schemas.openxmlformats.org/drawingml/2006/main' "
                              "xmlns:pic='http://schemas.openxmlformats.org/drawingml/2006/picture'><w:body>" +
                                  body + "</w:body></w:document>"},
        {"word/_rels/document.xml.rels",
         "<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'><Relationship "
         "Id='rId9' Type='http://schemas.openxmlformats.org/officeDocument/2006/relationships/image' "
         "Target='media/picture.png'/></Relationships>"},
        {"word/media/picture.png", test::blackPng(40, 40)}}
        .zipped();
}

std::string wordText(const std::string& words) {
    return "<w:r><w:t>" + words + "</w:t></w:r>";
}

/// As a converter writes a picture; a decorative one as the word processor marks it.
std::string wordPicture(const std::string& description, bool decorative = false) {
    const std::string mark = decorative
                                 ? "<a:extLst><a:ext uri='{C183D7F6-B498-43B3-948B-1728B52AA6E4}'><adec:decorative "
                                   "xmlns:adec='http://schemas.microsoft.com/office/drawing/2017/decorative' "
                                   "val='1'/></a:ext></a:extLst>"
                                 : "";
    return "<w:r><w:drawing><wp:inline><wp:docPr id='1' name='Picture' descr='" + description + "'>" + mark +
           "</wp:docPr><a:graphic><a:graphicData><pic:pic><pic:blipFill><a:blip r:embed='rId9'/></pic:blipFill>"
           "</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
}

TEST_F(WithScreenReader, ADownPassesOverADecorativePictureAndAPictureWithADescriptionIsNamed) {
    const std::string word = wordWithPictures(
        {wordText("Before the picture."), wordPicture("", true), wordText("After the picture."),
         wordText("In a line ") + wordPicture("", true) + wordText(" of words."), wordPicture("A black square")});
    RunningApp app(folder.write("picture.docx", word));
    ASSERT_TRUE(eventually([&] { return focused().name == "Before the picture."; }));
    eventually([] { return false; }, 1s);
    // A stand-in for the picture would be read as an unnamed object, and a line that held nothing else would be a
    // stop where nothing is said. Within a line of words, the picture is no object of the page either.
    app.press("Down");
    EXPECT_TRUE(eventually([&] { return caretText() == "After the picture."; }, 5s)) << caretLine();
    EXPECT_EQ(caretLine().find("\uFFFC"), std::string::npos) << caretLine();
    // The picture within the line of words stands in a line of its own, which Down passes over; the described
    // picture is read by its description, which the document shows below it: no object of the page names it again.
    for (const char* line : {"In a line", "of words.", "A black square"}) {
        eventually([] { return false; }, 500ms);
        app.press("Down");
        EXPECT_TRUE(eventually([&] { return caretLine().starts_with(line); }, 5s)) << line << ": " << caretLine();
    }
    EXPECT_EQ(ust::GObjectPtr<AtspiAccessible>(findInPage(app, ATSPI_ROLE_IMAGE)), nullptr);
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, ADownComesToAPictureWithADescriptionAloneInItsLineAndTheNextGoesOn) {
    const std::string png = test::blackPng(40, 40);
    test::Epub epub{.chapters = {"<p>Before the picture.</p><p><img src='picture.png' alt='A black square'/></p>"
                                 "<p>After the picture.</p><p><svg xmlns='http://www.w3.org/2000/svg' role='img' "
                                 "aria-label='A drawn square' width='40' height='40'><title>Square</title><rect "
                                 "width='40' height='40'/></svg></p><p><svg xmlns='http://www.w3.org/2000/svg' "
                                 "width='40' height='40'><title>A map of the river</title><desc>A blue line</desc>"
                                 "<path d='M0 20H40' stroke='blue'/></svg></p><p><svg "
                                 "xmlns='http://www.w3.org/2000/svg' role='img' aria-labelledby='t' width='40' "
                                 "height='40'><title id='t'>A drawn circle</title><circle r='20' cx='20' cy='20'/>"
                                 "</svg></p><p><img src='picture.png' alt='A small square'/> begins a line of "
                                 "words.</p><p>The end.</p>"},
                    .manifest = "<item id='picture' href='picture.png' media-type='image/png'/>"};
    test::BookFiles epubFiles = epub.files();
    epubFiles["OEBPS/picture.png"] = png;
    const std::string dtbook = test::dtbookOf("Pictures", "<p>Before the picture.</p><imggroup><img src='picture.png' "
                                                          "alt='A black square'/></imggroup><p>After the picture.</p>");
    const std::string html = "<!DOCTYPE html><html><head><title>Pictures</title></head><body><p>Before the picture."
                             "</p><p><img src='picture.png' alt='A black square'></p><p>After the picture.</p>"
                             "</body></html>";
    const std::string word = wordWithPictures(
        {wordText("Before the picture."), wordPicture("A black square"), wordText("After the picture.")});
    folder.write("picture.png", png);
    // The pictures of the first have no caption under them; the others show their description in a line below, which
    // is where it is heard, once: the picture's own line is no stop of its own.
    for (const auto& [file, pictures] :
         {std::pair{folder.write("pictures.epub", epubFiles.zipped()),
                    std::vector<std::string>{"A black square", "A drawn square", "A map of the river", "A drawn circle",
                                             "A small square"}},
          {folder.write("pictures.xml", dtbook), {}},
          {folder.write("pictures.html", html), {}},
          {folder.write("pictures.docx", word), {}}}) {
        RunningApp app(file);
        ASSERT_TRUE(eventually([&] { return focused().name == "Before the picture."; })) << file;
        eventually([] { return false; }, 1s);
        // A caret before the picture, which holds no text, would move unheard, and the key would be lost.
        for (const std::string& picture : pictures) {
            for (int steps = 0; steps < 3 && pictureAtCaret() != picture; ++steps) {
                const int caretMoves = caretMoves_;
                app.press("Down");
                EXPECT_TRUE(eventually([&] { return caretMoves_ > caretMoves; }, 5s)) << file << ": " << picture;
            }
            EXPECT_EQ(pictureAtCaret(), picture) << file << ": " << caretLine();
            // A drawing's title names it, and is no words of the page.
            EXPECT_EQ(caretLine().find(picture), std::string::npos) << file << ": " << caretLine();
            const int caretMoves = caretMoves_;
            app.press("Down");
            EXPECT_TRUE(eventually([&] { return caretMoves_ > caretMoves && pictureAtCaret() != picture; }, 5s))
                << file << ": " << picture << ": " << caretLine();
        }
        if (!pictures.empty())
            continue;
        for (const std::string line : {"A black square", "After the picture."}) {
            const int caretMoves = caretMoves_;
            app.press("Down");
            const auto lineAtCaret = [&] {
                std::string text = caretLine();
                text.erase(text.find_last_not_of(" \n") + 1);
                return text;
            };
            EXPECT_TRUE(eventually([&] { return caretMoves_ > caretMoves && lineAtCaret() == line; }, 5s))
                << file << ": " << line << ": " << caretLine();
            eventually([] { return false; }, 500ms);
        }
        EXPECT_TRUE(app.quit());
    }
}

TEST_F(WithScreenReader, UpAndDownOntoAPictureAloneInItsLineGiveItsLineTheGlyphAloneAndRoomAfterIt) {
    // Alone in its block, and between two breaks. A screen reader reads a line piece by piece: any character beside
    // the picture other than white space is a word of its own, and with nothing between the picture and the line's end
    // it reads the picture again.
    RunningApp app(folder.write("pictures.epub",
                                epubWithPicture({"<p>Before the picture.</p><div><img src='picture.png' alt='A black "
                                                 "square'/></div><p>Between the pictures.<br/><img src='picture.png' "
                                                 "alt='A white square'/><br/>After the break.</p><p>The end.</p>"})));
    ASSERT_TRUE(eventually([&] { return focused().name == "Before the picture."; }));
    eventually([] { return false; }, 1s);
    const auto unheard = [](std::string line) {
        for (std::size_t at; (at = line.find("\u200A")) != std::string::npos;)
            line.replace(at, std::string_view("\u200A").size(), " ");
        line.erase(std::remove_if(line.begin(), line.end(), [](char c) { return c == '\n'; }), line.end());
        return line;
    };
    const std::pair<const char*, std::string> steps[] = {
        {"Down", "A black square"}, {"Down", ""}, {"Down", "A white square"}, {"Down", ""},
        {"Up", "A white square"},   {"Up", ""},   {"Up", "A black square"},
    };
    for (const auto& [key, picture] : steps) {
        const int caretMoves = caretMoves_;
        app.press(key);
        EXPECT_TRUE(eventually([&] { return caretMoves_ > caretMoves; }, 5s)) << key << " " << picture;
        eventually([] { return false; }, 500ms);
        if (picture.empty())
            continue;
        EXPECT_EQ(pictureAtCaret(), picture) << key;
        const std::string line = unheard(caretLine());
        EXPECT_EQ(line.find_first_not_of(' '), line.find("\uFFFC")) << key << " " << picture << ": " << line;
        EXPECT_EQ(line.find_last_not_of(' ') + 1, line.find("\uFFFC") + std::string_view("\uFFFC").size())
            << key << " " << picture << ": " << line;
        EXPECT_TRUE(line.ends_with(' ')) << key << " " << picture << ": " << line;
    }
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, AHeadingOfAPictureOrADrawingIsReadByItsWordsInAnHtmlFileAsInAnEpub) {
    folder.write("picture.png", test::blackPng(40, 40));
    const std::string body = "<h1>The bay</h1><p>Before.</p><h2><svg xmlns='http://www.w3.org/2000/svg' width='40' "
                             "height='40'><title>A drawn river</title><rect width='40' height='40'/></svg></h2>"
                             "<p>Between.</p><h2><img src='picture.png' alt='A pictured shore'/></h2><p>Later.</p>"
                             "<h2>Chapter <em>two</em></h2><p>After.</p>";
    // A screen reader reads a heading by its name, which the web view makes of its words and of the names of the
    // pictures and drawings within it. The joiner that keeps the caret in a picture's line is not heard.
    const auto headingsAsRead = [&](const RunningApp& app) {
        std::vector<std::string> headings;
        for (std::string name : namesInPage(app, ATSPI_ROLE_HEADING)) {
            // Neither the joiners nor the hair spaces that hold a picture's line are heard.
            for (const std::string_view silent : {"\u2060", "\u200A"})
                for (std::size_t at; (at = name.find(silent)) != std::string::npos;)
                    name.erase(at, silent.size());
            std::istringstream words(name);
            std::string heading;
            for (std::string word; words >> word;)
                heading += (heading.empty() ? "" : " ") + word;
            headings.push_back(heading);
        }
        return headings;
    };
    test::Epub epub{.chapters = {body}, .manifest = "<item id='picture' href='picture.png' media-type='image/png'/>"};
    test::BookFiles epubFiles = epub.files();
    epubFiles["OEBPS/picture.png"] = test::blackPng(40, 40);
    for (const auto& file :
         {folder.write("headings.epub", epubFiles.zipped()), folder.write("headings.html", test::xhtmlOf(body))}) {
        RunningApp app(file);
        ASSERT_TRUE(app.comesToShow("After.")) << file;
        using Headings = std::vector<std::string>;
        EXPECT_TRUE(eventually(
            [&] {
                return headingsAsRead(app) == Headings{"The bay", "A drawn river", "A pictured shore", "Chapter two"};
            },
            10s))
            << file << ": " << testing::PrintToString(headingsAsRead(app));
        EXPECT_TRUE(app.quit());
    }
}

TEST_F(WithScreenReader, ADrawingInAChapterThatSharesAPageIsNamedByItsOwnChaptersTitle) {
    // Narration puts the short chapters on one page, and each names its drawing by the same id.
    const test::TalkingBook book{.chapters = {{{{"Chapter 1"}, {"Told 1"}}, test::mp3Of({{400, 2}})},
                                              {{{"Chapter 2"}, {"Told 2"}}, test::mp3Of({{800, 2}})}}};
    test::BookFiles files = book.epub3();
    for (const std::string number : {"1", "2"}) {
        std::string& chapter = files["OEBPS/ch" + number + ".xhtml"];
        const std::size_t at = chapter.find("</h1>");
        ASSERT_NE(at, std::string::npos);
        chapter.insert(at + 5, "<p><svg xmlns='http://www.w3.org/2000/svg' aria-labelledby='name' width='40' "
                               "height='40'><title id='name'>Drawing " +
                                   number +
                                   "</title><rect width='40' "
                                   "height='40'/></svg></p>");
    }
    RunningApp app(folder.write("drawings.epub", files.zipped()));
    ASSERT_TRUE(app.comesToShow("Told 1"));
    using Names = std::vector<std::string>;
    EXPECT_TRUE(eventually(
        [&] {
            return namesInPage(app, ATSPI_ROLE_IMAGE) == Names{"Drawing 1", "Drawing 2"};
        },
        10s))
        << testing::PrintToString(namesInPage(app, ATSPI_ROLE_IMAGE));
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, APageStepInAPdfsPageViewIsReadOnceFromTheFocusWithoutACaretBeforeIt) {
    RunningApp app(folder.write("towns.pdf", threeTownsPdf()));
    ASSERT_TRUE(eventually([&] { return focused().name == "Atlanta is the capital."; }));
    eventually([] { return false; }, 1s);
    // A caret put on the new page before the focus has its line read, and the focus reads it again.
    for (const auto& [key, sentence] : {std::pair{"Page_Down", "Savannah is the oldest."},
                                        {"Page_Down", "Macon lies between."},
                                        {"Page_Up", "Savannah is the oldest."}}) {
        caretMoves_ = 0;
        app.press(key);
        EXPECT_TRUE(focusComesTo(sentence)) << key << ": " << focused().name;
        eventually([] { return false; }, 1s);
        EXPECT_EQ(caretMoves_, 0) << key << ": " << sentence;
    }
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, AnAlertOrADialogOverAPdfsPageViewGivesTheFocusBackToTheLineOfTheCaret) {
    RunningApp app(folder.write("towns.pdf", threeTownsPdf()));
    ASSERT_TRUE(eventually([&] { return focused().name == "Atlanta is the capital."; }));
    eventually([] { return false; }, 1s);
    app.press("Page_Down");
    ASSERT_TRUE(focusComesTo("Savannah is the oldest."));
    eventually([] { return false; }, 1s);
    // The focus that the page kept as the window closed is not heard: the line takes it again.
    for (const auto& [key, role] : {std::pair{"ctrl+i", ATSPI_ROLE_ALERT}, {"alt+h", ATSPI_ROLE_DIALOG}}) {
        const std::size_t shown = activations_.size();
        app.press(key);
        ASSERT_TRUE(eventually([&] {
            return activations_.size() > shown && describe(activations_.back().get()).role == role;
        })) << key;
        eventually([] { return false; }, 500ms);
        history_.clear();
        app.press("Escape");
        ASSERT_TRUE(eventually([&] { return describe(activations_.back().get()).role == ATSPI_ROLE_FRAME; })) << key;
        EXPECT_TRUE(eventually(
            [&] {
                return timesFocused({ATSPI_ROLE_LIST_ITEM, "Savannah is the oldest.", true}) == 1;
            },
            5s))
            << key << ": " << focused().name;
    }
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, APagingKeyInAPdfsTextTurnsThePageAndReadsItFromItsStart) {
    RunningApp app(folder.write("towns.pdf", threeTownsPdf()));
    ASSERT_TRUE(eventually([&] { return focused().name == "Atlanta is the capital."; }));
    // Its text, where the sentence that has the focus is lent a role for the moment.
    app.press("F9");
    eventually([] { return false; }, 3s);
    ASSERT_TRUE(eventually([&] { return focused() == Node{ATSPI_ROLE_LIST_ITEM, "Atlanta is the capital.", true}; }));
    eventually([] { return false; }, 1s);
    // Straight after the focus came, as the screen reader was left on a sentence that gave back its role and went.
    for (const auto& [key, sentence] : {std::pair{"Page_Down", "Savannah is the oldest."},
                                        {"Page_Down", "Macon lies between."},
                                        {"Page_Up", "Savannah is the oldest."}}) {
        app.press(key);
        EXPECT_TRUE(focusComesTo(sentence)) << key << ": " << focused().name;
    }
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, TheSleepTimerIsHeardAsItsMenuOpensAndConfirmsTheChoice) {
    const test::Epub epub{.title = "Farming", .chapters = {"<h1>Farming</h1><p>Farming is the main work.</p>"}};
    RunningApp app(folder.write("farming.epub", epub.files().zipped()));
    ASSERT_TRUE(eventually([&] { return focused().name == "Farming"; }));
    eventually([] { return false; }, 1s);
    // A screen reader speaks a focused entry only in the window that is active: a menu hung from a control of the
    // main window, which its opening made inactive, would be silent until an arrow key. The menu may open on any of
    // the entries given, as the time left can pass a minute on a slow machine before the menu opens again.
    const auto opensOn = [&](std::initializer_list<std::string> entries) {
        history_.clear();
        app.press("ctrl+t");
        EXPECT_TRUE(eventually(
            [&] {
                return std::ranges::any_of(entries, [&](const std::string& entry) {
                    return focused() == Node{ATSPI_ROLE_MENU_ITEM, entry, true};
                });
            },
            5s))
            << focused().name;
        ust::GObjectPtr<AtspiAccessible> window(history_.empty() ? nullptr : g_object_ref(history_.back().get()));
        const auto isWindow = [](AtspiAccessible* node) {
            const AtspiRole role = atspi_accessible_get_role(node, nullptr);
            return role == ATSPI_ROLE_WINDOW || role == ATSPI_ROLE_FRAME;
        };
        while (window && !isWindow(window.get()))
            window.reset(atspi_accessible_get_parent(window.get(), nullptr));
        ASSERT_TRUE(window);
        const ust::GObjectPtr<AtspiStateSet> states(atspi_accessible_get_state_set(window.get()));
        EXPECT_TRUE(atspi_state_set_contains(states.get(), ATSPI_STATE_ACTIVE));
    };
    // A screen reader presents nothing between the menu's window and the next: the choice is told once the book's
    // window is active again, or it may go unsaid.
    static std::vector<std::string> order;
    const auto heard = +[](AtspiEvent* event, void*) {
        const AtspiRole role = atspi_accessible_get_role(event->source, nullptr);
        if (std::string_view(event->type).starts_with("window:activate") && role == ATSPI_ROLE_FRAME)
            order.emplace_back("book's window");
        else if (role == ATSPI_ROLE_INFO_BAR && event->detail1 > 0)
            order.emplace_back("told");
        g_boxed_free(ATSPI_TYPE_EVENT, event);
    };
    for (const char* kind : {"window:activate", "object:state-changed:showing"})
        ASSERT_TRUE(atspi_event_listener_register_from_callback(heard, nullptr, nullptr, kind, nullptr));
    const auto toldOnceBack = [&](const std::string& told) {
        order.clear();
        app.press("Return");
        EXPECT_TRUE(eventually([&] { return announcement(app) == told; })) << announcement(app);
        EXPECT_TRUE(eventually([&] { return std::ranges::count(order, "told") == 1; })) << told;
        EXPECT_EQ(order.empty() ? "" : order.front(), "book's window") << told;
    };
    opensOn({"15 minutes"});
    toldOnceBack("Sleep timer set: reading stops in 15 minutes");
    opensOn({"Turn off (15 minutes left)", "Turn off (14 minutes left)"});
    toldOnceBack("Sleep timer off");
    for (const char* kind : {"window:activate", "object:state-changed:showing"})
        atspi_event_listener_deregister_from_callback(heard, nullptr, kind, nullptr);
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, TheSelectionStripTheNoteAndTheModesEachSayWhatTheyDid) {
    const test::Epub epub{.chapters = {"<h1>Farming</h1><p>Cotton is the chief staple of the valley.</p>"}};
    RunningApp app(folder.write("farming.epub", epub.files().zipped()));
    ASSERT_TRUE(eventually([&] { return focused().name == "Farming"; }));
    eventually([] { return false; }, 1s);
    const auto says = [&](const std::string& text) {
        EXPECT_TRUE(eventually([&] { return announcement(app) == text; }, 5s)) << text << ": " << announcement(app);
    };
    const auto stripButton = [&](int tabs) {
        app.press("ctrl+e");
        EXPECT_TRUE(eventually(
            [&] {
                return focused() == Node{ATSPI_ROLE_PUSH_BUTTON, "Bookmark", true};
            },
            5s))
            << focused().name;
        // The page lets the focus go before, and its caret, which would draw the screen reader back to it and then
        // to the button again, moves no more.
        const int caretMoves = caretMoves_;
        eventually([] { return false; }, 1500ms);
        EXPECT_EQ(caretMoves_, caretMoves);
        for (int tab = 0; tab < tabs; ++tab)
            app.press("Tab");
        app.press("Return");
    };

    // The word at the caret, which is all that a screen reader selects.
    const ust::GObjectPtr<AtspiAccessible> paragraph(findInPage(app, ATSPI_ROLE_PARAGRAPH));
    const ust::GObjectPtr<AtspiText> text(paragraph ? atspi_accessible_get_text_iface(paragraph.get()) : nullptr);
    ASSERT_TRUE(text);
    ASSERT_TRUE(atspi_text_set_caret_offset(text.get(), std::string_view("Cotton is the ch").size(), nullptr));
    eventually([] { return false; }, 1s);
    stripButton(3);
    ASSERT_TRUE(eventually([&] { return app.activeWindow() == "Look Up a Word"; }));
    EXPECT_TRUE(eventually([&] { return focused().name == "Search" && caretText() == "chief"; })) << caretText();
    EXPECT_TRUE(app.shows("No dictionary is installed, so the word cannot be looked up", false));
    const test::SynthesiserLog spoken;
    app.press("Tab");
    ASSERT_TRUE(eventually([&] { return focused().name == "Speak the word"; }));
    app.press("Return");
    EXPECT_TRUE(eventually([&] { return std::ranges::count(spoken.texts(), std::string("chief")) == 1; }, 5s));
    // Without a word, the button says why it has nothing to speak.
    app.press("shift+Tab");
    ASSERT_TRUE(eventually([&] { return focused().name == "Search"; }));
    app.press("ctrl+a");
    app.press("BackSpace");
    app.press("Tab");
    ASSERT_TRUE(eventually([&] { return focused().name == "Speak the word"; }));
    app.press("Return");
    says("Type or select a word to look up");
    // Escape closes it from the field too.
    app.press("shift+Tab");
    ASSERT_TRUE(eventually([&] { return focused().name == "Search"; }));
    app.press("Escape");
    ASSERT_TRUE(eventually([&] { return app.activeWindow().ends_with("Lumenquill"); }));

    // Edit, as Escape, only closes the strip, and the keys are back in the text.
    const auto keysInText = [&](const char* how) {
        const int caretMoves = caretMoves_;
        app.press("Down");
        EXPECT_TRUE(eventually([&] { return caretMoves_ > caretMoves; }, 5s)) << how;
    };
    stripButton(1);
    keysInText("Edit");
    app.press("ctrl+e");
    ASSERT_TRUE(eventually([&] { return focused() == Node{ATSPI_ROLE_PUSH_BUTTON, "Bookmark", true}; }, 5s));
    app.press("Escape");
    keysInText("Escape");

    app.press("ctrl+b");
    says("Bookmark added");
    app.press("ctrl+alt+b");
    ASSERT_TRUE(eventually([&] { return app.activeWindow() == "Bookmark"; }));
    app.type("Check the figures");
    app.press("Return");
    says("Note saved");
    ASSERT_TRUE(eventually([&] { return app.activeWindow().ends_with("Lumenquill"); }));

    app.press("ctrl+u");
    ASSERT_TRUE(eventually([&] { return app.activeWindow() == "Navigation Mode"; }));
    const std::string first = app.selected();
    app.press("Down");
    ASSERT_TRUE(eventually([&] { return app.selected() != first; }));
    const std::string chosen = app.selected();
    app.press("Return");
    says("Navigation Mode: " + chosen);
    // The rotor first tells the unit that it stands on, and turns from there.
    app.press("F3");
    says(first.substr(0, first.find(" selected")));
    app.press("F3");
    says(chosen);
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, TheSideMenuSelectsItsFirstEntryOnce) {
    const test::Epub epub{.title = "Farming", .chapters = {"<h1>Farming</h1><p>Farming is the main work.</p>"}};
    RunningApp app(folder.write("farming.epub", epub.files().zipped()));
    ASSERT_TRUE(eventually([&] { return focused().name == "Farming"; }));
    eventually([] { return false; }, 1s);
    history_.clear();
    app.press("ctrl+m");
    ASSERT_TRUE(eventually([&] { return focused().role == ATSPI_ROLE_MENU_ITEM; }, 5s));
    const Node entry = focused();
    eventually([] { return false; }, 2s);
    EXPECT_EQ(timesFocused(entry), 1) << entry.name;
    app.press("Escape");
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, ANarratedBookReopensWhereItWasLastHeardAfterPlayingSteppingPausingAndMovingTheFocus) {
    // The phrases last as much longer as the waits do under a sanitizer, so that the keys meet the same phrases.
    const double phrase = 2.0 * static_cast<double>(test::slowed(std::chrono::seconds(1)).count()) / 1000;
    const test::TalkingBook book{
        .chapters = {{{{"Opening", phrase}, {"A low tone", phrase}}, test::mp3Of({{300, 2 * phrase}})},
                     {{{"Middle", phrase}, {"A tone", phrase}, {"Another tone", phrase}, {"Last tone", phrase}},
                      test::mp3Of({{400, 4 * phrase}})},
                     {{{"Closing", phrase}, {"A high tone", phrase}}, test::mp3Of({{500, 2 * phrase}})}}};
    const std::filesystem::path zip = folder.write("tones.zip", book.daisy202().zipped());
    // The heading and the place within it, in per cent.
    const auto heardNow = [&](const RunningApp& app) {
        return std::pair{app.nowPlaying(), static_cast<int>(std::round(sliderValue(app)))};
    };
    // While it plays: phrase steps, the text, a pause and play again there, a line down and a step.
    using namespace std::chrono;
    constexpr std::pair<const char*, milliseconds> keys[] = {
        {"alt+Right", 700ms},  {"alt+Right", 700ms}, {"alt+Right", 700ms}, {"F6", 1s},
        {"ctrl+space", 300ms}, {"ctrl+space", 1s},   {"Down", 1s},         {"alt+Right", 1s}};
    std::pair<std::string, int> left;
    {
        RunningApp app(zip);
        ASSERT_TRUE(eventually([&] { return focused() == Node{ATSPI_ROLE_PUSH_BUTTON, "Play", true}; }));
        app.press("ctrl+space");
        ASSERT_TRUE(eventually([&] { return app.player("status") == "Playing"; }));
        eventually([] { return false; }, 1s);
        for (const auto& [key, wait] : keys) {
            app.press(key);
            eventually([] { return false; }, wait);
        }
        ASSERT_EQ(app.player("status"), "Playing");
        // Paused, one step on, and the quit at once: the step has been heard, but none of the moments at which a
        // place is stored while reading has come since, so only the quit keeps it.
        app.press("ctrl+space");
        ASSERT_TRUE(eventually([&] { return app.player("status") == "Paused"; }));
        // The keys go on to the play button, which pausing left where they were.
        for (int presses = 0; presses < 20 && focused().name != "Play"; ++presses) {
            const Node before = focused();
            app.press("Tab");
            eventually([&] { return !(focused() == before); }, 2s);
        }
        ASSERT_EQ(focused().role, ATSPI_ROLE_PUSH_BUTTON);
        // A reader's pause there outlasts the moment in which a caret that comes with a focus on the page is taken
        // for an old one.
        eventually([] { return false; }, 2500ms);
        // The slider has shown the place where the playing stopped by now: it follows the playing once a second.
        const std::pair paused = heardNow(app);
        // Where Am I, read and put away while the keys stay on the play button. As the window comes back to the front,
        // the screen reader puts the page's caret at its top, where the reader has not gone.
        const std::size_t shown = activations_.size();
        app.press("ctrl+i");
        ASSERT_TRUE(eventually([&] {
            return activations_.size() > shown && describe(activations_.back().get()).role == ATSPI_ROLE_ALERT;
        }));
        app.press("Escape");
        ASSERT_TRUE(eventually([&] { return describe(activations_.back().get()).role == ATSPI_ROLE_FRAME; }));
        const ust::GObjectPtr<AtspiAccessible> top(findInPage(app, ATSPI_ROLE_HEADING));
        const ust::GObjectPtr<AtspiText> topText(top ? atspi_accessible_get_text_iface(top.get()) : nullptr);
        ASSERT_TRUE(topText);
        atspi_text_set_caret_offset(topText.get(), 0, nullptr);
        ASSERT_EQ(focused().role, ATSPI_ROLE_PUSH_BUTTON);
        EXPECT_FALSE(eventually([&] { return heardNow(app) != paused; }, 1500ms))
            << heardNow(app).first << ' ' << heardNow(app).second;
        app.press("alt+Right");
        ASSERT_TRUE(eventually([&] { return heardNow(app) != paused; }, 700ms)) << paused.first << ' ' << paused.second;
        left = heardNow(app);
        app.press("ctrl+q");
        ASSERT_TRUE(app.endsWell());
    }
    RunningApp app;
    ASSERT_TRUE(app.comesToShow("A Talking Book"));
    eventually([] { return false; }, 2s);
    app.press("Return");
    EXPECT_TRUE(eventually([&] { return heardNow(app) == left; }, 20s))
        << heardNow(app).first << ' ' << heardNow(app).second << " after " << left.first << ' ' << left.second;
    EXPECT_TRUE(app.quit());
}

} // namespace

// Up from a cell's first line to the last line of the cell before it, which its sentence reaches from an earlier line,
// and Up again: the second step goes on at once from that line to the one above it, where the caret comes in the cell's
// object. The page moves a leading space out of the sentence that takes the focus, and the place where the line begins,
// held for the next key, went with the space: that key moved no caret, and one that the page had told in the object of
// the sentence as its role went left the screen reader on an object that had gone, or read the line again.
TEST_F(WithScreenReader, AStepFromACellsLineReachedByAStepGoesOnAtOnceToTheLineAbove) {
    for (const auto& [name, book] : cellsThatBeginWithALink("Set at 1 times.")) {
        SCOPED_TRACE(name);
        RunningApp app(folder.write(name, book));
        ASSERT_TRUE(eventually([&] { return focused().name == "Before the table."; })) << focused().name;
        const ust::GObjectPtr<AtspiAccessible> above(blockHolding(app, "Cell two"));
        const ust::GObjectPtr<AtspiAccessible> below(blockHolding(app, "A plain cell"));
        ASSERT_TRUE(above && below);
        const std::vector<std::string> lines = drawnWords(above.get());
        const std::vector<std::string> belowLines = drawnWords(below.get());
        ASSERT_GE(lines.size(), 3);
        ASSERT_FALSE(belowLines.empty());
        const auto step = [&](const char* key) {
            eventually([] { return false; }, 1s);
            app.press(key);
        };
        const auto belowIsReached = [&] { return focused().name.starts_with(belowLines.front()); };
        for (int press = 0; press < 12 && !belowIsReached(); ++press) {
            app.press("Down");
            eventually(belowIsReached, 1500ms);
        }
        ASSERT_TRUE(belowIsReached()) << focused().name;
        step("Up");
        ASSERT_TRUE(focusComesTo(lines.back())) << focused().name;
        eventually([] { return false; }, 1s);
        arrivals_.clear();
        app.press("Up");
        EXPECT_TRUE(eventually([&] { return caretLine().find(lines[lines.size() - 2]) != std::string::npos; }, 5s))
            << caretLine();
        for (const Arrival& arrival : arrivals_)
            EXPECT_TRUE(heldByLiveObjects(arrival.object.get())) << describe(arrival.object.get()).name;
        EXPECT_TRUE(app.quit());
    }
}

TEST_F(WithScreenReader, ALineStepOntoALineThatBeginsWithALinkNamesTheFocusByThatLineAlone) {
    // Down and Up onto the first line of a sentence that goes on for lines, and onto a line that holds another sentence
    // after the link's, in ordinary text and in text four times its size, where lines hold a few words. The link's
    // words are a piece of their sentence in a web page's list, and among the sentence's other words in a Word
    // paragraph, whose sentence then holds the lines below.
    for (const char* scale : {"1", "4"}) {
        for (const auto& [name, book] : linesThatBeginWithALink(std::string("Set at ") + scale + " times.")) {
            if (name != "lines.html" && name != "lines.docx")
                continue;
            SCOPED_TRACE(name + " at " + scale);
            const auto path = folder.write(std::string(scale) + name, book);
            setenv("GDK_DPI_SCALE", scale, 1);
            RunningApp app(path);
            unsetenv("GDK_DPI_SCALE");
            ASSERT_TRUE(eventually([&] { return focused().name == "Before the list."; })) << focused().name;
            const ust::GObjectPtr<AtspiAccessible> wrapped(blockHolding(app, "Wrapped"));
            const ust::GObjectPtr<AtspiAccessible> more(blockHolding(app, "Item two"));
            ASSERT_TRUE(wrapped && more);
            const std::vector<std::string> wrappedLines = drawnWords(wrapped.get());
            const std::vector<std::string> moreLines = drawnWords(more.get());
            ASSERT_GE(wrappedLines.size(), 3);
            ASSERT_TRUE(wrappedLines[0].starts_with("Wrapped") && moreLines[0].starts_with("Item two"))
                << wrappedLines[0] << " | " << moreLines[0];
            const auto step = [&](const char* key) {
                eventually([] { return false; }, 1s);
                app.press(key);
            };
            step("Down");
            EXPECT_TRUE(focusComesTo("link " + wrappedLines[0])) << focused().name;
            // The sentence's next line is the screen reader's to read, from the caret, which stays on the first.
            step("Down");
            EXPECT_TRUE(eventually([&] { return caretLine().find(wrappedLines[1]) != std::string::npos; }))
                << caretLine();
            for (std::size_t line = 2; line < wrappedLines.size(); ++line)
                step("Down");
            step("Down");
            EXPECT_TRUE(focusComesTo("link " + moreLines[0])) << focused().name;
            for (std::size_t line = 0; line < moreLines.size(); ++line)
                step("Down");
            EXPECT_TRUE(eventually([&] { return caretLine().find("The end.") != std::string::npos; })) << caretLine();
            for (std::size_t line = 0; line < moreLines.size(); ++line)
                step("Up");
            EXPECT_TRUE(focusComesTo("link " + moreLines[0])) << focused().name;
            for (std::size_t line = 0; line < wrappedLines.size(); ++line)
                step("Up");
            EXPECT_TRUE(focusComesTo("link " + wrappedLines[0])) << focused().name;
            EXPECT_TRUE(app.quit());
        }
    }
}

TEST_F(WithScreenReader, ALineStepIntoATableEntersItAsATableAndItsCellOnceWhateverTheBookWasWrittenIn) {
    const auto [word, chapter] = tableOfTwoRows();
    const test::Epub epub{.chapters = {chapter}};
    const auto isTable = [](AtspiAccessible* object) {
        if (describe(object).role != ATSPI_ROLE_TABLE)
            return false;
        const ust::GObjectPtr<AtspiTable> table(atspi_accessible_get_table_iface(object));
        return table && atspi_table_get_n_rows(table.get(), nullptr) == 2;
    };
    const auto inTable = [&](AtspiAccessible* object) {
        ust::GObjectPtr<AtspiAccessible> node(g_object_ref(object));
        while (node && !isTable(node.get()))
            node.reset(atspi_accessible_get_parent(node.get(), nullptr));
        return node != nullptr;
    };
    for (const auto& [name, book] :
         {std::pair{"table.docx", word}, std::pair{"table.epub", epub.files().zipped()},
          std::pair{"table.html", test::xhtmlOf(chapter)}, std::pair{"table.xml", test::dtbookOf("Table", chapter)}}) {
        SCOPED_TRACE(name);
        RunningApp app(folder.write(name, book));
        ASSERT_TRUE(eventually([&] { return focused().name == "Before the table."; }));
        const auto tablesFocused = [&] {
            return std::ranges::count_if(history_, [&](const auto& focus) { return isTable(focus.get()); });
        };
        // The table, and then the cell reached, before the caret: a caret that came into the cell first would have
        // the screen reader read the cell, and read it again with its row and column as the table is told.
        const auto entersAt = [&](const char* key, const std::string& cell) {
            eventually([] { return false; }, 1s);
            history_.clear();
            arrivals_.clear();
            app.press(key);
            EXPECT_TRUE(focusComesTo(cell)) << key << ": " << focused().name;
            EXPECT_EQ(tablesFocused(), 1) << key;
            const auto first =
                std::ranges::find_if(arrivals_, [&](const Arrival& arrival) { return inTable(arrival.object.get()); });
            ASSERT_NE(first, arrivals_.end()) << key;
            EXPECT_TRUE(first->isFocus && isTable(first->object.get()))
                << key << ": " << describe(first->object.get()).name;
            const auto toCell = std::ranges::find_if(
                arrivals_, [&](const Arrival& arrival) { return arrival.isFocus && !isTable(arrival.object.get()); });
            ASSERT_NE(toCell, arrivals_.end()) << key;
            EXPECT_EQ(toCell->caretOffset, -1) << key << ": the caret was in the cell as its focus came";
            EXPECT_TRUE(eventually([&] { return caretLine().starts_with(cell); })) << key << ": " << caretLine();
        };
        entersAt("Down", "Top left");
        // Within the table the caret alone moves, as anywhere else, once the reader has heard the cell.
        eventually([] { return false; }, 1s);
        history_.clear();
        for (const char* cell : {"Top right", "Bottom left", "Bottom right", "After the table."}) {
            eventually([] { return false; }, 1s);
            app.press("Down");
            EXPECT_TRUE(eventually([&] { return caretLine().starts_with(cell); }, 5s)) << cell << ": " << caretLine();
        }
        eventually([] { return false; }, 2s);
        EXPECT_EQ(tablesFocused(), 0);
        // From below, the table is entered at its last cell.
        entersAt("Up", "Bottom right");
        EXPECT_TRUE(app.quit());
    }
}

TEST_F(WithScreenReader, KeysRightAfterAJumpWithinThePageGoOnFromItsPlaceAndOtherKeysNeverWait) {
    std::string chapter = "<h1>Towns</h1><p>See <a href='#part3'>the third part</a> below.</p>";
    std::string contents = "<li><a href='ch1.xhtml'>Towns</a><ol>";
    std::string pages;
    constexpr int parts = 6;
    for (int part = 1; part <= parts; ++part) {
        const std::string n = std::to_string(part);
        chapter += "<h2 id='part" + n + "'>Part " + n + "</h2><p id='first" + n + "'>First of " + n +
                   ".</p><p>Second of " + n + ".</p><p>Third of " + n + ".</p>";
        contents += "<li><a href='ch1.xhtml#part" + n + "'>Part " + n + "</a></li>";
        pages += "<li><a href='ch1.xhtml#first" + n + "'>" + n + "</a></li>";
    }
    const test::Epub epub{.chapters = {chapter}, .contents = contents + "</ol></li>", .pages = pages};
    RunningApp app(folder.write("parts.epub", epub.files().zipped()));
    ASSERT_TRUE(eventually([&] { return focused().name == "Towns"; }));
    eventually([] { return false; }, 1500ms);
    // The page focuses the step's place, and then puts the caret there: a key in between would act on the old place,
    // or be undone. A caret pulled back comes late.
    const auto downsLeadTo = [&](const std::string& line, const std::string& pause) {
        EXPECT_TRUE(eventually([&] { return caretText() == line; }, 5s)) << pause << ": " << caretText();
        eventually([] { return false; }, 1500ms);
        EXPECT_EQ(caretText(), line) << pause;
    };
    int part = 0;
    for (const char* pause : {"0", "0.05", "0.1", "0.2"}) {
        const std::string n = std::to_string(++part);
        test::outputOf({"xdotool", "key", "ctrl+Down", "sleep", pause, "key", "Down", "Down"});
        downsLeadTo("Second of " + n + ".", pause);
    }
    // With the place in order, a key goes to the page at once.
    app.press("ctrl+Down");
    ASSERT_TRUE(eventually([&] { return caretText() == "Part 5"; }, 5s)) << caretText();
    eventually([] { return false; }, 300ms);
    const auto pressed = std::chrono::steady_clock::now();
    app.press("Down");
    ASSERT_TRUE(eventually([&] { return caretText() == "First of 5."; }, 5s)) << caretText();
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, 1s);
    // A place chosen in a window over the page is put in order once the keys are back.
    for (const auto& [page, pause] : {std::pair{"6", "0"}, {"2", "0.1"}}) {
        app.press("ctrl+g");
        ASSERT_TRUE(eventually([&] { return focused().name == "Go to Page"; }));
        app.type(page);
        app.press("Return");
        ASSERT_TRUE(eventually([&] { return describe(activations_.back().get()).role == ATSPI_ROLE_FRAME; }));
        test::outputOf({"xdotool", "sleep", pause, "key", "Down", "Down"});
        downsLeadTo("Third of " + std::string(page) + ".", pause);
    }
    // A link followed within the page.
    for (const char* pause : {"0", "0.1"}) {
        ASSERT_TRUE(putCaretOnFirstLink(app));
        eventually([] { return false; }, 1500ms);
        test::outputOf({"xdotool", "key", "Return", "sleep", pause, "key", "Down", "Down"});
        downsLeadTo("Second of 3.", pause);
    }
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, AKeyRightAfterTheCaretEntersATableIsNotUndoneAsTheTableIsTold) {
    // The first keys follow each other as closely as the keyboard can send them.
    const std::vector<std::string> pauses = {"", "0", "0.01", "0.2", "0.3", "0.45"};
    std::string chapter;
    for (std::size_t table = 0; table < pauses.size(); ++table) {
        const std::string n = std::to_string(table + 1);
        chapter += "<p>Before " + n + ".</p><table><tr><td>Left " + n + "</td><td>Right " + n + "</td></tr></table>";
    }
    const test::Epub epub{.chapters = {chapter + "<p>After.</p>"}};
    RunningApp app(folder.write("tables.epub", epub.files().zipped()));
    ASSERT_TRUE(eventually([&] { return focused().name == "Before 1."; }));
    for (std::size_t table = 0; table < pauses.size(); ++table) {
        const std::string right = "Right " + std::to_string(table + 1);
        eventually([] { return false; }, 1500ms);
        // The table takes the focus as the step comes, and then its cell.
        if (pauses[table].empty())
            test::outputOf({"xdotool", "key", "--delay", "0", "Down", "Down"});
        else
            test::outputOf({"xdotool", "key", "Down", "sleep", pauses[table], "key", "Down"});
        EXPECT_TRUE(eventually([&] { return caretLine().starts_with(right); }, 5s)) << pauses[table] << caretLine();
        eventually([] { return false; }, 1500ms);
        EXPECT_TRUE(caretLine().starts_with(right)) << pauses[table] << ": " << caretLine();
        app.press("Down");
        ASSERT_TRUE(eventually([&] { return caretLine().starts_with("Before") || caretLine() == "After."; }, 5s));
    }
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, TheObjectsOfAParagraphKeepTheirPlacesInItsLinesWhereverTheSentenceWithTheFocusWas) {
    RunningApp app(folder.write(
        "links.epub",
        epubWithPicture({"<h1>Links</h1><p>The first sentence is here. <a href='https://example.org/'>A web link</a> "
                         "follows it. The second sentence is here. <img src='picture.png' alt='A black square'/> The "
                         "third sentence is next to <a href='#end'>the last link</a>.</p><p id='end'>The end.</p>"})));
    ASSERT_TRUE(eventually([&] { return focused().name == "Links"; }));
    // A screen reader splits a line at each U+FFFC and takes the object there by its index among the paragraph's
    // children: each child stands for one, in order. A sentence that had the focus has no place of its own in the
    // text, and shifted the link, the picture and the last link onto the wrong objects.
    const auto objects = [&] {
        std::vector<std::string> found;
        const ust::GObjectPtr<AtspiAccessible> link(findInPage(app, ATSPI_ROLE_LINK));
        const ust::GObjectPtr<AtspiAccessible> paragraph(link ? atspi_accessible_get_parent(link.get(), nullptr)
                                                              : nullptr);
        const ust::GObjectPtr<AtspiText> text(paragraph ? atspi_accessible_get_text_iface(paragraph.get()) : nullptr);
        if (!text)
            return found;
        const std::string all = ust::takeString(atspi_text_get_text(text.get(), 0, -1, nullptr));
        for (std::size_t at = all.find("\uFFFC"); at != std::string::npos; at = all.find("\uFFFC", at + 1))
            found.emplace_back("\uFFFC");
        for (int index = 0, count = atspi_accessible_get_child_count(paragraph.get(), nullptr); index < count;
             ++index) {
            const ust::GObjectPtr<AtspiAccessible> child(
                atspi_accessible_get_child_at_index(paragraph.get(), index, nullptr));
            found.push_back(ust::takeString(atspi_accessible_get_role_name(child.get(), nullptr)) + ": " +
                            describe(child.get()).name);
        }
        return found;
    };
    const std::vector<std::string> inPlace{
        "\uFFFC", "\uFFFC", "\uFFFC", "link: A web link", "image: A black square", "link: the last link"};
    ASSERT_EQ(objects(), inPlace);
    for (const char* words : {"first", "second", "third"}) {
        app.press("ctrl+f");
        ASSERT_TRUE(eventually([&] { return app.activeWindow() == "Search"; }));
        app.type(words);
        app.press("Return");
        ASSERT_TRUE(app.comesToShow("Places found: 1"));
        app.press("Return");
        ASSERT_TRUE(eventually([&] { return focused().role == ATSPI_ROLE_LIST_ITEM; }, 5s)) << words;
        eventually([] { return false; }, 1s);
        // As the screen reader reads the line that the caret comes to, and later.
        for (const char* key : {"Down", "Up"}) {
            const int caretMoves = caretMoves_;
            app.press(key);
            ASSERT_TRUE(eventually([&] { return caretMoves_ > caretMoves; }, 3s)) << words << ": " << key;
            EXPECT_EQ(objects(), inPlace) << words << ": " << key;
            eventually([] { return false; }, 1s);
            EXPECT_EQ(objects(), inPlace) << words << ": " << key;
        }
    }
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, APlaceFoundIsReadFromTheStartOfItsSentenceWhereThatBeganBeforeAnEmphasis) {
    test::Epub epub{.chapters = {"<h1>Milk</h1><p>Say <em>Bessie</em> came home with the milk pail.</p>"}};
    RunningApp app(folder.write("milk.epub", epub.files().zipped()));
    ASSERT_TRUE(eventually([&] { return focused().name == "Milk"; })) << focused().name;
    app.press("ctrl+f");
    ASSERT_TRUE(eventually([&] { return app.activeWindow() == "Search"; }));
    app.type("came home");
    app.press("Return");
    ASSERT_TRUE(app.comesToShow("Places found: 1"));
    // The row that the list shows, which the screen reader reads.
    const auto row = [&] {
        const ust::GObjectPtr<AtspiAccessible> cell(find(app, ATSPI_ROLE_TABLE_CELL));
        return cell ? describe(cell.get()).name : "";
    };
    EXPECT_TRUE(eventually([&] { return row().starts_with("Say Bessie came home with the milk pail."); })) << row();
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, ALinkActedOnByTheScreenReaderIsOpenedByTheProgramAndNotByThePage) {
    const test::HttpServer server;
    const std::string address = server.url("/news.html");
    const test::DesktopEntries applications;
    applications.add("browser", "Browser", "x-scheme-handler/http", applications.viewer());
    applications.makeDefault("browser", "x-scheme-handler/http");
    const test::Epub epub{.chapters = {"<h1>News</h1><p>Read <a href='" + address + "'>the news</a> today.</p>"}};
    RunningApp app(folder.write("news.epub", epub.files().zipped()));
    ASSERT_TRUE(eventually([&] { return focused().name == "News"; })) << focused().name;
    // As a screen reader's list of links does with the link chosen there.
    const ust::GObjectPtr<AtspiAccessible> link(findInPage(app, ATSPI_ROLE_LINK));
    const ust::GObjectPtr<AtspiAction> action(link ? atspi_accessible_get_action_iface(link.get()) : nullptr);
    ASSERT_TRUE(action && atspi_action_do_action(action.get(), 0, nullptr));
    EXPECT_TRUE(eventually([&] { return applications.opened() == address; }, 5s)) << applications.opened();
    // The page itself goes nowhere: it asks nothing of the address, and the book stays.
    eventually([] { return false; }, 1s);
    test::syncWithServers();
    EXPECT_TRUE(server.requests().empty());
    const ust::GObjectPtr<AtspiAccessible> still(findInPage(app, ATSPI_ROLE_LINK));
    EXPECT_EQ(still ? describe(still.get()).name : "", "the news");
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, ALinkIsNamedByItsWordsItsPictureItsAddressOrWhereItLeads) {
    test::Epub epub{.chapters = {"<h1>Links</h1><p>Read <a href='ch2.xhtml'>Chapter two</a> next.</p>"
                                 "<p>Out <a href='https://example.org/'>A web link</a> follows it.</p>"
                                 "<p>A picture <a href='ch2.xhtml'><img src='picture.png' alt='A black square'/></a> "
                                 "ends here.</p><p>At the end <a href='ch2.xhtml'><img src='picture.png' alt='A grey "
                                 "square'/></a><br/>Next line.</p>"
                                 "<p>Bare: <a href='https://example.org/shop/bare.html?at=1'><img src='picture.png' "
                                 "alt=''/></a> then words.</p>"
                                 "<p>Rivers<a href='#n1' epub:type='noteref'>1</a> run south.</p>"
                                 "<p>An empty <a href='#n1'></a>link here.</p>"
                                 "<p>Then <a href='#n1'><em>Two</em> words</a> after.</p>"
                                 "<p id='n1'>The note.</p>",
                                 "<h1>Chapter two</h1>"},
                    .manifest = "<item id='picture' href='picture.png' media-type='image/png'/>"};
    test::BookFiles files = epub.files();
    files["OEBPS/picture.png"] = test::blackPng(40, 40);
    // A Word document's links hold runs in several formats, or a picture alone, which its description or its title
    // names, or one that neither names, which the last part of its address does, or the bookmark it leads to.
    const struct {
        std::string book;
        std::string first;
        std::vector<std::string> named;
        std::vector<std::string> byAddress;
        /// Where each link leads, which a list of links shows: the file and the place within the book, or the address
        /// outside it.
        std::vector<std::string> addresses;
        /// Where the last link leads.
        std::string reached;
        /// Whether no part of the book follows the page.
        bool endsTheBook;
    } books[] = {
        {folder.write("links.epub", files.zipped()),
         "Links",
         {"Chapter two", "A web link", "A black square", "A grey square", "bare.html", "1", "The note.", "Two words"},
         {"bare.html", "The note."},
         {"ch2.xhtml", "https://example.org/", "ch2.xhtml", "ch2.xhtml", "https://example.org/shop/bare.html?at=1",
          "ch1.xhtml#n1", "ch1.xhtml#n1", "ch1.xhtml#n1"},
         "The note.",
         false},
        {(test::sourceFolder() / "tests/engine/office/links/links.docx").string(),
         "Before link Read the reader\u2019s guide after.",
         {"Read the reader\u2019s guide", "Map of the bay", "Logo of the library", "bare", "See the map here",
          "the top", "top"},
         {"bare", "top"},
         {"https://example.org/guide", "https://example.org/map", "https://example.org/logo",
          "https://example.org/bare", "https://example.org/both", "#top", "#top"},
         "The end.",
         true},
    };
    for (const auto& [book, first, named, byAddress, addresses, reached, endsTheBook] : books) {
        SCOPED_TRACE(book);
        RunningApp app(book);
        ASSERT_TRUE(eventually([&] { return focused().name == first; })) << focused().name;
        // Each link is one object named by what it holds, without the icon that tells links apart: no image of its own,
        // and none left as a blank object in its paragraph's text.
        std::vector<std::string> leadTo;
        const auto links = [&] {
            std::vector<std::string> found;
            leadTo.clear();
            const ust::GObjectPtr<AtspiAccessible> page(pageBlocks(app));
            for (int index = 0, count = page ? atspi_accessible_get_child_count(page.get(), nullptr) : 0; index < count;
                 ++index) {
                const ust::GObjectPtr<AtspiAccessible> paragraph(
                    atspi_accessible_get_child_at_index(page.get(), index, nullptr));
                if (describe(paragraph.get()).role != ATSPI_ROLE_PARAGRAPH)
                    continue;
                const ust::GObjectPtr<AtspiText> text(atspi_accessible_get_text_iface(paragraph.get()));
                const std::string all = text ? ust::takeString(atspi_text_get_text(text.get(), 0, -1, nullptr)) : "";
                int objects = 0;
                for (std::size_t at = all.find("\uFFFC"); at != std::string::npos; at = all.find("\uFFFC", at + 1))
                    ++objects;
                const int children = atspi_accessible_get_child_count(paragraph.get(), nullptr);
                if (objects != children)
                    found.push_back("a blank object in: " + all);
                // A screen reader reads a bare line end after an object as the letter at the caret.
                if (all.find("\uFFFC\n") != std::string::npos)
                    found.push_back("a bare line end after an object in: " + all);
                // The words where the reading stands are an object of their own, which holds the links among them.
                const std::function<void(AtspiAccessible*)> collect = [&](AtspiAccessible* within) {
                    for (int child = 0, count = atspi_accessible_get_child_count(within, nullptr); child < count;
                         ++child) {
                        const ust::GObjectPtr<AtspiAccessible> object(
                            atspi_accessible_get_child_at_index(within, child, nullptr));
                        if (describe(object.get()).role != ATSPI_ROLE_LINK) {
                            collect(object.get());
                            continue;
                        }
                        const std::string name = describe(object.get()).name;
                        found.push_back(name);
                        if (atspi_accessible_get_child_count(object.get(), nullptr) > 0)
                            found.push_back("an object within " + name);
                        // Reading the line, a screen reader reads the link's own text, and the name where that is
                        // empty: the words that follow would be heard twice. It reads it at the link's place in its
                        // paragraph, where a text shorter than that gives what lies past its end, a stray letter.
                        // Its list of links reads the whole of that text, which goes on past the silent room with
                        // the link's name.
                        const ust::GObjectPtr<AtspiText> own(atspi_accessible_get_text_iface(object.get()));
                        const ust::GObjectPtr<AtspiHyperlink> place(atspi_accessible_get_hyperlink(object.get()));
                        leadTo.push_back(place ? ust::takeString(atspi_hyperlink_get_uri(place.get(), 0, nullptr))
                                               : "");
                        const std::string text =
                            own ? ust::takeString(atspi_text_get_text(own.get(), 0, -1, nullptr)) : "";
                        const std::size_t heard = text.find_first_not_of("\u2060\u200B");
                        const std::string listed = heard == std::string::npos ? "" : text.substr(heard);
                        if (text.empty() || heard == 0)
                            found.push_back("no silent text within " + name);
                        else if (listed != name)
                            found.push_back("in a list of links: '" + listed + "' for " + name);
                        const int start = place ? atspi_hyperlink_get_start_index(place.get(), nullptr) : -1;
                        const int end = place ? atspi_hyperlink_get_end_index(place.get(), nullptr) : -1;
                        if (!own || ust::takeString(atspi_text_get_text(own.get(), start, end, nullptr)) != "\u2060")
                            found.push_back("no silent text at the place of " + name);
                        // Nor its name, then: one that nothing after it names has its name read next in the line.
                        const ust::GObjectPtr<AtspiText> line(atspi_accessible_get_text_iface(within));
                        const std::string next =
                            line ? ust::takeString(atspi_text_get_text(line.get(), end, -1, nullptr)) : "";
                        if (std::ranges::count(byAddress, name) > 0 && !next.starts_with(name + ' '))
                            found.push_back("not heard in its line: " + name);
                    }
                };
                collect(paragraph.get());
            }
            return found;
        };
        eventually([&] { return links() == named; });
        EXPECT_EQ(links(), named);
        std::vector<std::string> expected;
        for (const std::string& address : addresses)
            expected.push_back(address.starts_with("https:") ? address : "lumenquill://resources/" + address);
        EXPECT_EQ(leadTo, expected);
        // The keys that step from link to link stop at each of them, named, and at no other. The object that has the
        // focus stays until the focus has left it, also where it holds the link, as the words where the reading
        // stands may: a screen reader that hears of a focus just after its own has gone says nothing of it.
        for (const std::string& link : named) {
            focusesGone_ = 0;
            app.press("ctrl+Tab");
            EXPECT_TRUE(eventually(
                [&] {
                    return focused() == Node{ATSPI_ROLE_LINK, link, true};
                },
                5s))
                << link << ": " << focused().name;
            EXPECT_EQ(focusesGone_, 0) << link;
            // The caret that comes with the focus selects nothing of the link's silent text, which the next step of
            // the caret would have the screen reader say was unselected before the line it reaches.
            const ust::GObjectPtr<AtspiText> own(atspi_accessible_get_text_iface(focusedObject()));
            EXPECT_TRUE(eventually([&] { return own && atspi_text_get_n_selections(own.get(), nullptr) == 0; }, 1s))
                << link;
            // Nor does any object that holds the new focus go, as the sentence that a link stands in may: the screen
            // reader, which has the link's parents from the page it read, finds the link in no application.
            eventually([] { return false; }, 1s);
            EXPECT_TRUE(heldByLiveObjects(focusedObject())) << link;
        }
        // Return on the last goes where it leads, and from there the link is the stop before.
        eventually([] { return false; }, 1s);
        app.press("Return");
        EXPECT_TRUE(eventually([&] { return textFromCaret().starts_with(reached); }, 5s)) << textFromCaret();
        eventually([] { return false; }, 1s);
        app.press("ctrl+shift+Tab");
        EXPECT_TRUE(eventually(
            [&] {
                return focused() == Node{ATSPI_ROLE_LINK, named.back(), true};
            },
            5s))
            << focused().name;
        // On to the button that goes on to the next part of the book, or, in a document of one part, nowhere.
        app.press("ctrl+Tab");
        if (endsTheBook) {
            EXPECT_TRUE(eventually([&] { return announcement(app) == "No next link"; }, 5s)) << announcement(app);
            EXPECT_EQ(focused(), (Node{ATSPI_ROLE_LINK, named.back(), true}));
        } else {
            EXPECT_TRUE(eventually([&] { return focused().role == ATSPI_ROLE_PUSH_BUTTON; }, 5s)) << focused().name;
        }
        EXPECT_TRUE(app.quit());
    }
}

TEST_F(WithScreenReader, TheCaretStepsOverTheNameThatFollowsALinkNamedOnlyByItsAddress) {
    RunningApp app((test::sourceFolder() / "tests/engine/office/links/links.docx").string());
    ASSERT_TRUE(eventually([&] { return !focused().name.empty(); })) << focused().name;
    for (int lines = 0; lines < 12 && !caretLine().starts_with("Bare:"); ++lines) {
        const int caretMoves = caretMoves_;
        app.press("Down");
        ASSERT_TRUE(eventually([&] { return caretMoves_ > caretMoves; }, 5s)) << caretLine();
        eventually([] { return false; }, 300ms);
    }
    ASSERT_TRUE(caretLine().starts_with("Bare:")) << caretLine();
    const ust::GObjectPtr<AtspiText> text(caretObject() ? atspi_accessible_get_text_iface(caretObject()) : nullptr);
    ASSERT_TRUE(text);
    // The name follows the link's object, unseen, so that a screen reader reads it in the line.
    const std::string line = ust::takeString(atspi_text_get_text(text.get(), 0, -1, nullptr));
    const std::size_t link = line.find("\uFFFC");
    ASSERT_EQ(line.substr(0, link + 8), "Bare: \uFFFCbare ");
    const long nameStart = g_utf8_strlen(line.c_str(), static_cast<gssize>(link)) + 1;
    const long nameEnd = nameStart + 5;
    // Letter by letter to the next line and back: the caret goes past the name, and no place of it lies within.
    std::vector<int> places;
    for (const char* key : {"Right", "Left"}) {
        for (int step = 0; step < 14; ++step) {
            const int before = atspi_text_get_caret_offset(text.get(), nullptr);
            app.press(key);
            eventually([&] { return atspi_text_get_caret_offset(text.get(), nullptr) != before; }, 1s);
            eventually([] { return false; }, 200ms);
            places.push_back(atspi_text_get_caret_offset(text.get(), nullptr));
        }
    }
    EXPECT_THAT(places, testing::Each(testing::AnyOf(testing::Le(nameStart), testing::Ge(nameEnd))));
    EXPECT_THAT(places, testing::Contains(testing::Gt(nameEnd)));
    // Nor does it rest at the end of the line past the name, where only the break that ends it is read: from the link
    // the next letter is the next line's first.
    const std::size_t lineEnd = line.find("\u2060\n", link);
    ASSERT_NE(lineEnd, std::string::npos) << line;
    EXPECT_THAT(places, testing::Not(testing::Contains(g_utf8_strlen(line.c_str(), static_cast<gssize>(lineEnd)) + 1)));
    // From the sentences that the ends of the page read, which hide the link within the first while the focus comes,
    // the screen reader finds that link in its application.
    for (const char* key : {"ctrl+Home", "ctrl+End", "ctrl+Home"}) {
        app.press(key);
        eventually([] { return false; }, 2500ms);
    }
    EXPECT_TRUE(ctrlTabComesToTheGuide(app)) << focused().name;
    EXPECT_TRUE(heldByLiveObjects(focusedObject()));
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, TheLinkInTheSentenceWithTheFocusIsBackForTheScreenReadersOwnKeysOnceTheFocusIsHeard) {
    const std::string first = "Before link Read the reader\u2019s guide after.";
    const std::string link = "Read the reader\u2019s guide";
    RunningApp app((test::sourceFolder() / "tests/engine/office/links/links.docx").string());
    ASSERT_TRUE(focusComesTo(first)) << focused().name;
    eventually([] { return false; }, 1s);
    const auto linkIsInPage = [&] { return std::ranges::count(namesInPage(app, ATSPI_ROLE_LINK), link) == 1; };
    app.press("ctrl+End");
    ASSERT_TRUE(focusComesTo("The end.")) << focused().name;
    eventually([] { return false; }, 1s);
    app.press("ctrl+Home");
    ASSERT_TRUE(focusComesTo(first)) << focused().name;
    // The sentence is heard whole, as an item that holds no object of its own; and well before a reader's next key, as
    // the screen reader's key for the next link or its list of links, the link is among the page's objects again.
    EXPECT_EQ(atspi_accessible_get_child_count(focusedObject(), nullptr), 0);
    const auto heard = std::chrono::steady_clock::now();
    EXPECT_TRUE(eventually(linkIsInPage, 2s));
    EXPECT_LT(std::chrono::steady_clock::now() - heard, 800ms);
    EXPECT_EQ(focused(), (Node{ATSPI_ROLE_LIST_ITEM, first, true}));
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, CtrlTabPastTheLastLinkSaysSoAndStaysWhereItWas) {
    RunningApp app((test::sourceFolder() / "tests/engine/office/links/links.docx").string());
    ASSERT_TRUE(focusComesTo("Before link Read the reader\u2019s guide after.")) << focused().name;
    eventually([] { return false; }, 1s);
    // From the last sentence no link follows, and from the first, which holds the first link, none comes before: the
    // key does not go round to the other end of the page.
    const struct {
        const char* place;
        const char* sentence;
        const char* key;
        const char* said;
    } ends[] = {{"ctrl+End", "The end.", "ctrl+Tab", "No next link"},
                {"ctrl+Home", "Before link Read the reader\u2019s guide after.", "ctrl+shift+Tab", "No previous link"}};
    for (const auto& [place, sentence, key, said] : ends) {
        app.press(place);
        ASSERT_TRUE(focusComesTo(sentence)) << place << ": " << focused().name;
        eventually([] { return false; }, 1s);
        app.press(key);
        EXPECT_TRUE(eventually([&] { return announcement(app) == said; }, 5s)) << key << ": " << announcement(app);
        EXPECT_EQ(focused(), (Node{ATSPI_ROLE_LIST_ITEM, sentence, true})) << key;
    }
    // A link that is there is still reached, and from it the next.
    EXPECT_TRUE(ctrlTabComesToTheGuide(app)) << focused().name;
    app.press("ctrl+Tab");
    EXPECT_TRUE(eventually(
        [&] {
            return focused() == Node{ATSPI_ROLE_LINK, "Map of the bay", true};
        },
        5s))
        << focused().name;
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, CtrlTabStepsOnFromTheCaretToALinkThatTheScreenReaderFindsInItsApplication) {
    RunningApp app((test::sourceFolder() / "tests/engine/office/links/links.docx").string());
    ASSERT_TRUE(eventually([&] { return focused().name == "Before link Read the reader\u2019s guide after."; }))
        << focused().name;
    // As a screen reader learns the page: each link with the objects that hold it, the sentence with the focus among
    // them, which keeps no role once the caret moves on.
    ASSERT_FALSE(namesInPage(app, ATSPI_ROLE_LINK).empty());
    // The caret goes down to the line after a picture that only its address names; the focus stays where it was.
    for (int lines = 0; lines < 12 && caretLine() != "then words."; ++lines) {
        const int caretMoves = caretMoves_;
        app.press("Down");
        ASSERT_TRUE(eventually([&] { return caretMoves_ > caretMoves; }, 5s)) << caretLine();
        eventually([] { return false; }, 300ms);
    }
    ASSERT_EQ(caretLine(), "then words.");
    // From there the links go on after the caret and back before it; the first, whose sentence has given back the
    // role that it held, is still found where it stands.
    const std::pair<const char*, const char*> steps[] = {{"ctrl+Tab", "See the map here"},
                                                         {"ctrl+shift+Tab", "bare"},
                                                         {"ctrl+shift+Tab", "Logo of the library"},
                                                         {"ctrl+shift+Tab", "Map of the bay"},
                                                         {"ctrl+shift+Tab", "Read the reader\u2019s guide"}};
    for (const auto& [key, link] : steps) {
        app.press(key);
        EXPECT_TRUE(eventually(
            [&] {
                return focused() == Node{ATSPI_ROLE_LINK, link, true};
            },
            5s))
            << key << " to " << link << ": " << focused().name;
        EXPECT_TRUE(heldByLiveObjects(focusedObject())) << link;
    }
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, EveryLineStepPastALinksPlaceIsHeardInItsLineAndCtrlTabGoesOnFromIt) {
    // The same words before each link put the links one below the other.
    const test::Epub epub{.chapters = {"<h1>Links</h1><p>Going far and wide, on and on.</p>"
                                       "<p>Go <a href='https://example.org/one'>one</a> on.</p>"
                                       "<p>Go <a href='https://example.org/two'>two</a> on.</p>"
                                       "<p>Go <a href='https://example.org/three'>three</a> on.</p><p>The end.</p>"
                                       "<p>Last <a href='https://example.org/four'>four</a> here.</p>"}};
    RunningApp app(folder.write("links.epub", epub.files().zipped()));
    ASSERT_TRUE(eventually([&] { return focused().name == "Links"; })) << focused().name;
    eventually([] { return false; }, 1s);
    const auto paragraph = [&](const std::string& start) -> ust::GObjectPtr<AtspiAccessible> {
        const ust::GObjectPtr<AtspiAccessible> page(pageBlocks(app));
        for (int index = 0, count = page ? atspi_accessible_get_child_count(page.get(), nullptr) : 0; index < count;
             ++index) {
            ust::GObjectPtr<AtspiAccessible> child(atspi_accessible_get_child_at_index(page.get(), index, nullptr));
            const ust::GObjectPtr<AtspiText> text(child ? atspi_accessible_get_text_iface(child.get()) : nullptr);
            if (text && ust::takeString(atspi_text_get_text(text.get(), 0, -1, nullptr)).starts_with(start))
                return child;
        }
        return nullptr;
    };
    // A step is heard where the caret moves, and in the line of the paragraph: on a link's own silent text, a screen
    // reader would read that alone.
    const auto stepReaches = [&](const char* key, const std::string& words) {
        const int caretMoves = caretMoves_;
        app.press(key);
        EXPECT_TRUE(eventually([&] { return caretMoves_ > caretMoves; }, 3s)) << key << " to " << words;
        eventually([] { return false; }, 1s);
        EXPECT_NE(describe(caretObject()).role, ATSPI_ROLE_LINK) << key << " to " << words;
        EXPECT_THAT(caretLine(), testing::HasSubstr(words)) << key;
    };
    app.press("ctrl+Tab");
    ASSERT_TRUE(eventually([&] { return focused() == Node{ATSPI_ROLE_LINK, "one", true}; }, 5s)) << focused().name;
    eventually([] { return false; }, 1s);
    // From the link, the caret goes down and up at the links' place, where it comes to each of the others.
    for (const auto& [key, words] : {std::pair{"Down", "two on."},
                                     {"Down", "three on."},
                                     {"Up", "two on."},
                                     {"Down", "three on."},
                                     {"Down", "The end."}})
        stepReaches(key, words);
    // Ctrl+Tab goes on from the line that the caret reached, not from the link that had the focus.
    app.press("ctrl+Tab");
    EXPECT_TRUE(eventually([&] { return focused() == Node{ATSPI_ROLE_LINK, "four", true}; }, 5s)) << focused().name;
    // Also where the place that a step comes to is a link's icon.
    const ust::GObjectPtr<AtspiAccessible> above(paragraph("Going"));
    const ust::GObjectPtr<AtspiAccessible> below(paragraph("Go "));
    const ust::GObjectPtr<AtspiAccessible> link(below ? atspi_accessible_get_child_at_index(below.get(), 0, nullptr)
                                                      : nullptr);
    const ust::GObjectPtr<AtspiText> text(above ? atspi_accessible_get_text_iface(above.get()) : nullptr);
    const ust::GObjectPtr<AtspiComponent> component(link ? atspi_accessible_get_component_iface(link.get()) : nullptr);
    ASSERT_TRUE(text && component);
    const ust::Owned<AtspiRect, g_free> box(
        atspi_component_get_extents(component.get(), ATSPI_COORD_TYPE_SCREEN, nullptr));
    // The icon takes all but the left of the link's box, whose text is silent and takes no room.
    int overIcon = -1;
    for (int offset = 0, count = atspi_text_get_character_count(text.get(), nullptr); offset < count; ++offset) {
        const ust::Owned<AtspiRect, g_free> letter(
            atspi_text_get_character_extents(text.get(), offset, ATSPI_COORD_TYPE_SCREEN, nullptr));
        if (letter && letter->x > box->x + box->width / 4 && letter->x < box->x + box->width - 1) {
            overIcon = offset;
            break;
        }
    }
    ASSERT_GE(overIcon, 0) << box->x << "+" << box->width;
    ASSERT_TRUE(atspi_text_set_caret_offset(text.get(), overIcon, nullptr));
    ASSERT_TRUE(eventually([&] { return caretObject() && caretLine().starts_with("Going"); }, 3s)) << caretLine();
    eventually([] { return false; }, 1s);
    stepReaches("Down", "one on.");
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, TheLineStepsFromTheButtonThatEndsACoverPageReadTheCoverAndGoOnToTheNextPart) {
    RunningApp app(coverBook("cover.epub", "<h1>The First Chapter</h1><p>It begins here.</p>"));
    ASSERT_TRUE(continueTakesTheFocus(app)) << focused().name;
    const Node button{ATSPI_ROLE_PUSH_BUTTON, continueButton, true};
    // Up reads the cover by its description, and Down from the button goes on as the button does.
    app.press("Up");
    EXPECT_TRUE(eventually([&] { return focused().name == "A black cover"; }, 5s)) << focused().name;
    eventually([] { return false; }, 1s);
    app.press("ctrl+Tab");
    ASSERT_TRUE(eventually([&] { return focused() == button; }, 5s)) << focused().name;
    eventually([] { return false; }, 1s);
    // Also once Ctrl+End, which finds the page's last place there, has put the focus on it again.
    app.press("ctrl+End");
    eventually([] { return false; }, 1s);
    app.press("Down");
    EXPECT_TRUE(eventually([&] { return focused().name == "The First Chapter"; }, 5s)) << focused().name;
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, DownFromTheLastLineOfAPartComesToItsButtonByTheButtonsNameAndGoesOnFromIt) {
    const test::Epub epub{
        .chapters = {"<h1>Opening</h1><p>The first part ends here.</p>", "<h1>Next</h1><p>Another chapter.</p>"}};
    RunningApp app(folder.write("parts.epub", epub.files().zipped()));
    ASSERT_TRUE(eventually([&] { return focused().name == "Opening"; })) << focused().name;
    eventually([] { return false; }, 1s);
    // The last sentence, the rule below it, and the button, which the caret alone would bring only its words of.
    const Node button{ATSPI_ROLE_PUSH_BUTTON, continueButton, true};
    for (int line = 0; line < 4 && focused() != button; ++line) {
        app.press("Down");
        eventually([&] { return focused() == button; }, 1500ms);
    }
    EXPECT_EQ(focused(), button) << focused().name;
    // The reading position is the last words before it, from which playing goes on.
    eventually([] { return false; }, 1s);
    app.press("Down");
    EXPECT_TRUE(eventually([&] { return focused().name == "Next"; }, 5s)) << focused().name;
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, APictureThatAPageBeginsWithIsHeardOnceAndTheNextLineGoesOnFromIt) {
    RunningApp app(coverBook("title page.epub",
                             "<div><img src='logo.png' alt='A logo'/></div><h1>The Title</h1><p>By someone.</p>"));
    ASSERT_TRUE(continueTakesTheFocus(app)) << focused().name;
    arrivals_.clear();
    app.press("Down");
    ASSERT_TRUE(eventually([&] { return focused().name == "A logo"; }, 10s)) << focused().name;
    // A caret that came after the picture's focus would stand in the picture's line, which the screen reader would
    // read after the picture, with the joiner that holds the caret there: the picture said two more times.
    eventually([] { return false; }, 1500ms);
    const auto told = std::ranges::find_if(
        arrivals_, [&](const Arrival& arrival) { return arrival.isFocus && arrival.object.get() == focusedObject(); });
    ASSERT_NE(told, arrivals_.end());
    EXPECT_EQ(arrivals_.end() - told, 1) << "the caret moved after the focus";
    app.press("Down");
    EXPECT_TRUE(eventually([&] { return caretText() == "The Title"; }, 5s)) << caretText();
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, CtrlHomeAndCtrlEndAreHeardWhereverTheFocusAndTheCaretStood) {
    RunningApp app(coverBook("cover.epub", "<h1>The First Chapter</h1><p>It begins here.</p>"));
    ASSERT_TRUE(continueTakesTheFocus(app)) << focused().name;
    // A screen reader says nothing of a focus on the object that it stands on, by its focus or by the caret that it
    // last heard of: the button that the page's last place is takes the focus as a new object, from the button itself
    // and from the cover, where the caret that it last heard of is still in the button.
    for (const auto& [key, name] :
         {std::pair{"ctrl+End", continueButton}, {"ctrl+Home", "A black cover"}, {"ctrl+End", continueButton}}) {
        const ust::GObjectPtr<AtspiAccessible> standsOn(g_object_ref(focusedObject()));
        const ust::GObjectPtr<AtspiAccessible> caretIn(caretObject() ? g_object_ref(caretObject()) : nullptr);
        history_.clear();
        app.press(key);
        EXPECT_TRUE(eventually(
            [&] {
                return !history_.empty() && focused().name == name && focusedObject() != standsOn.get() &&
                       focusedObject() != caretIn.get();
            },
            5s))
            << key << ": " << focused().name;
        eventually([] { return false; }, 1s);
    }
    // The button is still the one that goes on.
    app.press("Down");
    EXPECT_TRUE(eventually([&] { return focused().name == "The First Chapter"; }, 5s)) << focused().name;
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, PlayingFromTheButtonThatEndsAPageGoesOnFromThePagesLastSentence) {
    // As a title page does, the part ends with a picture, which has no words to read on from.
    const test::Epub epub{.chapters = {"<h1>Opening</h1><p>An early line.</p><p>The first part ends here.</p>"
                                       "<div><img src='logo.png' alt='A logo'/></div>",
                                       "<h1>Next</h1><p>Another chapter.</p>"},
                          .manifest = "<item id='logo' href='logo.png' media-type='image/png'/>"};
    test::BookFiles files = epub.files();
    files["OEBPS/logo.png"] = test::blackPng(40, 40);
    RunningApp app(folder.write("parts.epub", files.zipped()));
    ASSERT_TRUE(eventually([&] { return focused().name == "Opening"; }));
    eventually([] { return false; }, 1s);
    app.press("ctrl+End");
    ASSERT_TRUE(eventually([&] { return focused().name == continueButton; }, 5s)) << focused().name;
    eventually([] { return false; }, 1s);
    const test::SynthesiserLog log;
    app.press("ctrl+space");
    ASSERT_TRUE(eventually([&] { return !log.texts().empty(); }, 10s));
    EXPECT_NE(log.texts().front().find("The first part ends here."), std::string::npos) << log.texts().front();
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, CtrlHomeAndCtrlEndWhileTheBookPlaysReadOnFromThePagesFirstAndLastSentence) {
    std::string chapter = "<h1>Ends</h1>";
    for (int sentence = 0; sentence < 20; ++sentence)
        chapter += "<p>The middle of the chapter goes on and on for a long while.</p>";
    chapter += "<p>Here the chapter ends at last.</p>";
    const test::Epub epub{.chapters = {chapter, "<h1>Next</h1><p>Another chapter.</p>"}};
    RunningApp app(folder.write("ends.epub", epub.files().zipped()));
    ASSERT_TRUE(eventually([&] { return focused().name == "Ends"; }));
    eventually([] { return false; }, 1s);
    const auto saidFrom = [](const test::SynthesiserLog& log, const std::string& phrase) {
        const std::vector<std::string> texts = log.texts();
        return std::ranges::any_of(texts, [&](const std::string& text) { return text.find(phrase) != text.npos; });
    };
    app.press("ctrl+space");
    ASSERT_TRUE(eventually([&] { return app.player("status") == "Playing"; }));
    // A page learns of the playing a moment late.
    eventually([] { return false; }, 2s);
    // The book reads on from the place that the key goes to, and plays on; the page's last place is its last
    // sentence, not the button that goes on, which the book does not read.
    for (const auto& [key, sentence] :
         {std::pair{"ctrl+Home", "Ends"}, {"ctrl+End", "Here the chapter ends at last."}}) {
        const test::SynthesiserLog log;
        app.press(key);
        EXPECT_TRUE(eventually([&] { return saidFrom(log, sentence); }, 10s)) << key;
        EXPECT_EQ(app.player("status"), "Playing") << key;
        eventually([] { return false; }, 2s);
    }
    EXPECT_TRUE(app.quit());
}

/// Each key as a screen reader hears it, to echo it: a press told twice is echoed twice.
class KeysHeard {
public:
    KeysHeard() : listener_(atspi_device_listener_new(&KeysHeard::heard, this, nullptr)) {
        // Every combination of Shift, Control and Alt, as a screen reader asks for them.
        for (AtspiKeyMaskType modifiers = 0; modifiers < 16; ++modifiers)
            atspi_register_keystroke_listener(listener_.get(), nullptr, modifiers,
                                              1 << ATSPI_KEY_PRESSED_EVENT | 1 << ATSPI_KEY_RELEASED_EVENT,
                                              ATSPI_KEYLISTENER_NOSYNC, nullptr);
    }

    ~KeysHeard() {
        for (AtspiKeyMaskType modifiers = 0; modifiers < 16; ++modifiers)
            atspi_deregister_keystroke_listener(listener_.get(), nullptr, modifiers,
                                                1 << ATSPI_KEY_PRESSED_EVENT | 1 << ATSPI_KEY_RELEASED_EVENT, nullptr);
    }

    KeysHeard(const KeysHeard&) = delete;
    KeysHeard& operator=(const KeysHeard&) = delete;

    /// The keys pressed, in the order heard.
    std::vector<std::string> take() { return std::exchange(heard_, {}); }

private:
    static gboolean heard(AtspiDeviceEvent* event, void* data) {
        auto* self = static_cast<KeysHeard*>(data);
        if (event->type == ATSPI_KEY_PRESSED_EVENT)
            self->heard_.emplace_back(event->event_string ? event->event_string : "");
        g_boxed_free(ATSPI_TYPE_DEVICE_EVENT, event);
        return false;
    }

    ust::GObjectPtr<AtspiDeviceListener> listener_;
    std::vector<std::string> heard_;
};

TEST_F(WithScreenReader, BooksThatComeToMyBooksLeaveTheRowWithTheFocusInPlace) {
    RunningApp app;
    // The row that the list's focus is on, as a screen reader finds it: the row itself once it has had the focus.
    const auto focusedRow = [&] {
        AtspiAccessible* const focus = focusedObject();
        if (focus && atspi_accessible_get_role(focus, nullptr) == ATSPI_ROLE_TABLE_CELL)
            return ust::GObjectPtr<AtspiAccessible>(g_object_ref(focus));
        const ust::GObjectPtr<AtspiSelection> selection(focus ? atspi_accessible_get_selection_iface(focus) : nullptr);
        return ust::GObjectPtr<AtspiAccessible>(
            selection ? atspi_selection_get_selected_child(selection.get(), 0, nullptr) : nullptr);
    };
    const auto focusIsOn = [&](const std::string& title) {
        return eventually([&] {
            const ust::GObjectPtr<AtspiAccessible> row = focusedRow();
            return row && describe(row.get()).name.starts_with(title + ",");
        });
    };
    ASSERT_TRUE(app.handOver(booksTitled({"Anna", "Bleak House", "Candide", "Dracula"})));
    ASSERT_TRUE(app.comesToShow("4 books added to My Books."));
    // The last one added comes first.
    ASSERT_TRUE(focusIsOn("Dracula"));
    app.press("Down");
    app.press("Down");
    ASSERT_TRUE(focusIsOn("Bleak House"));
    eventually([] { return false; }, 1s);
    const ust::GObjectPtr<AtspiAccessible> before = focusedRow();
    history_.clear();
    ASSERT_TRUE(app.handOver(booksTitled({"Emma", "Fanny Hill"})));
    ASSERT_TRUE(app.comesToShow("2 books added to My Books."));
    ASSERT_TRUE(app.comesToShow("Fanny Hill, "));
    eventually([] { return false; }, 1s);
    // The same object, which a screen reader is on, and nothing else has taken the focus meanwhile.
    EXPECT_EQ(focusedRow().get(), before.get()) << focused().name;
    EXPECT_TRUE(history_.empty()) << describe(history_.front().get()).name;
    EXPECT_TRUE(focusIsOn("Bleak House"));
    app.press("Down");
    EXPECT_TRUE(focusIsOn("Anna"));
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReader, EachKeyOfAChordInTheTextIsHeardOnce) {
    const test::Epub epub{.chapters = {"<h1>Keys</h1><p>One sentence here.</p>"
                                       "<p>Go <a href='https://example.org/one'>one</a> on.</p>"
                                       "<h2>Later</h2><p>The end.</p>"}};
    RunningApp app(folder.write("keys.epub", epub.files().zipped()));
    ASSERT_TRUE(eventually([&] { return focused().name == "Keys"; })) << focused().name;
    eventually([] { return false; }, 1s);
    KeysHeard keys;
    // Chords that the page leaves to the window, and ones that the page takes for its own.
    const std::pair<const char*, std::vector<std::string>> chords[] = {
        {"ctrl+Tab", {"Control_L", "Tab"}},
        {"ctrl+Home", {"Control_L", "Home"}},
        {"ctrl+Down", {"Control_L", "Down"}},
        {"ctrl+space", {"Control_L", "space"}},
        {"ctrl+space", {"Control_L", "space"}},
        {"alt+h", {"Alt_L", "h"}},
        {"Escape", {"Escape"}},
        {"Down", {"Down"}},
    };
    for (const auto& [chord, heard] : chords) {
        app.press(chord);
        // A key handed back by the page comes back after it has been to the page's process.
        eventually([] { return false; }, 1500ms);
        EXPECT_EQ(keys.take(), heard) << chord;
    }
    EXPECT_TRUE(app.quit());
}

/// What Orca itself says: the words that it makes of the tree, where those are what the reader hears.
class WithScreenReaderSpeaking : public WithScreenReader {
protected:
    WithScreenReaderSpeaking() = default;
    /// Orca started later, by the test: see `ScreenReaderVoice`.
    explicit WithScreenReaderSpeaking(test::ScreenReaderVoice::When when) : orcaStarts_(when), orca(when) {}

    void SetUp() override {
        if (orcaStarts_ == test::ScreenReaderVoice::When::Now) {
            ASSERT_EQ(orca.failure(), "");
        }
    }

    /// What Orca said from the `from`th utterance on, as one text with single spaces.
    std::string heardFrom(std::size_t from) const {
        const std::vector<std::string> said = orca.said();
        std::string all;
        for (std::size_t index = from; index < said.size(); ++index) {
            const std::string utterance = withoutUnheardMarks(said[index]);
            for (const char letter : utterance) {
                if (letter != ' ' || (!all.empty() && all.back() != ' '))
                    all += letter;
            }
            if (!all.empty() && all.back() != ' ')
                all += ' ';
        }
        return all;
    }

    /// Presses the key up to `times` times, each once Orca has said what the one before did, until Orca has said
    /// `words` since the first.
    bool keyComesToSay(RunningApp& app, const std::string& key, const std::string& words, int times) const {
        const std::size_t from = orca.heard();
        const auto found = [&] { return heardFrom(from).find(words) != std::string::npos; };
        for (int press = 0; press < times && !found(); ++press) {
            const std::size_t before = orca.heard();
            app.press(key);
            eventually([&] { return orca.heard() > before; }, 2s);
            // A line may be said in several pieces.
            eventually(found, 500ms);
        }
        return found();
    }

    /// Down comes to the book's end, which is heard once with its last line however often Down is pressed again, and
    /// Up goes back to that line.
    void hearTheEndOnceAndGoBack(RunningApp& app, const std::string& lastLine, int presses) const {
        const std::size_t from = orca.heard();
        ASSERT_TRUE(keyComesToSay(app, "Down", "End of book", presses)) << orca.saidFrom(from);
        for (int press = 0; press < 2; ++press) {
            app.press("Down");
            eventually([] { return false; }, 700ms);
        }
        EXPECT_EQ(orca.timesSaid(lastLine, from), 1) << orca.saidFrom(from);
        EXPECT_EQ(orca.timesSaid("End of book", from), 1) << orca.saidFrom(from);
        const std::size_t back = orca.heard();
        EXPECT_TRUE(keyComesToSay(app, "Up", lastLine, 3)) << orca.saidFrom(back);
    }

    /// What is wrong with the lines as heard: each is to be heard once, after the one before it; empty where none is.
    static std::string heardOnceInOrder(const std::string& heard, const std::vector<std::string>& expected) {
        std::string faults;
        std::size_t after = 0;
        for (const std::string& line : expected) {
            const std::size_t at = heard.find(line);
            if (at == std::string::npos || at < after)
                faults += "not in its place: " + line + "\n";
            else if (heard.find(line, at + 1) != std::string::npos)
                faults += "twice: " + line + "\n";
            else
                after = at;
        }
        return faults;
    }

    /// What Orca said from the `from`th utterance on, each utterance without the marks that are not heard and the
    /// spaces at its ends, and without those that tell a table or a list, a table's row or its cell's column, or are
    /// empty. A list that the focus enters from a line outside it is told so, "List with 2 items.", where Orca still
    /// has the object of that line, and not where it has lost it meanwhile: either may be.
    std::vector<std::string> linesHeardFrom(std::size_t from) const {
        static const std::regex placeInTable(
            "([Tt]able|[Ll]ist) with .*|row [0-9]+\\.|column [0-9]+|leaving (table|list)\\.");
        std::vector<std::string> lines;
        const std::vector<std::string> said = orca.said();
        for (auto utterance = said.begin() + static_cast<long>(std::min(from, said.size())); utterance != said.end();
             ++utterance) {
            std::string line = withoutUnheardMarks(*utterance);
            line.erase(0, line.find_first_not_of(' '));
            line.erase(line.find_last_not_of(' ') + 1);
            if (!line.empty() && !std::regex_match(line, placeInTable))
                lines.push_back(line);
        }
        return lines;
    }

    /// From `first`, which comes to have the focus, Down reads each line of the block and then "The end.", each once
    /// and in one utterance, and Up reads them back to `first`. A screen reader ends a name that it reads with a full
    /// stop.
    void expectLinesOnceDownAndUp(RunningApp& app, const std::string& first, const std::vector<std::string>& block) {
        ASSERT_TRUE(eventually([&] { return focused().name == first; })) << focused().name;
        eventually([] { return false; }, 1s);
        const auto heardAsDrawn = [&](std::size_t from, const std::vector<std::string>& expected) {
            const std::vector<std::string> heard = linesHeardFrom(from);
            return std::equal(expected.begin(), expected.end(), heard.begin(), heard.end(),
                              [](const std::string& line, const std::string& utterance) {
                                  return utterance == line || utterance == line + ".";
                              });
        };
        std::vector<std::string> lines = block;
        lines.emplace_back("The end.");
        const int presses = static_cast<int>(lines.size()) + 3;
        std::size_t from = orca.heard();
        ASSERT_TRUE(keyComesToSay(app, "Down", "The end.", presses)) << orca.saidFrom(from);
        EXPECT_TRUE(heardAsDrawn(from, lines)) << orca.saidFrom(from);
        from = orca.heard();
        ASSERT_TRUE(keyComesToSay(app, "Up", first, presses)) << orca.saidFrom(from);
        std::vector<std::string> back(block.rbegin(), block.rend());
        back.push_back(first);
        EXPECT_TRUE(heardAsDrawn(from, back)) << orca.saidFrom(from);
        EXPECT_TRUE(app.quit());
    }

    /// Opens the book in text `scale` times its size and steps Down from `first` to "The end." and back Up: each drawn
    /// line of the blocks that hold the words given is heard once, in order, each in one utterance, the first line of
    /// a block that begins with a link with the word "link" before it; and nothing is said that is not heard, as a
    /// pause. A screen reader ends a name that it reads with a full stop.
    void expectEachLineOnceDownAndUp(const std::filesystem::path& book, const char* scale, const std::string& first,
                                     const std::vector<std::pair<std::string, bool>>& blocks) {
        const std::size_t readers = orca.webPageReadersMade();
        setenv("GDK_DPI_SCALE", scale, 1);
        RunningApp app(book);
        unsetenv("GDK_DPI_SCALE");
        ASSERT_TRUE(eventually([&] { return focused().name == first; })) << focused().name;
        eventually([] { return false; }, 1s);
        // An Orca that came to read this program's pages as plain widgets hears each focus and no line that the caret
        // reaches, whatever the program does. Another Orca takes the program in anew, from the page as it stands.
        if (!eventually([&] { return orca.webPageReadersMade() > readers; }, 3s)) {
            orca.restart();
            ASSERT_EQ(orca.failure(), "");
            // It says that it is on before it listens to the desktop.
            eventually([] { return false; }, 2s);
        }
        std::vector<std::string> lines{first};
        for (const auto& [words, beginsWithLink] : blocks) {
            const ust::GObjectPtr<AtspiAccessible> block(blockHolding(app, words));
            ASSERT_TRUE(block) << words;
            std::vector<std::string> drawn = drawnWords(block.get());
            std::erase(drawn, "");
            ASSERT_FALSE(drawn.empty()) << words;
            if (beginsWithLink)
                drawn.front() = "link " + drawn.front();
            lines.insert(lines.end(), drawn.begin(), drawn.end());
        }
        lines.emplace_back("The end.");
        const auto faultsFrom = [&](std::size_t from, const std::vector<std::string>& expected) {
            std::string faults;
            const std::vector<std::string> said = orca.said();
            for (auto utterance = said.begin() + static_cast<long>(from); utterance != said.end(); ++utterance) {
                if (withoutUnheardMarks(*utterance).find_first_not_of(' ') == std::string::npos)
                    faults += "said, not heard: '" + *utterance + "'\n";
            }
            const std::vector<std::string> heard = linesHeardFrom(from);
            const auto isHeardAs = [](const std::string& line, const std::string& utterance) {
                return utterance == line || utterance == line + ".";
            };
            if (!std::equal(expected.begin(), expected.end(), heard.begin(), heard.end(), isHeardAs)) {
                faults += "lines heard otherwise than drawn:";
                for (const std::string& line : expected)
                    faults += " |" + line;
                faults += "\n";
            }
            return faults;
        };
        const int presses = static_cast<int>(lines.size()) + 4;
        std::size_t from = orca.heard();
        ASSERT_TRUE(keyComesToSay(app, "Down", "The end.", presses)) << orca.saidFrom(from);
        EXPECT_EQ(faultsFrom(from, {lines.begin() + 1, lines.end()}), "") << orca.saidFrom(from);
        from = orca.heard();
        ASSERT_TRUE(keyComesToSay(app, "Up", first, presses)) << orca.saidFrom(from);
        EXPECT_EQ(faultsFrom(from, {lines.rbegin() + 1, lines.rend()}), "") << orca.saidFrom(from);
        EXPECT_TRUE(app.quit());
    }

    /// Steps through the table of cellsThatBeginWithALink in the formats named, with the text `scale` times its size.
    void expectCellsHeardLineByLine(const char* scale, const std::set<std::string>& formats) {
        for (const auto& [name, book] : cellsThatBeginWithALink(std::string("Set at ") + scale + " times.")) {
            if (!formats.contains(name))
                continue;
            SCOPED_TRACE(name + " at " + scale);
            expectEachLineOnceDownAndUp(
                folder.write(std::string(scale) + name, book), scale, "Before the table.",
                {{"Wrapped", true}, {"Cell two", true}, {"A plain cell", false}, {"Last cell", false}});
        }
    }

    /// Presses the key and hears, once, the words that say what it did.
    void keySaysOnce(RunningApp& app, const std::string& key, const std::string& words,
                     std::chrono::milliseconds limit = 10s) const {
        const std::size_t from = orca.heard();
        app.press(key);
        EXPECT_TRUE(orca.comesToSay(words, from, limit)) << key << "\n" << orca.saidFrom(from);
        EXPECT_EQ(orca.timesSaid(words, from), 1) << key << "\n" << orca.saidFrom(from);
    }

    /// Deletes the book's only bookmark in Book Navigation, from its list or from its Delete button: the removal and
    /// the empty list's words, where the focus is now, are heard once each, and nothing of the sheet around them. The
    /// bookmark is gone from the stored bookmarks as the focus comes to the words.
    void deletingTheOnlyBookmarkIsHeardAlone(RunningApp& app, bool fromTheButton) const {
        keySaysOnce(app, "ctrl+b", "Bookmark added.");
        keySaysOnce(app, "alt+b", "Bookmarks page tab.");
        if (fromTheButton) {
            keySaysOnce(app, "Tab", "Edit Note push button.");
            keySaysOnce(app, "Tab", "Delete push button.");
        }
        ASSERT_EQ(test::storedBookmarks(test::programData()).size(), 1U);
        const std::size_t from = orca.heard();
        app.press(fromTheButton ? "space" : "Delete");
        EXPECT_TRUE(orca.comesToSay("No bookmarks.", from)) << orca.saidFrom(from);
        EXPECT_THAT(test::storedBookmarks(test::programData()), testing::IsEmpty());
        EXPECT_TRUE(orca.comesToSay("Bookmark removed.", from)) << orca.saidFrom(from);
        eventually([] { return false; }, 2s);
        for (const char* words : {"Bookmark removed.", "No bookmarks."})
            EXPECT_EQ(orca.timesSaid(words, from), 1) << words << "\n" << orca.saidFrom(from);
        for (const char* sheet : {"Book Navigation", "page tab", "Farming", "Corn"})
            EXPECT_EQ(orca.timesSaid(sheet, from), 0) << sheet << "\n" << orca.saidFrom(from);
    }

    /// Presses each key and hears, once, the words that say what it did.
    void eachKeySaysOnce(RunningApp& app, std::span<const std::pair<const char*, const char*>> keys) const {
        for (const auto& [key, words] : keys)
            keySaysOnce(app, key, words, 5s);
    }

    const test::ScreenReaderVoice::When orcaStarts_ = test::ScreenReaderVoice::When::Now;
    test::ScreenReaderVoice orca;
};

TEST_F(WithScreenReaderSpeaking, AStepIntoALargeChapterIsReadBeforeTheRestOfItsPageIsTakenIn) {
    // Orca takes in each object that a page tells it of before it reads where the focus came: told of every
    // paragraph of a chapter of a thousand, in the sections that a book nests them in, it kept silent for seconds.
    std::string chapter = "<h1>Long</h1>";
    for (int section = 1; section <= 4; ++section) {
        chapter += "<section><h2>Part " + std::to_string(section) + "</h2>";
        for (int paragraph = 0; paragraph < 250; ++paragraph)
            chapter += "<p>A quiet line of the long chapter.</p>";
        chapter += "</section>";
    }
    chapter += "<p>The last line.</p>";
    const test::Epub epub{.chapters = {"<h1>Short</h1><p>The first line.</p>", chapter}};
    RunningApp app(folder.write("long.epub", epub.files().zipped()));
    ASSERT_TRUE(eventually([&] { return focused().name == "Short"; }));
    // The end of the book, back to the short chapter, and its next heading.
    for (const auto& [key, reached] :
         {std::pair{"alt+Down", "The last line."}, {"alt+Up", "Short"}, {"ctrl+Down", "Long"}}) {
        // Once Orca has taken in what the page before told it.
        std::size_t takenIn = orca.objectsTakenInBefore();
        for (bool settled = false; !settled;) {
            eventually([] { return false; }, 1s);
            settled = std::exchange(takenIn, orca.objectsTakenInBefore()) == takenIn;
        }
        const std::size_t from = orca.heard();
        app.press(key);
        ASSERT_TRUE(orca.comesToSay(reached, from)) << key << "\n" << orca.saidFrom(from);
        const std::vector<std::string> said = orca.said();
        const auto heard = std::find_if(said.begin() + static_cast<long>(from), said.end(),
                                        [&](const std::string& words) { return words.find(reached) != words.npos; });
        EXPECT_LT(orca.objectsTakenInBefore(static_cast<std::size_t>(heard - said.begin())) - takenIn, 100U) << key;
        // What holds the page is never heard.
        EXPECT_THAT(heardFrom(from), testing::Not(testing::HasSubstr("panel"))) << key;
    }
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReaderSpeaking, AKeyRightAfterAStepIntoALargeChapterIsHeardBeforeTheRestOfItsPageIsTakenIn) {
    // As the focus first came to a page, Orca was told of every block of it, and took each in before anything that
    // came after: a key pressed once the place reached had been read was heard seconds late.
    // In the sections that a book nests its paragraphs in.
    std::string chapter = "<h1>Long</h1>";
    for (int line = 1; line <= 1000; ++line) {
        chapter += line % 250 == 1 ? "<section>" : "";
        chapter += "<p>Line " + std::to_string(line) + " of the long chapter.</p>";
        chapter += line % 250 == 0 ? "</section>" : "";
    }
    const test::Epub epub{.chapters = {"<h1>Short</h1><p>The first line.</p>", chapter}};
    RunningApp app(folder.write("longer.epub", epub.files().zipped()));
    ASSERT_TRUE(eventually([&] { return focused().name == "Short"; }));
    const auto utteranceOf = [&](const std::string& words, std::size_t from) {
        const std::vector<std::string> said = orca.said();
        const auto heard =
            std::find_if(said.begin() + static_cast<long>(from), said.end(),
                         [&](const std::string& utterance) { return utterance.find(words) != words.npos; });
        return static_cast<std::size_t>(heard - said.begin());
    };
    std::size_t takenIn = orca.objectsTakenInBefore();
    for (const auto& [key, reached] : {std::pair{"alt+Down", "Line 1000 of the long"},
                                       {"alt+Up", "Short"},
                                       {"ctrl+Down", "Long"},
                                       {"Down", "Line 1 of the long"},
                                       {"ctrl+End", "Line 1000 of the long"}}) {
        const std::size_t from = orca.heard();
        app.press(key);
        ASSERT_TRUE(orca.comesToSay(reached, from)) << key << "\n" << orca.saidFrom(from);
        const std::size_t objects = orca.objectsTakenInBefore(utteranceOf(reached, from));
        EXPECT_LT(objects - std::exchange(takenIn, objects), 100U) << key;
    }
    // The rest of the page comes within the screen reader's reach once the place has been heard, and Orca is not made
    // to take it in then either.
    const ust::GObjectPtr<AtspiAccessible> blocks(pageBlocks(app));
    ASSERT_TRUE(blocks);
    EXPECT_TRUE(eventually([&] { return atspi_accessible_get_child_count(blocks.get(), nullptr) > 1000; }, 30s));
    const std::size_t from = orca.heard();
    app.press("ctrl+Home");
    ASSERT_TRUE(orca.comesToSay("Long", from)) << orca.saidFrom(from);
    EXPECT_LT(orca.objectsTakenInBefore(utteranceOf("Long", from)) - takenIn, 100U);
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReaderSpeaking, EachFormulaIsHeardInItsSentenceLineByLine) {
    // As a textbook's converter writes them: each in a span of the sentence, without a text of its own.
    const auto formula = [](const std::string& mathMl) {
        return "<span><math alttext='Alternative text not available'>" + mathMl + "</math></span>";
    };
    const std::string chapter = "<h1>Trace</h1><p>Suppose " + formula("<mi>A</mi>") + " is a square matrix of size " +
                                formula("<mi>n</mi>") + ". Then the trace of " + formula("<mi>A</mi>") + ", " +
                                formula("<mi>t</mi><mfenced open='(' close=')'><mrow><mi>A</mi></mrow></mfenced>") +
                                ", is the sum of the diagonal entries of " + formula("<mi>A</mi>") +
                                ".</p><p>The end.</p>";
    // In an EPUB's pages, and in an HTML file's, which are written from its texts.
    const std::pair<const char*, std::string> books[] = {
        {"trace.epub", test::Epub{.chapters = {chapter}}.files().zipped()},
        {"trace.html", test::xhtmlOf(chapter)},
    };
    for (const auto& [name, bytes] : books) {
        RunningApp app(folder.write(name, bytes));
        ASSERT_TRUE(eventually([&] { return focused().name == "Trace"; })) << name;
        eventually([] { return false; }, 1s);
        const std::size_t from = orca.heard();
        ASSERT_TRUE(keyComesToSay(app, "Down", "The end.", 6)) << name << orca.saidFrom(from);
        const std::string heard = heardFrom(from);
        for (const char* words :
             {"Suppose A is a square matrix of size n", "Then the trace of A, t of A,", "entries of A"})
            EXPECT_THAT(heard, testing::HasSubstr(words)) << name << orca.saidFrom(from);
        EXPECT_TRUE(app.quit());
    }
}

TEST_F(WithScreenReaderSpeaking, APdfsPageViewReadsTheRowsOfAMatrixInTheLineOfTheirFormula) {
    // TeX draws each row of a displayed matrix, or of a brace of cases, as a line of its own to the page, above and
    // below its formula's line; pdfTeX's text map gives the pieces under a tall brace's top no text.
    const struct {
        const char* file;
        const char* first;
        const char* last;
        std::vector<std::string> lines;
    } books[] = {
        {"matrices-latex.pdf",
         "A rotation by a quarter turn is the matrix",
         "is solved by elimination.",
         {"R = (0 −1 1 0 )", "whose square is minus the identity, and the product",
          "Ax = [1 2 3 4 5 6 7 8 9 ] [x y z ] = b", "is solved by elimination. With an array the map"}},
        {"cases-latex.pdf",
         "The sign of a real number is defined by",
         "which is halfway at zero",
         {"sgn x = {1 if x > 0, 0 if x = 0, −1 if x < 0,", "which takes three values, the step function by",
          "H(x) = {0 if x < 0, 1 2 if x = 0, 1 if x > 0,", "which is halfway at zero, and the absolute value by"}},
    };
    for (const auto& [file, first, last, lines] : books) {
        RunningApp app(folder.write(file, test::readFile(test::sourceFolder() / "tests/engine/office/pdf" / file)));
        ASSERT_TRUE(eventually([&] { return focused().name == first; })) << file << focused().name;
        eventually([] { return false; }, 1s);
        const std::size_t from = orca.heard();
        ASSERT_TRUE(keyComesToSay(app, "Down", last, 6)) << file << orca.saidFrom(from);
        EXPECT_EQ(linesHeardFrom(from), lines) << file << orca.saidFrom(from);
        EXPECT_TRUE(app.quit());
    }
}

TEST_F(WithScreenReaderSpeaking, ALineIsHeardWithItsWordsSpacedAsTheBookSpacesThem) {
    // Marks after inline elements, and a word that they cut, in an EPUB, in a DTBook and in a narrated DAISY 2.02 book,
    // whose phrases are the book's inline elements and the words between them.
    const std::string paragraphs =
        "<h1>Tales</h1><p>Tales and <em>Other Stories</em>. Two <em>black</em> stones, "
        "round which un<em>usual</em>ly <strong>green</strong> moss grew.</p><p>The end.</p>";
    test::BookFiles narrated =
        test::TalkingBook{.title = "Tales",
                          .chapters = {{.phrases = std::vector<test::TalkingBook::Phrase>(11, {"x"})}}}
            .daisy202();
    narrated["text.html"] = test::xhtmlOf(
        "<h1 id='p1'>Tales</h1><p><span id='p2'>Tales and </span><em id='p3'>Other Stories</em><span id='p4'>. Two "
        "</span><em id='p5'>black</em><span id='p6'> stones, round which un</span><em id='p7'>usual</em><span "
        "id='p8'>ly </span><strong id='p9'>green</strong><span id='p10'> moss grew.</span></p><p id='p11'>The "
        "end.</p>");
    const std::pair<const char*, std::string> books[] = {
        {"tales.epub", test::Epub{.chapters = {paragraphs}}.files().zipped()},
        {"tales.xml", test::dtbookOf("Tales", paragraphs)},
        {"tales.zip", narrated.zipped()},
    };
    for (const auto& [name, bytes] : books) {
        RunningApp app(folder.write(name, bytes));
        // A narrated book opens at its Play button, and F6 goes to the text.
        if (std::string_view(name).ends_with(".zip")) {
            ASSERT_TRUE(eventually([&] { return focused() == Node{ATSPI_ROLE_PUSH_BUTTON, "Play", true}; }));
            app.press("F6");
        }
        ASSERT_TRUE(eventually([&] { return focused().name == "Tales"; })) << name << focused().name;
        eventually([] { return false; }, 1s);
        const std::size_t from = orca.heard();
        ASSERT_TRUE(keyComesToSay(app, "Down", "The end.", 6)) << name << orca.saidFrom(from);
        EXPECT_THAT(heardFrom(from),
                    testing::HasSubstr("Tales and Other Stories. Two black stones, round which unusually green moss"))
            << name << orca.saidFrom(from);
        EXPECT_TRUE(app.quit());
    }
}

TEST_F(WithScreenReaderSpeaking, DownAndUpReadEachWrappedLineWithFormulasOnceInTheLargestText) {
    // Ten times the size of the text: a few words a line, the formulas among them, some at a line's start. As a
    // textbook's converter writes them, each on lines of its own in a span of the sentence.
    const auto formula = [](const std::string& mathMl) {
        return "\n    <span class='eqn'>\n      <math alttext='Alternative text not available'>" + mathMl +
               "</math>\n    </span>";
    };
    const std::string a = formula("<mi>A</mi>");
    const std::string wide = formula("<mi>A</mi><mi>x</mi><mo>=</mo><mi>x</mi><mi>A</mi><mo>=</mo><mi>y</mi>");
    const test::Epub epub{.chapters = {"<h1>Theorem</h1><p>Suppose that " + a + " is a square matrix of size " +
                                       formula("<mi>n</mi>") + ". Then " + a + " is Hermitian if and only if " + wide +
                                       " for all " + wide + " and " + wide + ".</p><p>The end.</p>"}};
    const auto book = folder.write("theorem.epub", epub.files().zipped());
    setenv("GDK_DPI_SCALE", "10", 1);
    RunningApp app(book);
    unsetenv("GDK_DPI_SCALE");
    ASSERT_TRUE(eventually([&] { return focused().name == "Theorem"; })) << focused().name;
    const ust::GObjectPtr<AtspiAccessible> paragraph(findInPage(app, ATSPI_ROLE_PARAGRAPH));
    ASSERT_TRUE(paragraph);
    // Once each formula has its words.
    std::vector<std::string> lines;
    std::string drawn;
    ASSERT_TRUE(eventually([&] {
        lines = drawnLines(paragraph.get());
        drawn = std::accumulate(lines.begin(), lines.end(), std::string(),
                                [](const std::string& all, const std::string& line) { return all + "|" + line; });
        return drawn.find("y and") != std::string::npos;
    })) << drawn;
    ASSERT_GE(lines.size(), 4) << drawn;
    const int presses = static_cast<int>(lines.size()) + 6;
    // From the heading down and back up, and down again from the sentence that a search found.
    std::size_t from = orca.heard();
    ASSERT_TRUE(keyComesToSay(app, "Down", "The end.", presses)) << drawn << orca.saidFrom(from);
    EXPECT_EQ(heardOnceInOrder(heardFrom(from), lines), "") << drawn << orca.saidFrom(from);
    from = orca.heard();
    ASSERT_TRUE(keyComesToSay(app, "Up", "Theorem", presses)) << drawn << orca.saidFrom(from);
    EXPECT_EQ(heardOnceInOrder(heardFrom(from), {lines.rbegin() + 1, lines.rend()}), "")
        << drawn << orca.saidFrom(from);
    app.press("ctrl+f");
    ASSERT_TRUE(eventually([&] { return app.activeWindow() == "Search"; }));
    app.type("Hermitian");
    app.press("Return");
    ASSERT_TRUE(app.comesToShow("Places found: 1"));
    app.press("Return");
    ASSERT_TRUE(eventually([&] { return app.activeWindow() != "Search"; }));
    eventually([] { return false; }, 2s);
    from = orca.heard();
    ASSERT_TRUE(keyComesToSay(app, "Down", "The end.", presses)) << drawn << orca.saidFrom(from);
    const auto hermitian = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("Hermitian") != std::string::npos;
    });
    ASSERT_NE(hermitian, lines.end()) << drawn;
    EXPECT_EQ(heardOnceInOrder(heardFrom(from), {hermitian + 1, lines.end()}), "") << drawn << orca.saidFrom(from);
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReaderSpeaking, ADaisyBooksHeadingIsHeardAloneAndEachLineAfterItByItself) {
    // Without clips the book is text alone, whose page marks its sentences: the sentence after a heading, and each
    // line of a poem after it, were taken for the heading's own, and the heading was heard with them.
    const std::vector<test::TalkingBook::Phrase> first(6, {"x", 0});
    const std::vector<test::TalkingBook::Phrase> second(2, {"y", 0});
    test::BookFiles book =
        test::TalkingBook{.title = "Words", .chapters = {{.phrases = first}, {.phrases = second}}}.daisy202();
    book["text.html"] = test::xhtmlOf(
        "<h1 id='p1'>Words</h1><p><span id='p2'>Tales and </span><em id='p3'>Other Stories</em><span id='p4'>. Two "
        "stones.</span></p><div class='line'><span id='p5'>A line</span></div><div class='line'><span id='p6'>and "
        "the next</span></div><h1 id='p7'>More</h1><p id='p8'>The end of it.</p>");
    RunningApp app(folder.write("words.zip", book.zipped()));
    ASSERT_TRUE(eventually([&] { return focused().name.starts_with("Words"); })) << focused().name;
    eventually([] { return false; }, 1500ms);
    // The book's heading steps, then the screen reader's line steps and its own step to a heading.
    const std::pair<const char*, std::vector<std::string>> steps[] = {
        {"ctrl+Down", {"More."}},
        {"ctrl+Up", {"Words."}},
        {"Down", {"Tales and Other Stories. Two stones."}},
        {"Down", {"A line"}},
        {"Down", {"and the next"}},
        {"ctrl+Home", {"Words."}},
        {"h", {"More heading level 1."}},
        {"Down", {"The end of it."}},
    };
    for (const auto& [key, lines] : steps) {
        const std::size_t from = orca.heard();
        app.press(key);
        ASSERT_TRUE(orca.comesToSay(lines.back(), from, 5s)) << key << orca.saidFrom(from);
        eventually([] { return false; }, 1s);
        EXPECT_EQ(linesHeardFrom(from), lines) << key << orca.saidFrom(from);
    }
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReaderSpeaking, AnHtmlFilesTableIsEnteredAsATableWithItsRowsColumnsAndHeaders) {
    // A caption, a header row right to left, a cell of two paragraphs and one across both columns.
    const std::string body = "<h1>Marks</h1><p>Before the table.</p><table dir='rtl'><caption>Marks of the class"
                             "</caption><tr><th>שם</th><th>Score</th></tr><tr><td>Dana</td><td><p>Ten</p><p>Eleven"
                             "</p></td></tr><tr><td colspan='2'>Both</td></tr></table><p>After the table.</p>";
    RunningApp app(folder.write("marks.html", test::xhtmlOf(body)));
    ASSERT_TRUE(eventually([&] { return focused().name == "Marks"; }));
    eventually([] { return false; }, 1s);
    const std::size_t from = orca.heard();
    ASSERT_TRUE(keyComesToSay(app, "Down", "After the table.", 12)) << orca.saidFrom(from);
    const std::string heard = heardFrom(from);
    // Entered from its caption: the table with its size, then its first header as one, and the next as one too.
    EXPECT_THAT(heard, testing::HasSubstr("Marks of the class table with 3 rows 2 columns. column header. שם. column "
                                          "header. Score."))
        << orca.saidFrom(from);
    EXPECT_THAT(heard, testing::Not(testing::HasSubstr("שםScore"))) << orca.saidFrom(from);
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReaderSpeaking, EachCellOfATableReachedByALineIsHeardWithItsColumnAndANewRowWithItsRow) {
    const auto [word, chapter] = tableOfTwoRows();
    // Down and Up through the cells in the order in which they are written, each told once by its column, and by its
    // row too where that is another than the last cell's. The screen reader finds the row's number by the cell's place
    // in its own row, taken for its place among all the cells of the table: a later row is heard as the first, though
    // each cell gives its own row and column, and the table its rows. The page cannot change that place: the web view
    // puts each row between the table and its cells whether the rows are laid out as rows or as the contents of a
    // grid, and whatever indexes they carry; rows without a role of their own, or cells owned by the table, leave the
    // table no cells at all.
    const struct {
        const char* key;
        const char* heard;
        const char* words;
    } steps[] = {
        {"Down", "table with 2 rows 2 columns\\. row 1\\. column 1 Top left\\.", "Top left"},
        {"Down", "^column 2 Top right\\.", "Top right"},
        {"Down", "^row [0-9]+\\. column 1 Bottom left\\.", "Bottom left"},
        {"Down", "^column 2 Bottom right\\.", "Bottom right"},
        {"Down", "^After the table\\.", "After the table"},
        {"Up", "table with 2 rows 2 columns\\. row [0-9]+\\. column 2 Bottom right\\.", "Bottom right"},
        {"Up", "^column 1 Bottom left\\.", "Bottom left"},
        {"Up", "^row 1\\. column 2 Top right\\.", "Top right"},
        {"Up", "^column 1 Top left\\.", "Top left"},
    };
    const std::string epub = test::Epub{.chapters = {chapter}}.files().zipped();
    for (const auto& [name, book] : {std::pair{"table.docx", word}, std::pair{"table.epub", epub}}) {
        SCOPED_TRACE(name);
        RunningApp app(folder.write(name, book));
        ASSERT_TRUE(eventually([&] { return focused().name == "Before the table."; }));
        eventually([] { return false; }, 1s);
        for (const auto& [key, heard, words] : steps) {
            const std::size_t from = orca.heard();
            app.press(key);
            const auto isHeard = [&] { return std::regex_search(heardFrom(from), std::regex(heard)); };
            EXPECT_TRUE(eventually(isHeard, 5s)) << key << " " << heard << "\n" << orca.saidFrom(from);
            EXPECT_EQ(orca.timesSaid(words, from), 1) << key << " " << words << "\n" << orca.saidFrom(from);
        }
        EXPECT_TRUE(app.quit());
    }
}

TEST_F(WithScreenReaderSpeaking, ATableStackedInTheLargestTextIsStillEnteredAsATableWithItsRowsAndColumns) {
    // In ten times the size of the text the columns cannot fit their words in the window, and the rows stand one
    // under another: the screen reader still has the table, its header row and the cells' rows and columns.
    const std::string chapter =
        "<p>Before the table.</p><table><tr><th>Term</th><th>Meaning</th></tr><tr><td>eigenvalues"
        "</td><td>characteristic roots</td></tr></table><p>After the table.</p>";
    const test::Epub epub{.chapters = {chapter}};
    setenv("GDK_DPI_SCALE", "10", 1);
    RunningApp app(folder.write("terms.epub", epub.files().zipped()));
    unsetenv("GDK_DPI_SCALE");
    ASSERT_TRUE(eventually([&] { return focused().name == "Before the table."; }));
    // The second cell of the row stands under the first, as the reader sees it.
    const auto extentsOf = [&](const std::string& words) {
        const ust::GObjectPtr<AtspiAccessible> block(blockHolding(app, words));
        const ust::GObjectPtr<AtspiComponent> component(block ? atspi_accessible_get_component_iface(block.get())
                                                              : nullptr);
        return ust::Owned<AtspiRect, g_free>(
            component ? atspi_component_get_extents(component.get(), ATSPI_COORD_TYPE_SCREEN, nullptr) : nullptr);
    };
    std::string where;
    ASSERT_TRUE(eventually([&] {
        const auto first = extentsOf("eigenvalues");
        const auto second = extentsOf("characteristic roots");
        if (!first || !second)
            return (where = "no cells").empty();
        where = std::to_string(first->x) + "," + std::to_string(first->y) + " " + std::to_string(first->width) + "x" +
                std::to_string(first->height) + " and " + std::to_string(second->x) + "," + std::to_string(second->y);
        return second->y >= first->y + first->height - 1;
    })) << "the cells of a row stand side by side: "
        << where;
    eventually([] { return false; }, 1s);
    const std::size_t from = orca.heard();
    ASSERT_TRUE(keyComesToSay(app, "Down", "After the table.", 12)) << orca.saidFrom(from);
    const std::string heard = heardFrom(from);
    EXPECT_THAT(heard, testing::HasSubstr("table with 2 rows 2 columns")) << orca.saidFrom(from);
    EXPECT_THAT(heard, testing::HasSubstr("column header. Term.")) << orca.saidFrom(from);
    EXPECT_TRUE(std::regex_search(heard, std::regex("row [0-9]+\\. (Term )?column 1 eigenvalues\\.")))
        << orca.saidFrom(from);
    EXPECT_EQ(orca.timesSaid("eigenvalues", from), 1) << orca.saidFrom(from);
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReaderSpeaking, EachListItemIsHeardWithItsNumberInItsLine) {
    // Numbers from 3, letters, Roman figures in an item's paragraph, and bullets, which are heard as nothing.
    const test::Epub epub{.chapters = {"<h1>Steps</h1><p>Before the lists.</p><ol start='3'><li>Third thing here."
                                       "</li><li>Fourth thing here.</li></ol><ol type='a'><li>Apple item.</li>"
                                       "<li>Banana item.</li></ol><ol type='I'><li><p>Roman one.</p></li></ol>"
                                       "<ul><li>Bullet one.</li><li>Bullet two.</li></ul><p>After the lists.</p>"}};
    RunningApp app(folder.write("steps.epub", epub.files().zipped()));
    ASSERT_TRUE(eventually([&] { return focused().name == "Steps"; }));
    eventually([] { return false; }, 1s);
    const std::size_t from = orca.heard();
    ASSERT_TRUE(keyComesToSay(app, "Down", "After the lists.", 12)) << orca.saidFrom(from);
    EXPECT_THAT(heardFrom(from), testing::HasSubstr("Before the lists. 3. Third thing here. 4. Fourth thing here. a. "
                                                    "Apple item. b. Banana item. I. Roman one. Bullet one. Bullet "
                                                    "two. After the lists."))
        << orca.saidFrom(from);
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReaderSpeaking, AListItemThatBeginsWithALinkIsHeardWithItsNumberAndTheLinkInItsLine) {
    // The number drawn beside the item is no object of its line, among which the line's link is found by its place.
    const test::Epub epub{.chapters = {"<h1>Steps</h1><ol><li><a href='https://example.org/one'>Linked words</a> after."
                                       "</li><li>Plain item.</li></ol><p>The end.</p>"}};
    RunningApp app(folder.write("steps.epub", epub.files().zipped()));
    ASSERT_TRUE(eventually([&] { return focused().name == "Steps"; }));
    eventually([] { return false; }, 1s);
    const std::size_t from = orca.heard();
    ASSERT_TRUE(keyComesToSay(app, "Down", "The end.", 6)) << orca.saidFrom(from);
    EXPECT_THAT(heardFrom(from), testing::HasSubstr("1. link Linked words after. 2. Plain item. The end."))
        << orca.saidFrom(from);
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReaderSpeaking, ALineThatBeginsWithALinkIsHeardWithTheLinkAsALink) {
    // A bullet has no number before its link, and a paragraph may be a link from its start.
    const test::Epub epub{.chapters = {"<h1>Links</h1><ul><li><a href='https://example.org/one'>Linked words</a> "
                                       "after.</li><li>Plain item.</li></ul><p><a href='https://example.org/two'>All "
                                       "of it linked.</a></p><p>Go <a href='https://example.org/three'>north</a> on."
                                       "</p><p>The end.</p>"}};
    RunningApp app(folder.write("links.epub", epub.files().zipped()));
    ASSERT_TRUE(eventually([&] { return focused().name == "Links"; }));
    eventually([] { return false; }, 1s);
    const std::size_t from = orca.heard();
    ASSERT_TRUE(keyComesToSay(app, "Down", "The end.", 8)) << orca.saidFrom(from);
    EXPECT_THAT(heardFrom(from), testing::HasSubstr("link Linked words after. Plain item. link All of it linked. Go "
                                                    "link north on. The end."))
        << orca.saidFrom(from);
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReaderSpeaking, ALineThatBeginsWithALinkInAnItemOrACellIsHeardAtOnceDownAndUp) {
    // Each line is one utterance, the link said as a link with the words after it: nothing is said before it that is
    // not heard, as a pause, and the words of a cell are heard with its column.
    const auto bodyOf = [](const std::string& list, const std::string& listEnd) {
        return "<h1>Links</h1><p>Before the list.</p>" + list +
               "<li><a href='#end'>Item</a> one</li><li><a "
               "href='#end'>Item</a> two and more</li><li>Plain item.</li>" +
               listEnd +
               "<table><tr><td><a "
               "href='#end'>Cell</a> one</td><td><a href='#end'>Cell</a> two</td></tr></table><p id='end'>The "
               "end.</p>";
    };
    const std::vector<std::string> down = {"link Item one.", "link Item two and more.", "Plain item.",
                                           "link Cell one.", "link Cell two.",          "The end."};
    for (const auto& [name, book] :
         {std::pair{"links.html", test::xhtmlOf(bodyOf("<ul>", "</ul>"))},
          std::pair{"links.xml", test::dtbookOf("Links", bodyOf("<list type='ul'>", "</list>"))}}) {
        SCOPED_TRACE(name);
        RunningApp app(folder.write(name, book));
        ASSERT_TRUE(eventually([&] { return focused().name == "Links"; })) << focused().name;
        eventually([] { return false; }, 1s);
        const auto unheard = [&](std::size_t from) {
            const std::vector<std::string> said = orca.said();
            return std::count_if(said.begin() + static_cast<long>(from), said.end(), [](const std::string& words) {
                return withoutUnheardMarks(words).find_first_not_of(' ') == std::string::npos;
            });
        };
        std::size_t from = orca.heard();
        ASSERT_TRUE(keyComesToSay(app, "Down", "The end.", 10)) << orca.saidFrom(from);
        EXPECT_EQ(heardOnceInOrder(heardFrom(from), down), "") << orca.saidFrom(from);
        EXPECT_EQ(unheard(from), 0) << orca.saidFrom(from);
        from = orca.heard();
        ASSERT_TRUE(keyComesToSay(app, "Up", "Before the list.", 10)) << orca.saidFrom(from);
        EXPECT_EQ(heardOnceInOrder(heardFrom(from), {down.rbegin() + 1, down.rend()}), "") << orca.saidFrom(from);
        EXPECT_EQ(unheard(from), 0) << orca.saidFrom(from);
        EXPECT_TRUE(app.quit());
    }
}

TEST_F(WithScreenReaderSpeaking, ALineThatBeginsWithALinkIsHeardAtOnceWhereItsSentenceGoesOnOrItHoldsMore) {
    for (const char* scale : {"1", "4"}) {
        for (const auto& [name, book] : linesThatBeginWithALink(std::string("Set at ") + scale + " times.")) {
            SCOPED_TRACE(name + " at " + scale);
            expectEachLineOnceDownAndUp(folder.write(std::string(scale) + name, book), scale, "Before the list.",
                                        {{"Wrapped", true}, {"Item two", true}});
        }
    }
}

// The cells are entered from the table and from each other, Down and Up: the line reached, a cell's first or its last,
// is heard alone, and the next step reads the cell's next line. In ordinary text, and in text four times its size.
TEST_F(WithScreenReaderSpeaking, ATableCellThatBeginsWithALinkIsHeardLineByLineWhereItsSentenceGoesOn) {
    expectCellsHeardLineByLine("1", {"cells.html", "cells.epub", "cells.xml", "cells.docx"});
}

// Some forty lines a format, which take their time to hear.
TEST_F(WithScreenReaderSpeaking, ATableCellThatBeginsWithALinkIsHeardLineByLineInLargerTextOnAWebPageOrInWord) {
    expectCellsHeardLineByLine("4", {"cells.html", "cells.docx"});
}

TEST_F(WithScreenReaderSpeaking, ATableCellThatBeginsWithALinkIsHeardLineByLineInLargerTextInAnEpubOrADtbook) {
    expectCellsHeardLineByLine("4", {"cells.epub", "cells.xml"});
}

TEST_F(WithScreenReaderSpeaking, ASentenceReachedByAStepIsHeardWithItsLinkAsALinkAndReturnFollowsIt) {
    const test::Epub epub{.chapters = {"<h1>Links</h1><p>A plain sentence first.</p><p>Go <a href='#far'>north</a> "
                                       "on.</p><p><a href='#far'>All of it linked.</a></p><p>The end.</p><p "
                                       "id='far'>The far place is here.</p>"}};
    RunningApp app(folder.write("links.epub", epub.files().zipped()));
    ASSERT_TRUE(eventually([&] { return focused().name == "Links"; }));
    eventually([] { return false; }, 1s);
    // Each step, on and back, comes to the sentence that holds a link or is one.
    const std::pair<const char*, const char*> steps[] = {
        {"alt+Right", "Go link north on."},     {"alt+Right", "link All of it linked."}, {"alt+Right", "The end."},
        {"alt+Left", "link All of it linked."}, {"alt+Left", "Go link north on."},
    };
    for (const auto& [key, heard] : steps) {
        const std::size_t from = orca.heard();
        ASSERT_TRUE(keyComesToSay(app, key, heard, 4)) << key << " " << heard << "\n" << orca.saidFrom(from);
    }
    const std::size_t from = orca.heard();
    app.press("Return");
    EXPECT_TRUE(orca.comesToSay("The far place is here.", from, 5s)) << orca.saidFrom(from);
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReaderSpeaking, EachLinkIsHeardOnceInItsLineAndByItsWordsAndWhereItLeadsInTheListOfLinks) {
    const test::Epub epub{.chapters = {"<h1>Links</h1><p>Going far and wide, on and on.</p>"
                                       "<p>Go <a href='https://example.org/one'>north</a> on.</p>"
                                       "<p>Go <a href='https://example.org/two'>south</a> on.</p><p>The end.</p>"}};
    RunningApp app(folder.write("links.epub", epub.files().zipped()));
    ASSERT_TRUE(eventually([&] { return focused().name == "Links"; })) << focused().name;
    eventually([] { return false; }, 1s);
    std::size_t from = orca.heard();
    ASSERT_TRUE(keyComesToSay(app, "Down", "The end.", 6)) << orca.saidFrom(from);
    const std::string lines = heardFrom(from);
    for (const char* line : {"Go link north on.", "Go link south on."})
        EXPECT_THAT(lines, testing::HasSubstr(line)) << orca.saidFrom(from);
    for (const std::string words : {"north", "south"}) {
        std::size_t times = 0;
        for (std::size_t at = lines.find(words); at != std::string::npos; at = lines.find(words, at + 1))
            ++times;
        EXPECT_EQ(times, 1) << words << "\n" << orca.saidFrom(from);
    }
    // The screen reader's own list of the page's links, a row a link, which Down goes through.
    from = orca.heard();
    app.press("shift+alt+k");
    EXPECT_TRUE(orca.comesToSay("Links: 2 items found", from)) << orca.saidFrom(from);
    // Each row says where its link leads.
    EXPECT_TRUE(eventually(
        [&] { return heardFrom(from).find(" north. unvisited. https://example.org/one") != std::string::npos; }, 5s))
        << orca.saidFrom(from);
    from = orca.heard();
    app.press("Down");
    EXPECT_TRUE(
        eventually([&] { return heardFrom(from).starts_with("south. unvisited. https://example.org/two"); }, 5s))
        << orca.saidFrom(from);
    app.press("Escape");
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReaderSpeaking, AKeyInASheetTheTitleOfABookHandedOverAndTheLineAfterItsPageNumberAreHeard) {
    // Long enough to be still playing when the key comes again.
    const test::Epub first{.title = "The First Book",
                           .chapters = {"<h1>Opening</h1><p>One sentence here. Another sentence comes after it. And "
                                        "a third one follows, so that the book is not over soon.</p>"}};
    RunningApp app(folder.write("first.epub", first.files().zipped()));
    ASSERT_TRUE(eventually([&] { return focused().name == "Opening"; }));
    ASSERT_TRUE(orca.comesToSay("Opening.", 0)) << orca.saidFrom(0);
    // The key that plays and pauses, over a settings sheet's control.
    std::size_t from = orca.heard();
    app.press("F7");
    ASSERT_TRUE(orca.comesToSay("Text size", from)) << orca.saidFrom(from);
    for (const char* said : {"Playing.", "Paused."}) {
        from = orca.heard();
        app.press("ctrl+space");
        EXPECT_TRUE(orca.comesToSay(said, from)) << orca.saidFrom(from);
    }
    app.press("Escape");
    ASSERT_TRUE(eventually([&] { return app.activeWindow() == "The First Book – Lumenquill"; }, 5s));
    eventually([] { return false; }, 1s);

    // As a file manager hands one over, while the first one's page has the keys.
    const std::string dtbook = test::dtbookOf("The Second Book", "<h1>Chapter</h1><p>Before the page.</p><pagenum "
                                                                 "id='page_7' page='normal'>7</pagenum><p>After the "
                                                                 "page.</p>");
    from = orca.heard();
    ASSERT_TRUE(app.handOver({folder.write("second.xml", dtbook)}));
    EXPECT_TRUE(orca.comesToSay("The Second Book", from)) << orca.saidFrom(from);
    ASSERT_TRUE(orca.comesToSay("Chapter.", from)) << orca.saidFrom(from);

    // The first Down from the page that Go to Page reached reads on.
    app.press("ctrl+g");
    ASSERT_TRUE(eventually([&] { return focused().name == "Go to Page"; }));
    app.type("7");
    from = orca.heard();
    app.press("Return");
    ASSERT_TRUE(orca.comesToSay("7.", from)) << orca.saidFrom(from);
    eventually([] { return false; }, 1s);
    from = orca.heard();
    app.press("Down");
    EXPECT_TRUE(orca.comesToSay("After the page.", from, 5s)) << orca.saidFrom(from);
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReaderSpeaking, DownAndUpReadEachLineOfAPdfOnceInOrderWhereALineBeginsWithTheRestOfAWord) {
    // A right-to-left paragraph whose English phrase opens at the end of one line, its bracket bound to the phrase's
    // first word on the next: the position that a step to that line reaches is the word's start, on the line before.
    const std::filesystem::path book =
        test::sourceFolder() / "tests/engine/office/pdf/para-writer-hebrew-phrases-narrow.pdf";
    const std::string first = "\u05d0\u05ea\u05de\u05d5\u05dc \u05d1\u05e2\u05e8\u05d1";
    const std::vector<std::string> lines = {
        "The Gift of the Magi by O. Henry)", "good novel by Amos Oz)", "(Reading aloud)",
        "(One Thousand and One Nights).",    "The Little Prince",
    };
    RunningApp app(book.string());
    ASSERT_TRUE(eventually([&] { return focused().name.starts_with(first); })) << focused().name;
    eventually([] { return false; }, 1s);
    std::size_t from = orca.heard();
    ASSERT_TRUE(keyComesToSay(app, "Down", lines.back(), 20)) << orca.saidFrom(from);
    EXPECT_EQ(heardOnceInOrder(heardFrom(from), lines), "") << orca.saidFrom(from);
    EXPECT_THAT(heardFrom(from), testing::Not(testing::HasSubstr(first))) << orca.saidFrom(from);
    from = orca.heard();
    ASSERT_TRUE(keyComesToSay(app, "Up", first, 20)) << orca.saidFrom(from);
    std::vector<std::string> back(lines.rbegin() + 1, lines.rend());
    EXPECT_EQ(heardOnceInOrder(heardFrom(from), back), "") << orca.saidFrom(from);
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReaderSpeaking, DownAndUpReadEachLineOfARightToLeftPageOnceWithItsItemsNumbersAsTheBookCountsThem) {
    // Lines with English and figures inside them, a list that starts at 3 and one that counts down.
    struct Page {
        const char* language;
        std::string heading;
        std::vector<std::string> lines;
    };
    const Page hebrew{"he",
                      "פרק",
                      {"שורה עם Hello World ועם 1234.", "3. פריט עם Apple.", "4. פריט עם 42.", "3. שלוש.", "2. שתיים.",
                       "1. אחת.", "סוף The End."}};
    const Page arabic{"ar",
                      "الفصل",
                      {"سطر مع Hello World والرقم 1234.", "3. بند مع Apple.", "4. بند مع 42.", "3. ثلاثة.", "2. اثنان.",
                       "1. واحد.", "النهاية The End."}};
    const auto bodyOf = [](const Page& page) {
        std::string items;
        for (std::size_t line = 1; line < 6; ++line) {
            const std::string& words = page.lines[line];
            items += (line == 3 ? "</ol><ol reversed=''><li>" : "<li>") + words.substr(words.find(' ') + 1) + "</li>";
        }
        return "<h1>" + page.heading + "</h1><p>" + page.lines[0] + "</p><ol start='3'>" + items + "</ol><p>" +
               page.lines[6] + "</p>";
    };
    const auto htmlOf = [&](const Page& page) {
        return std::string("<html xmlns='http://www.w3.org/1999/xhtml' lang='") + page.language +
               "' dir='rtl'><head><meta charset='utf-8'/><title>" + page.heading + "</title></head><body>" +
               bodyOf(page) + "</body></html>";
    };
    const auto epubOf = [&](const Page& page) {
        test::BookFiles files = test::Epub{.title = page.heading, .chapters = {""}}.files();
        files["OEBPS/ch1.xhtml"] = "<?xml version='1.0' encoding='UTF-8'?>\n" + htmlOf(page);
        return files.zipped();
    };
    for (const auto& [name, page, book] : {std::tuple{"hebrew.html", hebrew, htmlOf(hebrew)},
                                           {"hebrew.epub", hebrew, epubOf(hebrew)},
                                           {"arabic.epub", arabic, epubOf(arabic)}}) {
        RunningApp app(folder.write(name, book));
        ASSERT_TRUE(eventually([&] { return focused().name == page.heading; })) << name << " " << focused().name;
        eventually([] { return false; }, 1s);
        std::size_t from = orca.heard();
        ASSERT_TRUE(keyComesToSay(app, "Down", page.lines.back(), 12)) << name << orca.saidFrom(from);
        EXPECT_EQ(heardOnceInOrder(heardFrom(from), page.lines), "") << name << orca.saidFrom(from);
        from = orca.heard();
        ASSERT_TRUE(keyComesToSay(app, "Up", page.heading, 12)) << name << orca.saidFrom(from);
        const std::vector<std::string> back(page.lines.rbegin() + 1, page.lines.rend());
        EXPECT_EQ(heardOnceInOrder(heardFrom(from), back), "") << name << orca.saidFrom(from);
        EXPECT_TRUE(app.quit());
    }
}

TEST_F(WithScreenReaderSpeaking, DownAndUpReadEachWrappedLineOfARightToLeftParagraphOnce) {
    // Long enough to wrap into several lines at any font: the lines are as the page draws them.
    struct Book {
        const char* name;
        std::string heading;
        std::string paragraph;
        std::string bytes;
    };
    const std::string hebrew = "בראשית ברא אלוהים את השמים ואת הארץ. והארץ הייתה תוהו ובוהו וחושך על פני תהום ורוח "
                               "אלוהים מרחפת על פני המים. ויאמר אלוהים יהי אור ויהי אור. וירא אלוהים את האור כי טוב "
                               "ויבדל אלוהים בין האור ובין החושך. ויקרא אלוהים לאור יום ולחושך קרא לילה.";
    const std::string arabic = "في البدء خلق الله السماوات والأرض. وكانت الأرض خربة وخالية وعلى وجه الغمر ظلمة وروح "
                               "الله يرف على وجه المياه. وقال الله ليكن نور فكان نور. ورأى الله النور أنه حسن وفصل "
                               "الله بين النور والظلمة. ودعا الله النور نهارا والظلمة دعاها ليلا.";
    const auto htmlOf = [](const char* language, const std::string& heading, const std::string& paragraph) {
        return std::string("<html xmlns='http://www.w3.org/1999/xhtml' lang='") + language +
               "' dir='rtl'><head><meta charset='utf-8'/><title>" + heading + "</title></head><body><h1>" + heading +
               "</h1><p>" + paragraph + "</p><p>The end.</p></body></html>";
    };
    test::BookFiles files = test::Epub{.title = "الفصل", .chapters = {""}}.files();
    files["OEBPS/ch1.xhtml"] = "<?xml version='1.0' encoding='UTF-8'?>\n" + htmlOf("ar", "الفصل", arabic);
    for (const Book& book : {Book{"hebrew.html", "פרק", hebrew, htmlOf("he", "פרק", hebrew)},
                             Book{"arabic.epub", "الفصل", arabic, files.zipped()}}) {
        RunningApp app(folder.write(book.name, book.bytes));
        ASSERT_TRUE(eventually([&] { return focused().name == book.heading; })) << book.name << " " << focused().name;
        eventually([] { return false; }, 1s);
        // The paragraph's lines as drawn, by where its letters stand.
        const ust::GObjectPtr<AtspiAccessible> paragraph(findInPage(app, ATSPI_ROLE_PARAGRAPH));
        ASSERT_TRUE(paragraph) << book.name;
        const std::vector<std::string> lines = drawnLines(paragraph.get());
        ASSERT_GE(lines.size(), 3) << book.name;
        ASSERT_EQ(std::accumulate(lines.begin(), lines.end(), std::string(),
                                  [](const std::string& all, const std::string& line) {
                                      return all.empty() ? line : all + " " + line;
                                  }),
                  book.paragraph)
            << book.name;
        std::size_t from = orca.heard();
        ASSERT_TRUE(keyComesToSay(app, "Down", lines.back(), 12)) << book.name << orca.saidFrom(from);
        EXPECT_EQ(heardOnceInOrder(heardFrom(from), lines), "") << book.name << orca.saidFrom(from);
        from = orca.heard();
        ASSERT_TRUE(keyComesToSay(app, "Up", book.heading, 12)) << book.name << orca.saidFrom(from);
        const std::vector<std::string> back(lines.rbegin() + 1, lines.rend());
        EXPECT_EQ(heardOnceInOrder(heardFrom(from), back), "") << book.name << orca.saidFrom(from);
        EXPECT_TRUE(app.quit());
    }
}

namespace {

/// A Hebrew and an Arabic paragraph with English words and figures among their own, within lines and at their ends,
/// after a short Hebrew one and before "The end.", as an EPUB holds them, with a Hebrew paragraph of words and figures
/// alone after them, and as the office suite's Word document does.
struct BookOfBlocks {
    std::string name;
    std::string bytes;
    /// Words of each block after the first line, in order.
    std::vector<std::pair<std::string, bool>> blocks;
};

std::vector<BookOfBlocks> englishInHebrewAndArabic() {
    const std::string hebrew =
        "ספר Genesis פותח במילים בראשית ברא אלוהים את השמים ואת הארץ, ובתרגום King James נאמר In the beginning God "
        "created the heaven and the earth. הפסוק השני מספר כי הארץ הייתה תוהו ובוהו, והמילה DNA לא מופיעה בו כלל. "
        "בשנת 1611 יצא התרגום לאור, ובו 1189 פרקים ו 31102 פסוקים. הקוראים בעברית ובאנגלית משווים את Light and "
        "Darkness לאור ולחושך.";
    const std::string arabic =
        "يبدأ سفر Genesis بعبارة في البدء خلق الله السماوات والأرض، وفي ترجمة King James نقرأ In the beginning God "
        "created the heaven and the earth. وتحمل خلايانا شريط DNA من أربعة أحرف هي ATCG، وتموت حوالى 70 مليون خلية "
        "كل يوم. وتدعى الجينة الحارسة p53 أو حارسة المجين، ويراجع القارئ كتاب Les Chemins de la vie الصادر عام 2003.";
    const std::string figures =
        "בשנת 1948 היו בעיר 1200 בתים ו 5400 תושבים, בשנת 1967 כבר 3100 בתים ו 12800 תושבים, ובשנת 1995 מנו בה "
        "27500 תושבים ב 8600 בתים. בית הספר נפתח בשנת 1952 עם 140 תלמידים, ובשנת 2020 למדו בו 2350 תלמידים ב 78 "
        "כיתות של 30 תלמידים.";
    test::BookFiles epub = test::Epub{.title = "עברית", .chapters = {""}}.files();
    epub["OEBPS/ch1.xhtml"] = "<?xml version='1.0' encoding='UTF-8'?>\n<html xmlns='http://www.w3.org/1999/xhtml' "
                              "lang='he' dir='rtl'><head><meta charset='utf-8'/><title>עברית</title></head><body>"
                              "<p>לפני הפסקה.</p><p>" +
                              hebrew + "</p><p lang='ar'>" + arabic + "</p><p>" + figures +
                              "</p><p dir='ltr'>The end.</p></body></html>";
    const std::vector<std::pair<std::string, bool>> blocks = {{"ספר Genesis", false}, {"يبدأ سفر", false}};
    std::vector<std::pair<std::string, bool>> withFigures = blocks;
    withFigures.emplace_back("בשנת 1948", false);
    return {{"english-in-hebrew-and-arabic.epub", epub.zipped(), withFigures},
            {"english-in-hebrew-and-arabic.docx",
             test::readFile(test::sourceFolder() / "tests/engine/office/directions/english-in-hebrew-and-arabic.docx"),
             blocks}};
}

} // namespace

// The web view would give each line of such a paragraph with words of the next.
TEST_F(WithScreenReaderSpeaking, DownAndUpReadEachWrappedLineOfARightToLeftParagraphWithEnglishWordsAndFiguresOnce) {
    for (const auto& [name, bytes, blocks] : englishInHebrewAndArabic()) {
        SCOPED_TRACE(name);
        expectEachLineOnceDownAndUp(folder.write(name, bytes), "1", "לפני הפסקה.", blocks);
    }
}

TEST_F(WithScreenReaderSpeaking, DownAndUpReadEachWrappedLineOfARightToLeftParagraphWithEnglishWordsOnceInLargerText) {
    for (const auto& [name, bytes, blocks] : englishInHebrewAndArabic()) {
        SCOPED_TRACE(name);
        expectEachLineOnceDownAndUp(folder.write(name, bytes), "4", "לפני הפסקה.", blocks);
    }
}

// A paragraph's lines broken where the book breaks them, set from the right and from the left, in a Word document, an
// EPUB and a web page: the web view would give each line set from the right with the next.
TEST_F(WithScreenReaderSpeaking, DownAndUpReadEachFixedLineOfAParagraphOnce) {
    test::BookFiles epub = test::Epub{.title = "עברית", .chapters = {""}}.files();
    epub["OEBPS/ch1.xhtml"] = "<?xml version='1.0' encoding='UTF-8'?>\n<html xmlns='http://www.w3.org/1999/xhtml' "
                              "lang='he' dir='rtl'><head><meta charset='utf-8'/><title>עברית</title></head><body>"
                              "<p>לפני השורות.</p><p>שורה ראשונה עם Genesis <br/>שורה שנייה עם King James <br/>"
                              "השורה השלישית עם DNA ו 1611 <br/>שורה רביעית ואחרונה</p><p dir='ltr'>The end.</p>"
                              "</body></html>";
    const std::vector<std::pair<std::string, bool>> rightToLeft = {{"שורה ראשונה", false}};
    std::vector<std::pair<std::string, bool>> both = rightToLeft;
    both.insert(both.end(), {{"אחרי השורות", false}, {"First fixed line", false}});
    const std::tuple<const char*, std::string, std::vector<std::pair<std::string, bool>>> books[] = {
        {"fixed-lines.docx", test::readFile(test::sourceFolder() / "tests/engine/office/lines/fixed-lines.docx"), both},
        {"fixed-lines.epub", epub.zipped(), rightToLeft},
        {"fixed-lines.html", epub["OEBPS/ch1.xhtml"], rightToLeft},
    };
    for (const auto& [name, bytes, blocks] : books) {
        SCOPED_TRACE(name);
        expectEachLineOnceDownAndUp(folder.write(name, bytes), "1", "לפני השורות.", blocks);
    }
}

// A preformatted block's lines are its own line ends, each of which the web view would give with the lines after it.
TEST_F(WithScreenReaderSpeaking, DownAndUpReadEachLineOfARightToLeftPreformattedBlockWithEnglishWordsOnce) {
    const std::vector<std::string> block = {"שורה ראשונה עם Genesis בתוכה", "שורה שנייה עם King James",
                                            "השורה השלישית עם DNA ו 1611", "שורה רביעית ואחרונה"};
    std::string pre;
    for (const std::string& line : block)
        pre += (pre.empty() ? "" : "\n") + line;
    test::BookFiles epub = test::Epub{.title = "עברית", .chapters = {""}}.files();
    epub["OEBPS/ch1.xhtml"] = "<?xml version='1.0' encoding='UTF-8'?>\n<html xmlns='http://www.w3.org/1999/xhtml' "
                              "lang='he' dir='rtl'><head><meta charset='utf-8'/><title>עברית</title></head><body>"
                              "<p>לפני הפסקה.</p><pre>" +
                              pre + "</pre><p dir='ltr'>The end.</p></body></html>";
    RunningApp app(folder.write("preformatted.epub", epub.zipped()));
    expectLinesOnceDownAndUp(app, "לפני הפסקה.", block);
}

// The lines around a blank one, a line that ends a sentence or in a space, and one that goes on after an emphasis, as
// an EPUB and a web page hold them: the words after the emphasis were heard as one line with the next. A blank line
// has nothing to be heard.
TEST_F(WithScreenReaderSpeaking, DownAndUpReadEachLineOfAPreformattedBlockOnceWhateverItsLinesEndIn) {
    const std::string pre = "<pre>The first line of the block\n\nA line that ends a sentence.\nA line that ends in a "
                            "space \nA line with a <b>bold</b> word in it\nThe last line</pre>";
    const std::string body = "<p>Before the block.</p>" + pre + "<p>The end.</p>";
    const std::vector<std::string> block = {"The first line of the block", "A line that ends a sentence.",
                                            "A line that ends in a space", "A line with a bold word in it",
                                            "The last line"};
    const std::pair<std::string, std::string> books[] = {
        {"block.epub", test::Epub{.chapters = {body}}.files().zipped()},
        {"block.html", "<!DOCTYPE html><html><head><title>Block</title></head><body>" + body + "</body></html>"},
    };
    for (const auto& [name, bytes] : books) {
        SCOPED_TRACE(name);
        RunningApp app(folder.write(name, bytes));
        expectLinesOnceDownAndUp(app, "Before the block.", block);
    }
}

namespace {

TEST_F(WithScreenReaderSpeaking, EveryKeyOfTheBookIsHeardOnceInBookNavigationAndInAudioSettings) {
    const test::Epub epub{.chapters = {"<h1>Farming</h1><p>Corn grows in the valley. It grows tall and green, and "
                                       "the farmers watch it grow through the whole of the long and dry summer.</p>"}};
    RunningApp app(folder.write("farming.epub", epub.files().zipped()));
    ASSERT_TRUE(eventually([&] { return focused().name == "Farming"; }));
    ASSERT_TRUE(orca.comesToSay("Farming.", 0)) << orca.saidFrom(0);
    eventually([] { return false; }, 1s);
    // Book Navigation's own keys go to their tabs; the book's keys do what they say from there, some closing it.
    constexpr std::pair<const char*, const char*> keys[] = {
        {"alt+h", "Headings page tab."},
        {"alt+b", "No bookmarks."},
        {"ctrl+g", "Go to Page text."},
        {"alt+h", "Headings page tab."},
        {"ctrl+space", "Playing."},
        {"ctrl+space", "Paused."},
        {"ctrl+b", "Bookmark added."},
        {"alt+h", "Headings page tab."},
        {"F9", "This book has no other view or voice to switch to."},
        {"F8", "Audio Settings dialog."},
        {"ctrl+space", "Playing."},
        {"ctrl+space", "Paused."},
        {"F7", "Text Settings dialog."},
    };
    eachKeySaysOnce(app, keys);
    app.press("Escape");
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReaderSpeaking, EveryKeyOfTheBookIsHeardOnceOverAnAlert) {
    const test::Epub epub{.chapters = {"<h1>Farming</h1><p>Corn grows in the valley. It grows tall and green, and "
                                       "the farmers watch it grow through the whole of the long and dry summer.</p>"}};
    RunningApp app(folder.write("farming.epub", epub.files().zipped()));
    ASSERT_TRUE(eventually([&] { return focused().name == "Farming"; }));
    ASSERT_TRUE(orca.comesToSay("Farming.", 0)) << orca.saidFrom(0);
    eventually([] { return false; }, 1s);
    const std::size_t from = orca.heard();
    app.press("ctrl+i");
    ASSERT_TRUE(orca.comesToSay("alert Where Am I?", from, 5s)) << orca.saidFrom(from);
    eventually([] { return false; }, 1s);
    // The alert waits for its answer: the keys that play and pause do so over it, and the others say why they do
    // nothing, whether they open a window, a menu or a sheet.
    constexpr const char* closeFirst = "Where Am I? is open. Press Escape to close it first.";
    constexpr std::pair<const char*, const char*> keys[] = {
        {"ctrl+m", closeFirst}, {"ctrl+space", "Playing."}, {"ctrl+space", "Paused."}, {"F7", closeFirst},
        {"alt+h", closeFirst},  {"ctrl+b", closeFirst},     {"ctrl+Down", closeFirst},
    };
    eachKeySaysOnce(app, keys);
    app.press("Escape");
    EXPECT_TRUE(eventually([&] { return app.activeWindow().ends_with("Lumenquill"); }, 5s)) << app.activeWindow();
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReaderSpeaking, TheFirstLineDownFromAPageNumberReachedByAListABookmarkOrAReopeningReadsOn) {
    const std::string dtbook =
        test::dtbookOf("Pages", "<h1>Chapter</h1><p>Before the pages.</p><pagenum id='page_7' page='normal'>7"
                                "</pagenum><p>After page seven.</p><pagenum id='page_8' page='normal'>8</pagenum>"
                                "<p>After page eight.</p>");
    const auto downReadsOn = [&](RunningApp& app, const std::string& page, const std::string& after) {
        ASSERT_TRUE(orca.comesToSay(page + ".", orca.heard() - 1)) << orca.saidFrom(0);
        eventually([] { return false; }, 1s);
        const std::size_t from = orca.heard();
        app.press("Down");
        EXPECT_TRUE(orca.comesToSay(after, from, 5s)) << page << "\n" << orca.saidFrom(from);
    };
    const auto goToPage = [&](RunningApp& app, const std::string& page, const std::string& said) {
        std::size_t from = orca.heard();
        app.press("ctrl+g");
        ASSERT_TRUE(orca.comesToSay("Go to Page text.", from)) << orca.saidFrom(from);
        app.type(page);
        from = orca.heard();
        app.press("Return");
        ASSERT_TRUE(orca.comesToSay(said, from)) << orca.saidFrom(from);
    };
    const auto reopen = [&](RunningApp& app) {
        std::size_t from = orca.heard();
        app.press("ctrl+w");
        ASSERT_TRUE(orca.comesToSay("on this device", from)) << orca.saidFrom(from);
        eventually([] { return false; }, 1s);
        from = orca.heard();
        app.press("Return");
        ASSERT_TRUE(orca.comesToSay("– Lumenquill", from)) << orca.saidFrom(from);
    };
    {
        RunningApp app(folder.write("pages.xml", dtbook));
        ASSERT_TRUE(eventually([&] { return focused().name == "Chapter"; }));
        eventually([] { return false; }, 1s);
        // The last row of the list of pages.
        app.press("alt+p");
        ASSERT_TRUE(eventually([&] { return focused().name == "Go to Page"; }));
        app.press("Tab");
        ASSERT_TRUE(orca.comesToSay("Pages.", 0));
        app.press("End");
        ASSERT_TRUE(orca.comesToSay("8", orca.heard() - 1));
        std::size_t from = orca.heard();
        app.press("Return");
        ASSERT_TRUE(orca.comesToSay("8.", from)) << orca.saidFrom(from);
        downReadsOn(app, "8", "After page eight.");
        // A bookmark on a page number, from the top of the chapter.
        goToPage(app, "7", "7.");
        for (const auto& [key, words] : {std::pair{"ctrl+b", "Bookmark added."},
                                         {"ctrl+Home", "Chapter"},
                                         {"alt+b", "Page 7"},
                                         {"Return", "7."}}) {
            from = orca.heard();
            app.press(key);
            ASSERT_TRUE(orca.comesToSay(words, from)) << key << "\n" << orca.saidFrom(from);
        }
        downReadsOn(app, "7", "After page seven.");
        // The book opened again where it was left, on a page number.
        goToPage(app, "8", "8.");
        reopen(app);
        downReadsOn(app, "8", "After page eight.");
        EXPECT_TRUE(app.quit());
    }
    // A Word document's pages, as the word processor last laid them out.
    const auto paragraph = [](const std::string& runs) { return "<w:p><w:r>" + runs + "</w:r></w:p>"; };
    const std::string document =
        "<w:document xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main'><w:body>" +
        paragraph("<w:t>The first page.</w:t>") + paragraph("<w:lastRenderedPageBreak/><w:t>The second page.</w:t>") +
        paragraph("<w:t>It goes on.</w:t>") + "</w:body></w:document>";
    const std::string word = wordDocumentOf(document);
    std::size_t from = orca.heard();
    RunningApp app(folder.write("pages.docx", word));
    ASSERT_TRUE(orca.comesToSay("The first page.", from)) << orca.saidFrom(from);
    eventually([] { return false; }, 1s);
    goToPage(app, "2", "The second page.");
    from = orca.heard();
    reopen(app);
    ASSERT_TRUE(orca.comesToSay("The second page.", from)) << orca.saidFrom(from);
    eventually([] { return false; }, 1s);
    from = orca.heard();
    app.press("Down");
    EXPECT_TRUE(orca.comesToSay("It goes on.", from, 5s)) << orca.saidFrom(from);
    EXPECT_TRUE(app.quit());
}

// A tour of a Word document as the office suite writes it, by the keys alone: every line once in its order, the
// heading steps, Where Am I, the list of headings and back, Go to Page, and the book opened again where it was left,
// whose first Down goes on from there.
TEST_F(WithScreenReaderSpeaking, AWordDocumentOfTheOfficeSuiteIsHeardKeyByKeyOnceWhereEachKeyLeads) {
    const std::filesystem::path book = test::sourceFolder() / "tests/engine/office/tour/tour.docx";
    RunningApp app(book.string());
    ASSERT_TRUE(orca.comesToSay("A Walk by the River.", 0)) << orca.saidFrom(0);
    eventually([] { return false; }, 1s);
    // The list's bullet and the table's place are the screen reader's to say, and are not looked at here.
    const std::vector<std::string> lines = {"The path starts at the old mill.",
                                            "It follows the water for two miles.",
                                            "What to Bring",
                                            "Warm boots",
                                            "A flask of tea",
                                            "Pack them the night before.",
                                            "Times",
                                            "Leg",
                                            "Minutes",
                                            "Mill to bridge",
                                            "40",
                                            "The times are for a steady pace.",
                                            "At the Bridge",
                                            "The bridge is made of stone.",
                                            "A stone bridge of three arches",
                                            "Walk back the way you came.",
                                            "End of book"};
    std::size_t from = orca.heard();
    ASSERT_TRUE(keyComesToSay(app, "Down", "End of book", static_cast<int>(lines.size()) + 4)) << orca.saidFrom(from);
    EXPECT_EQ(heardOnceInOrder(heardFrom(from), lines), "") << orca.saidFrom(from);
    const std::pair<const char*, const char*> tour[] = {
        {"ctrl+Home", "A Walk by the River"},
        {"ctrl+Down", "What to Bring."},
        {"ctrl+Down", "Times."},
        {"ctrl+Down", "At the Bridge."},
        {"ctrl+Down", "No next heading."},
        {"ctrl+Up", "Times."},
        {"ctrl+i", "Times, level 2"},
        {"Escape", "Times."},
        // A row is said as its heading, a paragraph separator, and its level and place.
        {"alt+h", "Times\u2029Level 2"},
        {"Down", "At the Bridge\u2029Level 1"},
        {"Return", "At the Bridge."},
        {"Down", "The bridge is made of stone."},
    };
    eachKeySaysOnce(app, tour);
    // Opened again on the line it was left at, the next line is heard on the first Down.
    from = orca.heard();
    app.press("ctrl+w");
    ASSERT_TRUE(orca.comesToSay("on this device", from)) << orca.saidFrom(from);
    eventually([] { return false; }, 1s);
    from = orca.heard();
    app.press("Return");
    ASSERT_TRUE(orca.comesToSay("The bridge is made of stone.", from)) << orca.saidFrom(from);
    eventually([] { return false; }, 1s);
    const std::pair<const char*, const char*> reopened[] = {{"Down", "A stone bridge of three arches"}};
    eachKeySaysOnce(app, reopened);
    from = orca.heard();
    app.press("ctrl+g");
    ASSERT_TRUE(orca.comesToSay("Current page: 1 of 1.", from)) << orca.saidFrom(from);
    app.type("1");
    const std::pair<const char*, const char*> page[] = {{"Return", "A Walk by the River."}};
    eachKeySaysOnce(app, page);
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReaderSpeaking, APageReachedInABookWithoutTextIsHeardAsWhereAmITellsIt) {
    const test::TalkingBook book = pagesWithoutText();
    RunningApp app(folder.write("heard.zip", book.daisy3().zipped()));
    ASSERT_TRUE(orca.comesToSay("Play push button", 0)) << orca.saidFrom(0);
    eventually([] { return false; }, 1s);
    app.press("ctrl+g");
    ASSERT_TRUE(eventually([&] { return focused().name == "Go to Page"; }));
    app.type("2");
    for (const auto& [key, page] : {std::pair{"Return", "Page: 2 of 3"}, {"ctrl+Page_Down", "Page: 3 of 3"}}) {
        const std::size_t from = orca.heard();
        app.press(key);
        EXPECT_TRUE(orca.comesToSay(page, from, 5s)) << key << "\n" << orca.saidFrom(from);
        EXPECT_EQ(orca.timesSaid(page, from), 1) << key << "\n" << orca.saidFrom(from);
        EXPECT_EQ(orca.timesSaid("Home", from) + orca.timesSaid("Life", from), 0) << key << "\n" << orca.saidFrom(from);
    }
    const std::size_t from = orca.heard();
    app.press("ctrl+i");
    EXPECT_TRUE(orca.comesToSay("Where Am I", from)) << orca.saidFrom(from);
    EXPECT_TRUE(eventually([&] { return heardFrom(from).find("Page: 3 of 3") != std::string::npos; }, 5s))
        << orca.saidFrom(from);
    app.press("Escape");
    EXPECT_TRUE(app.quit());
}

// In a book without text each key of the speed says the speed that it set, once, whether from the keys of the speed or
// from the rotor; the sleep timer's menu is heard with its first entry, and the choice with what it set, which at
// times went unheard as the menu's window went.
TEST_F(WithScreenReaderSpeaking, TheSpeedAndTheSleepTimerOfABookWithoutTextAreHeardOnceWithWhatTheySet) {
    const test::TalkingBook book = pagesWithoutText();
    RunningApp app(folder.write("heard.zip", book.daisy3().zipped()));
    ASSERT_TRUE(orca.comesToSay("Play push button", 0)) << orca.saidFrom(0);
    eventually([] { return false; }, 1s);
    constexpr std::pair<const char*, const char*> keys[] = {
        {"ctrl+plus", "Faster: 125 %"},  {"ctrl+minus", "Slower: 100 %"},
        {"shift+F3", "15 seconds."},     {"shift+F3", "Speed."},
        {"F4", "Slowest: 75 %"},         {"shift+F4", "Faster: 100 %"},
        {"ctrl+t", "Sleep Timer menu."}, {"Return", "Sleep timer set: reading stops in 15 minutes."},
        {"ctrl+t", "Turn off ("},        {"Return", "Sleep timer off."},
    };
    eachKeySaysOnce(app, keys);
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReaderSpeaking, TheSleepTimersEndIsHeardOnceWhileTheBookPlaysAndTheBookStopsAfter) {
    // Every timer chosen runs out this soon.
    setenv("LQ_SLEEP_TIMER_SECONDS", "3", 1);
    constexpr auto none = test::TalkingBook::Texts::None;
    const test::TalkingBook recording{.chapters = {{{{"Home", 10}, {"Away", 10}}, test::mp3Of({{300, 20}}), none}}};
    std::string chapter = "<h1>Night</h1>";
    for (int sentence = 0; sentence < 20; ++sentence)
        chapter += "<p>The night goes on and on, and the reader listens to every word of it.</p>";
    const struct {
        const char* name;
        std::filesystem::path file;
        const char* opened;
    } books[] = {
        {"an audio-only book", folder.write("recording.zip", recording.daisy3().zipped()), "Play push button"},
        {"a text read by the synthesiser",
         folder.write("night.epub", test::Epub{.chapters = {chapter}}.files().zipped()), "Night."},
    };
    const std::string ended = "Sleep timer ended: reading stops.";
    for (const auto& [name, file, opened] : books) {
        SCOPED_TRACE(name);
        RunningApp app(file);
        ASSERT_TRUE(orca.comesToSay(opened, 0)) << orca.saidFrom(0);
        eventually([] { return false; }, 1s);
        app.press("ctrl+space");
        ASSERT_TRUE(eventually([&] { return app.player("status") == "Playing"; }));
        keySaysOnce(app, "ctrl+t", "Sleep Timer menu.", 5s);
        const std::size_t from = orca.heard();
        app.press("Return");
        EXPECT_TRUE(orca.comesToSay("Sleep timer set: reading stops in 15 minutes.", from, 5s)) << orca.saidFrom(from);
        // Told while the book still sounds, and then the book falls silent.
        ASSERT_TRUE(orca.comesToSay(ended, from, 10s)) << orca.saidFrom(from);
        EXPECT_EQ(app.player("status"), "Playing");
        EXPECT_TRUE(eventually([&] { return app.player("status") != "Playing"; }, 5s));
        EXPECT_EQ(orca.timesSaid(ended, from), 1) << orca.saidFrom(from);
        EXPECT_EQ(orca.timesSaid("Sleep timer set", from), 1) << orca.saidFrom(from);
        EXPECT_NE(app.player("status"), "Playing");
        EXPECT_TRUE(app.quit());
    }
    unsetenv("LQ_SLEEP_TIMER_SECONDS");
}

TEST_F(WithScreenReaderSpeaking, ABookFromTheCommandLineTheLastHeadingWhilePlayingAndMyBooksAfterItAreEachHeardOnce) {
    std::string last = "<h1>Last</h1>";
    for (int sentence = 0; sentence < 20; ++sentence)
        last += "<p>The last chapter goes on and on for a long while.</p>";
    const test::Epub epub{.title = "Two Chapters", .chapters = {"<h1>First</h1><p>A short beginning.</p>", last}};
    RunningApp app(folder.write("two.epub", epub.files().zipped()));
    ASSERT_TRUE(orca.comesToSay("First.", 0)) << orca.saidFrom(0);
    // The book is the first thing heard, and My Books, which it takes the place of, never.
    EXPECT_THAT(orca.said().front() + orca.said().at(1), testing::HasSubstr("Two Chapters – Lumenquill"))
        << orca.saidFrom(0);
    EXPECT_EQ(orca.timesSaid("Add a Book", 0), 0) << orca.saidFrom(0);
    std::size_t from = orca.heard();
    app.press("ctrl+Down");
    ASSERT_TRUE(orca.comesToSay("Last.", from)) << orca.saidFrom(from);
    app.press("ctrl+space");
    ASSERT_TRUE(eventually([&] { return app.player("status") == "Playing"; }));
    eventually([] { return false; }, 1s);
    from = orca.heard();
    app.press("ctrl+Down");
    EXPECT_TRUE(orca.comesToSay("No next heading.", from, 5s)) << orca.saidFrom(from);
    app.press("ctrl+space");
    ASSERT_TRUE(eventually([&] { return app.player("status") != "Playing"; }));
    // My Books' title, from the text and from a control beside it.
    for (const bool fromText : {true, false}) {
        if (!fromText) {
            app.press("Return");
            ASSERT_TRUE(orca.comesToSay("Two Chapters – Lumenquill", from)) << orca.saidFrom(from);
            eventually([] { return false; }, 2s);
            from = orca.heard();
            app.press("Tab");
            ASSERT_TRUE(eventually([&] { return focused().role == ATSPI_ROLE_SLIDER; })) << focused().name;
        }
        eventually([] { return false; }, 1s);
        from = orca.heard();
        app.press("ctrl+w");
        EXPECT_TRUE(orca.comesToSay("My Books – Lumenquill", from)) << fromText << orca.saidFrom(from);
        EXPECT_EQ(orca.timesSaid("My Books – Lumenquill", from), 1) << fromText << orca.saidFrom(from);
    }
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReaderSpeaking, EachScreensTitleIsHeardOnceWhereverTheFocusWasAsItCame) {
    const test::Epub epub{.title = "Night Train",
                          .chapters = {"<h1>Departure</h1><p>The train left at midnight. Nobody saw it go.</p>"}};
    RunningApp app(folder.write("night.epub", epub.files().zipped()));
    ASSERT_TRUE(eventually([&] { return focused().name == "Departure"; })) << focused().name;
    ASSERT_TRUE(orca.comesToSay("Departure.", 0)) << orca.saidFrom(0);
    const auto pressAndWait = [&](const char* key) {
        const std::size_t before = orca.heard();
        app.press(key);
        eventually([&] { return orca.heard() > before; }, 2s);
        eventually([] { return false; }, 1s);
    };
    // Where the focus is as the book closes: in the text, on a control, or back in the text from a control.
    const struct {
        const char* where;
        std::vector<const char*> keys;
        const char* closing;
    } paths[] = {
        {"the text", {}, "ctrl+w"},
        {"a control", {"Tab"}, "ctrl+w"},
        {"the text again from a control", {"Tab", "F6"}, "ctrl+w"},
        {"the text after F6", {"F6"}, "ctrl+w"},
        {"the text, closed with Escape", {}, "Escape"},
    };
    for (const auto& path : paths) {
        for (const char* key : path.keys)
            pressAndWait(key);
        std::size_t from = orca.heard();
        app.press(path.closing);
        EXPECT_TRUE(orca.comesToSay("My Books – Lumenquill", from, 5s)) << path.where << "\n" << orca.saidFrom(from);
        // The place is heard once: the list in it is not named again with it.
        EXPECT_EQ(orca.timesSaid("My Books", from), 1) << path.where << "\n" << orca.saidFrom(from);
        // The list, which has the book, and never the button of the empty list that it showed before.
        EXPECT_EQ(orca.timesSaid("Add a Book", from), 0) << path.where << "\n" << orca.saidFrom(from);
        // The book opened again from My Books says its own title once.
        from = orca.heard();
        app.press("Return");
        ASSERT_TRUE(orca.comesToSay("Departure.", from, 10s)) << path.where << "\n" << orca.saidFrom(from);
        EXPECT_EQ(orca.timesSaid("Night Train – Lumenquill", from), 1) << path.where << "\n" << orca.saidFrom(from);
    }
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReaderSpeaking, EachStepIsHeardOnceByItsSentenceWithoutALetterOfItsLineAndALineStepGoesOnFromIt) {
    // A numbered item's line begins with its number, which the caret at its sentence follows.
    const test::Epub epub{.chapters = {"<h1>Steps</h1><ol><li>First item.</li><li>Second item.</li></ol><p>A plain "
                                       "paragraph.</p><table><tr><td>Left cell.</td><td>Right cell.</td></tr></table>",
                                       // The book's last words are set apart from their full stop, as a name in
                                       // small capitals is.
                                       "<h1>Later</h1><p>The end.</p><div><span class='smcap'>The Black "
                                       "Brothers</span>.</div>"}};
    RunningApp app(folder.write("steps.epub", epub.files().zipped()));
    ASSERT_TRUE(eventually([&] { return focused().name == "Steps"; }));
    eventually([] { return false; }, 1s);
    const struct {
        const char* key;
        const char* heard;
        // The place that the key came from, which a line step from the place reached says nothing of.
        const char* notHeard;
    } keys[] = {
        {"alt+Right", "First item.", "Steps"},
        {"alt+Right", "Second item.", "First item."},
        {"Down", "A plain paragraph.", "Second item."},
        {"alt+Left", "Second item.", "A plain paragraph."},
        {"alt+Right", "A plain paragraph.", "Second item."},
        {"Down", "Left cell.", "A plain paragraph."},
        {"alt+Right", "Right cell.", "Left cell."},
        {"ctrl+Down", "Later.", "Right cell."},
        {"alt+Up", "Steps.", "Later"},
        {"Down", "First item.", "Steps"},
        {"alt+Down", "The Black Brothers", "First item."},
        {"Up", "The end.", "The Black Brothers"},
    };
    for (const auto& [key, heard, notHeard] : keys) {
        const std::size_t from = orca.heard();
        app.press(key);
        EXPECT_TRUE(orca.comesToSay(heard, from, 5s)) << key << " " << heard << "\n" << orca.saidFrom(from);
        EXPECT_EQ(orca.timesSaid(heard, from), 1) << key << " " << heard << "\n" << orca.saidFrom(from);
        EXPECT_EQ(orca.timesSaid(notHeard, from), 0) << key << " " << heard << "\n" << orca.saidFrom(from);
        // Nothing that Orca says is a letter alone, as it says the letter at a caret moved by Left or Right.
        const std::vector<std::string> said = orca.said();
        for (std::size_t index = from; index < said.size(); ++index) {
            const std::string& utterance = said[index];
            const std::size_t first = utterance.find_first_not_of(' ');
            const std::size_t last = utterance.find_last_not_of(' ');
            const bool isOneLetter =
                first != std::string::npos && Glib::ustring(utterance.substr(first, last + 1 - first)).size() == 1;
            EXPECT_FALSE(isOneLetter) << key << " " << heard << "\n" << orca.saidFrom(from);
        }
    }
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReaderSpeaking, APageThatTheBookHasNotIsSaidAndItsPagesStayListed) {
    RunningApp app(folder.write("towns.epub", townsWithPages().files().zipped()));
    ASSERT_TRUE(eventually([&] { return focused().name == "Towns"; }));
    app.press("ctrl+g");
    ASSERT_TRUE(eventually([&] { return focused().name == "Go to Page"; }));
    app.type("9");
    std::size_t from = orca.heard();
    app.press("Return");
    ASSERT_TRUE(orca.comesToSay("There is no such page.", from, 5s)) << orca.saidFrom(from);
    // Down leaves the number for the list of every page, and not for an empty list with nothing to say.
    from = orca.heard();
    app.press("Down");
    EXPECT_TRUE(orca.comesToSay("table with 3 rows", from, 5s)) << orca.saidFrom(from);
    EXPECT_EQ(orca.timesSaid("scroll pane", from), 0u) << orca.saidFrom(from);
    // Return goes to the page chosen.
    from = orca.heard();
    app.press("Return");
    EXPECT_TRUE(orca.comesToSay("Atlanta is the capital.", from, 5s)) << orca.saidFrom(from);
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReaderSpeaking, BooksThatComeToMyBooksUnderTheFocusAreToldAndTheFocusKeepsItsPlace) {
    RunningApp app;
    ASSERT_TRUE(app.handOver(booksTitled({"Anna", "Bleak House", "Candide", "Dracula"})));
    ASSERT_TRUE(orca.comesToSay("4 books added to My Books.", 0)) << orca.saidFrom(0);
    // The last one added comes first.
    ASSERT_TRUE(keyComesToSay(app, "Down", "Bleak House,", 3)) << orca.saidFrom(0);
    eventually([] { return false; }, 1s);
    // As a sync or an import that finishes brings books while the reader is down the list.
    std::size_t from = orca.heard();
    ASSERT_TRUE(app.handOver(booksTitled({"Emma", "Fanny Hill"})));
    ASSERT_TRUE(orca.comesToSay("2 books added to My Books.", from)) << orca.saidFrom(from);
    EXPECT_EQ(orca.timesSaid("My Books – Lumenquill", from), 0) << orca.saidFrom(from);
    EXPECT_EQ(orca.timesSaid("Bleak House,", from), 0) << orca.saidFrom(from);
    from = orca.heard();
    app.press("Down");
    EXPECT_TRUE(orca.comesToSay("Anna,", from, 5s)) << orca.saidFrom(from);
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReaderSpeaking, APictureGivenNoDescriptionIsHeardAsAPictureAsTheBookOpensAndWhenSteppedOnto) {
    test::Epub epub{.chapters = {"<p><img src='picture.png'/></p>"},
                    .manifest = "<item id='picture' href='picture.png' media-type='image/png'/>"};
    test::BookFiles epubFiles = epub.files();
    epubFiles["OEBPS/picture.png"] = test::blackPng(40, 40);
    for (const std::filesystem::path& book : {test::sourceFolder() / "tests/engine/office/pictures/undescribed.docx",
                                              folder.write("undescribed.epub", epubFiles.zipped())}) {
        const std::size_t from = orca.heard();
        RunningApp app(book.string());
        EXPECT_TRUE(orca.comesToSay("Image", from)) << book << orca.saidFrom(from);
        EXPECT_TRUE(app.quit());
    }
    RunningApp app(folder.write("between.docx", wordWithPictures({wordText("Before the picture."), wordPicture(""),
                                                                  wordText("After the picture.")})));
    ASSERT_TRUE(orca.comesToSay("Before the picture.", 0)) << orca.saidFrom(0);
    eventually([] { return false; }, 1s);
    const std::size_t from = orca.heard();
    EXPECT_TRUE(keyComesToSay(app, "Down", "Image", 2)) << orca.saidFrom(from);
    EXPECT_TRUE(keyComesToSay(app, "Down", "After the picture.", 2)) << orca.saidFrom(from);
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReaderSpeaking, APictureThatIsABooksFirstLineIsHeardByUpFromTheEndAndByDownOnFromIt) {
    // Word files of the picture alone, as the office suite and pandoc write them, which open on it and lend it the
    // role that the focus needs; and a chapter that begins with it, which opens on the sentence after it.
    test::Epub epub{.chapters = {"<p><img src='picture.png'/></p><p>After the picture.</p>"},
                    .manifest = "<item id='picture' href='picture.png' media-type='image/png'/>"};
    test::BookFiles epubFiles = epub.files();
    epubFiles["OEBPS/picture.png"] = test::blackPng(40, 40);
    const std::filesystem::path pictures = test::sourceFolder() / "tests/engine/office/pictures";
    const struct {
        std::filesystem::path book;
        const char* opensOn;
        const char* afterThePicture;
    } books[] = {
        {pictures / "undescribed.docx", "Image", "separator"},
        {pictures / "alone.docx", "Image", "separator"},
        {folder.write("first.epub", epubFiles.zipped()), "After the picture.", "After the picture."},
    };
    for (const auto& [book, opensOn, afterThePicture] : books) {
        std::size_t from = orca.heard();
        RunningApp app(book.string());
        ASSERT_TRUE(orca.comesToSay(opensOn, from)) << book << orca.saidFrom(from);
        eventually([] { return false; }, 1s);
        from = orca.heard();
        ASSERT_TRUE(keyComesToSay(app, "Down", "End of book", 4)) << book << orca.saidFrom(from);
        from = orca.heard();
        EXPECT_TRUE(keyComesToSay(app, "Up", "Image", 4)) << book << orca.saidFrom(from);
        EXPECT_EQ(orca.timesSaid("Image", from), 1) << book << orca.saidFrom(from);
        from = orca.heard();
        EXPECT_TRUE(keyComesToSay(app, "Down", afterThePicture, 1)) << book << orca.saidFrom(from);
        EXPECT_EQ(orca.timesSaid("Image", from), 0) << book << orca.saidFrom(from);
        EXPECT_TRUE(app.quit());
    }
}

TEST_F(WithScreenReaderSpeaking, ABookHandedOverWhileAnotherIsOpenIsHeardWithItsTitleOnceWhereverTheWindowWas) {
    const auto epub = [&](const std::string& title) {
        const test::Epub book{.title = title, .chapters = {"<h1>Of " + title + "</h1><p>A sentence.</p>"}};
        return folder.write(title + ".epub", book.files().zipped());
    };
    RunningApp app(epub("Aurora"));
    ASSERT_TRUE(orca.comesToSay("Of Aurora.", 0)) << orca.saidFrom(0);
    // Brought to the front again, a window in front was told again with the book's title, as often as the desktop
    // did so before or after the book came.
    const struct {
        const char* where;
        bool behind;
        const char* title;
    } paths[] = {{"in front", false, "Borealis"}, {"behind another", true, "Cassiopeia"}};
    for (const auto& path : paths) {
        eventually([] { return false; }, 1s);
        if (path.behind) {
            test::outputOf({"xdotool", "getactivewindow", "windowminimize"});
            ASSERT_TRUE(eventually([&] { return !app.activeWindow().ends_with("Lumenquill"); })) << path.where;
            eventually([] { return false; }, 1s);
        }
        const std::size_t from = orca.heard();
        ASSERT_TRUE(app.handOver({epub(path.title)})) << path.where;
        ASSERT_TRUE(orca.comesToSay("Of " + std::string(path.title) + ".", from)) << path.where << orca.saidFrom(from);
        // As the window's name or as the book's own: once, and the heading after it.
        EXPECT_EQ(orca.timesSaid("Aurora", from), 0) << path.where << orca.saidFrom(from);
        const std::vector<std::string> said = orca.said();
        EXPECT_EQ(std::count_if(said.begin() + static_cast<long>(from), said.end(),
                                [&](const std::string& utterance) { return utterance.starts_with(path.title); }),
                  1)
            << path.where << orca.saidFrom(from);
        EXPECT_EQ(app.activeWindow(), path.title + std::string(" – Lumenquill")) << path.where;
    }
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReaderSpeaking, ASecondStartThatTheProgramDoesNotAnswerIsHeardSayingWhatHappenedAndWhatToDo) {
    RunningApp app;
    ASSERT_TRUE(orca.comesToSay("My Books – Lumenquill", 0)) << orca.saidFrom(0);
    // As a program that hangs.
    ASSERT_EQ(::kill(app.pid(), SIGSTOP), 0);
    const std::size_t from = orca.heard();
    RunningApp second(folder.write("patient.txt", "The patient book begins.\n"));
    EXPECT_TRUE(orca.comesToSay("has not answered for 20 seconds, so it could not be given", from, 40s))
        << orca.saidFrom(from);
    EXPECT_TRUE(orca.comesToSay("If it stays stuck, close it", from, 1s)) << orca.saidFrom(from);
    second.press("Escape");
    const std::optional<int> status = second.endStatus();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == EXIT_FAILURE) << *status;
    ASSERT_EQ(::kill(app.pid(), SIGCONT), 0);
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReaderSpeaking, APipeHandedOverAsABookIsRefusedAtOnceAndHeardSayingWhatItIsAndWhatToDo) {
    RunningApp app;
    ASSERT_TRUE(orca.comesToSay("My Books – Lumenquill", 0)) << orca.saidFrom(0);
    // Nothing ever writes to it.
    const std::filesystem::path pipe = folder / "held.zip";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::size_t from = orca.heard();
    ASSERT_TRUE(app.handOver({pipe}));
    EXPECT_TRUE(orca.comesToSay("held.zip is a pipe, not a file, so it was not read.", from, 10s))
        << orca.saidFrom(from);
    EXPECT_TRUE(orca.comesToSay("Save the book as a file, then add that file.", from, 1s)) << orca.saidFrom(from);
    app.press("Escape");
    from = orca.heard();
    ASSERT_TRUE(app.handOver({folder.write("after.txt", "The book after begins.\n")}));
    EXPECT_TRUE(orca.comesToSay("The book after begins.", from, 10s)) << orca.saidFrom(from);
    EXPECT_TRUE(app.quit());
}

// At the end of a book, Down read its last line, which says that the book ends, and the next Down read it again, as
// it moved the caret to the line's end. Each Down is heard once where it goes, and none past the end.
TEST_F(WithScreenReaderSpeaking, TheEndOfABookIsHeardOnceInEveryFormat) {
    const std::string body = "<h1>Close</h1><p>The last words.</p>";
    const std::vector<std::pair<std::string, std::string>> books = {
        {"close.txt", "Close\n\nThe last words.\n"},
        {"close.epub",
         test::Epub{.title = "Close", .chapters = {"<h1>First</h1><p>Its words.</p>", body}}.files().zipped()},
        {"close.xml", test::dtbookOf("Close", body)},
        {"close.docx", wordDocumentOf("<w:document xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/"
                                      "main'><w:body><w:p><w:r><w:t>Close</w:t></w:r></w:p><w:p><w:r><w:t>The last "
                                      "words.</w:t></w:r></w:p></w:body></w:document>")},
    };
    for (const auto& [name, book] : books) {
        SCOPED_TRACE(name);
        RunningApp app(folder.write(name, book));
        ASSERT_TRUE(eventually([&] { return focused().role != ATSPI_ROLE_INVALID; }));
        eventually([] { return false; }, 1500ms);
        hearTheEndOnceAndGoBack(app, "The last words.", 12);
        EXPECT_TRUE(app.quit());
    }
}

// A PDF's page view ended at its last line: Down there read the line again, and the book's end was never heard.
TEST_F(WithScreenReaderSpeaking, ThePageViewsEndIsHeardOnceAfterTheLastLine) {
    const std::string pdf =
        test::Pdf{.pages = {test::pageOfLines({"Close"}), test::pageOfLines({"Its words.", "The last words."})}}
            .bytes();
    RunningApp app(folder.write("close.pdf", pdf));
    ASSERT_TRUE(eventually([&] { return focused().name == "Close"; }));
    eventually([] { return false; }, 1500ms);
    app.press("Page_Down");
    ASSERT_TRUE(eventually([&] { return focused().name == "Its words."; }));
    eventually([] { return false; }, 1500ms);
    hearTheEndOnceAndGoBack(app, "The last words.", 4);
    EXPECT_TRUE(app.quit());
}

} // namespace

TEST_F(WithScreenReaderSpeaking, AHeadingTheButtonThatGoesOnAndMyBooksAfterASheetAreHeardWithShortGapsBetweenKeys) {
    const std::string dtbook =
        test::dtbookOf("Numbered", "<h1><sent>Preface</sent></h1><p><sent>Some words first.</sent></p>"
                                   "<h1><sent>1. </sent><sent>Research questions</sent></h1>"
                                   "<p><sent>What was asked.</sent></p>");
    {
        RunningApp app(folder.write("numbered.xml", dtbook));
        ASSERT_TRUE(orca.comesToSay("Preface", 0)) << orca.saidFrom(0);
        eventually([] { return false; }, 1s);
        const std::size_t from = orca.heard();
        app.press("ctrl+Down");
        EXPECT_TRUE(orca.comesToSay("1. Research questions", from, 5s)) << orca.saidFrom(from);
        EXPECT_TRUE(app.quit());
    }
    const test::Epub epub{
        .chapters = {"<h1>Opening</h1><p>The last words of the part.</p>", "<h1>Next</h1><p>Another chapter.</p>"}};
    RunningApp app(folder.write("parts.epub", epub.files().zipped()));
    std::size_t from = orca.heard();
    ASSERT_TRUE(orca.comesToSay("Opening", from)) << orca.saidFrom(from);
    eventually([] { return false; }, 1500ms);
    // Down past the part's last words, and the rule below them, to the button that goes on.
    from = orca.heard();
    EXPECT_TRUE(keyComesToSay(app, "Down", "push button", 4)) << orca.saidFrom(from);
    EXPECT_THAT(heardFrom(from), testing::HasSubstr(std::string(continueButton) + " push button"))
        << orca.saidFrom(from);
    // Up to the words before it, and Down to the rule, where the caret is in no sentence. A sheet that closes there
    // reads the place where the reader is, and Ctrl+W then says the title of My Books once.
    from = orca.heard();
    app.press("Up");
    EXPECT_TRUE(orca.comesToSay("The last words of the part.", from, 5s)) << orca.saidFrom(from);
    eventually([] { return false; }, 1500ms);
    ASSERT_TRUE(keyComesToSay(app, "Down", "separator", 2)) << orca.saidFrom(from);
    eventually([] { return false; }, 1500ms);
    app.press("F7");
    ASSERT_TRUE(orca.comesToSay("Text Settings", from, 5s)) << orca.saidFrom(from);
    eventually([] { return false; }, 1500ms);
    from = orca.heard();
    app.press("Escape");
    EXPECT_TRUE(orca.comesToSay("The last words of the part.", from, 5s)) << orca.saidFrom(from);
    eventually([] { return false; }, 1500ms);
    from = orca.heard();
    app.press("ctrl+w");
    ASSERT_TRUE(orca.comesToSay("My Books – Lumenquill", from)) << orca.saidFrom(from);
    EXPECT_EQ(orca.timesSaid("My Books – Lumenquill", from), 1) << orca.saidFrom(from);
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReaderSpeaking, ALineStepRightAfterAHeadingStepIsHeardAtOnceFromTheHeadingAndOnce) {
    // The heading that a step reaches takes the focus half a second later. A line step pressed meanwhile waited for
    // that, and for the caret that follows the focus: it was heard 0.7 s after it was pressed.
    struct Keys {
        const char* step;
        const char* pause;
        const char* key;
        std::string heard;
        std::string unheard;
        // Heard as the key is pressed, and not once the place has taken the focus.
        bool atOnce = true;
        // The keys that open a list to choose the place in, where the step is a choice there.
        std::vector<const char*> list{};
    };
    const auto expectHeardAtOnce = [&](const Keys& keys) {
        SCOPED_TRACE(std::string(keys.step) + " " + keys.pause + " " + keys.key);
        for (const char* key : keys.list) {
            test::outputOf({"xdotool", "key", key});
            eventually([] { return false; }, 1s);
        }
        const std::string key = std::string(keys.key).substr(std::string(keys.key).find('+') + 1);
        const int modifiers = std::string(keys.key).starts_with("ctrl+") ? 4 : 0;
        const std::size_t pressed = orca.pressesOf(key, modifiers).size() + (keys.step == std::string(keys.key));
        const std::size_t from = orca.heard();
        test::outputOf({"xdotool", "key", keys.step, "sleep", keys.pause, "key", keys.key});
        ASSERT_TRUE(orca.comesToSay(keys.heard, from, 5s)) << orca.saidFrom(from);
        EXPECT_EQ(orca.timesSaid(keys.heard, from), 1) << orca.saidFrom(from);
        const std::vector<std::string> said = orca.said();
        const std::vector<std::chrono::microseconds> saidAt = orca.saidAt();
        const std::vector<std::chrono::microseconds> presses = orca.pressesOf(key, modifiers);
        ASSERT_GT(presses.size(), pressed);
        const auto heard = std::find_if(said.begin() + static_cast<long>(from), said.end(),
                                        [&](const std::string& words) { return words.find(keys.heard) != words.npos; });
        const auto index = static_cast<std::size_t>(heard - said.begin());
        // The focus that the step was to bring says nothing more once the key has been heard.
        for (std::size_t after = index + 1; after < said.size(); ++after)
            EXPECT_THAT(said[after], testing::Not(testing::HasSubstr(keys.unheard))) << orca.saidFrom(from);
        if (!keys.atOnce)
            return;
        const auto delay = std::chrono::duration_cast<std::chrono::milliseconds>(saidAt[index] - presses[pressed]);
        EXPECT_LT(delay, 500ms) << orca.saidFrom(from);
    };
    const test::Epub epub{
        .chapters = {"<h1>Towns</h1><p>An opening line.</p><h2 id='a'>Atlanta</h2><p>Atlanta is the capital.</p><p>It "
                     "grew by rail.</p><h2 id='s'>Savannah</h2><p>Savannah is the oldest.</p><p>Its squares are "
                     "shaded.</p><h2 id='m'>Macon</h2><p>Macon lies between.</p><h2 id='t'>Athens</h2><p>Athens "
                     "holds the university.</p>",
                     "<h1>Rivers</h1><p>The rivers run south.</p>"},
        .contents = "<li><a href='ch1.xhtml'>Towns</a><ol><li><a href='ch1.xhtml#a'>Atlanta</a></li><li><a "
                    "href='ch1.xhtml#s'>Savannah</a></li><li><a href='ch1.xhtml#m'>Macon</a></li><li><a "
                    "href='ch1.xhtml#t'>Athens</a></li></ol></li><li><a href='ch2.xhtml'>Rivers</a></li>"};
    const std::string dtbook =
        test::dtbookOf("Report", "<h1><sent>Preface</sent></h1><p><sent>Some words first.</sent></p>"
                                 "<h1><sent>Methods</sent></h1><p><sent>What was done.</sent></p>"
                                 "<p><sent>It took a year.</sent></p><h1><sent>Results</sent></h1>"
                                 "<p><sent>What was found.</sent></p>");
    // A page so large that it keeps its blocks from the screen reader for a while as it opens, all but those around the
    // place that the focus or the caret comes to.
    std::string chapter = "<h1>Long</h1>";
    std::string parts;
    for (int part = 1; part <= 4; ++part) {
        const std::string n = std::to_string(part);
        chapter += "<section><h2 id='p" + n + "'>Part " + n + "</h2><p>Part " + n + " begins here.</p>";
        for (int line = 0; line < 250; ++line)
            chapter += "<p>A quiet line of part " + n + ".</p>";
        chapter += "</section>";
        parts += "<li><a href='ch1.xhtml#p" + n + "'>Part " + n + "</a></li>";
    }
    const test::Epub large{.chapters = {chapter},
                           .contents = "<li><a href='ch1.xhtml'>Long</a><ol>" + parts + "</ol></li>"};
    const std::vector<std::tuple<std::filesystem::path, std::string, std::vector<Keys>>> books{
        {folder.write("long.epub", large.files().zipped()),
         "Long",
         {{"ctrl+Down", "0.1", "Down", "Part 1 begins here.", "Part 1"}}},
        {folder.write("towns.epub", epub.files().zipped()),
         "Towns",
         {{"ctrl+Down", "0.1", "Down", "Atlanta is the capital.", "Atlanta"},
          {"ctrl+Down", "0.3", "Down", "Savannah is the oldest.", "Savannah"},
          {"ctrl+Down", "0.1", "Up", "Its squares are shaded.", "Macon"},
          // A step's own place is told after the same moment as ever, and a new page's once it has the focus.
          {"ctrl+Down", "0.1", "ctrl+Down", "Athens", "Macon", false},
          {"ctrl+Down", "0.1", "Down", "The rivers run south.", "Rivers", false}}},
        {folder.write("report.xml", dtbook),
         "Preface",
         {{"ctrl+Down", "0.1", "Down", "What was done.", "Methods"},
          {"ctrl+Down", "0.3", "Up", "It took a year.", "Results"}}},
        {test::sourceFolder() / "tests/engine/office/manual/manual-from-fodt.docx",
         "Getting started",
         {{"Return", "0.1", "Down", "Read this first.", "Safety", true, {"alt+h", "Down"}},
          {"ctrl+Down", "0.3", "Up", "Press the button.", "Using it"}}},
    };
    for (const auto& [book, first, steps] : books) {
        SCOPED_TRACE(book.filename().string());
        const std::size_t from = orca.heard();
        RunningApp app(book);
        ASSERT_TRUE(orca.comesToSay(first, from)) << orca.saidFrom(from);
        // The large page's blocks are still out of reach.
        if (first != "Long")
            eventually([] { return false; }, 1500ms);
        for (const Keys& keys : steps) {
            expectHeardAtOnce(keys);
            eventually([] { return false; }, 1s);
        }
        EXPECT_TRUE(app.quit());
    }
}

TEST_F(WithScreenReaderSpeaking,
       ABookmarkOnAPageNumberIsFoundWhereItsListLeadsAndAStripActionWithoutASelectionSaysWhy) {
    // A page's number in a block of its own, before a heading: the line that the caret comes down to holds no words of
    // its own, and going to its bookmark leads on to the number's words.
    const test::Epub epub{
        .chapters = {"<p>Before the tales.</p><section><div><span epub:type='pagebreak' id='p9' title='9'>9</span>"
                     "</div><h2>Tales</h2><p>Alden wrote of the chimes.</p></section>"},
        .pages = "<li><a href='ch1.xhtml#p9'>9</a></li>"};
    RunningApp app(folder.write("tales.epub", epub.files().zipped()));
    ASSERT_TRUE(orca.comesToSay("Before the tales.", 0)) << orca.saidFrom(0);
    eventually([] { return false; }, 1s);
    ASSERT_TRUE(keyComesToSay(app, "Down", "9", 1)) << orca.saidFrom(0);
    eventually([] { return false; }, 1s);
    for (const auto& [key, words] : {std::pair{"ctrl+b", "Bookmark added."},
                                     {"ctrl+Home", "Before the tales."},
                                     {"alt+b", "table with 1 row"},
                                     {"Return", "9"},
                                     {"ctrl+alt+b", "Bookmark dialog"},
                                     {"Escape", "9"},
                                     {"ctrl+b", "This place has a bookmark already."}}) {
        const std::size_t from = orca.heard();
        app.press(key);
        ASSERT_TRUE(orca.comesToSay(words, from)) << key << "\n" << orca.saidFrom(from);
        eventually([] { return false; }, 1s);
    }

    // Add Pronunciation with nothing selected opens nothing, and says what it needs.
    std::size_t from = orca.heard();
    app.press("ctrl+e");
    ASSERT_TRUE(orca.comesToSay("Bookmark push button.", from)) << orca.saidFrom(from);
    app.press("Tab");
    app.press("Tab");
    ASSERT_TRUE(orca.comesToSay("Add Pronunciation push button.", from)) << orca.saidFrom(from);
    from = orca.heard();
    app.press("Return");
    EXPECT_TRUE(orca.comesToSay("Nothing is selected.", from, 5s)) << orca.saidFrom(from);
    EXPECT_EQ(orca.timesSaid("Nothing is selected.", from), 1) << orca.saidFrom(from);
    EXPECT_TRUE(app.quit());
}

// In the list of pronunciations, Enter and Delete on a row were silent and did nothing, in very large text too. Enter
// takes the row's word to its field, where it is heard to be changed; Delete removes the row, the next takes its place,
// and both are heard.
TEST_F(WithScreenReaderSpeaking, EnterAndDeleteOnAPronunciationAreHeardWithWhatTheyDid) {
    setenv("GDK_DPI_SCALE", "10", 1);
    RunningApp app(folder.write("pets.txt", "A cat, a dog and a hen.\n"));
    unsetenv("GDK_DPI_SCALE");
    ASSERT_TRUE(orca.comesToSay("A cat, a dog and a hen.", 0)) << orca.saidFrom(0);
    eventually([] { return false; }, 1s);
    app.press("F8");
    ASSERT_TRUE(keyComesToSay(app, "Tab", "New lexicon push button.", 8)) << orca.saidFrom(0);
    std::size_t from = orca.heard();
    app.press("Return");
    ASSERT_TRUE(orca.comesToSay("Lexicon name", from)) << orca.saidFrom(from);
    app.type("Pets");
    keySaysOnce(app, "Return", "Pets dialog.");
    for (const auto& [word, replacement] : {std::pair{"cat", "tiger"}, {"dog", "wolf"}, {"hen", "eagle"}}) {
        app.press("ctrl+a");
        app.type(word);
        app.press("Tab");
        keySaysOnce(app, "Tab", "Say it as");
        app.press("ctrl+a");
        app.type(replacement);
        keySaysOnce(app, "Return", "Pronunciation saved.");
        // The button between says the field that it speaks, "Word", after its name.
        keySaysOnce(app, "shift+Tab", "Speak push button.");
        keySaysOnce(app, "shift+Tab", "Word text.");
    }
    from = orca.heard();
    ASSERT_TRUE(keyComesToSay(app, "Tab", "cat - tiger.", 8)) << orca.saidFrom(from);
    keySaysOnce(app, "Down", "dog - wolf.");
    from = orca.heard();
    app.press("Delete");
    EXPECT_TRUE(orca.comesToSay("hen - eagle.", from)) << orca.saidFrom(from);
    EXPECT_TRUE(orca.comesToSay("Pronunciation removed", from)) << orca.saidFrom(from);
    EXPECT_EQ(orca.timesSaid("dog", from), 0) << orca.saidFrom(from);
    keySaysOnce(app, "Up", "cat - tiger.");
    from = orca.heard();
    app.press("Return");
    EXPECT_TRUE(orca.comesToSay("Word", from)) << orca.saidFrom(from);
    EXPECT_TRUE(orca.comesToSay("cat", from)) << orca.saidFrom(from);
    EXPECT_TRUE(app.quit());
}

TEST_F(WithScreenReaderSpeaking,
       TheStripsArrowsReachEveryButtonAndThePronunciationEditorIsNamedOnceAndSaysWhatItSaved) {
    const test::Epub epub{.chapters = {"<h1>Farming</h1><p>Cotton is the chief staple of the valley.</p>"}};
    RunningApp app(folder.write("farming.epub", epub.files().zipped()));
    ASSERT_TRUE(orca.comesToSay("Farming", 0)) << orca.saidFrom(0);
    eventually([] { return false; }, 1s);
    const ust::GObjectPtr<AtspiAccessible> paragraph(findInPage(app, ATSPI_ROLE_PARAGRAPH));
    const ust::GObjectPtr<AtspiText> text(paragraph ? atspi_accessible_get_text_iface(paragraph.get()) : nullptr);
    ASSERT_TRUE(text);
    const auto chief = static_cast<gint>(std::string_view("Cotton is the ").size());
    const auto selectChief = [&] {
        ASSERT_TRUE(atspi_text_add_selection(text.get(), chief, chief + 5, nullptr));
        eventually([] { return false; }, 1s);
    };
    selectChief();

    // Down and Up as Right and Left, each through all four buttons and round.
    keySaysOnce(app, "ctrl+e", "Bookmark push button.");
    for (const auto& [key, words] : {std::pair{"Down", "Edit push button."},
                                     {"Down", "Add Pronunciation push button."},
                                     {"Down", "Look Up a Word push button."},
                                     {"Down", "Bookmark push button."},
                                     {"Up", "Look Up a Word push button."},
                                     {"Left", "Add Pronunciation push button."},
                                     {"Right", "Look Up a Word push button."},
                                     {"Right", "Bookmark push button."},
                                     {"Left", "Look Up a Word push button."},
                                     {"Up", "Add Pronunciation push button."}})
        keySaysOnce(app, key, words);

    // The first time there is no lexicon to put the word in, and one is made first.
    std::size_t from = orca.heard();
    app.press("Return");
    ASSERT_TRUE(orca.comesToSay("New Lexicon", from)) << orca.saidFrom(from);
    app.type("Names");
    keySaysOnce(app, "Return", "Names dialog.");
    // Enter in the field of what to say saves the word, and says so.
    app.press("Tab");
    keySaysOnce(app, "Tab", "Say it as");
    app.type("cheef");
    keySaysOnce(app, "Return", "Pronunciation saved.");
    // Without a word there is nothing to save, and Enter says what is missing.
    keySaysOnce(app, "shift+Tab", "Speak push button.");
    keySaysOnce(app, "shift+Tab", "Word text.");
    app.press("ctrl+a");
    app.press("BackSpace");
    keySaysOnce(app, "Return", "Type the word whose pronunciation to save.");
    keySaysOnce(app, "Escape", "chief");
    // Into the lexicon that there is now.
    selectChief();
    keySaysOnce(app, "ctrl+e", "Bookmark push button.");
    app.press("Down");
    keySaysOnce(app, "Down", "Add Pronunciation push button.");
    keySaysOnce(app, "Return", "Names dialog.");
    keySaysOnce(app, "Escape", "chief");

    // My Books has no text to act on, and says so.
    from = orca.heard();
    app.press("ctrl+w");
    ASSERT_TRUE(orca.comesToSay("My Books", from)) << orca.saidFrom(from);
    eventually([] { return false; }, 1s);
    keySaysOnce(app, "ctrl+e", "The actions on selected text work in an open book.");
    EXPECT_TRUE(app.quit());
}

// In the list of bookmarks Shift+Tab from Close back to Delete said the tab of the list again, where nothing had
// changed but the button: each key is heard once, with the button it reached.
TEST_F(WithScreenReaderSpeaking, TabAndShiftTabInTheBookmarksAreHeardByTheButtonReachedAlone) {
    for (const char* scale : {"1", "10"}) {
        SCOPED_TRACE(scale);
        const test::Epub epub{.title = std::string("Farming at ") + scale,
                              .chapters = {"<h1>Farming</h1><p>Corn grows in the valley. It grows tall.</p>"}};
        const std::filesystem::path book = folder.write(scale + std::string("farming.epub"), epub.files().zipped());
        setenv("GDK_DPI_SCALE", scale, 1);
        RunningApp app(book);
        unsetenv("GDK_DPI_SCALE");
        const std::size_t opened = orca.heard();
        ASSERT_TRUE(orca.comesToSay("Farming.", opened)) << orca.saidFrom(opened);
        eventually([] { return false; }, 1s);
        keySaysOnce(app, "ctrl+b", "Bookmark added.");
        keySaysOnce(app, "alt+b", "Bookmarks page tab.");
        const std::size_t from = orca.heard();
        for (const auto& [key, words] : {std::pair{"Tab", "Edit Note push button."},
                                         {"Tab", "Delete push button."},
                                         {"Tab", "Close push button."},
                                         {"shift+Tab", "Delete push button."},
                                         {"shift+Tab", "Edit Note push button."}})
            keySaysOnce(app, key, words);
        EXPECT_EQ(orca.timesSaid("page tab", from), 0) << orca.saidFrom(from);
        EXPECT_TRUE(app.quit());
    }
}

TEST_F(WithScreenReaderSpeaking, DeletingTheLastBookmarkIsHeardByTheRemovalAndTheEmptyListAlone) {
    const test::Epub epub{.title = "Farming", .chapters = {"<h1>Farming</h1><p>Corn grows in the valley.</p>"}};
    RunningApp app(folder.write("farming.epub", epub.files().zipped()));
    ASSERT_TRUE(orca.comesToSay("Farming", 0)) << orca.saidFrom(0);
    eventually([] { return false; }, 1s);
    for (const bool fromTheButton : {false, true}) {
        SCOPED_TRACE(fromTheButton ? "the button" : "the key");
        deletingTheOnlyBookmarkIsHeardAlone(app, fromTheButton);
        const std::size_t closed = orca.heard();
        app.press("Escape");
        ASSERT_TRUE(orca.comesToSay("Farming", closed)) << orca.saidFrom(closed);
    }
    EXPECT_TRUE(app.quit());
}

namespace {

/// On a screen of 1280 by 900 px at twice the scale, where Orca starts once the test runs there.
class WithScreenReaderAtTwiceTheScaleSpeaking : public WithScreenReaderSpeaking {
protected:
    WithScreenReaderAtTwiceTheScaleSpeaking() : WithScreenReaderSpeaking(test::ScreenReaderVoice::When::Later) {}

    /// False where the test runs on a screen of its own instead.
    bool onTheScreen() {
        if (!test::onScreen(1280, 900, 2))
            return false;
        orca.start();
        EXPECT_EQ(orca.failure(), "");
        return orca.failure().empty();
    }
};

// In the largest text at twice the scale, Delete on a bookmark was heard with the row that took its place, and then the
// sheet, its tab and that row again: the list, emptied on its way to the bookmarks that were left, had shown its words
// for no bookmarks in place of the rows that had the focus. The row reached and the removal are heard once, and
// nothing of the sheet around them.
TEST_F(WithScreenReaderAtTwiceTheScaleSpeaking, DeleteInTheBookmarksIsHeardByTheRowReachedAndTheRemovalAlone) {
    if (!onTheScreen())
        return;
    const test::Epub epub{.title = "Farming",
                          .chapters = {"<h1>Farming</h1><p>Corn grows in the valley.</p>",
                                       "<h1>Cattle</h1><p>Cows graze on the hill.</p>"}};
    setenv("GDK_DPI_SCALE", "10", 1);
    RunningApp app(folder.write("farming.epub", epub.files().zipped()));
    unsetenv("GDK_DPI_SCALE");
    ASSERT_TRUE(orca.comesToSay("Farming", 0)) << orca.saidFrom(0);
    eventually([] { return false; }, 1s);
    keySaysOnce(app, "ctrl+b", "Bookmark added.");
    keySaysOnce(app, "ctrl+Down", "Cattle.");
    keySaysOnce(app, "ctrl+b", "Bookmark added.");
    keySaysOnce(app, "alt+b", "Bookmarks page tab.");
    keySaysOnce(app, "Down", "Cattle");
    const std::size_t from = orca.heard();
    app.press("Delete");
    EXPECT_TRUE(orca.comesToSay("Bookmark removed.", from)) << orca.saidFrom(from);
    EXPECT_EQ(orca.timesSaid("Farming", from), 1) << orca.saidFrom(from);
    for (const char* sheet : {"Book Navigation", "page tab", "table with"})
        EXPECT_EQ(orca.timesSaid(sheet, from), 0) << sheet << "\n" << orca.saidFrom(from);
    EXPECT_TRUE(app.quit());
}

// Deleting the last bookmark was heard with the sheet and its tab again before the empty list's words: the list took
// its rows away before its words were there to take the focus, and the page under the sheet, drawn again without the
// bookmark's mark, moved its caret, which a screen reader took for the focus.
TEST_F(WithScreenReaderAtTwiceTheScaleSpeaking, DeletingTheLastBookmarkIsHeardByTheRemovalAndTheEmptyListAlone) {
    if (!onTheScreen())
        return;
    const test::Epub epub{.title = "Farming", .chapters = {"<h1>Farming</h1><p>Corn grows in the valley.</p>"}};
    setenv("GDK_DPI_SCALE", "10", 1);
    RunningApp app(folder.write("farming.epub", epub.files().zipped()));
    unsetenv("GDK_DPI_SCALE");
    ASSERT_TRUE(orca.comesToSay("Farming", 0)) << orca.saidFrom(0);
    eventually([] { return false; }, 1s);
    deletingTheOnlyBookmarkIsHeardAlone(app, false);
    EXPECT_TRUE(app.quit());
}

} // namespace
