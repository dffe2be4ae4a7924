#include "bookshelf/providers/support/provider_test_base.h"
#include "core/network_manager.h"
#include "scripted_service.h"

#include <cxxabi.h>
#include <ranges>

namespace {

using namespace bs::ContentProvider;
using namespace test;
namespace Content = bs::Content;

/// Counts a download's end signals.
struct WatchedDownload {
    explicit WatchedDownload(bs::FileDownload* made) : download(made) {
        QObject::connect(made, &bs::FileDownload::downloadComplete, [this] { ends += "complete"; });
        QObject::connect(made, &bs::FileDownload::downloadFailed, [this] { ends += "failed"; });
        QObject::connect(made, &bs::FileDownload::downloadAborted, [this] { ends += "aborted"; });
        made->start();
    }

    std::string ends;
    std::unique_ptr<bs::FileDownload> download;
};

/// The same faults for every provider, at every step of its script.
class Faults : public ProviderTestBase, public testing::WithParamInterface<ServiceRow> {
protected:
    Faults() { restart(); }

    void restart() {
        provider.reset();
        bs::NetworkManager::shutdown();
        service = std::make_unique<ScriptedService>(GetParam());
        Settings settings;
        for (const auto& [name, value] : script().settings)
            settings.append({QString::fromStdString(name), QString::fromStdString(value)});
        provider = makeProvider(GetParam().iid, service->server.url(), settings);
    }

    const Script& script() const { return service->script; }
    BookProviderImplementation& books() { return dynamic_cast<BookProviderImplementation&>(*provider); }
    MagazineProviderImplementation& news() { return dynamic_cast<MagazineProviderImplementation&>(*provider); }

    template <class T>
    T once(const qts::FuturePtr<T>& future) {
        const auto ends = std::make_shared<int>();
        QObject::connect(future.data(), &qts::FutureBase::finished, [ends] { EXPECT_EQ(++*ends, 1); });
        return resultOf(future);
    }

    /// None when the request failed.
    template <class T>
    std::optional<T> answerOf(const qts::FuturePtr<T>& future) {
        const auto ends = std::make_shared<int>();
        QObject::connect(future.data(), &qts::FutureBase::finished, [ends] { EXPECT_EQ(++*ends, 1); });
        return endsCanceled(future) ? std::nullopt : std::optional(future->result);
    }

    bool signIn() {
        return script().exchanges[0].phase != Phase::SignIn ||
               once(provider->login({script().user.c_str(), script().password.c_str()})).status == LoginResult::Success;
    }

    SearchResultFuturePtr search() { return books().search({script().filter.c_str(), searchText, "", "library"}); }

    /// Whether the reader gets as far as a location.
    bool find() {
        service->phase = Phase::Find;
        if (!script().menu) {
            const auto found = answerOf(search());
            book = !found || found->items.isEmpty() ? Content::Book() : once(books().getBookInfo(found->items[0]));
            return !book.locations.isEmpty();
        }
        if (!script().menu->empty() && !answerOf(provider->getCategories(script().menu->c_str())))
            return false;
        magazine =
            answerOf(news().getMagazines(script().filter.c_str(), 1)).value_or(QList<Content::Magazine>()).value(0);
        const auto issues = magazine.id.isEmpty() ? std::nullopt : answerOf(news().getIssues(magazine));
        issue = !issues || issues->items.isEmpty()
                    ? Content::Issue()
                    : answerOf(news().getIssueInfo(magazine, issues->items[0])).value_or(Content::Issue());
        return !issue.locations.isEmpty();
    }

    /// For a newspaper service: how many issues its first magazine has, or 0 when it offers no magazine. None when the
    /// menu, the magazines or the issues failed.
    std::optional<qsizetype> issuesListed() {
        service->phase = Phase::Find;
        if (!script().menu->empty() && !answerOf(provider->getCategories(script().menu->c_str())))
            return std::nullopt;
        const auto magazines = answerOf(news().getMagazines(script().filter.c_str(), 1));
        if (!magazines || magazines->isEmpty())
            return magazines ? std::optional<qsizetype>(0) : std::nullopt;
        const auto issues = answerOf(news().getIssues(magazines->first()));
        return issues ? std::optional(issues->items.size()) : std::nullopt;
    }

