#include "bookshelf/support/scripted_library.h"

#include "api/runtime.h"
#include "core/book_download.h"

namespace test {
namespace {

using namespace bs::ContentProvider;
using namespace bs::Content;

class ScriptedProvider : public ContentProviderImplementation,
                         public BookProviderImplementation,
                         public MagazineProviderImplementation {
public:
    explicit ScriptedProvider(ScriptedLibrary& script) : script_(script) {}

    bool init(ContentProviderPtr) override { return true; }

    LoginResultFuturePtr login(const UserCredentials& credentials) override {
        const bool accepted = credentials.password == script_.password;
        user_ = accepted && !script_.silent ? credentials.username : QString();
        const auto future = answer(LoginResult{accepted ? LoginResult::Success : LoginResult::WrongCredentials});
        // The script's word is the service's on the password it was given.
        future->credentialsAnswered = true;
        return future;
    }
    LoginStatus logout() override {
        user_.clear();
        return LoggedOut;
    }
    LoginStatus getLoginStatus() override { return user_.isEmpty() ? LoggedOut : LoggedIn; }
    QString getUserId() override { return user_; }

    bool executeCommand(const QString& command, const QString& argument, QString& result) override {
        note(command, argument);
        result = script_.commandResults.value(command) + argument;
        return true;
    }
    CategoryFuturePtr getCategories(const QString& id) override {
        note("menu", id);
        return script_.menus.contains(id) ? answer(script_.menus[id]) : qts::canceledFuture<Category>();
    }
    bool bookDeleted(const QString& localId) override {
        note("return", localId);
        return !script_.silent;
    }

    SearchResultFuturePtr search(const SearchQuery& query) override {
        note("search", query.searchString);
        return answer(SearchResult{script_.books.toVector(), query.pageNum});
    }
    BookFuturePtr getBookInfo(const Book& book) override {
        Book details = book;
        details.description = "All about " + book.title;
        return answer(details);
    }
    BookActionResultFuturePtr doBookAction(const Book&, BookActionType type) override {
        return answer(BookActionResult{type});
    }
    bs::FileDownload* getFileDownload(const Book& book, const Location& location) override {
        auto* download = new bs::BookDownload(location.url, {}, book);
        download->reserveOutput(workFolder, "download", "txt", book.localId);
        return download;
    }

    MagazineResultFuturePtr getMagazines(const QString&, int) override { return magazines(script_.issues.keys()); }
    MagazineResultFuturePtr getSuggestedSubscriptions() override { return magazines(script_.suggested); }
    MagazineResultFuturePtr getForcedSubscriptions() override { return magazines(script_.forced); }
    IssueListResultFuturePtr getIssues(const Magazine& magazine) override {
        return answer(IssueListResult{script_.issues.value(magazine.id)});
    }
    IssueResultFuturePtr getIssueInfo(const Magazine&, const Issue& issue) override {
        Issue details = issue;
        details.locations = {{QString::fromStdString(script_.files.url("/issues/")) + issue.id, "text/plain"}};
        return answer(details);
    }
    bs::FileDownload* getFileDownload(const Magazine&, const Issue& issue, const Location& location) override {
        return issue.id == "withheld" ? nullptr : getFileDownload(Book(), location);
    }

private:
    template <class T>
    qts::FuturePtr<T> answer(T result) const {
        return script_.silent ? qts::makeFuture<T>() : qts::resolvedFuture(std::move(result));
    }

    MagazineResultFuturePtr magazines(const QStringList& ids) const {
        QList<Magazine> listed;
        for (const QString& id : ids) {
            listed.append(ScriptedLibrary::magazine(id));
            listed.last().user = user_;
        }
        return answer(listed);
    }

    void note(const QString& what, const QString& about) {
        script_.asked.push_back((what + ' ' + about).toStdString());
    }

    ScriptedLibrary& script_;
    QString user_;
};

} // namespace

ScriptedLibrary::ScriptedLibrary(TestHost& host, const std::string& shelfCategories) {
    host.addProvider({.id = "shelf", .implementationId = implementationId, .categories = shelfCategories});
    host.addProvider({.id = "kiosk", .implementationId = implementationId, .type = "magazine"});
    files.on("GET", "/issues/*", [](const HttpRequest& request) { return HttpReply{"Issue " + request.path}; });
    host.onServicesStarted = [this] {
        bs::dll::EngineUse(nullptr).get()->providers()->registry().loaders.insert(
            implementationId, {[this] { return std::make_unique<ScriptedProvider>(*this); }, true});
    };
}

Book& ScriptedLibrary::offer(const QString& title, const std::string& bytes, const QString& mimeType) {
    Book book;
    book.title = title;
    book.contentProviderId = "shelf";
    book.localId = QString::number(books.size());
    book.generateId();
    const std::string path = "/books/" + book.localId.toStdString();
    book.addLocation({QString::fromStdString(files.url(path)), mimeType, static_cast<qint64>(bytes.size())});
    files.on("GET", path, HttpReply{bytes});
    books.append(book);
    return books.last();
}

Issue& ScriptedLibrary::publish(const QString& magazineId, const QString& issueId) {
    IssueList& published = issues[magazineId];
    Issue issue;
    issue.id = issueId;
    issue.name = "Issue " + issueId;
    issue.publicationDate =
        QDateTime(QDate(2021, 3, 5).addDays(published.size()), QTime(8, 30), Qt::OffsetFromUTC, 7200);
    published.append(issue);
    return published.last();
}

Magazine ScriptedLibrary::magazine(const QString& id) {
    Magazine magazine;
    magazine.id = magazine.name = id;
    magazine.contentProviderId = "kiosk";
    return magazine;
}

} // namespace test
