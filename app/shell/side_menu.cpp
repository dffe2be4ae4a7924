#include "shell/side_menu.h"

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
    return entries;
}

void refreshLastReadBook() {
    LQBookShelfModule::instance().getLastReadBookWithCallback([](BookPtr book) { lastReadBook() = std::move(book); });
}

} // namespace lq
