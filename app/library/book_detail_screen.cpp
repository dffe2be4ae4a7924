#include "library/book_detail_screen.h"

#include "books/book_removal.h"
#include "books/book_renderer.h"
#include "books/download_manager.h"
#include "books/thumbnail_service.h"
#include "library/book_facts.h"
#include "library/sign_in.h"
#include "shell/alert.h"
#include "shell/localization.h"
#include "shell/router.h"
#include "shell/routes.h"
#include "shell/side_by_side.h"
#include "shell/widgets.h"

#include <gtkmm/scrolledwindow.h>

namespace lq {
namespace {

constexpr int coverWidth = 180;
constexpr int coverHeight = 240;

LQBookShelfModule& bookshelf() {
    return LQBookShelfModule::instance();
}

Hud& hud() {
    return LQRouter::instance().hud();
}

/// A word broken across lines reads as two: in large text on a small screen the details break only a word that is
/// wider than the screen, and a name and its value stand one above the other where side by side either would break.
void makeWrapping(Gtk::Label& label) {
    label.set_xalign(0);
    wrapWords(label);
}

/// Gives the button its title and picture, in a label and an image made once: the toolkit's own way makes a new label
/// each time, and the window, which had narrowed the title to fit the screen in very large text, did so anew. Hides
/// the button when there is no key.
void setAction(Gtk::Button& button, const char* titleKey, const char* iconName) {
    if (titleKey) {
        auto* content = dynamic_cast<Gtk::Box*>(button.get_child());
        if (!content) {
            // Spaced as the toolkit spaces a button's own picture and title.
            int spacing = 0;
            button.get_style_property("image-spacing", spacing);
            content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, spacing);
            content->set_halign(Gtk::ALIGN_CENTER);
            content->pack_start(*Gtk::make_managed<Gtk::Image>(), Gtk::PACK_SHRINK);
            content->pack_start(*Gtk::make_managed<Gtk::Label>());
            button.add(*content);
        }
        const std::vector<Gtk::Widget*> parts = content->get_children();
        static_cast<Gtk::Image*>(parts.at(0))->set_from_icon_name(iconName, Gtk::ICON_SIZE_BUTTON);
        auto& title = *static_cast<Gtk::Label*>(parts.at(1));
        if (const std::string text = LocalizedString(titleKey); title.get_text() != text)
            title.set_text(text);
    }
    setShown(button, titleKey != nullptr);
}

std::pair<const char*, const char*> titleAndIconOf(FirstAction action) {
    switch (action) {
    case FirstAction::Open:
    case FirstAction::OpenStreamed:
        return {"bookInfo-open_book", "media-playback-start-symbolic"};
    case FirstAction::Download:
        return {"bookInfo-download_book", "folder-download-symbolic"};
    case FirstAction::AddByDownloading:
    case FirstAction::Borrow:
        return {"bookInfo-add_to_bookshelf", "list-add-symbolic"};
    default:
        return {};
    }
}

std::pair<const char*, const char*> titleAndIconOf(SecondAction action, bool sampleIsPlaying) {
    switch (action) {
    case SecondAction::DownloadCopy:
        return titleAndIconOf(FirstAction::Download);
    case SecondAction::Return:
        return {"branded-bookInfo-returnBook", "user-trash-symbolic"};
    case SecondAction::PlaySample:
        if (sampleIsPlaying)
            return {"branded-bookInfo-preview_stop", "media-playback-stop-symbolic"};
        return {"branded-bookInfo-preview_play", "media-playback-start-symbolic"};
    default:
        return {};
    }
}

} // namespace

