/// The ways into the libraries' screens. They belong to the main thread.
#pragma once

#include "library/records.h"

namespace lq {

/// Signs in if need be, and then shows the library's categories.
void openLibrary(LibraryPtr library);
/// The category browser or, for a library that has nothing to browse, its books.
void showCategoriesWithContentProvider(LibraryPtr library);

void showManageLibraries();
void showLibraryDetails(LibraryPtr library);
void showServerMessage(const std::string& message, LibraryPtr library);

} // namespace lq
