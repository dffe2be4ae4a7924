/// The reader's subscriptions, each with its number of unread editions. Delete ends one.
#pragma once

#include "books/magazine_service.h"
#include "shell/placeholder_view.h"
#include "shell/text_list.h"
#include "shell/waiting_screen.h"

namespace lq {

class LQMyNewspapersVC final : public WaitingScreen {
public:
    LQMyNewspapersVC();

    void viewWillAppear() override;
    void viewDidAppear() override;
    void viewWillDisappear() override;

private:
    void updateMagazines(const Magazines& magazines);
    void confirmUnsubscribe(MagazinePtr magazine);
    void beginFetch(const std::string& libraryName = {});

    std::optional<LQMagazineService> magazineService_;
    Magazines magazines_;
    TextList list_;
    LQPlaceHolderView placeholder_;
};

void showMyNewsPapers();

/// A refusal is shown in an alert.
void unsubscribe(MagazinePtr magazine);

} // namespace lq