    bs::FileDownload* download() {
        service->phase = Phase::Download;
        return script().menu ? news().getFileDownload(magazine, issue, issue.locations.value(0))
                             : books().getFileDownload(book, book.locations.value(0));
    }

    static std::string endsOf(const WatchedDownload& watched) {
        waitUntil([&] { return !watched.ends.empty(); });
        QCoreApplication::processEvents();
        return watched.ends;
    }

    std::size_t firstExchangeOf(Phase phase) const {
        return std::ranges::find(script().exchanges, phase, &Exchange::phase) - script().exchanges.begin();
    }

    std::unique_ptr<ScriptedService> service;
    std::unique_ptr<Implementation> provider;
    Content::Book book;
    Content::Magazine magazine;
    Content::Issue issue;
};

TEST_P(Faults, TheIdCreatesItsClass) {
    const Implementation& made = *provider;
    const std::unique_ptr<char, decltype(&free)> name(abi::__cxa_demangle(typeid(made).name(), {}, {}, {}), free);
    EXPECT_EQ(name.get(), "bs::ContentProvider::Implementations::" + std::string(GetParam().className));
}

TEST_P(Faults, AnErrorOrACutOffBodyAtAnyStepIsNeverASuccess) {
    for (std::size_t step = 0; step < script().exchanges.size(); ++step) {
        for (const HttpReply& fault :
             {HttpReply::withStatus(500, "down"), HttpReply{.body = "cut off", .cutAfter = 3}}) {
            restart();
            const Exchange& exchange = script().exchanges[step];
            SCOPED_TRACE(exchange.request + ": " + fault.body);
            service->replace(step, fault);

            EXPECT_EQ(signIn(), exchange.phase != Phase::SignIn || exchange.optional);
            if (exchange.phase == Phase::SignIn) {
                EXPECT_EQ(provider->getLoginStatus(), exchange.optional ? LoggedIn : LoggedOut);
            } else if (exchange.phase == Phase::Find) {
                EXPECT_FALSE(find());
            } else {
                ASSERT_TRUE(find());
                EXPECT_EQ(endsOf(WatchedDownload(download())), "failed");
                EXPECT_TRUE(is_empty(work.path()));
            }
        }
    }
}

TEST_P(Faults, AnAbortAtAnyStepEndsTheDownloadOnceAndLeavesNothing) {
    for (std::size_t step = firstExchangeOf(Phase::Download); step < script().exchanges.size(); ++step) {
        restart();
        SCOPED_TRACE(script().exchanges[step].request);
        service->replace(step, HttpReply::silence());
        ASSERT_TRUE(signIn() && find());
        const WatchedDownload watched(download());
        ASSERT_TRUE(waitUntil([&] { return service->hasPlayed(step); }));
        watched.download->abort();
        EXPECT_EQ(endsOf(watched), "aborted");
        EXPECT_TRUE(is_empty(work.path()));
    }
}

TEST_P(Faults, TwoCyrillicTitlesWhoseRepliesComeInReverseOrderBothSurvive) {
    ASSERT_TRUE(signIn() && find());
    const std::size_t step = firstExchangeOf(Phase::Download);
    HttpReply late = script().exchanges[step].reply;
    late.gate = std::make_shared<Gate>();
    service->replace(step, late, true);

    book.title = magazine.name = "Война";
    const WatchedDownload first(download());
    ASSERT_TRUE(waitUntil([&] { return service->hasPlayed(step); }));
    book.title = magazine.name = "Мир";
    const WatchedDownload second(download());
    EXPECT_EQ(endsOf(second), "complete");
    EXPECT_EQ(first.ends, "");
    late.gate->open();
    EXPECT_EQ(endsOf(first), "complete");

    EXPECT_NE(first.download->file.fileName(), second.download->file.fileName());
    EXPECT_GT(first.download->file.size(), 0);
    EXPECT_EQ(first.download->file.size(), second.download->file.size());
}

TEST_P(Faults, AListThatIsOvertakenDoesNotSpoilTheNext) {
    ASSERT_TRUE(signIn());
    service->phase = Phase::Find;
    const QSharedPointer<qts::FutureBase> overtaken =
        script().menu ? QSharedPointer<qts::FutureBase>(news().getMagazines("other|list", 1)) : search();
    int ends = 0;
    const QObject listener(nullptr);
    QObject::connect(overtaken.data(), &qts::FutureBase::finished, &listener, [&] { ++ends; });
    EXPECT_TRUE(find());
    EXPECT_TRUE(waitUntil([&] { return ends > 0; }));
    EXPECT_EQ(ends, 1);
}

TEST_P(Faults, AListThatTheServiceDidNotGiveFailsRatherThanShowEmpty) {
    if (script().menu)
        GTEST_SKIP() << "A newspaper service lists no books";
    const std::size_t step = firstExchangeOf(Phase::Find);
    ASSERT_TRUE(signIn());
    service->phase = Phase::Find;
    if (answerOf(search()); !service->hasPlayed(step))
        GTEST_SKIP() << "The list comes with the sign-in";
    const HttpReply& list = script().exchanges[step].reply;
    for (const HttpReply& standIn : {HttpReply::withStatus(503, "<html><body>Back soon</body></html>"),
                                     HttpReply{"<html><body>Guest Wi-Fi: accept the terms</body></html>"},
                                     HttpReply{.body = list.body, .cutAfter = list.body.size() / 2}}) {
        restart();
        SCOPED_TRACE(standIn.body);
        service->replace(step, standIn);
        ASSERT_TRUE(signIn());
        service->phase = Phase::Find;
        EXPECT_TRUE(endsCanceled(search()));
    }
}

TEST_P(Faults, AMagazineOrIssueListThatTheServiceDidNotGiveFailsRatherThanShowEmpty) {
    if (!script().menu)
        GTEST_SKIP() << "A library lists no magazines";
    for (std::size_t step = firstExchangeOf(Phase::Find); step < firstExchangeOf(Phase::Download); ++step) {
        const HttpReply& list = script().exchanges[step].reply;
        for (const HttpReply& standIn : {HttpReply::withStatus(503, "<html><body>Back soon</body></html>"),
                                         HttpReply{"<html><body>Guest Wi-Fi: accept the terms</body></html>"},
                                         HttpReply{.body = list.body, .cutAfter = list.body.size() / 2}}) {
            restart();
            SCOPED_TRACE(script().exchanges[step].request + ": " + standIn.body);
            service->replace(step, standIn);
            ASSERT_TRUE(signIn());
            const std::optional<qsizetype> listed = issuesListed();
            // The steps that only an issue's locations need come later.
            if (service->hasPlayed(step)) {
                EXPECT_NE(listed, std::optional<qsizetype>(0));
            }
        }
    }
    restart();
    service->replace(firstExchangeOf(Phase::Find), HttpReply{script().emptyList});
    ASSERT_TRUE(signIn());
    EXPECT_EQ(issuesListed(), std::optional<qsizetype>(0));
}

TEST_P(Faults, AfterLogoutNoRequestCarriesTheSessionOrThePassword) {
    ASSERT_TRUE(signIn() && find());
    provider->logout();
    EXPECT_NE(provider->getLoginStatus(), LoggedIn);
    // Pages that would open a new session stay shut.
    service->replace(firstExchangeOf(Phase::Download), HttpReply::withStatus(401));
    const std::size_t before = service->server.requests().size();
    endsOf(WatchedDownload(download()));
    find();

    const auto requests = service->server.requests();
    for (const HttpRequest& request : requests | std::views::drop(before)) {
        std::string wire = request.target + request.body;
        for (const auto& [name, value] : request.headers)
            wire += value;
        EXPECT_THAT(wire, Not(testing::ContainsRegex("S3SS|p%2B%26%23|YW5uOnArJiM")));
    }
}

INSTANTIATE_TEST_SUITE_P(Every, Faults, testing::ValuesIn(serviceRows), [](auto& row) { return row.param.className; });

} // namespace
