#include "providers/dodp/agencies/minor_variants.h"

namespace bs::ContentProvider::Implementations {

LoginResultFuturePtr CNIB::login(const UserCredentials& credentials) {
    constexpr int shortNumberLength = 6;
    UserCredentials account = credentials;
    if (account.username.size() == shortNumberLength)
        account.username.prepend("CELA_");
    return DODP::login(account);
}

void CNIB::searchResultHook(const SearchContext&, Content::Book& book) {
    metadataCache.refresh(book);
}

FileDownload* CNIB::createFileDownload(const Content::Book& book) {
    Content::Book byEdition = book;
    byEdition.localId = book.edition;
    return DODP::createFileDownload(byEdition);
}

void SBS::searchResultHook(const SearchContext&, Content::Book& book) {
    if (const QString cover = book.metaValue("cover"); !cover.isEmpty()) {
        book.thumbnailUrl = cover;
        metadataCache.refresh(book);
    }
}

dodp::ItemRange ILABDO::pageRangeHook(const SearchContext& context) const {
    const dodp::ItemRange page = DODP::pageRangeHook(context);
    return {page.first, page.last + 1};
}

void ILABDO::searchResultHook(const SearchContext& context, Content::Book& book) {
    markOnlineBookshelf(context, book);
}

} // namespace bs::ContentProvider::Implementations
