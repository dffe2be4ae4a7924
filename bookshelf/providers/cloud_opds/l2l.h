/// The L2L library: a catalogue of accessible books that a signed-in reader buys, or takes free, and downloads.
#pragma once

#include "core/pending_future.h"
#include "core/provider_implementation.h"
#include "providers/cloud_opds/l2l_client.h"
#include "providers/cloud_opds/l2l_menus.h"

namespace bs::ContentProvider::Implementations {

class L2L : public ContentProviderImplementation, public BookProviderImplementation {
public:
    SignInShape signInShape() const override { return {AnswerFormat::JsonObject, {"PHPSESSID", "error"}}; }
    bool init(ContentProviderPtr provider) override;
    LoginResultFuturePtr login(const UserCredentials& credentials) override;
    LoginStatus logout() override;
    LoginStatus getLoginStatus() override { return client_.sessionId.isEmpty() ? LoggedOut : LoggedIn; }
    CategoryFuturePtr getCategories(const QString& categoryId) override;

    SearchResultFuturePtr search(const SearchQuery& query) override;
    Content::BookFuturePtr getBookInfo(const Content::Book& book) override;
    FileDownload* getFileDownload(const Content::Book& book, const Content::Location& location) override;

private:
    l2l::l2l_client client_;
    l2l::Menus menus_;
    QString contentProviderId_;
    QStringList ignoredCategories_;
    PendingFuture<LoginResult> pendingLogin_;
    PendingFuture<Category> pendingCategories_;
    PendingFuture<SearchResult> pendingSearch_;
    PendingFuture<Content::Book> pendingBookInfo_;
};

} // namespace bs::ContentProvider::Implementations
