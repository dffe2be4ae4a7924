/// All that is known of one book, and what can be done with it.
#pragma once

#include "books/downloading_view.h"
#include "library/book_detail_model.h"
#include "platform/sound_player.h"
#include "shell/base_view_controller.h"
#include "shell/notifications.h"

#include <gtkmm/flowbox.h>
#include <gtkmm/image.h>
#include <gtkmm/listbox.h>

namespace lq {

class LQBookDetailVC final : public LQBaseViewController {
public:
    LQBookDetailVC(BookPtr book, const DetailContext& context);

    void viewWillAppear() override;
    void viewDidAppear() override;
    void viewWillDisappear() override;

private:
    void layOut();
    void followDownloads();
    void fetchInformation();
    void updateBookInformation();
    void updateCover();
    void addRow(const std::string& label, const std::string& value, const std::string& spokenValue);
    void setupActionButtons();
    void focusFirstAction();

    void action1BtnPressed();
    void action2BtnPressed();
    void startDownloading(const Location* location);
    void downloadCompleted(BookPtr local);
    void downloadFailed(const std::string& message);
    void doBookAction(bs::dll::BookAction action);
    void onBookActionResult(const BookActionResult& result);
    void togglePreview();
    void close();

    BookPtr book_;
    DetailContext context_;
    DetailActions actions_;

    Gtk::Image bookImage_;
    Gtk::Label bookTittleLbl_;
    Gtk::Label bookAuthorLbl_;
    Gtk::Button action1Btn_;
    Gtk::Button action2Btn_;
    Gtk::Button actionAssignBtn_;
    Gtk::Button actionUnassignBtn_;
    Gtk::Button& returnBookButtonItem_;
    LQDownloadingView downloadView_;
    Gtk::Label bookDescriptionTxtView_;
    Gtk::ListBox tableView_;

    SoundPlayer audioPlayer_;
    bool informationAsked_ = false;
    bool fetchingInformation_ = false;
    /// The button that asked for a download while the details were on their way.
    void (LQBookDetailVC::*pressedWhileFetching_)() = nullptr;
    Subscriptions whileShown_;
};

} // namespace lq
