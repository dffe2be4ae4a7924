/// The base of the book providers that talk to a web service request by request. It keeps one running request of each
/// kind (and any number for categories), tracks the login and logs; a subclass builds the requests and parses the
/// replies.
#pragma once

#include "core/outage.h"
#include "core/pending_future.h"
#include "core/provider_implementation.h"

#include <optional>

namespace bs::ContentProvider::Implementations {

/// Whatever the status, a reply ends its future: a failure shows as a failed login, a failed search or category, or an
/// unchanged book. A request hook that returns null asks nothing, and completes with an empty result.
class BookProvider : public ContentProviderImplementation, public BookProviderImplementation {
public:
    bool init(ContentProviderPtr provider) override;
    LoginResultFuturePtr login(const UserCredentials& credentials) override;
    /// Also cancels a running login.
    LoginStatus logout() override;
    LoginStatus getLoginStatus() override;
    CategoryFuturePtr getCategories(const QString& categoryId) override;

    SearchResultFuturePtr search(const SearchQuery& query) override;
    Content::BookFuturePtr getBookInfo(const Content::Book& book) override;
    BookActionResultFuturePtr doBookAction(const Content::Book& book, BookActionType type) override;

protected:
    // A request hook sends its request (see http.h) and returns the reply, or null. By default none is sent.
    virtual QNetworkReply* createLoginRequest() { return nullptr; }
    virtual QNetworkReply* createCategoriesRequest(const QString& /*categoryId*/) { return nullptr; }
    virtual QNetworkReply* createSearchRequest(const SearchQuery&) { return nullptr; }
    virtual QNetworkReply* createBookInfoRequest(const Content::Book&) { return nullptr; }
    virtual QNetworkReply* createBookActionRequest(const Content::Book&, BookActionType) { return nullptr; }

    /// For logins and book actions: 200 and 201. The other replies are parsed only for 200, and a search or a category
    /// answered otherwise fails.
    virtual bool isSuccessStatus(int status) const;
    /// True only for the kind's own welcome: the fields that its sign-in answers with when it knows the reader.
    virtual bool parseLoginReply(const QByteArray& /*body*/, QString& /*message*/) { return false; }
    /// Whether an answer that is no welcome, and neither a 401 nor a 403, is the kind's own refusal of the reader, in
    /// the words that its sign-in gives (`message` holds what `parseLoginReply` wrote). By default none is: whatever
    /// else answered stood in for the service, and keeps the reader's password.
    virtual bool isLoginRefusal(const HttpResponse& /*response*/) const { return false; }
    /// What the service answers searches and menus in; a reply in another is no answer of the service's (outage.h).
    virtual AnswerFormat listAnswerFormat() const { return AnswerFormat::Any; }
    /// None, and false, when the body is not the service's own menu or list (a page, or a record of another shape):
    /// the request then fails, since only the service's empty list may show as one. A kind that reads nothing of its
    /// menu's answer has an empty menu.
    virtual std::optional<Category> parseCategoriesReply(const QByteArray& /*body*/, const QString& /*categoryId*/) {
        return Category();
    }
    virtual bool parseSearchReply(const SearchQuery&, const QByteArray& /*body*/, SearchResult&) { return false; }
    virtual void parseBookInfoReply(Content::Book&, const QByteArray& /*body*/) {}
    virtual void parseBookActionReply(const QByteArray& /*body*/, BookActionResult&) {}

    /// The name of the category that the provider list refreshes under this id after a login.
    virtual QString categoryNameForUpdateId(const QString& updateId) const;

    // For a provider whose login or search needs the reply's headers, or takes further requests.
    virtual void onLogin(const HttpResponse& response);
    virtual void onSearchResult(const HttpResponse& response);

    /// Ends the running login with a `LoginResult::Status`. Any but success forgets the credentials here; the engine
    /// forgets those it remembers only after a refusal (`LoginResult::isRefusal`).
    void finishLogin(int status, const QString& message = {});
    /// Called at logout and after a failed login. A provider with a token or a session drops it here too.
    virtual void forgetCredentials();

    /// Logs the request's address and passes the reply on.
    QNetworkReply* logged(QNetworkReply* reply) const;
    void logBody(const HttpResponse& response) const;
    /// False for the reply of a request hook that returned null.
    static bool wasSent(const HttpResponse& response);
    /// A 200 in `listAnswerFormat`.
    bool isListAnswer(const HttpResponse& response) const;
    /// The Content-Type of the reply whose body a reply hook reads, or read last, which may name the encoding of its
    /// text: for `xmlTextOf` and the readers of text that take it.
    const QByteArray& replyContentType() const { return replyContentType_; }
    /// The address of that reply, against which the links in its body are resolved (`linkedAddress`).
    const QUrl& replyAddress() const { return replyAddress_; }
    /// Whether the reader's password or token may go to `address`, which an answer gave: only to the service's own
    /// origin (`mayReceiveCredentials` of the service's address), never to another.
    bool isServiceOrigin(const QUrl& address) const;

    QString url;
    QString contentProviderId;
    bool requiresLogin = true;
    QString userName;
    QString password;
    LoginStatus loginStatus = LoggedOut;
    SearchQuery lastQuery;
    PendingFuture<LoginResult> pendingLogin;
    PendingFuture<SearchResult> pendingSearch;
    PendingFuture<Content::Book> pendingBookInfo;
    PendingFuture<BookActionResult> pendingBookAction;

private:
    /// Sets `replyContentType` for the reply hook that reads `response`, and passes the body on.
    const QByteArray& bodyOf(const HttpResponse& response);

    QVector<QPair<QString, QString>> categoryUpdateNames_;
    QByteArray replyContentType_;
    QUrl replyAddress_;
};

/// Turns the few escapes and tags that catalogues leave in their texts into plain text.
QString decodeEntities(QString text);

} // namespace bs::ContentProvider::Implementations
