#include "library/search_results.h"

#include "library/categories.h"
#include "shell/text_format.h"

#include <algorithm>

namespace lq {
namespace {

std::string withinLimit(const std::string& text) {
    constexpr std::size_t longest = 100;
    return shortened(text, longest, "") == text ? text : shortened(text, longest - 1, "");
}

} // namespace

SearchResults::SearchResults(const Listing& listing)
    : query_{listing.content, listing.searchCategory.filter, withinLimit(listing.searchString)} {
    const Category& category = listing.searchCategory;
    searchable_ = category.renderInfo.value("type") == "search_result";
    if (!searchable_ && isSearchBrowseMerge(category)) {
        searchable_ = true;
        defaultSearchFilter_ = getDefaultSearchCatForMerge(category)->filter;
        if (const Category* browsed = getBrowseCatForMerge(category))
            query_.categoryFilter = browsed->filter;
    }
    onUserBookshelf_ = query_.categoryFilter.find("issued") != std::string::npos;
}

void SearchResults::setTypedText(const std::string& text) {
    query_.searchString = withinLimit(text);
    query_.categoryFilter = defaultSearchFilter_.value_or(query_.categoryFilter);
}

SearchQuery SearchResults::firstPage(const std::string& advancedFilter) {
    query_.advSearchFilter = advancedFilter;
    query_.pageNum = 1;
    loading_ = true;
    hasList_ = false;
    shouldFetch_ = false;
    return query_;
}

std::optional<SearchQuery> SearchResults::nextPage() {
    if (loading_ || !shouldFetch_)
        return {};
    loading_ = true;
    ++query_.pageNum;
    return query_;
}

bool SearchResults::add(const SearchPage& page) {
    failed_ = page.failed && page.books.empty();
    failure_ = failed_ ? page.reason : std::string();
    // A list that was shown stays, such as the loans that a refresh did not bring again.
    if ((page.timedOut || page.failed) && page.books.empty()) {
        abandonPage();
        return false;
    }
    if (query_.pageNum == 1)
        books_.clear();
    books_.insert(books_.end(), page.books.begin(), page.books.end());
    shouldFetch_ = page.moreMayFollow();
    hasList_ = true;
    loading_ = false;
    return true;
}

void SearchResults::abandonPage() {
    if (std::exchange(loading_, false) && query_.pageNum > 1)
        --query_.pageNum;
}

bool SearchResults::replace(const BookPtr& book) {
    const auto isSame = [&](const BookPtr& listed) { return isSameCopy(*listed, *book); };
    std::ranges::replace_if(books_, isSame, book);
    return std::ranges::any_of(books_, isSame);
}

} // namespace lq
