/// The reading screen: one book in a web view, with the controls and the menus that read, search and annotate it.
#pragma once

#include "platform/web_view.h"
#include "reader/control_view.h"
#include "reader/popup_toolbar.h"
#include "reader/reader_module.h"
#include "reader/resting_save.h"
#include "reader/sleep_timer.h"
#include "shell/base_view_controller.h"
#include "shell/menu.h"
#include "shell/notifications.h"

#include <gtkmm/eventbox.h>
#include <gtkmm/gesture.h>
#include <gtkmm/progressbar.h>

namespace lq {

class LQBookVC final : public LQBaseViewController {
public:
    explicit LQBookVC(ReadingSource source);
    /// Closes the book, unless another screen has opened one since.
    ~LQBookVC() override;

    void viewWillAppear() override;
    void viewDidAppear() override;
    void viewWillDisappear() override;
    void viewDidLeave() override;
    /// The page that loses the focus tells a screen reader of its caret. Told after the screen that comes next has
    /// taken the focus, that draws the screen reader back into the page, and it says all of that screen a second time.
    void afterLettingGoOfTheFocus(const std::function<void()>& leave) override;

private:
    // Opening and leaving, in book_screen.cpp.
    void addBarButtons();
    void connectControls();
    void setupWebView();
    void observeNotifications();
    void loadResource();
    void onBookLoaded(bool incomplete);
    /// After a change that lays the open book out again and fails, as the first layout may: it is closed and told as
    /// a book that did not open.
    void closeUnlaidBook();
    void showFailToLoadAlert(const LoadResult& result);
    /// Says so when the password that was given last is wrong.
    void askForPdfPassword();
    void showLoadedImagePDFAlert();
    void focusBook();
    /// Back to the screens that the book was opened from, once the page has let go of the focus; while the book still
    /// opens, at once.
    static void close();
    void updateWebViewModes();
    /// Gives the page the larger part of its area that a sheet over it leaves free, or all of it again.
    void keepPageClearOf(const std::optional<WindowArea>& covered);
    /// Where this screen, `height` px high, would leave the page less than half of it, as a small display at twice the
    /// scale does, the bars above and below the page are drawn closer, the control bar in one row; in two again once
    /// the screen is high enough, or the text or the display changes its size and they are measured anew.
    void keepRoomForThePage(int height);
    void setCompact(bool compact);
    void layBars(bool compact);
    /// Measures what the bars would take in two rows, without showing them so, and lays them so if the page keeps half
    /// the screen beside them.
    void measureBarsAnew();
    /// Whether this screen's book is the open one. Until then the engine must be left alone.
    bool isLoaded() const { return owner_ == this && reader_.isBookLoaded(); }
    /// Wraps a command so that it runs only while this screen exists and its book is loaded.
    std::function<void()> command(std::function<void()> action);
    /// The same for an action that opens a dialog or an alert over the page.
    std::function<void()> overPage(std::function<void()> open);

    // Playing and progress, in book_screen_playback.cpp.
    void startPlay(bool play);
    void playPressed();
    void doUpdatePlayPauseState();
    void step(bool forward);
    void stepBy(int mode, bool forward);
    /// Whether the key of a step by the mode is one that a screen reader takes for a move of the caret.
    static bool stepKeyIsTakenForACaretMove(int mode);
    void tellNoFurtherStep(int mode, bool forward);
    void goToRelativePosition(double position);
    void doAutoPlay(Reached reached = Reached::Place);
    /// After a step taken by a key. Where the step crossed the edge of a book's narration, given whether the narration
    /// read where it started, that is said first.
    /// A page is told where the book has no text to read, and a heading by its whole text.
    void announceStep(std::optional<bool> narratedBefore = {}, Reached reached = Reached::Place);
    /// In a book narrated in part: what to say of a change of voice, else nothing.
    std::string voiceNotice(std::optional<bool> narratedBefore) const;
    /// For a place chosen from a list, once the keys are back in this window.
    void announceChosenPlace();
    void turnRotor(bool forward);
    void stepRotor(bool forward);
    Track currentTrack() const;
    void updateTitleReadProgress();
    void sliderTrackEnd(double slider);
    void timerUpdateProgress();
    void navigationModesPressed();
    void doSpeedChange(bool faster);
    void sleepPressed();
    void sleepTimerOff();
    void sleepTimerRanOut();

