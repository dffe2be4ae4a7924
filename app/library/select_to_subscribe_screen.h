/// The second step of subscribing: the reader walks a library's categories down to a newspaper, and takes it.
#pragma once

#include "library/categories.h"
#include "shell/text_list.h"
#include "shell/waiting_screen.h"

namespace lq {

class LQSelectToSubscribeVC final : public WaitingScreen {
public:
    explicit LQSelectToSubscribeVC(LibraryPtr content);

    void viewWillAppear() override { updateDataSource(); }
    void viewDidAppear() override { list_.focusRows(); }

private:
    void updateDataSource();
    void show(Categories categories, Magazines magazines);
    void choose(std::size_t row);
    void subscribe(MagazinePtr magazine);

    LibraryPtr content_;
    /// From the root to the category that is shown.
    Categories categoryLevels_;
    /// The rows are these and then the magazines.
    Categories categories_;
    Magazines magazines_;
    TextList list_;
};

/// For a library that subscribes its readers by itself, says so instead.
void showSelectToSybscribe(LibraryPtr library);

} // namespace lq
