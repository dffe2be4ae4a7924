/// The values that travel between the manager and the providers.
#pragma once

#include "core/category.h"
#include "core/content.h"
#include "core/future.h"
#include "core/identifiers.h"

#include <QList>

namespace bs::ContentProvider {

struct UserCredentials {
    QString username;
    QString password;
    /// For a sign-in of several steps: how far it has come, and what the last step left.
    int state = 1;
    QString extra = {};
};

enum LoginStatus : int { NoLogin, LoggedOut, LoggedIn };

struct LoginResult {
    /// Only `Failed`, `WrongCredentials` and `Blocked` are the service's word, which forgets the credentials.
    /// `ConnectionTimeout` stands for every outage: no answer, or one that was not the service's. `Unsupported` is a
    /// service that this version cannot sign in to, which has not been asked.
    enum Status : int { Failed = -1, Success, WrongCredentials, ConnectionTimeout, Blocked, Unsupported };

    /// Whether the service turned the sign-in down.
    static bool isRefusal(int status) {
        return status != Success && status != ConnectionTimeout && status != Unsupported;
    }

    /// A `Status`; any other value is a general error.
    int status = Failed;
    QString message = {};
    QString userName = {};
    QString contentProviderId = {};
};

struct SearchQuery {
    static constexpr int defaultPageSize = 10;

    SearchQuery() = default;
    SearchQuery(QString category, QString text, QString advancedFilter, QString providerId, int page = 1,
                QString sortKey = QStringLiteral("default"))
        : categoryFilter(std::move(category)), searchString(std::move(text)),
          advSearchFilter(std::move(advancedFilter)), sort(std::move(sortKey)), pageNum(page),
          contentProviderId(std::move(providerId)) {}

    QString categoryFilter;
    QString searchString;
    QString advSearchFilter;
    QString sort = QStringLiteral("default");
    /// From 1.
    int pageNum = 1;
    quint32 requestId = nextRequestId();
    QString contentProviderId;
    int pageSize = defaultPageSize;
};

/// One page of books or issues.
template <class T>
struct BaseSearchResult {
    QVector<T> items;
    /// The number that the host gets beside the items: a count of hits for some services, the page for others.
    int total = 0;
    int page = 0;
    int pageCount = 0;
    QString text;
};

/// Single bits; 4 and 8 have no name and are passed on as they are.
enum BookActionType : int { NoAction = 0, BorrowBook = 1, ReturnBook = 2, AssignBook = 16, UnassignBook = 32 };

struct BookActionResult {
    enum Outcome : int { Succeeded, Failed };

    int action = NoAction;
    int result = Succeeded;
    QString message = {};
};

using SearchResult = BaseSearchResult<Content::Book>;
using IssueListResult = BaseSearchResult<Content::Issue>;

using LoginResultFuturePtr = qts::FuturePtr<LoginResult>;
using SearchResultFuturePtr = qts::FuturePtr<SearchResult>;
using BookActionResultFuturePtr = qts::FuturePtr<BookActionResult>;
using CategoryFuturePtr = qts::FuturePtr<Category>;
using MagazineResultFuturePtr = qts::FuturePtr<QList<Content::Magazine>>;
using IssueListResultFuturePtr = qts::FuturePtr<IssueListResult>;
using IssueResultFuturePtr = qts::FuturePtr<Content::Issue>;

} // namespace bs::ContentProvider
