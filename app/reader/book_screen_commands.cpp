// The reading screen's menus, and the sheets, switches and bookmarks that they lead to.

#include "account/data_service.h"
#include "reader/book_navigation_sheet.h"
#include "reader/book_screen.h"
#include "reader/note_editor.h"
#include "reader/search_sheet.h"
#include "reader/where_am_i.h"
#include "reader/word_lookup_sheet.h"
#include "settings/routes.h"
#include "shell/alert.h"
#include "shell/localization.h"
#include "shell/router.h"

#include <glibmm/main.h>

#include <ust/bookmarks.h>
#include <ust/contents.h>
#include <ust/navigation.h>

#include <algorithm>
#include <cmath>
#include <locale>
#include <memory>
#include <sstream>
#include <utility>

namespace lq {

using namespace std::chrono_literals;

namespace {

struct StepRow {
    const char* titleKey;
    int mode;
    const char* previousKey;
    const char* nextKey;
};

/// Ctrl with Left and Right belongs to the caret, and Ctrl+Alt with the arrows to the window manager.
constexpr StepRow stepRows[] = {
    {"menu-navigation-phrase", nav_EngineDefault, "<Alt>Left", "<Alt>Right"},
    {"menu-navigation-heading", nav_HeadingLevel3, "<Control>Up", "<Control>Down"},
    {"menu-navigation-page", nav_Page, "<Control>Page_Up", "<Control>Page_Down"},
    {"menu-navigation-15Seconds", nav_Time15Seconds, "<Control>comma", "<Control>period"},
    {"menu-navigation-history", nav_History, nullptr, nullptr},
};

/// Whether a screen reader takes the key for one that moves the caret, whatever it holds with it: an arrow, a paging
/// key, Home or End. It reads a caret that moves just after such a key as that key's move, as a letter or a line of
/// its own; Up and Down with Control it leaves to the program.
bool isTakenForACaretMove(const char* key) {
    guint keyval = 0;
    GdkModifierType modifiers{};
    gtk_accelerator_parse(key, &keyval, &modifiers);
    switch (keyval) {
    case GDK_KEY_Up:
    case GDK_KEY_Down:
        return (modifiers & GDK_CONTROL_MASK) == 0;
    case GDK_KEY_Left:
    case GDK_KEY_Right:
    case GDK_KEY_Home:
    case GDK_KEY_End:
    case GDK_KEY_Page_Up:
    case GDK_KEY_Page_Down:
        return true;
    default:
        return false;
    }
}

void tellReader(const char* key) {
    LQRouter::instance().hud().tell(LocalizedString(key), 1200ms);
}

/// What is selected on the page, without the numbers that a text page writes for a screen reader at the start of its
/// list items.
constexpr char selectedText[] =
    R"(typeof selectedText === "function" ? selectedText() : window.getSelection().toString())";

} // namespace

void LQBookVC::menuEnable() {
    if (!isLoaded())
        return LQRouter::instance().setMenus({{.title = LocalizedString("menu-view"), .children = {closeEntry()}}});
    LQRouter::instance().setMenus({{.title = LocalizedString("menu-view"), .children = viewMenu()},
                                   {.title = LocalizedString("menu-navigation"), .children = navigationMenu()},
                                   {.title = LocalizedString("menu-tools"), .children = toolsMenu()}});
}

MenuEntries LQBookVC::viewMenu() {
    const auto opening = [this](BookNavTab tab) { return overPage([this, tab] { showNavVC(tab); }); };
    return {
        {LocalizedString("menu-view-heading"), opening(BookNavTab::Headings), {"<Alt>h"}},
        {LocalizedString("menu-view-page"), opening(BookNavTab::Pages), {"<Alt>p"}},
        {LocalizedString("menu-view-bookmark"), opening(BookNavTab::Notes), {"<Alt>b"}},
        {},
        {LocalizedString("menu-view-larger"),
         command([this] { zoom(true); }),
         {"<Alt>plus", "<Alt>equal", "<Alt>KP_Add"}},
        {LocalizedString("menu-view-smaller"), command([this] { zoom(false); }), {"<Alt>minus", "<Alt>KP_Subtract"}},
        {},
        {LocalizedString("menu-view-text"),
         command([this] {
             webView_.widget().grab_focus();
             reader_.pages.onAfterNavigation();
         }),
         {"F6"}},
        closeEntry(),
    };
}

MenuEntry LQBookVC::closeEntry() {
    return {LocalizedString("menu-view-close"), close, {"<Control>w"}};
}

bool LQBookVC::stepKeyIsTakenForACaretMove(int mode) {
    const auto row = std::ranges::find(stepRows, mode, &StepRow::mode);
    return row != std::end(stepRows) && row->nextKey && isTakenForACaretMove(row->nextKey);
}

MenuEntries LQBookVC::stepMenu(bool forward) {
    MenuEntries entries{{LocalizedString("menu-navigation-chosen"),
                         command([this, forward] { step(forward); }),
                         {forward ? "<Alt>Page_Down" : "<Alt>Page_Up"}}};
    for (const StepRow& row : stepRows) {
        entries.push_back(
            {LocalizedString(row.titleKey), command([this, mode = row.mode, forward] { stepBy(mode, forward); })});
        if (const char* key = forward ? row.nextKey : row.previousKey)
            entries.back().keys = {key};
    }
    return entries;
}

MenuEntries LQBookVC::rotorMenu() {
    return {
        {LocalizedString("menu-navigation-rotor_turn"), command([this] { turnRotor(true); }), {"F3"}},
        {LocalizedString("menu-navigation-rotor_turn_back"), command([this] { turnRotor(false); }), {"<Shift>F3"}},
        {LocalizedString("menu-navigation-rotor_next"), command([this] { stepRotor(true); }), {"F4"}},
        {LocalizedString("menu-navigation-rotor_previous"), command([this] { stepRotor(false); }), {"<Shift>F4"}},
    };
}

MenuEntries LQBookVC::navigationMenu() {
    constexpr double beyondTheEnd = 1.1;
    const auto whenMarked = [this](bool marked) {
        return [this, marked] {
            return isLoaded() && source_.fileType == FileType::Book &&
                   bookmarks::atReadingPosition().has_value() == marked;
        };
    };
    const auto removeHere = [this] {
        if (const std::optional<unsigned> uid = bookmarks::atReadingPosition())
            bookmarkRemove(*uid);
    };
    // A key pressed where its entry does not apply says so: a text or an issue keeps no bookmarks at all.
    const auto telling = [this](const char* key) {
        return command(
            [this, key] { tellReader(source_.fileType == FileType::Book ? key : "reader-bookmarks_of_books"); });
    };
    MenuEntries bookmarkMenu{
        {LocalizedString("menu-navigation-add"),
         command([this] { bookMarkPressed(); }),
         {"<Control>b"},
         whenMarked(false),
         telling("reader-bookmark_here_already")},
        {LocalizedString("menu-navigation-remove"),
         command(removeHere),
         {"<Control><Shift>b"},
         whenMarked(true),
         telling("reader-no_bookmark_here")},
        {LocalizedString("menu-navigation-edit"),
         overPage([this] { bookMarkPressed(); }),
         {"<Control><Alt>b"},
         whenMarked(true),
         telling("reader-no_bookmark_here")},
    };
    return {
        {LocalizedString("menu-navigation-playstop"),
         command([this] { playPressed(); }),
         {"<Control>space", "<Control>p"}},
        {.title = LocalizedString("menu-navigation-next"), .children = stepMenu(true)},
        {.title = LocalizedString("menu-navigation-prev"), .children = stepMenu(false)},
        {LocalizedString("reader-navigation_modes"), overPage([this] { navigationModesPressed(); }), {"<Control>u"}},
        {.title = LocalizedString("menu-navigation-rotor"), .children = rotorMenu()},
        {LocalizedString("menu-navigation-gotobegin"), command([this] { goToRelativePosition(0); }), {"<Alt>Up"}},
        {LocalizedString("menu-navigation-gotoend"),
         command([this] { goToRelativePosition(beyondTheEnd); }),
         {"<Alt>Down"}},
        {.title = LocalizedString("menu-navigation-bookmark"), .children = std::move(bookmarkMenu)},
    };
}

MenuEntries LQBookVC::toolsMenu() {
    MenuEntries entries{
        {LocalizedString("menu-tools-search"), overPage([this] { searchPressed(); }), {"<Control>f"}},
        {LocalizedString("menu-tools-gotopage"),
         // A book without page numbers has no page to go to: it says so, and the keys stay where they are.
         command([this, open = overPage([this] { showNavVC(BookNavTab::Pages); })] {
             if (ust_reader_pages_getCount() > 0)
                 return open();
             LQRouter::instance().hud().tell(LocalizedString("reader-no_pages"), 3s);
         }),
         {"<Control>g"}},
        {LocalizedString("menu-tools-selection"), overPage([this] { showPopupToolbar(); }), {"<Control>e"}},
        {},
        {LocalizedString("menu-tools-speedup"),
         command([this] { doSpeedChange(true); }),
         {"<Control>plus", "<Control>equal", "<Control>KP_Add"}},
        {LocalizedString("menu-tools-speeddown"),
         command([this] { doSpeedChange(false); }),
         {"<Control>minus", "<Control>KP_Subtract"}},
        {},
        {LocalizedString("menu-tools-whereami"), overPage([this] { whereAmI(); }), {"<Control>i"}},
        {LocalizedString("reader-option-sleep_timer"), overPage([this] { sleepPressed(); }), {"<Control>t"}},
        {},
        {LocalizedString("menu-tools-textsettings"), overPage([this] { settingsPressed(); }), {"F7"}},
        {LocalizedString("menu-tools-audiosettings"), overPage([this] { audioPressed(); }), {"F8"}},
    };
    // Where there is nothing to switch, the menu has no entry for it, and the key says why.
    std::optional<MenuEntry> entry = switchEntry();
    if (!entry)
        entry = MenuEntry{.action = command([] { tellReader("reader-nothing_to_switch"); })};
    entry->keys = {"F9"};
    entries.push_back(*entry);
    return entries;
}

std::optional<MenuEntry> LQBookVC::switchEntry() {
    if (reader_.isPDF()) {
        return MenuEntry{
            LocalizedString(reader_.settings.inPDFView ? "reader-option-switchToText" : "reader-option-switchToPdf"),
            command([this] { togglePDFView(); })};
    }
    if (reader_.offersSpeechForNarration()) {
        return MenuEntry{LocalizedString(reader_.useTTSAudio() ? "reader-option-switchToBookAudio"
                                                               : "reader-option-switchToTTSAudio"),
                         command([this] { toggleBookAudioMode(); })};
    }
    return {};
}

void LQBookVC::editPressed() {
    const auto afterStopping = [this](std::function<void()> action) {
        return command([this, action] {
            startPlay(false);
            action();
        });
    };
    if (reader_.isPDF())
        startPlay(false);
    MenuEntries entries;
    if (const std::optional<MenuEntry> entry = switchEntry())
        entries.push_back(*entry);
    entries.push_back({LocalizedString("reader-option-sleep_timer"), command([this] { sleepPressed(); })});
    entries.push_back({LocalizedString("reader-option-whereami"), afterStopping([this] { whereAmI(); })});
    if (source_.fileType == FileType::Book && source_.actions.showDetails)
        entries.push_back({LocalizedString("reader-option-bookinfo"), afterStopping(source_.actions.showDetails)});
    showActionSheet(*btnOptions_, LocalizedString("bookInfo-acc_book_options"), entries);
}

void LQBookVC::showNavVC(std::optional<BookNavTab> tab) {
    startPlay(false);
    reader_.lastBookNavTab = tab.value_or(reader_.lastBookNavTab);
    Sheet::present(std::make_unique<LQBookNavigationVC>());
}

void LQBookVC::searchPressed() {
    Sheet::present(std::make_unique<LQSearchInBookTableViewController>());
}

void LQBookVC::settingsPressed() {
    startPlay(false);
    openTextSettings();
}

void LQBookVC::audioPressed() {
    startPlay(false);
    openAudioSettings(!reader_.usingBookAudio());
}

void LQBookVC::whereAmI() {
    const Whereabouts here = Whereabouts::inOpenBook(reader_.outline(), reader_.usingBookAudio());
    LQAlert::showOK(LocalizedString("reader-whereami-title"), whereAmISummary(reader_.source(), here));
}

void LQBookVC::togglePDFView() {
    if (!reader_.setInPDFView(!reader_.settings.inPDFView))
        return closeUnlaidBook();
    tellReader(reader_.settings.inPDFView ? "reader-showing_pages" : "reader-showing_text");
    updateWebViewModes();
    menuEnable();
}

void LQBookVC::toggleBookAudioMode() {
    // The other voice goes on from where this one was, and the play button stays as it was.
    const bool wasPlaying = reader_.audioEngine.isPlaying();
    startPlay(false);
    if (!reader_.setUseTTSAudio(!reader_.useTTSAudio()))
        return closeUnlaidBook();
    tellReader(reader_.useTTSAudio() ? "reader-using_speech" : "reader-using_narration");
    controlView_.updateNavModesIcons(LQDataService::instance().getNavigationModel());
    updateWebViewModes();
    updateTitleReadProgress();
    menuEnable();
    if (wasPlaying)
        reader_.audioEngine.playAudio();
}

void LQBookVC::bookMarkPressed() {
    startPlay(false);
    if (const std::optional<unsigned> uid = bookmarks::atReadingPosition())
        Sheet::present(std::make_unique<LQCreateNoteVC>(*uid, source_.id));
    else
        tellReader(bookmarks::saveBookmark(source_.id) ? "bookmarks-added" : "bookmarks-not_added");
}

void LQBookVC::bookmarkRemove(unsigned uid) {
    bookmarks::removeBookmark(source_.id, uid);
    tellReader("bookmarks-removed");
}

void LQBookVC::onBookmarkLongPress(unsigned uid) {
    if (!isLoaded() || source_.fileType != FileType::Book || !ust_reader_bookmark_navigateTo(uid))
        return;
    LQAlert::show("", LocalizedString("bookmarks-create_note"),
                  {{"general-cancel"},
                   {"bookmarks-remove", command([this, uid] { bookmarkRemove(uid); })},
                   {"bookmarks-edit", command([this] { bookMarkPressed(); })}});
}

void LQBookVC::addNewPronunciationToLexicon(std::function<void()> nothingSelected) {
    // With nothing selected there is no word to pronounce, and an editor for an empty word would only be in the way.
    webView_.evaluate(selectedText, [nothingSelected = std::move(nothingSelected)](const std::string& selected) {
        if (!selected.empty())
            return openVoiceLexicon(selected);
        if (nothingSelected)
            nothingSelected();
        tellReader("reader-select_to_pronounce");
    });
}

void LQBookVC::withWordAtCaret(std::function<void(const std::string&)> use) {
    // The selected words, or else the word at the caret, which is all that a screen reader's caret selects.
    constexpr char wordAtCaret[] = R"((() => {
        const selection = getSelection();
        const selected = (typeof selectedText === "function" ? selectedText() : selection.toString()).trim();
        let node = selection.focusNode;
        let offset = selection.focusOffset;
        // A caret on a list item's number, where a screen reader's line step puts it, is before the item's first word.
        if (node instanceof Text && node.parentElement.closest(".itemNumber")) {
            const texts = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
            texts.currentNode = node;
            do node = texts.nextNode(); while (node && (!/\S/.test(node.data) || node.parentElement.closest(".itemNumber")));
            offset = node ? node.data.search(/\S/) : 0;
        }
        if (selected || !(node instanceof Text)) return selected;
        const before = node.data.slice(0, offset);
        const after = node.data.slice(offset);
        const word = /[\p{L}\p{N}\p{M}'’-]*/u;
        return (before.match(new RegExp(word.source + "$", "u"))[0] + after.match(word)[0]).trim();
    })())";
    webView_.evaluate(wordAtCaret, std::move(use));
}

