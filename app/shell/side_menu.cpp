#include "shell/side_menu.h"

#include "account/server_manager.h"
#include "books/my_newspapers_screen.h"
#include "library/bookshelf_module.h"
#include "shell/localization.h"
#include "shell/notifications.h"
#include "shell/routes.h"
#include "shell/text_format.h"

namespace lq {
namespace {

BookPtr& lastReadBook() {
    static BookPtr book;
    static const sigc::connection removal =
        notifications().bookRemoved.connect([](const std::string&) { refreshLastReadBook(); });
    return book;
}

/// The shared-group library cannot be switched on; it comes with an account.
Libraries offeredLibraries() {
    const LQBookShelfModule& bookshelf = LQBookShelfModule::instance();
    Libraries libraries = bookshelf.getUserBookLibraries();
    const LibraryPtr shared = bookshelf.getProviderForID(sharedGroupLibraryId);
    if (shared && !LQServerManager::getServiceRoleType().empty())
        libraries.push_back(shared);
    return libraries;
}

} // namespace

MenuEntries sideMenuEntries() {
    MenuEntries entries;
    if (const BookPtr book = lastReadBook()) {
        constexpr std::size_t longestTitle = 50;
        entries.push_back({LocalizedString("leftMenu-last_read") + ' ' + shortened(book->title, longestTitle),
                           [book] { showReaderWithBook(book); }});
        entries.emplace_back();
    }
    entries.push_back({LocalizedString("leftMenu-my_books"), showMyBooks});
    entries.push_back({LocalizedString("leftMenu-my_newspapers"), showMyNewsPapers});
    entries.push_back({LocalizedString("leftMenu-my_texts"), showMyTexts});
    entries.emplace_back();
    for (const LibraryPtr& library : offeredLibraries())
        entries.push_back({library->name, [library] { openLibrary(library); }});
    entries.push_back({LocalizedString("leftMenu-manage_libraries"), showManageLibraries});
    return entries;
}

void refreshLastReadBook() {
    LQBookShelfModule::instance().getLastReadBookWithCallback([](BookPtr book) { lastReadBook() = std::move(book); });
}

} // namespace lq
