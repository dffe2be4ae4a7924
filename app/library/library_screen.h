/// The base of the screens inside one library. They offer to sign out, and give way to My Books when the network goes.
#pragma once

#include "library/library_search_bar.h"
#include "shell/waiting_screen.h"

namespace lq {

class LibraryScreen : public WaitingScreen {
public:
    void viewWillAppear() override;

protected:
    /// Where the results screen leaves a typed text for the category browser.
    static constexpr char lastSearchKey[] = "lastLibrarySearchString";

    explicit LibraryScreen(LibraryPtr content);

    bool isLQShare() const { return content_->id == sharedGroupLibraryId; }
    /// The line above the list. An empty text hides it.
    void showHeading(const std::string& text);

    const LibraryPtr content_;
    LibrarySearchBar searchBar_;

private:
    Gtk::Label& heading_;
};

} // namespace lq
