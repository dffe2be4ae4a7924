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
    /// What the level's back entry does; Stay on a level without one.
    Step back();
    Step menuArrived(const Category& node);
    Step search(const std::string& text) const;

    const Categories& rows() const { return level_.rows; }
    const std::string& title() const { return level_.title; }
    /// What the level is called: its title, or the library's name where it has none.
    const std::string& name() const { return level_.name; }
    /// What is said as the level shows: its name where the reader stepped into it or back to it, else its title.
    const std::string& spoken() const { return spoken_; }
    /// The row for the cursor on the level shown: on a level gone back to, the one that the reader had entered.
    std::size_t cursor() const { return cursor_; }
    /// Null on a level that cannot be searched.
    const Category* defaultSearchCategory() const { return level_.defaultSearch ? &*level_.defaultSearch : nullptr; }

private:
    struct Level {
        Categories rows;
        std::string title;
        std::optional<Category> defaultSearch;
        std::string name;
    };
    /// A level left for one further in, and the row by which it was left.
    struct Entered {
        Level level;
        std::size_t row = 0;
    };
    /// What the menu asked for is to the levels gone through.
    enum class Pending { None, Enter, Back };

    Step show(const Category& node, Categories rows, std::string title, std::string name);
    Step fetch(std::string menuId, Pending pending, std::size_t row = 0);

    LibraryPtr content_;
    bool isLQShare_;
    Level level_;
    std::string spoken_;
    std::size_t cursor_ = 0;
    /// From the library's first level to the one shown.
    std::vector<Entered> entered_;
    Pending pending_ = Pending::None;
    /// The row by which a menu asked for is entered.
    std::size_t pendingRow_ = 0;
    std::string chosenName_;
};

bool isBackEntry(const Category& category);
/// What a category's row reads.
std::string rowTitleOf(const Category& category);

} // namespace lq
