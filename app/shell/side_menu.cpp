#include "shell/side_menu.h"

#include "account/server_manager.h"
#include "books/book_renderer.h"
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

/// The book's cover, title and author.
MenuEntry lastReadEntry(const BookPtr& book) {
    constexpr std::size_t longestText = 50;
    constexpr int coverWidth = 32;
    constexpr int coverHeight = 48;
    std::string text = LocalizedString("leftMenu-last_read") + ' ' + shortened(book->title, longestText);
    if (!book->author.empty())
        text += '\n' + shortened(book->author, longestText);
    return {.title = std::move(text),
            .action = [book] { showReaderWithBook(book); },
            .picture = coverOf(book, coverWidth, coverHeight)};
}

} // namespace

MenuEntries sideMenuEntries() {
    MenuEntries entries;
    if (const BookPtr book = lastReadBook()) {
        entries.push_back(lastReadEntry(book));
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
