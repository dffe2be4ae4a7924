/// The walk through a library's category tree and dynamic menus. It holds the rules and makes no request itself: each
/// step says what the screen is to do next.
#pragma once

#include "library/categories.h"
#include "library/search_results.h"

#include <variant>

namespace lq {

class CategoryBrowser {
public:
    struct Stay {};
    struct ShowRows {};
    /// The answer goes to `menuArrived`.
    struct FetchMenu {
        std::string id;
    };
    using Step = std::variant<Stay, ShowRows, FetchMenu, Listing>;

    CategoryBrowser(LibraryPtr content, bool isLQShare) : content_(std::move(content)), isLQShare_(isLQShare) {}

    Step loadRootCategory();
    Step choose(std::size_t row);
    Step menuArrived(const Category& node);
    Step search(const std::string& text) const;

    const Categories& rows() const { return rows_; }
    const std::string& title() const { return title_; }
    /// Null on a level that cannot be searched.
    const Category* defaultSearchCategory() const { return defaultSearch_ ? &*defaultSearch_ : nullptr; }

private:
    Step show(const Category& node, Categories rows, std::string title);

    LibraryPtr content_;
    bool isLQShare_;
    Categories rows_;
    std::string title_;
    std::optional<Category> defaultSearch_;
    std::string chosenName_;
};

bool isBackEntry(const Category& category);
/// What a category's row reads.
std::string rowTitleOf(const Category& category);

} // namespace lq
