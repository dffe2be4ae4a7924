#include "library/library_routes.h"

#include "library/browse_categories_screen.h"
#include "library/library_information.h"
#include "library/manage_libraries_screen.h"
#include "library/search_results_screen.h"
#include "library/sign_in.h"
#include "shell/router.h"

namespace lq {

void openLibrary(LibraryPtr library) {
    if (requireOnline())
        signInIfNeeded(
            library, [library] { showCategoriesWithContentProvider(library); }, LoginPlacement::FirstLevel);
}

void showCategoriesWithContentProvider(LibraryPtr library) {
    library = latestRecordOf(library);
    if (isBrowseState(library->categories))
        LQRouter::instance().showFirstLevel(std::make_unique<LQBrowseCategoriesVC>(library));
    else
        LQRouter::instance().showFirstLevel(std::make_unique<LQSearchResultsVC>(Listing{library, library->categories}));
}

void showManageLibraries() {
    LQRouter::instance().showFirstLevel(std::make_unique<LQManageLibrariesVC>());
}

void showLibraryDetails(LibraryPtr library) {
    LQRouter::instance().pushVC(std::make_unique<LQLibraryInformationVC>(*library));
}

void showServerMessage(const std::string& message, LibraryPtr library) {
    LQRouter::instance().pushVC(std::make_unique<LQServerMessageVC>(message, *library));
}

} // namespace lq
