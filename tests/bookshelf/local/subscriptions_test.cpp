#include "bookshelf/providers/support/provider_test_base.h"
#include "local/subscription_manager.h"

namespace {

using namespace bs::Local::Magazine;
using bs::Content::Issue;
using bs::Content::Magazine;

/// Notes what is asked of it, and answers only when the test has it emit `issuesUpdated`.
class QuietUpdater : public SubscriptionUpdater {
public:
    QList<Account> getAccounts() override { return {{"ann", "news", true}}; }
    void getIssues(const Magazine& magazine) override { asked.append(magazine.contentProviderId); }
    bs::FileDownload* getIssueFileDownload(const Magazine&, const Issue&, const bs::Content::Location&) override {
        return nullptr;
    }

    QStringList asked;
};

struct Subscriptions : test::ProviderTestBase {
    Subscriptions() { EXPECT_TRUE(manager.init((work / "magazines.db").c_str(), (work / "Magazines").c_str())); }

    static Magazine magazineAt(const QString& provider) {
        Magazine magazine;
        magazine.id = "daily";
        magazine.name = "Daily";
        magazine.user = "ann";
        magazine.contentProviderId = provider;
        return magazine;
    }

    QuietUpdater updater;
    SubscriptionManager manager{updater};
};

TEST_F(Subscriptions, AnIssueListAskedForAloneIsStoredAndAPassWaitsForIt) {
    const Magazine daily = magazineAt("news");
    const Magazine namesake = magazineAt("other news");
    ASSERT_TRUE(manager.database().addMagazine(daily));
    ASSERT_TRUE(manager.database().addMagazine(namesake));
    Issue monday;
    monday.id = "monday";
    monday.name = "Monday";

    const auto pass = manager.updateIssueLists();
    // A list that nobody asked for, of the same id at another provider, is not the one that the pass waits for.
    emit updater.issuesUpdated(namesake, {});
    EXPECT_TRUE(pass->isPending());

    manager.requestIssues(namesake);
    EXPECT_EQ(updater.asked, QStringList({"news", "other news"}));
    emit updater.issuesUpdated(daily, {monday});
    EXPECT_EQ(manager.database().getIssues(daily).value(0).id, "monday");
    EXPECT_TRUE(pass->isPending());

    emit updater.issuesUpdated(namesake, {monday});
    EXPECT_EQ(manager.database().getIssues(namesake).size(), 1);
    EXPECT_TRUE(resultOf(pass));
}

} // namespace
