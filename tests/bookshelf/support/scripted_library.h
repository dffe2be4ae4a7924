/// A library service whose answers a test sets, for testing the engine above the providers. Its files come over HTTP.
#pragma once

#include "bookshelf/support/test_host.h"
#include "core/provider_types.h"

namespace test {

/// Serves every provider of the host that has `implementationId`. While the engine runs, change or read the members
/// only between requests.
class ScriptedLibrary {
public:
    static constexpr char implementationId[] = "test/scripted";

    /// Adds the providers "shelf", for books, and "kiosk", for magazines.
    explicit ScriptedLibrary(TestHost& host, const std::string& shelfCategories = "{}");

    /// Offers a book of "shelf" with one location.
    bs::Content::Book& offer(const QString& title, const std::string& bytes, const QString& mimeType = "text/plain");
    /// Adds a daily issue to a magazine of "kiosk", with the id as its text.
    bs::Content::Issue& publish(const QString& magazineId, const QString& issueId);
    static bs::Content::Magazine magazine(const QString& id);

    HttpServer files;
    /// Any user with this password may sign in.
    QString password = "secret";
    /// Requests get no answer.
    bool silent = false;
    QList<bs::Content::Book> books;
    QMap<QString, bs::ContentProvider::Category> menus;
    QMap<QString, QString> commandResults;
    QMap<QString, bs::Content::IssueList> issues; ///< By magazine.
    QStringList suggested;
    QStringList forced;
    /// What the engine asked, such as "search emma" or "return 12".
    std::vector<std::string> asked;
};

} // namespace test
