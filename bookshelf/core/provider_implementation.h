/// The contract between the manager and the code that speaks one service's protocol. A provider derives from
/// `ContentProviderImplementation` and from one or both of the other two. The manager owns it and calls it on the
/// bookshelf thread.
#pragma once

#include "core/content_provider.h"
#include "core/debug_output.h"
#include "core/outage.h"
#include "core/provider_types.h"

#include <QStringList>

namespace bs {
class FileDownload;
}

namespace bs::ContentProvider {

class ContentProviderImplementation : public QObject {
    Q_OBJECT

public:
    /// False when the implementation cannot serve this provider.
    virtual bool init(ContentProviderPtr provider) = 0;

    /// By default the future is cancelled.
    virtual LoginResultFuturePtr login(const UserCredentials& credentials);
    virtual LoginStatus logout();
    virtual LoginStatus getLoginStatus();
    /// False, with `result` untouched, for a command that the provider does not know.
    virtual bool executeCommand(const QString& command, const QString& argument, QString& result);
    /// The current sub-tree of a category. No time-out is armed on it. By default the future is cancelled.
    virtual CategoryFuturePtr getCategories(const QString& categoryId);
    /// True when the loan ends with the deletion; false promises a later `bookReturned`.
    virtual bool bookDeleted(const QString& bookLocalID);

    /// How the service answers a sign-in; each reply on the way to one is judged by it (see outage.h). By default the
    /// status alone decides.
    virtual SignInShape signInShape() const { return {}; }
    /// The service signs in with an access token, handed over as the password under the user name "**SET_TOKEN**",
    /// rather than with a user name and a password.
    virtual bool signsInWithToken() const { return false; }

    /// Sends a line to `debugOutput`, if there is one.
    void log(const QString& line) const;

    /// For downloads and cache files. Set after `init`; ends in a separator.
    QString workFolder;
    /// Set before `init`; ends in a separator.
    QString bookFolder;
    /// The filters of the categories that belong on the host's bookshelf.
    QStringList bookshelfFilters;
    /// The manager's sink, which masks secrets.
    DebugOutput debugOutput;

signals:
    void bookReturned(QString cpID, QString bookLocalID);
    void bookExpired(QString cpID, QString bookLocalID);
};

class BookProviderImplementation {
public:
    virtual SearchResultFuturePtr search(const SearchQuery& query) = 0;
    virtual Content::BookFuturePtr getBookInfo(const Content::Book& book) = 0;
    virtual BookActionResultFuturePtr doBookAction(const Content::Book&, BookActionType) { return {}; }
    /// A download that is not started and belongs to the caller; null when the book cannot be downloaded.
    virtual FileDownload* getFileDownload(const Content::Book& book, const Content::Location& location) = 0;

protected:
    ~BookProviderImplementation() = default;
};

class MagazineProviderImplementation {
public:
    /// The account under which subscriptions are stored.
    virtual QString getUserId() = 0;
    virtual MagazineResultFuturePtr getMagazines(const QString& filter, int page) = 0;
    virtual IssueListResultFuturePtr getIssues(const Content::Magazine& magazine) = 0;
    virtual IssueResultFuturePtr getIssueInfo(const Content::Magazine& magazine, const Content::Issue& issue) = 0;
    virtual MagazineResultFuturePtr getSuggestedSubscriptions() { return {}; }
    virtual MagazineResultFuturePtr getForcedSubscriptions() { return {}; }
    /// A download that is not started and belongs to the caller.
    virtual FileDownload* getFileDownload(const Content::Magazine& magazine, const Content::Issue& issue,
                                          const Content::Location& location) = 0;

protected:
    ~MagazineProviderImplementation() = default;
};

} // namespace bs::ContentProvider