void LQBookVC::withPlaceOfCaret(std::function<void(std::optional<Gdk::Rectangle>)> use) {
    // The line where the caret, or the end of the selection, stands, or else the sentence being read, where either is
    // in sight: what the strip's actions act on. In the page's pixels, which are the view's.
    constexpr char placeOfCaret[] = R"((() => {
        const inSight = (rect) => rect.height > 0 && rect.bottom > 0 && rect.top < innerHeight && rect.right >= 0 &&
            rect.left <= innerWidth;
        // The lines of an element's words, and not the boxes around them, which may hold a paragraph or more, nor an
        // element of its own that is placed elsewhere.
        const firstLineInSight = (node, offset) => {
            const mostTexts = 256;
            const range = document.createRange();
            if (node instanceof Text) {
                range.setStart(node, offset);
                return [...range.getClientRects()].find(inSight);
            }
            const texts = document.createTreeWalker(node, NodeFilter.SHOW_TEXT, (text) =>
                /\S/.test(text.data) ? NodeFilter.FILTER_ACCEPT : NodeFilter.FILTER_SKIP);
            for (let text = texts.nextNode(), count = 0; text && count < mostTexts; text = texts.nextNode(), ++count) {
                range.selectNodeContents(text);
                const line = [...range.getClientRects()].find(inSight);
                if (line) return line;
            }
            return undefined;
        };
        const { focusNode: node, focusOffset: offset } = getSelection();
        const at = node instanceof Text || !node ? node : (node.childNodes[offset] ?? node);
        const sentence = typeof sentenceHighlight === "undefined" ? null : sentenceHighlight.element;
        const place = (at ? firstLineInSight(at, offset) : null) ?? (sentence ? firstLineInSight(sentence) : null);
        return place ? [place.left, place.top, place.width, place.height, innerWidth].join(" ") : "";
    })())";
    webView_.evaluate(placeOfCaret, [this, use = std::move(use)](const std::string& answer) {
        // The view draws the page larger than its own pixels where the desktop's text is larger.
        std::istringstream numbers(answer);
        numbers.imbue(std::locale::classic());
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;
        double pageWidth = 0;
        if (!(numbers >> x >> y >> width >> height >> pageWidth) || pageWidth <= 0)
            return use(std::nullopt);
        const double scale = webView_.widget().get_allocated_width() / pageWidth;
        const auto pixel = [scale](double at) { return static_cast<int>(std::lround(at * scale)); };
        const int left = pixel(x);
        const int top = pixel(y);
        use(Gdk::Rectangle(left, top, pixel(x + width) - left, pixel(y + height) - top));
    });
}

