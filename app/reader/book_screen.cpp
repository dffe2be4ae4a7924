#include "reader/book_screen.h"

#include "account/data_service.h"
#include "platform/desktop.h"
#include "platform/folders.h"
#include "platform/screen_reader.h"
#include "reader/load_failure.h"
#include "reader/reading_time.h"
#include "reader/search_sheet.h"
#include "reader/where_am_i.h"
#include "shell/alert.h"
#include "shell/hand_off.h"
#include "shell/localization.h"
#include "shell/menu.h"
#include "shell/router.h"
#include "shell/text_format.h"
#include "shell/widgets.h"

#include <datasync/reader_settings.h>
#include <ust/contents.h>
#include <ust/load.h>
#include <ust/playback.h>
#include <ust/position.h>

#include <charconv>

namespace lq {

using namespace std::chrono_literals;

namespace {

constexpr auto relayoutAfterSwitch = 2s;
constexpr auto soundMissingHint = 4s;
/// The page says when it has put the focus and the caret at the reading position, which a screen reader has it do
/// within a second of the page, of the step or of the window's coming; and when it moves them of itself. The keys that
/// reached it meanwhile it refuses, and asks for again.
constexpr char focusComingMessage[] = "ust_focusComing";
constexpr char focusPlacedMessage[] = "ust_focusPlaced";
constexpr char giveKeysAgainMessage[] = "ust_giveKeysAgain";
/// Ctrl+Tab found no link or button further on in the page ("true"), or Ctrl+Shift+Tab none before ("false").
constexpr char noFurtherLinkMessage[] = "ust_noFurtherLink";
constexpr auto pageFocusesWithin = 3s;
/// Where the screen tells how it lays itself out, for G_MESSAGES_DEBUG.
constexpr char layoutLog[] = "Lumenquill";

void failToLoadBook() {
    LQRouter::instance().returnToKeptScreens();
}

} // namespace

LQBookVC::LQBookVC(ReadingSource source)
    : source_(std::move(source)), titleUnheard_(owner_ && owner_->webView_.widget().has_focus()),
      webView_(resourcesFolder()) {
    LQReadingTimeHelper::instance().readingTimeReset();
    setNavigationTittle(source_.title);
    addBarButtons();
    setupWebView();
    addGestures();
    connectControls();
    readingProgress_.get_style_context()->add_class("reading-progress");
    // As a progress bar it would be announced in the middle of the book.
    readingProgress_.get_accessible()->set_role(Atk::ROLE_LEVEL_BAR);
    setAccessibleName(readingProgress_, LocalizedString("bookMetaData-reading_progress"));
    pack_start(contentView_);
    pack_start(readingProgress_, Gtk::PACK_SHRINK);
    pack_start(controlView_, Gtk::PACK_SHRINK);
    forLife_.add(signal_size_allocate(),
                 [this](const Gtk::Allocation& area) { keepRoomForThePage(area.get_height()); });
    // Measured anew in the text's new size.
    followScreenAndText(sigc::track_obj([this] { measureBarsAnew(); }, *this));
}

LQBookVC::~LQBookVC() {
    pageRegainsFocus_.disconnect();
    viewDidLeave();
}

void LQBookVC::afterLettingGoOfTheFocus(const std::function<void()>& leave) {
    if (isLoaded())
        overPage(leave)();
    else
        leave();
}

void LQBookVC::viewDidLeave() {
    if (owner_ != this)
        return;
    owner_ = nullptr;
    reader_.releaseDocument();
}

std::function<void()> LQBookVC::command(std::function<void()> action) {
    const auto run = [this, action = std::move(action)] {
        if (isLoaded())
            action();
    };
    return sigc::slot<void()>(sigc::track_obj(run, *this));
}

std::function<void()> LQBookVC::overPage(std::function<void()> open) {
    return command([this, open = std::move(open)] {
        constexpr auto focusIsPassedOn = 20ms;
        constexpr auto caretIsTold = 50ms;
        constexpr auto pageAnswersWithin = 600ms;
        Gtk::Widget& page = webView_.widget();
        auto* window = dynamic_cast<Gtk::Window*>(page.get_toplevel());
        if (!window || !page.has_focus() || !ScreenReader::instance().isRunning())
            return open();
        // The page that loses the focus tells the screen reader of its caret. Told while a dialog opens, that draws the
        // screen reader back into the page, and it reads the dialog a second time; told before, it moves it silently.
        // The page answers a script only once it has taken in the loss of the focus, which reached it first.
        window->unset_focus();
        pageRegainsFocus_ = window->signal_focus_in_event().connect([this, window](GdkEventFocus*) {
            pageRegainsFocus_.disconnect();
            if (!window->get_focus())
                webView_.widget().grab_focus();
            return false;
        });
        const auto opened = std::make_shared<bool>(false);
        const auto openOnce = [open, opened] {
            if (!std::exchange(*opened, true))
                open();
        };
        const std::function<void()> afterReply =
            command([this, openOnce] { pageLetsGo_.start(caretIsTold, openOnce); });
        // The view tells the page of the focus once the main loop comes round.
        pageLetsGo_.start(focusIsPassedOn, [this, afterReply] {
            webView_.evaluate("document.hasFocus();", [afterReply](const std::string&) { afterReply(); });
        });
        // A page that is loading answers late.
        pageAnswersLate_.start(pageAnswersWithin, openOnce);
    });
}

void LQBookVC::addBarButtons() {
    addLeftItem(iconButton("edit-find-symbolic", "reader-search", command([this] { searchPressed(); })));
    if (source_.fileType == FileType::Book)
        addLeftItem(
            iconButton("bookmark-new-symbolic", "reader-bookmark_button", command([this] { bookMarkPressed(); })));
    btnOptions_ = &iconButton("view-more-symbolic", "bookInfo-acc_book_options", command([this] { editPressed(); }));
    addRightItem(*btnOptions_);
    addRightItem(iconButton("audio-volume-high-symbolic", "reader-audio_button", command([this] { audioPressed(); })));
    addRightItem(iconButton("font-select-symbolic", "reader-text_button", command([this] { settingsPressed(); })));
}

void LQBookVC::connectControls() {
    controlView_.navigationBtn.signal_clicked().connect(command([this] { showNavVC({}); }));
    controlView_.prevBtn.signal_clicked().connect(command([this] { step(false); }));
    controlView_.playBtn.signal_clicked().connect(command([this] { playPressed(); }));
    controlView_.nextBtn.signal_clicked().connect(command([this] { step(true); }));
    controlView_.navModesBtn.signal_clicked().connect(command([this] { navigationModesPressed(); }));
    controlView_.sliderTrackBegin.connect(command([this] {
        resumePlay_ = reader_.audioEngine.isPlaying();
        startPlay(false);
    }));
    controlView_.sliderTrackMove.connect([this](double slider) {
        if (isLoaded())
            controlView_.updateTrackInfo(currentTrack().infoAtSlider(slider));
    });
    controlView_.sliderTrackEnd.connect([this](double slider) { sliderTrackEnd(slider); });
    controlView_.updateNavModesIcons(LQDataService::instance().getNavigationModel());
    setShown(controlView_.navigationBtn, source_.fileType != FileType::Text);
}

void LQBookVC::setupWebView() {
    Gtk::Widget& view = webView_.widget();
    contentView_.add(view);
    webView_.addUserScript(
        "var meta = document.createElement('meta'); meta.name = 'viewport'; "
        "meta.content = 'width=device-width, initial-scale=1.0, maximum-scale=1.0, user-scalable=no'; "
        "var head = document.getElementsByTagName('head')[0]; head.appendChild(meta);");
    // Around the page and while the next one loads, the view shows its own background: a white flash in a dark theme
    // unless it follows the page's.
    const auto setBackground = [this](const Colour& colour) { webView_.setBackground(Gdk::RGBA(colour.hex())); };
    setBackground(Colour::fromRgb(datasync_lq_settings_getBackgroundColor()));
    forLife_.add(reader_.settings.backgroundChanged, setBackground);
    // A key that comes before the page has put the focus and the caret at the reading position would act elsewhere,
    // or be undone as they come: it waits for them, as from the start it waits for the first page, and after a step
    // within the page.
    const auto holdKeys = [this] { webView_.holdKeys(ScreenReader::instance().isRunning() ? pageFocusesWithin : 0ms); };
    holdKeys();
    webView_.messageReceived.connect([this, holdKeys](const std::vector<std::string>& message) {
        if (message == std::vector<std::string>{focusComingMessage})
            return holdKeys();
        if (message == std::vector<std::string>{focusPlacedMessage})
            return webView_.releaseKeys();
        if (message.size() == 2 && message[0] == giveKeysAgainMessage) {
            unsigned presses = 0;
            const std::string& count = message[1];
            if (std::from_chars(count.data(), count.data() + count.size(), presses).ec == std::errc{})
                webView_.giveKeysAgain(presses);
            return;
        }
        if (message.size() == 2 && message[0] == noFurtherLinkMessage) {
            const bool forward = message[1] == "true";
            LQRouter::instance().hud().announce(
                LocalizedString(forward ? "reader-no_next-link" : "reader-no_previous-link"));
            return;
        }
        if (isLoaded())
            reader_.pages.evalJS(message);
    });
    webView_.contextMenuWillShow.connect(command([this] { startPlay(false); }));
    forLife_.add(reader_.pages.focusComing, holdKeys);
    forLife_.add(reader_.pages.bookBufferSignal, [this, holdKeys](const std::string& page) {
        holdKeys();
        webView_.load(page);
        doUpdatePlayPauseState();
    });
    forLife_.add(reader_.pages.scriptSignal, [this](const std::string& script) { webView_.evaluate(script); });
    forLife_.add(contentView_.signal_size_allocate(),
                 [this, size = std::pair(0, 0)](const Gtk::Allocation& area) mutable {
                     if (std::exchange(size, {area.get_width(), area.get_height()}) != size)
                         resized_.start(200ms, command([this] { webView_.evaluate("didReorient();"); }));
                 });
    forLife_.add(notifications().pageCovered, [this](const auto& covered) { keepPageClearOf(covered); });
    // The focus that enters the book goes on from the reading position.
    forLife_.add(
        view.signal_focus(),
        [this, &view](Gtk::DirectionType) {
            if (!view.is_focus() && isLoaded())
                reader_.pages.onFocusEntering();
            return false;
        },
        false);
}

void LQBookVC::viewWillAppear() {
    inFront_ = true;
    observeNotifications();
    keepDisplayOn(true);
    tickSaveProgress_ = 0;
    timerProgress_.repeat(1s, command([this] { timerUpdateProgress(); }));
    if (owner_ != this)
        loadResource();
    menuEnable();
}

void LQBookVC::viewDidAppear() {
    LQReadingTimeHelper::instance().readingTimePassiveStart();
    if (!isLoaded()) {
        // A window held back at the start for this book shows with it, and its keys wait for the page.
        webView_.widget().grab_focus();
        return LQRouter::instance().showHeldWindow();
    }
    reader_.audioEngine.startSession();
    reader_.settings.setupSkippability();
    reader_.settings.setLexicon();
    focusBook();
    reader_.pages.onAfterNavigation();
    doUpdatePlayPauseState();
}

void LQBookVC::announceStep(std::optional<bool> narratedBefore, Reached reached) {
    const std::string notice = voiceNotice(narratedBefore);
    // In the text the screen reader reads on from the caret, which the page has moved. Elsewhere, as on the play
    // button, it hears nothing of the page; and while the book plays, the book itself says where it is.
    if (!ScreenReader::instance().isRunning() || webView_.widget().has_focus() || reader_.audioEngine.isPlaying()) {
        if (!notice.empty())
            LQRouter::instance().hud().tell(notice, 2s);
        return;
    }
    std::string text = trimmed(textOrEmpty(ust_reader_currenttext_get()));
    // As Where Am I says it.
    if (text.empty() && reached == Reached::Page && ust_reader_pages_getCount() > 0)
        text = LocalizedString("reader-whereami-page") + ' ' +
               pagePlace(Whereabouts::inOpenBook(reader_.outline(), reader_.usingBookAudio()));
    const Track track = currentTrack();
    // A phrase step or a step in time through a recording without text is told by the time that it reached within its
    // heading: the heading's name, at every step, told nothing of where each went. At the heading's start, the heading
    // tells it.
    if (text.empty() && reached == Reached::Place)
        text = track.spokenAt(ust_reader_audioposition_get());
    if (const std::optional<unsigned> heading = track.heading();
        heading && (text.empty() || reached == Reached::Heading)) {
        if (std::string label = trimmed(reader_.outline().headings()[*heading].text); !label.empty())
            text = std::move(label);
    }
    if (!notice.empty()) {
        LQRouter::instance().hud().showHint(notice, 2s);
        text = notice + ". " + text;
    }
    if (!text.empty())
        LQRouter::instance().hud().announce(text);
}

std::string LQBookVC::voiceNotice(std::optional<bool> narratedBefore) const {
    const bool narration = ust_reader_playback_usesNarration();
    if (!narratedBefore || *narratedBefore == narration || !reader_.usingBookAudio())
        return {};
    return LocalizedString(narration ? "reader-narration_resumes" : "reader-narration_ends");
}

void LQBookVC::announceChosenPlace() {
    // The list's window closes first, and the screen reader says the window and the control that the keys come back
    // to: the place is told after them, unless the keys come back to the text, which is read from there.
    constexpr auto focusIsSaid = 1500ms;
    placeIsTold_.disconnect();
    const auto tell = [this, reached = std::exchange(reader_.placeChosen, Reached::Place)] {
        placeIsTold_.disconnect();
        tellPlace_.start(focusIsSaid, command([this, reached] {
                             if (!delayedPlay_.isRunning())
                                 announceStep({}, reached);
                         }));
    };
    Gtk::Window& window = LQRouter::instance().window();
    if (window.is_active())
        return tell();
    placeIsTold_ = window.property_is_active().signal_changed().connect([&window, tell] {
        if (window.is_active())
            tell();
    });
}

void LQBookVC::viewWillDisappear() {
    inFront_ = false;
    // Gone from the front, the page never takes the focus back.
    pageRegainsFocus_.disconnect();
    LQReadingTimeHelper& readingTime = LQReadingTimeHelper::instance();
    readingTime.readingTimePassiveEnd();
    readingTime.readingTimeClosedEnd();
    LQRouter::instance().setDefaultMenu();
    whileShown_.clear();
    timerProgress_.stop();
    delayedPlay_.stop();
    placeIsTold_.disconnect();
    tellPlace_.stop();
    sleepTimerOff();
    if (isLoaded())
        reader_.position()->syncBookPos();
    else
        LQRouter::instance().hud().hideProgress();
    reader_.audioEngine.stopSession();
}

void LQBookVC::observeNotifications() {
    Notifications& on = notifications();
    LQReadingTimeHelper& readingTime = LQReadingTimeHelper::instance();
    const auto pauseReadingTime = [&readingTime] { readingTime.readingTimePassiveEnd(); };
    const auto resumeReadingTime = [&readingTime] { readingTime.readingTimePassiveStart(); };
    whileShown_.add(on.LQWillShowMenuNotification, command([this] { startPlay(false); }));
    whileShown_.add(on.LQWillShowMenuNotification, pauseReadingTime);
    whileShown_.add(on.LQDidDissmissMenuNotification, resumeReadingTime);
    whileShown_.add(on.enteredModal, pauseReadingTime);
    whileShown_.add(on.returnedFromModal, resumeReadingTime);
    whileShown_.add(on.applicationWillEnterForeground, [] { keepDisplayOn(true); });
    whileShown_.add(on.setAutoPlay, command([this] {
                        doAutoPlay(reader_.placeChosen);
                        announceChosenPlace();
                    }));
    whileShown_.add(reader_.pages.pageSettled, command([this] {
                        if (reader_.settings.playOnNavigate && &LQRouter::instance().frontWindow() == get_toplevel())
                            startPlay(true);
                    }));
    whileShown_.add(on.refreshLexicon, command([this] { reader_.settings.setLexicon(); }));
    whileShown_.add(on.updateSkippability, command([this] { reader_.settings.setupSkippability(); }));
    whileShown_.add(on.updatePlayPauseState, [this] { doUpdatePlayPauseState(); });
    whileShown_.add(on.setBookmarkLongPress, [this](unsigned uid) { onBookmarkLongPress(uid); });
    whileShown_.add(ScreenReader::instance().statusChanged, command([this] {
                        updateWebViewModes();
                        // The page is made anew for the new state, once for switches that come in a burst.
                        const auto now = std::chrono::steady_clock::now();
                        if (now - timeLastLayout_ > relayoutAfterSwitch) {
                            timeLastLayout_ = now;
                            if (!reader_.pages.setupLayoutStep2())
                                closeUnlaidBook();
                        }
                    }));
    whileShown_.add(reader_.audioEngine.narrationFailed, [] {
        LQAlert::showOK(LocalizedString("reader-narration_failed_title"),
                        LocalizedString("reader-narration_failed_msg"));
    });
    whileShown_.add(reader_.audioEngine.remoteStep, [this](bool forward) {
        if (isLoaded())
            step(forward);
    });
    whileShown_.add(reader_.audioEngine.reachedEnd,
                    [] { LQRouter::instance().hud().tell(LocalizedString("reader-end_of_book"), 2s); });
    whileShown_.add(reader_.audioEngine.handedOver, [this](bool narration) {
        if (const std::string notice = voiceNotice(!narration); !notice.empty())
            LQRouter::instance().hud().tell(notice, 2s);
    });
    whileShown_.add(reader_.audioEngine.soundMissing,
                    [] { LQRouter::instance().hud().tell(LocalizedString("reader-sound_missing"), soundMissingHint); });
    whileShown_.add(reader_.speech.failed(), command([this] {
                        startPlay(false);
                        LQAlert::showOK(LocalizedString("reader-speech_failed_title"),
                                        LocalizedString("reader-speech_failed_msg"));
                    }));
}

void LQBookVC::keepPageClearOf(const std::optional<WindowArea>& covered) {
    // The page's whole area, before any of it was given up.
    int x = 0;
    int y = 0;
    if (!contentView_.translate_coordinates(*get_toplevel(), 0, 0, x, y))
        return;
    const int top = y - contentView_.get_margin_top();
    const int bottom = y + contentView_.get_allocated_height() + contentView_.get_margin_bottom();
    int below = 0;
    int above = 0;
    if (covered && covered->x < x + contentView_.get_allocated_width() && covered->x + covered->width > x) {
        const int coveredTop = std::max(top, covered->y);
        const int coveredBottom = std::min(bottom, covered->y + covered->height);
        // The page keeps to the larger free part, as much of it as the view can do with.
        int least = 0;
        int natural = 0;
        webView_.widget().get_preferred_height(least, natural);
        const int most = std::max(0, bottom - top - least);
        if (coveredTop < coveredBottom && coveredTop - top >= bottom - coveredBottom)
            below = std::min(most, bottom - coveredTop);
        else if (coveredTop < coveredBottom)
            above = std::min(most, coveredBottom - top);
    }
    contentView_.set_margin_top(above);
    contentView_.set_margin_bottom(below);
}

void LQBookVC::keepRoomForThePage(int height) {
    if (!get_mapped())
        return;
    // A sheet over the page takes some of it with margins, which stay the page's.
    const int page =
        contentView_.get_allocated_height() + contentView_.get_margin_top() + contentView_.get_margin_bottom();
    bool compact = compact_;
    if (!compact_ && 2 * page < height) {
        barsUnfolded_ = height - page;
        compact = true;
    } else if (compact_ && 2 * (height - barsUnfolded_) >= height) {
        compact = false;
    }
    if (compact != compact_)
        Glib::signal_idle().connect_once(sigc::track_obj([this, compact] { setCompact(compact); }, *this));
}

void LQBookVC::measureBarsAnew() {
    if (!compact_ || !get_mapped())
        return;
    // Laid in two rows only to be measured, and back in one before anything is drawn, so that they are shown as they
    // are to stay: laid in two and folded again at each look, they would flicker while the text or the screen changes.
    const auto queueAll = [](auto& self, Gtk::Widget& widget) -> void {
        widget.queue_resize();
        if (auto* const container = dynamic_cast<Gtk::Container*>(&widget)) {
            for (Gtk::Widget* child : container->get_children())
                self(self, *child);
        }
    };
    const auto lay = [&](bool compact) {
        layBars(compact);
        // Each widget measures itself in the style that it now has, not in the one that it kept from before.
        for (Gtk::Widget* child : get_children()) {
            if (child != &contentView_)
                queueAll(queueAll, *child);
        }
    };
    lay(false);
    int bars = 0;
    const int width = get_allocated_width();
    for (Gtk::Widget* child : get_children()) {
        if (child == &contentView_ || !child->get_visible())
            continue;
        int least = 0;
        int natural = 0;
        child->get_preferred_height_for_width(width, least, natural);
        // No more than this is given to each bar, and the page keeps the rest.
        bars += natural + get_spacing();
    }
    lay(true);
    barsUnfolded_ = bars;
    keepRoomForThePage(get_allocated_height());
}

void LQBookVC::setCompact(bool compact) {
    if (std::exchange(compact_, compact) == compact)
        return;
    layBars(compact);
    g_log(layoutLog, G_LOG_LEVEL_DEBUG, "The bars are laid in %s", compact ? "one row" : "two rows");
}

void LQBookVC::layBars(bool compact) {
    if (compact)
        get_style_context()->add_class("compact");
    else
        get_style_context()->remove_class("compact");
    controlView_.setCompact(compact);
}

void LQBookVC::loadResource() {
    LQRouter::instance().hud().showProgress(LocalizedString("general-loading"), LocalizedString("general-please_wait"));
    LQSearchInBookTableViewController::forgetSearchText();
    owner_ = this;
    const auto onEnd = [this](const LoadResult& result) {
        LQRouter::instance().hud().hideProgress();
        if (result.loaded)
            onBookLoaded(result.incomplete);
        else if (result.errorCode == Err_PDF_requires_password)
            askForPdfPassword();
        else
            showFailToLoadAlert(result);
    };
    reader_.open(source_, sigc::track_obj(onEnd, *this));
    webView_.prepare();
}

void LQBookVC::onBookLoaded(bool incomplete) {
    // It is in the library for good now.
    source_.actions.forgetUnopened = {};
    setNavigationTittle(reader_.source().title);
    controlView_.updateNavModesIcons(LQDataService::instance().getNavigationModel());
    updateWebViewModes();
    updateTitleReadProgress();
    if (!inFront_)
        return;
    reader_.audioEngine.startSession();
    menuEnable();
    if (titleUnheard_ && ScreenReader::instance().isRunning())
        LQRouter::instance().hud().announce(reader_.source().title);
    focusBook();
    if (incomplete)
        LQAlert::showOK(LocalizedString("reader-damaged_book_title"), LocalizedString("reader-damaged_book_msg"));
    if (reader_.isImageOnlyPDF())
        showLoadedImagePDFAlert();
}

void LQBookVC::closeUnlaidBook() {
    LoadResult result;
    takeEngineFailure(result);
    reader_.releaseDocument();
    showFailToLoadAlert(result);
}

void LQBookVC::focusBook() {
    if (reader_.hasBookAudio() && ScreenReader::instance().isRunning())
        controlView_.playBtn.grab_focus();
    else
        webView_.widget().grab_focus();
}

void LQBookVC::close() {
    LQRouter::instance().leaveFront([] { LQRouter::instance().returnToKeptScreens(); });
}

void LQBookVC::updateWebViewModes() {
    webView_.setCaretBrowsing(ScreenReader::instance().isRunning());
    webView_.setFreshProcessPerPage(ScreenReader::instance().isRunning());
    webView_.setScrollingEnabled(!reader_.settings.isPdfViewShown());
    webView_.setSelectionAction(reader_.usingBookAudio() ? "" : LocalizedString("reader-addPronunciation"),
                                command([this] { addNewPronunciationToLexicon(); }));
}

void LQBookVC::showFailToLoadAlert(const LoadResult& result) {
    const SourceActions actions = source_.actions;
    perform(actions.forgetUnopened);
    const std::string serverMessage = reader_.getServerErrorMessage();
    if (!serverMessage.empty() && actions.showServerMessage) {
        failToLoadBook();
        return actions.showServerMessage(serverMessage);
    }
    const int code = result.errorCode;
    if (code != 0)
        perform(actions.registerFailedBook, failedBookReport(source_, result));
    const auto close = [actions, code] {
        if (code == Err_DODPStreamIssueContentError)
            perform(actions.removeFromShelf);
        failToLoadBook();
    };
    const auto help = [code] {
        openHelp(loadErrorHelpPage(), loadErrorHelpFragment(code));
        failToLoadBook();
    };
    const FailureText text = describeFailure(source_, code, serverMessage);
    LQAlert::show(text.title, text.message, {{"general-close", close}, {"general-help", help}});
}

void LQBookVC::askForPdfPassword() {
    const auto tryAgain = [this](const std::string& password) {
        ust_reader_load_set_pdf_password(password.c_str());
        pdfPasswordGiven_ = true;
        loadResource();
    };
    // A book that has never opened, as one just added, is not kept: added again, it would be refused as one that is
    // in My Books already.
    const auto cancelled = [forget = source_.actions.forgetUnopened] {
        perform(forget);
        failToLoadBook();
    };
    LQAlert::askForPassword(
        LocalizedString("general-pdf_password_title"),
        LocalizedString(pdfPasswordGiven_ ? "general-pdf_password_wrong_msg" : "general-pdf_password_msg"),
        LocalizedString("general-pdf_password_short_msg"),
        sigc::slot<void(const std::string&)>(sigc::track_obj(tryAgain, *this)), cancelled);
}

void LQBookVC::showLoadedImagePDFAlert() {
    const auto handOver = [open = source_.actions.openInOtherApplication] {
        failToLoadBook();
        perform(open);
    };
    LQAlert::show(LocalizedString("pdf-err_image_pdf_title"), LocalizedString("pdf-err_image_pdf_msg"),
                  {{"general-cancel", failToLoadBook}, {"general-yes", handOver}});
}

} // namespace lq
