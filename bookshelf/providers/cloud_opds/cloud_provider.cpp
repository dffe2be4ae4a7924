#include "providers/cloud_opds/cloud_provider.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace bs::ContentProvider::Implementations {

namespace {

constexpr int booksPerPage = SearchQuery::defaultPageSize;
constexpr std::size_t lookupsAtOnce = 10;

} // namespace

bool isReadableType(const QString& mimeType) {
    return mimeType == docxType || mimeType == "text/html" || mimeType == "application/pdf" ||
           mimeType == "application/epub+zip";
}

bool CloudProvider::init(ContentProviderPtr provider) {
    supportLinks = provider->categories.renderInfoValue("supportLinks").toLower() == "true";
    return TokenProvider::init(provider);
}

QNetworkReply* CloudProvider::createLoginRequest() {
    return takeHandedOverToken() ? authorizedGet(url + signInPath()) : nullptr;
}

bool CloudProvider::parseLoginReply(const QByteArray& body, QString&) {
    // Only the service's own list vouches for the token; an answer that carries an error is none, whatever its status.
    const QJsonObject answer = QJsonDocument::fromJson(body).object();
    if (token.isEmpty() || answer.contains("error"))
        return false;
    return answer.value(signInList()).isArray() || (answer.isEmpty() && omitsEmptyList());
}

void CloudProvider::forgetCredentials() {
    TokenProvider::forgetCredentials();
    pendingSearch.cancel();
    listing_ = {};
}

SearchResultFuturePtr CloudProvider::search(const SearchQuery& query) {
    const auto future = pendingSearch.begin();
    lastQuery = query;
    lastQuery.pageNum = std::max(query.pageNum, 1);
    if (lastQuery.pageNum == 1 || listing_.firstAddress.isEmpty() || listing_.categoryFilter != query.categoryFilter) {
        const QString address = listingAddress(query.categoryFilter);
        listing_ = {query.categoryFilter, address, address};
    }
    fillPage();
    return future;
}

void CloudProvider::fillPage() {
    auto& waiting = listing_.waiting;
    for (; !waiting.empty() && !(waiting.front() && waiting.front()->needsLookup); waiting.pop_front()) {
        if (waiting.front())
            listing_.books.append(waiting.front()->book);
    }

    const bool pageIsFull = listing_.books.size() / booksPerPage >= lastQuery.pageNum;
    if (!pageIsFull && !waiting.empty())
        lookUpWaiting();
    else if (!pageIsFull && !listing_.nextAddress.isEmpty())
        fetchNextPart();
    else
        handOutPage();
}

void CloudProvider::fetchNextPart() {
    // The address of a later part is the service's answer, so the token goes with it only to the service.
    pendingSearch.await(logged(linkedGet(QUrl(listing_.nextAddress))), [this](const HttpResponse& response) {
        logBody(response);
        // The part is asked for again with the next page.
        if (!response.ok() || isOutage(response, AnswerFormat::JsonObject))
            return pendingSearch.fail();
        const ListingPart part = parseListing(response.json(), listing_.firstAddress);
        listing_.waiting.insert(listing_.waiting.end(), part.books.begin(), part.books.end());
        listing_.nextAddress =
            part.nextAddress.isEmpty() ? QString() : linkedAddress(response.url, part.nextAddress).toString();
        // A next part that does not lead to the web is refused when it is asked for, and the page fails.
        if (!part.nextAddress.isEmpty() && listing_.nextAddress.isEmpty())
            listing_.nextAddress = part.nextAddress;
        fillPage();
    });
}

void CloudProvider::lookUpWaiting() {
    // Nothing leaves the queue until the last of these has answered, so the indexes hold.
    const auto outstanding = std::make_shared<int>(0);
    const auto unanswered = std::make_shared<bool>(false);
    for (std::size_t index = 0; index < std::min(lookupsAtOnce, listing_.waiting.size()); ++index) {
        const auto& listed = listing_.waiting[index];
        if (!listed || !listed->needsLookup)
            continue;
        ++*outstanding;
        pendingSearch.await(createBookInfoRequest(listed->book), [=, this](const HttpResponse& response) {
            logBody(response);
            auto& place = listing_.waiting[index];
            // A book that the service did not answer for is not dropped, but looked up again with the next page. One
            // that it refuses, such as a file that the reader may not see, is.
            if (isOutage(response) || (response.ok() && isOutage(response, AnswerFormat::JsonObject)))
                *unanswered = true;
            else if (place->needsLookup = false; !response.ok() || !applyLookup(place->book, response.json()))
                place.reset();
            if (--*outstanding == 0)
                *unanswered ? pendingSearch.fail() : fillPage();
        });
    }
}

void CloudProvider::handOutPage() {
    const qint64 first = std::min<qint64>(qint64{lastQuery.pageNum - 1} * booksPerPage, listing_.books.size());
    pendingSearch.complete({listing_.books.mid(static_cast<int>(first), booksPerPage)});
}

} // namespace bs::ContentProvider::Implementations