void LQBookVC::showPopupToolbar() {
    // Opened with the focus taken from the page, for a screen reader, the strip gives it back unless a window opens:
    // left alone, the focus would go to a control of the screen.
    Gtk::Widget& page = webView_.widget();
    const auto* window = dynamic_cast<Gtk::Window*>(page.get_toplevel());
    const bool focusTaken = window && !window->get_focus();
    const auto backToPage = command([this, focusTaken] {
        if (focusTaken)
            focusPageAgain();
    });
    const auto addPronunciation = [this, backToPage] {
        startPlay(false);
        addNewPronunciationToLexicon(backToPage);
    };
    popupToolbar_ = std::make_unique<LQPopupToolbar>(
        page, LQPopupToolbar::Actions{.createNote = command([this, backToPage] {
                                          if (!createNote())
                                              backToPage();
                                      }),
                                      .nothing = backToPage,
                                      .addPronunciation = command(addPronunciation),
                                      .lookUpWord = command([this] { lookUpWord(); })});
    // Gone once closed, so that a screen reader finds no stale strip; not at once, as it is still closing.
    // Escape gives the focus back once the strip has let it go.
    popupToolbar_->signal_closed().connect([this, shown = popupToolbar_.get(), backToPage] {
        const auto drop = [this, shown, backToPage] {
            if (popupToolbar_.get() != shown)
                return;
            if (!shown->closedByAction())
                backToPage();
            popupToolbar_.reset();
        };
        Glib::signal_idle().connect_once(sigc::track_obj(drop, *this));
    });
    // Shown next to the text that it acts on once the page has told where that is, or, should the page not answer,
    // soon all the same; and pointed at it again as the screen or the text changes its size, which moves the text.
    const auto shown = popupToolbar_.get();
    const auto popUp = std::make_shared<sigc::connection>();
    const auto pointAtCaret = [this, shown, popUp] {
        withPlaceOfCaret([this, shown, popUp](std::optional<Gdk::Rectangle> place) {
            if (popupToolbar_.get() != shown)
                return;
            shown->pointAt(place);
            if (popUp->connected()) {
                popUp->disconnect();
                shown->popup();
            }
        });
    };
    constexpr auto pageAnswersMs = 500;
    *popUp = Glib::signal_timeout().connect(sigc::track_obj(
                                                [shown] {
                                                    shown->popup();
                                                    return false;
                                                },
                                                *shown),
                                            pageAnswersMs);
    pointAtCaret();
    followScreenAndText(sigc::track_obj(pointAtCaret, *shown));
    // And as the window changes its size, which bounds the strip and wraps the text anew, once the page has laid it out
    // and drawn it in its new width, a few times as the page may scroll as it does: a window dragged larger or smaller
    // changes its size many times on the way.
    const auto resized = std::make_shared<sigc::connection>();
    const auto sized = std::make_shared<std::pair<int, int>>(page.get_allocated_width(), page.get_allocated_height());
    page.signal_size_allocate().connect(sigc::track_obj(
        [shown, pointAtCaret, resized, sized](const Gtk::Allocation& area) {
            const std::pair now(area.get_width(), area.get_height());
            if (now == *sized)
                return;
            *sized = now;
            constexpr unsigned millisecondsApart = 200;
            constexpr int looks = 3;
            resized->disconnect();
            *resized = Glib::signal_timeout().connect(sigc::track_obj(
                                                          [pointAtCaret, looked = 0]() mutable {
                                                              pointAtCaret();
                                                              return ++looked < looks;
                                                          },
                                                          *shown),
                                                      millisecondsApart);
        },
        *shown));
}

void LQBookVC::focusPageAgain() {
    pageRegainsFocus_.disconnect();
    webView_.widget().grab_focus();
}

void LQBookVC::lookUpWord() {
    withWordAtCaret([this](const std::string& word) {
        Sheet::present(std::make_unique<LQWordLookupVC>(
            word, [this](const std::string& spoken) { reader_.speech.testPlayActiveTTS(spoken); }));
    });
}

bool LQBookVC::createNote() {
    startPlay(false);
    std::optional<unsigned> uid;
    if (source_.fileType == FileType::Book) {
        uid = bookmarks::atReadingPosition();
        if (!uid && bookmarks::saveBookmark(source_.id))
            uid = bookmarks::atReadingPosition();
    }
    if (!uid) {
        tellReader(source_.fileType == FileType::Book ? "bookmarks-not_added" : "reader-bookmarks_of_books");
        return false;
    }
    Sheet::present(std::make_unique<LQCreateNoteVC>(*uid, source_.id));
    return true;
}

} // namespace lq