    // Menus and what they open, in book_screen_commands.cpp.
    /// The book's menus; while it opens, only the entry that closes it.
    void menuEnable();
    static MenuEntry closeEntry();
    MenuEntries viewMenu();
    MenuEntries navigationMenu();
    MenuEntries stepMenu(bool forward);
    MenuEntries rotorMenu();
    MenuEntries toolsMenu();
    std::optional<MenuEntry> switchEntry();
    void editPressed();
    void showNavVC(std::optional<BookNavTab> tab);
    void searchPressed();
    void settingsPressed();
    void audioPressed();
    void whereAmI();
    void togglePDFView();
    void toggleBookAudioMode();
    void bookMarkPressed();
    void bookmarkRemove(unsigned uid);
    void onBookmarkLongPress(unsigned uid);
    /// `nothingSelected` runs in place of the editor where no text is selected.
    void addNewPronunciationToLexicon(std::function<void()> nothingSelected = {});
    void showPopupToolbar();
    /// Gives the focus back to the page, which let it go for a window that did not open.
    void focusPageAgain();
    /// Gives `use` the selected words, or the word at the caret; empty where there is none.
    void withWordAtCaret(std::function<void(const std::string&)> use);
    /// Where, in the page's view, the line stands that the caret, the selection or else the reading is at; none where
    /// it is out of sight.
    void withPlaceOfCaret(std::function<void(std::optional<Gdk::Rectangle>)> use);
    void lookUpWord();
    /// Opens the note of the bookmark at the reading position, which it first adds when there is none. False where it
    /// can add none, and opens nothing.
    bool createNote();

    // Touch, wheel and paging keys, in book_screen_gestures.cpp.
    void addGestures();
    void addPinch();
    bool onScroll(GdkEventScroll* event);
    bool onPagingKey(GdkEventKey* event);
    bool onTabKey(GdkEventKey* event);
    bool on_key_press_event(GdkEventKey* event) override;
    bool onSeekKey(GdkEventKey* event);
    bool onMenuBarKey(GdkEventKey* event);
    void zoom(bool larger);
    /// Whether the size changed.
    bool setTextSize(std::optional<int> size);
    void tellTextSize();

    static inline LQBookVC* owner_ = nullptr;

    LQReaderModule& reader_ = LQReaderModule::instance();
    ReadingSource source_;
    bool inFront_ = false;
    /// Whether this book takes the place of one whose page had the keyboard. A screen reader in a page keeps to it,
    /// and does not say the window's new title as it does from the program's own controls.
    bool titleUnheard_ = false;
    /// Whether the engine has been given a password for this book, which a locked one then did not take.
    bool pdfPasswordGiven_ = false;

    Gtk::EventBox contentView_;
    WebView webView_;
    Gtk::ProgressBar readingProgress_;
    LQReaderControlView controlView_;
    Gtk::Button* btnOptions_ = nullptr;
    bool compact_ = false;
    /// What the bars take of the screen's height in two rows, as they took it before they were drawn closer or as they
    /// are measured since.
    int barsUnfolded_ = 0;
    std::unique_ptr<LQPopupToolbar> popupToolbar_;
    std::vector<Glib::RefPtr<Gtk::Gesture>> gestures_;
    double wheelTurns_ = 0;
    RestingSave textSizeSaving_;

    SleepTimer sleepTimer_{[this] { sleepTimerRanOut(); }};
    /// From the moment the sleep timer's end is told until the reading stops.
    Timer sleepEnds_;
    Timer timerProgress_;
    int tickSaveProgress_ = 0;
    /// Counts the seconds since playback stopped, until the position has been sent.
    std::optional<int> ticksSincePlaying_;
    Timer delayedPlay_;
    Timer showPlayState_;
    Timer tellPagePlaying_;
    /// While it runs, presses of next and previous are dropped.
    Timer blockNextPress_;
    Timer resized_;
    Timer pageLetsGo_;
    Timer pageAnswersLate_;
    Timer menuBarOpens_;
    sigc::connection pageRegainsFocus_;
    sigc::connection placeIsTold_;
    Timer tellPlace_;
    bool resumePlay_ = false;
    /// As the play state was last shown.
    bool wasPlaying_ = false;
    /// When the page was last made anew for a screen reader that was switched on or off.
    std::chrono::steady_clock::time_point timeLastLayout_ = std::chrono::steady_clock::now();
    /// An index into the modes that the book supports; the one after the last is the speed.
    std::size_t rotor_ = 0;
    bool rotorTold_ = false;

    Subscriptions forLife_;
    Subscriptions whileShown_;
};

} // namespace lq