LQBookDetailVC::LQBookDetailVC(BookPtr book, const DetailContext& context)
    : book_(std::move(book)), context_(context), actionAssignBtn_(LocalizedString("bookAction-bookAction-assign")),
      actionUnassignBtn_(LocalizedString("bookAction-bookAction-unassign")),
      returnBookButtonItem_(iconButton("user-trash-symbolic", "myBooks-remove_book",
                                       [this] { confirmRemovalOf(book_, *actions_.removal); })) {
    setNavigationTittle(LocalizedString("bookInfo-screen_title_book_information"));
    addRightItem(returnBookButtonItem_);
    layOut();
    setAccessibleName(actionAssignBtn_, LocalizedString("bookInfo-actionAssignBook"));
    setAccessibleName(actionUnassignBtn_, LocalizedString("bookInfo-actionUnAssignBook"));
    action1Btn_.signal_clicked().connect([this] { action1BtnPressed(); });
    action2Btn_.signal_clicked().connect([this] { action2BtnPressed(); });
    actionAssignBtn_.signal_clicked().connect([this] { doBookAction(bs::dll::Action_Assign); });
    actionUnassignBtn_.signal_clicked().connect([this] { doBookAction(bs::dll::Action_Unassign); });
    downloadView_.abortBtn.signal_clicked().connect([this] {
        LQBookDownloadManager::instance().removeDownloaderForBook(*book_);
        focusFirstAction();
    });
    audioPlayer_.ended.connect([this] { setupActionButtons(); });
}

void LQBookDetailVC::layOut() {
    for (Gtk::Label* label : {&bookTittleLbl_, &bookAuthorLbl_, &bookDescriptionTxtView_}) {
        makeWrapping(*label);
        makeFocusable(*label);
    }
    bookTittleLbl_.get_style_context()->add_class("placeholder-title");
    action1Btn_.get_style_context()->add_class("suggested-action");
    bookImage_.set_valign(Gtk::ALIGN_START);
    setAccessibleName(bookImage_, LocalizedString("bookInfo-cover"));

    auto& heading = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, groupSpacing);
    heading.add(bookTittleLbl_);
    heading.add(bookAuthorLbl_);
    for (Gtk::Button* button : {&action1Btn_, &action2Btn_, &actionAssignBtn_, &actionUnassignBtn_}) {
        button->set_halign(Gtk::ALIGN_START);
        heading.add(*button);
    }
    heading.add(downloadView_);
    // The cover stands below the title and its actions where the title's words would not fit beside it: above them, in
    // the largest text, the cover took the room of the view that opened on the title, and only its foot was in sight.
    auto& top = *Gtk::make_managed<SideBySide>(2 * groupSpacing, SideBySide::Shares::LastTakesTheRest,
                                               SideBySide::Stacking::LastFirst);
    bookImage_.set_halign(Gtk::ALIGN_START);
    top.add(bookImage_);
    top.add(heading);

    selectWithFocus(tableView_);
    tableView_.get_style_context()->add_class("frame");
    setAccessibleName(tableView_, LocalizedString("bookInfo-title"));
    auto& page = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2 * groupSpacing);
    page.set_border_width(2 * groupSpacing);
    page.add(top);
    page.add(bookDescriptionTxtView_);
    page.add(tableView_);
    pack_start(scrollingPage(page));
}

void LQBookDetailVC::viewWillAppear() {
    updateBookInformation();
    followDownloads();
    whileShown_.add(LQThumbnailService::instance().thumbnailReady, [this] { updateCover(); });
    whileShown_.add(notifications().bookRemoved, [this](const std::string& id) {
        if (id != book_->id)
            return;
        bookshelf().dirtyIssuedList |= context_.isOnUserBookshelf;
        close();
    });
    if (context_.fromOnline)
        whileShown_.add(notifications().Network_Not_Reachable, showMyBooks);

    const bool downloading = LQBookDownloadManager::instance().bookIsDownloading(*book_);
    if (!std::exchange(informationAsked_, true) && !downloading && bookshelf().isOnline() && !isLocalOnlyBook(*book_))
        fetchInformation();
}

void LQBookDetailVC::viewDidAppear() {
    bookTittleLbl_.grab_focus();
}

void LQBookDetailVC::viewWillDisappear() {
    whileShown_.clear();
    pressedWhileFetching_ = nullptr;
    audioPlayer_.stop();
    hud().hideProgress();
    notifications().downloadFromBookDetail(book_);
}

