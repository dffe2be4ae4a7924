/// The books of one category of a library, as their pages arrive. It holds the rules and makes no request itself.
#pragma once

#include "library/bookshelf_module.h"

namespace lq {

/// Which books a results screen lists.
struct Listing {
    LibraryPtr content;
    Category searchCategory;
    /// The name of the dynamic menu that led here, if one did.
    std::string dynamicRootName;
    std::string searchString;
};

class SearchResults {
public:
    explicit SearchResults(const Listing& listing);

    /// Whether the reader can type a search.
    bool isSearchable() const { return searchable_; }
    bool isOnUserBookshelf() const { return onUserBookshelf_; }

    /// What the next first page searches for.
    void setTypedText(const std::string& text);

    /// Each gives the query to send; its answer goes to `add`. A first page replaces a page that is loading.
    SearchQuery firstPage(const std::string& advancedFilter);
    /// None while a page is loading, and after the last one.
    std::optional<SearchQuery> nextPage();
    /// False when the page did not come, which leaves the books as they were. A further page is then asked for again.
    bool add(const SearchPage& page);
    /// The last page did not come because the library could not carry the search out, which is no empty result.
    bool lastPageFailed() const { return failed_; }
    /// Why, when the engine said; empty otherwise.
    const std::string& lastFailure() const { return failure_; }
    /// The page that is loading will not be added.
    void abandonPage();

    const Books& books() const { return books_; }
    bool hasList() const { return hasList_; }
    bool isLoading() const { return loading_; }
    /// False when the book is not listed.
    bool replace(const BookPtr& book);

private:
    SearchQuery query_;
    /// Where typed searches go, if not to the listed category.
    std::optional<std::string> defaultSearchFilter_;
    bool searchable_ = false;
    bool onUserBookshelf_ = false;

    Books books_;
    bool hasList_ = false;
    bool loading_ = false;
    bool shouldFetch_ = false;
    bool failed_ = false;
    std::string failure_;
};

} // namespace lq
