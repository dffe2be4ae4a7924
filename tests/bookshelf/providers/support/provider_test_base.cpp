#include "bookshelf/providers/support/provider_test_base.h"

#include "core/network_manager.h"
#include "providers/families.h"
#include "support/http_server.h"

#include <QDeadlineTimer>
#include <QEventLoop>

namespace test {

using namespace bs::ContentProvider;
using namespace std::chrono_literals;

namespace {

QString folderOf(const TempFolder& folder) {
    return QString::fromStdString(folder.path().string() + '/');
}

} // namespace

ProviderTestBase::~ProviderTestBase() {
    bs::NetworkManager::shutdown();
    // What a test shortened stays with the process, which may run the next test.
    bs::NetworkManager::restoreTransferLimits();
}

std::unique_ptr<ContentProviderImplementation>
ProviderTestBase::makeProvider(const QString& iid, const std::string& url, const Settings& settings) {
    const auto record = ContentProviderPtr::create();
    record->name = "The Library";
    record->contentProviderId = "library";
    record->url = QString::fromStdString(url);
    record->regionCode = regionCode;
    record->categories.renderInfo = settings;
    record->categories.children = subCategories;

    ImplementationRegistry registry;
    addProviderFamilies(registry, false);
    auto implementation = registry.loaders.value(iid).create();
    implementation->bookFolder = folderOf(data);
    implementation->debugOutput = traceSink;
    EXPECT_TRUE(implementation->init(record));
    implementation->workFolder = folderOf(work);
    return implementation;
}

bool ProviderTestBase::waitUntil(const std::function<bool()>& condition) {
    const QDeadlineTimer deadline(60s);
    for (syncWithServers(); !condition(); syncWithServers()) {
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        QTimer::singleShot(2ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

qts::FutureBase::State ProviderTestBase::endOf(const qts::FutureBase& future) {
    waitUntil([&] { return future.state != qts::FutureBase::Running; });
    return future.state;
}

bool ProviderTestBase::endsCanceled(const QSharedPointer<qts::FutureBase>& future) {
    return endOf(*future) == qts::FutureBase::Canceled;
}

bool ProviderTestBase::completes(bs::FileDownload& download) {
    bool completed = false;
    const QObject listener(nullptr);
    QObject::connect(&download, &bs::FileDownload::downloadComplete, &listener, [&] { completed = true; });
    download.start();
    EXPECT_TRUE(waitUntil([&] { return download.hasEnded(); }));
    return completed;
}

} // namespace test