void LQBookDetailVC::followDownloads() {
    LQBookDownloadManager& downloads = LQBookDownloadManager::instance();
    whileShown_.add(downloads.downloadsChanged, [this] { setupActionButtons(); });
    whileShown_.add(downloads.progressUpdated, [this](const Book& asked, double fraction) {
        if (asked.id == book_->id)
            downloadView_.setProgress(fraction);
    });
    whileShown_.add(downloads.downloadCompleted, [this](const Book& asked, BookPtr local) {
        if (asked.id == book_->id)
            downloadCompleted(local);
    });
    whileShown_.add(downloads.downloadFailed, [this](const Book& asked, const std::string& message) {
        if (asked.id == book_->id)
            downloadFailed(message);
    });
}

void LQBookDetailVC::fetchInformation() {
    hud().showProgress(LocalizedString("general-loading"), book_->title);
    fetchingInformation_ = true;
    const auto show = [this](BookPtr details) {
        hud().hideProgress();
        fetchingInformation_ = false;
        if (details && details->id == book_->id) {
            book_ = details;
            updateBookInformation();
        }
        if (const auto pressed = std::exchange(pressedWhileFetching_, nullptr))
            (this->*pressed)();
    };
    bookshelf().getDetailInformationAboutBookL(book_, sigc::track_obj(show, *this));
}

void LQBookDetailVC::updateBookInformation() {
    bookTittleLbl_.set_text(book_->title);
    for (const auto& [label, text] :
         {std::pair{&bookAuthorLbl_, book_->author}, {&bookDescriptionTxtView_, descriptionOf(*book_)}}) {
        label->set_text(text);
        setShown(*label, !text.empty());
    }
    for (Gtk::Widget* row : tableView_.get_children())
        delete row;
    if (const std::optional<ReadProgress> progress = readProgressOf(*book_); progress && !context_.isReadOnly)
        addRow(LocalizedString("bookMetaData-reading_progress"), progress->shown, progress->spoken);
    const LibraryPtr library = bookshelf().getProviderForID(book_->contentProviderId);
    for (const auto& [label, value] : getGuiMetaNVPsForBook(*book_, library ? library->name : ""))
        addRow(label, value, value);
    updateCover();
    setupActionButtons();
}

void LQBookDetailVC::updateCover() {
    bookImage_.set(coverOf(book_, coverWidth, coverHeight));
}

void LQBookDetailVC::addRow(const std::string& label, const std::string& value, const std::string& spokenValue) {
    auto& line = *Gtk::make_managed<SideBySide>(groupSpacing, SideBySide::Shares::Even);
    line.property_margin() = controlSpacing;
    for (const std::string& text : {label + ':', value}) {
        auto& cell = *Gtk::make_managed<Gtk::Label>(text);
        makeWrapping(cell);
        line.add(cell);
    }
    auto& row = *Gtk::make_managed<Gtk::ListBoxRow>();
    row.set_activatable(false);
    row.add(line);
    setAccessibleName(row, label + ": " + spokenValue);
    row.show_all();
    tableView_.add(row);
}

void LQBookDetailVC::setupActionButtons() {
    actions_ = actionsFor(*book_, context_, bookshelf().isOnline());
    const std::optional<double> download = LQBookDownloadManager::instance().getProgresForBook(*book_);
    if (download)
        actions_ = {.canAssign = actions_.canAssign};
    if (download)
        downloadView_.setProgress(*download);
    setShown(downloadView_, download.has_value());

    const auto [firstTitleKey, firstIcon] = titleAndIconOf(actions_.first);
    setAction(action1Btn_, firstTitleKey, firstIcon);
    std::apply(std::bind_front(setAction, std::ref(action2Btn_)),
               titleAndIconOf(actions_.second, audioPlayer_.isPlaying()));
    if (firstTitleKey)
        setAccessibleName(action1Btn_,
                          LocalizedString(actions_.first == FirstAction::OpenStreamed ? "general-acc_open_book_stream"
                                                                                      : firstTitleKey));
    setShown(actionAssignBtn_, actions_.canAssign);
    setShown(actionUnassignBtn_, actions_.canAssign);
    setIcon(returnBookButtonItem_, "user-trash-symbolic",
            LocalizedString(actions_.removal == Removal::ReturnOnly ? "branded-bookInfo-returnBook"
                                                                    : "myBooks-remove_book"));
    setShown(returnBookButtonItem_, actions_.removal.has_value());
}

