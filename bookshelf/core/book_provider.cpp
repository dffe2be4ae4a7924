#include "core/book_provider.h"

namespace bs::ContentProvider::Implementations {

bool BookProvider::init(ContentProviderPtr provider) {
    url = provider->url;
    contentProviderId = provider->contentProviderId;
    for (const Category& category : provider->categories.findByRenderInfo("category_update_login", "1"))
        categoryUpdateNames_.append({category.renderInfoValue("category_update_id"), category.name});
    return true;
}

LoginResultFuturePtr BookProvider::login(const UserCredentials& credentials) {
    const auto future = pendingLogin.begin({.contentProviderId = contentProviderId});
    userName = credentials.username;
    password = credentials.password;
    loginStatus = LoggedOut;
    pendingLogin.await(createLoginRequest(), [this](const HttpResponse& response) { onLogin(response); });
    return future;
}

void BookProvider::onLogin(const HttpResponse& response) {
    if (!wasSent(response))
        return finishLogin(LoginResult::Failed);
    if (isOutage(response, signInShape()))
        return finishLogin(LoginResult::ConnectionTimeout);
    if (response.status == HttpStatus::Unauthorized)
        return finishLogin(LoginResult::WrongCredentials);
    if (response.status == HttpStatus::Forbidden)
        return finishLogin(LoginResult::Failed);
    QString message;
    if (isSuccessStatus(response.status) && parseLoginReply(bodyOf(response), message))
        return finishLogin(LoginResult::Success, message);
    // A welcome and a refusal are each recognised by what the kind says; any other answer said neither.
    finishLogin(isLoginRefusal(response) ? LoginResult::Failed : LoginResult::ConnectionTimeout, message);
}

void BookProvider::finishLogin(int status, const QString& message) {
    const bool succeeded = status == LoginResult::Success;
    loginStatus = succeeded ? LoggedIn : LoggedOut;
    if (!succeeded)
        forgetCredentials();
    pendingLogin.complete({status, message, userName, contentProviderId});
}

void BookProvider::forgetCredentials() {
    userName.clear();
    password.clear();
}

LoginStatus BookProvider::logout() {
    pendingLogin.cancel();
    forgetCredentials();
    loginStatus = LoggedOut;
    return loginStatus;
}

LoginStatus BookProvider::getLoginStatus() {
    return requiresLogin ? loginStatus : NoLogin;
}

bool BookProvider::isSuccessStatus(int status) const {
    return status == HttpStatus::Ok || status == HttpStatus::Created;
}

CategoryFuturePtr BookProvider::getCategories(const QString& categoryId) {
    const auto future = qts::makeFuture<Category>();
    whenReplied(logged(createCategoriesRequest(categoryId)), this, future, [=, this](const HttpResponse& response) {
        logBody(response);
        if (!wasSent(response))
            return future->resolve({});
        std::optional<Category> category =
            isListAnswer(response) ? parseCategoriesReply(bodyOf(response), categoryId) : std::nullopt;
        if (!category)
            return future->abandon(true);
        if (category->name.isEmpty())
            category->name = categoryNameForUpdateId(categoryId);
        future->resolve(*category);
    });
    return future;
}

const QByteArray& BookProvider::bodyOf(const HttpResponse& response) {
    replyContentType_ = response.header("Content-Type");
    replyAddress_ = response.url;
    return response.body;
}

bool BookProvider::isServiceOrigin(const QUrl& address) const {
    return mayReceiveCredentials(QUrl(url), address);
}

bool BookProvider::wasSent(const HttpResponse& response) {
    return !response.url.isEmpty() || response.networkFailed;
}

bool BookProvider::isListAnswer(const HttpResponse& response) const {
    return response.ok() && !isOutage(response, listAnswerFormat());
}

QString BookProvider::categoryNameForUpdateId(const QString& updateId) const {
    for (const auto& [id, name] : categoryUpdateNames_) {
        if (id == updateId)
            return name;
    }
    return {};
}

SearchResultFuturePtr BookProvider::search(const SearchQuery& query) {
    const auto future = pendingSearch.begin();
    lastQuery = query;
    pendingSearch.await(logged(createSearchRequest(query)),
                        [this](const HttpResponse& response) { onSearchResult(response); });
    return future;
}

void BookProvider::onSearchResult(const HttpResponse& response) {
    logBody(response);
    SearchResult result;
    if (!wasSent(response) || (isListAnswer(response) && parseSearchReply(lastQuery, bodyOf(response), result)))
        pendingSearch.complete(result);
    else
        pendingSearch.fail();
}

Content::BookFuturePtr BookProvider::getBookInfo(const Content::Book& book) {
    const auto future = pendingBookInfo.begin(book);
    QNetworkReply* reply = createBookInfoRequest(book);
    pendingBookInfo.await(reply ? logged(reply) : nullptr, [this](const HttpResponse& response) {
        logBody(response);
        Content::Book detailed = pendingBookInfo.future->result;
        if (response.ok())
            parseBookInfoReply(detailed, bodyOf(response));
        pendingBookInfo.complete(detailed);
    });
    return future;
}

BookActionResultFuturePtr BookProvider::doBookAction(const Content::Book& book, BookActionType type) {
    const auto future = pendingBookAction.begin({type, BookActionResult::Failed});
    pendingBookAction.await(logged(createBookActionRequest(book, type)), [this](const HttpResponse& response) {
        logBody(response);
        BookActionResult result = pendingBookAction.future->result;
        if (isSuccessStatus(response.status))
            parseBookActionReply(bodyOf(response), result);
        pendingBookAction.complete(result);
    });
    return future;
}

QNetworkReply* BookProvider::logged(QNetworkReply* reply) const {
    log(reply ? reply->request().url().toString() : "NetworkReply is NULL");
    return reply;
}

void BookProvider::logBody(const HttpResponse& response) const {
    if (debugOutput && !response.url.isEmpty())
        log(QString::fromUtf8(response.body));
}

QString decodeEntities(QString text) {
    // The order matters: each replacement works on what the earlier ones left.
    constexpr std::pair<const char*, const char*> replacements[] = {
        {"%20", " "},    {"%28", "("},    {"%29", ")"},    {"%2D", "-"},     {"%2E", "."},    {"&#034;", "\""},
        {"&#038;", "&"}, {"&#039;", "'"}, {"&#060;", "<"}, {"&#062;", ">"},  {"&#160;", " "}, {"&amp;quot;", "&\""},
        {"&nbsp;", " "}, {"&amp;", "&"},  {"&apos;", "'"}, {"&quot;", "\""}, {"&lt;", "<"},   {"&gt;", ">"},
        {"<br>", ""},    {"<br/>", ""},   {"<p>", ""},     {"</p>", ""}};
    for (const auto& [from, to] : replacements)
        text.replace(QLatin1String(from), QLatin1String(to));
    return text;
}

} // namespace bs::ContentProvider::Implementations
