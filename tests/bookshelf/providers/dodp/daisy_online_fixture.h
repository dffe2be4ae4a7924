/// A provider, made by its implementation id, in front of a scripted library.
#pragma once

#include "bookshelf/providers/support/provider_test_base.h"
#include "providers/dodp/dodp.h"
#include "support/daisy_online_service.h"

namespace test {

class DaisyOnlineTest : public ProviderTestBase {
protected:
    /// Replaces `provider`; the folders stay.
    void create(const QString& iid = "external/dodp", const Settings& settings = {});
    /// The same, and logs on.
    void start(const QString& iid = "external/dodp", const Settings& settings = {});

    bs::ContentProvider::LoginResult logIn(const QString& user = "ann");
    static bs::ContentProvider::SearchQuery query(const QString& filter, int page = 1, const QString& text = {});
    bs::ContentProvider::SearchResult search(const QString& filter, int page = 1, const QString& text = {});
    static bs::Content::Book listed(const QString& contentId);
    bs::Content::Book describe(const QString& contentId);

    /// Holds back the replies to the calls of an operation that begin with `prefix`.
    std::shared_ptr<Gate> holdBack(const std::string& operation, const std::string& prefix = {});
    /// Gives a request that should not be made the time of a few round trips to show.
    void settle();

    DaisyOnlineService service;
    std::vector<std::string> returned;
    std::vector<std::string> expired;
    std::unique_ptr<bs::ContentProvider::Implementations::DODP> provider;
};

std::vector<std::string> titlesOf(const bs::ContentProvider::SearchResult& result);
std::vector<std::string> typesOf(const QVector<bs::Content::Location>& locations);

} // namespace test
