#include "daisy_online_fixture.h"

namespace test {

using namespace bs::ContentProvider;

void DaisyOnlineTest::create(const QString& iid, const Settings& settings) {
    provider.reset();
    provider.reset(&dynamic_cast<Implementations::DODP&>(*makeProvider(iid, service.url(), settings).release()));
    // On a busy machine the check would else turn up among the calls of any test.
    provider->expiryCheckDelay = std::numeric_limits<int>::max();
    QObject::connect(provider.get(), &Implementation::bookReturned,
                     [this](const QString&, const QString& id) { returned.push_back(id.toStdString()); });
    QObject::connect(provider.get(), &Implementation::bookExpired,
                     [this](const QString&, const QString& id) { expired.push_back(id.toStdString()); });
}

void DaisyOnlineTest::start(const QString& iid, const Settings& settings) {
    create(iid, settings);
    ASSERT_EQ(logIn().status, LoginResult::Success);
}

LoginResult DaisyOnlineTest::logIn(const QString& user) {
    return resultOf(provider->login({user, QString::fromStdString(service.password)}));
}

SearchQuery DaisyOnlineTest::query(const QString& filter, int page, const QString& text) {
    return {filter, text, {}, "library", page};
}

SearchResult DaisyOnlineTest::search(const QString& filter, int page, const QString& text) {
    return resultOf(provider->search(query(filter, page, text)));
}

bs::Content::Book DaisyOnlineTest::listed(const QString& contentId) {
    bs::Content::Book book;
    book.localId = contentId;
    return book;
}

bs::Content::Book DaisyOnlineTest::describe(const QString& contentId) {
    return resultOf(provider->getBookInfo(listed(contentId)));
}

std::shared_ptr<Gate> DaisyOnlineTest::holdBack(const std::string& operation, const std::string& prefix) {
    const auto gate = std::make_shared<Gate>();
    service.on(operation, [this, gate, prefix](const HttpRequest& request) {
        HttpReply reply = service.usualReply(request);
        if (DaisyOnlineService::summaryOf(request).starts_with(prefix))
            reply.gate = gate;
        return reply;
    });
    return gate;
}

void DaisyOnlineTest::settle() {
    for (int roundTrip = 0; roundTrip < 4; ++roundTrip)
        describe("nothing");
}

std::vector<std::string> titlesOf(const SearchResult& result) {
    std::vector<std::string> titles;
    for (const bs::Content::Book& book : result.items)
        titles.push_back(book.title.toStdString());
    return titles;
}

std::vector<std::string> typesOf(const QVector<bs::Content::Location>& locations) {
    std::vector<std::string> types;
    for (const bs::Content::Location& location : locations)
        types.push_back(location.mimetype.toStdString());
    return types;
}

} // namespace test
