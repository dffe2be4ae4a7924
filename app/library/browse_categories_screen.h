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
    void take(const CategoryBrowser::Step& step);
    void fetchMenu(const std::string& menuId);
    void showRows();
    void joinButtonPressed();
    void onJoined(const std::optional<std::string>& groupName);

    CategoryBrowser browser_;
    bool started_ = false;
    /// The request for the menu that is awaited, if one is.
    std::optional<unsigned> menuRequest_;
    TextList list_;
    LQPlaceHolderView placeholder_;
};

} // namespace lq
