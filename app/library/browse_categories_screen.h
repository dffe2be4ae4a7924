/// Lets the reader walk a library's catalogue level by level and search it, and join groups of the shared-group
/// library.
#pragma once

#include "library/category_browser.h"
#include "library/library_screen.h"
#include "shell/placeholder_view.h"
#include "shell/text_list.h"

namespace lq {

class LQBrowseCategoriesVC final : public LibraryScreen {
public:
    explicit LQBrowseCategoriesVC(LibraryPtr content);

    void viewWillAppear() override;
    void viewDidAppear() override;
    void viewWillDisappear() override;

protected:
    bool goBackWithin() override;
    std::string nothingBefore() const override;

private:
    /// `fetched`: the step comes with a menu that was awaited, rather than straight from the reader's key.
    void take(const CategoryBrowser::Step& step, bool fetched = false);
    void fetchMenu(const std::string& menuId);
    void showRows(bool fetched);
    void joinButtonPressed();
    void onJoined(const std::optional<std::string>& groupName);

    CategoryBrowser browser_;
    bool started_ = false;
    /// The request for the menu that is awaited, if one is.
    std::optional<unsigned> menuRequest_;
    /// Where the focus was as the menu was asked for, which the menu may take it from. Compared, never reached.
    const Gtk::Widget* focusWhenAsked_ = nullptr;
    TextList list_;
    LQPlaceHolderView placeholder_;
};

} // namespace lq