void LQBookDetailVC::focusFirstAction() {
    if (action1Btn_.get_visible())
        action1Btn_.grab_focus();
    else
        bookTittleLbl_.grab_focus();
}

void LQBookDetailVC::action1BtnPressed() {
    if (audioPlayer_.isPlaying())
        togglePreview();
    if (actions_.first == FirstAction::Borrow) {
        doBookAction(bs::dll::Action_Borrow);
    } else if (actions_.first == FirstAction::Open || actions_.first == FirstAction::OpenStreamed) {
        // The reader comes back to the list, not to these details, which the book takes the place of. They stay when
        // the book goes elsewhere, or is not here after all.
        if (opensInReader(*book_))
            LQRouter::instance().leaveForNextScreen(*this);
        showReaderWithBook(book_);
    } else {
        startDownloading(nullptr);
    }
}

void LQBookDetailVC::action2BtnPressed() {
    if (actions_.second == SecondAction::DownloadCopy)
        startDownloading(getLocationNonVUV(*book_));
    else if (actions_.second == SecondAction::Return)
        doBookAction(bs::dll::Action_Return);
    else
        togglePreview();
}

void LQBookDetailVC::startDownloading(const Location* location) {
    // The details may bring what the download asks first, such as the groups of a school library to choose from. The
    // button is pressed again once they are in, and does what it then says.
    if (fetchingInformation_) {
        pressedWhileFetching_ = location ? &LQBookDetailVC::action2BtnPressed : &LQBookDetailVC::action1BtnPressed;
        return;
    }
    if (requireOnline() && LQBookDownloadManager::instance().downloadBook(book_, location))
        downloadView_.abortBtn.grab_focus();
}

void LQBookDetailVC::downloadCompleted(BookPtr local) {
    if (!context_.fromOnline)
        return close();
    book_ = std::move(local);
    updateBookInformation();
    focusFirstAction();
}

void LQBookDetailVC::downloadFailed(const std::string& message) {
    focusFirstAction();
    if (const LibraryPtr library = bookshelf().getProviderForID(book_->contentProviderId); library && !message.empty())
        showServerMessage(message, library);
    else
        showDownloadFailed();
}

void LQBookDetailVC::doBookAction(bs::dll::BookAction action) {
    // While the overlay is up, the engine's question about a member would go unasked.
    if (action == bs::dll::Action_Borrow || action == bs::dll::Action_Return)
        hud().showProgress(LocalizedString("general-please_wait"), book_->title);
    bookshelf().doBookActions(book_, action, sigc::mem_fun(*this, &LQBookDetailVC::onBookActionResult));
}

void LQBookDetailVC::onBookActionResult(const BookActionResult& result) {
    hud().hideProgress();
    if (!result.message.empty() || !result.done)
        LQAlert::showOK(book_->title,
                        result.message.empty() ? LocalizedString("bookInfo-actionFailed") : result.message);
    if (!result.done)
        return;
    if (result.action == bs::dll::Action_Assign || result.action == bs::dll::Action_Unassign) {
        const char* key =
            result.action == bs::dll::Action_Assign ? "bookInfo-actionAssignBook" : "bookInfo-actionUnAssignBook";
        LQAlert::showOK(LocalizedString(key), LocalizedString("bookInfo-actionCompleted"));
    } else if (const LibraryPtr library = bookshelf().getProviderForID(book_->contentProviderId)) {
        const BookPtr book = book_;
        showCategoriesWithContentProvider(library);
        if (result.action == bs::dll::Action_Return)
            tellReturned(*book);
    }
}

void LQBookDetailVC::togglePreview() {
    // The address comes from a library: it is fetched by the rules of every answer, and only from the web.
    const std::string sample = urlEncode(book_->meta.value("sample"));
    if (audioPlayer_.isPlaying())
        audioPlayer_.stop();
    else
        audioPlayer_.playFromWeb(sample);
    setupActionButtons();
}

void LQBookDetailVC::close() {
    LQRouter::instance().popView();
}

} // namespace lq
