/// Runs a provider on the test's own thread, without the engine above it.
#pragma once

#include "core/file_download.h"
#include "core/provider_implementation.h"
#include "support/folders.h"

#include <QCoreApplication>

#include <gmock/gmock.h>

namespace test {

using Settings = QVector<QPair<QString, QString>>;

class ProviderTestBase : public testing::Test {
protected:
    using Implementation = bs::ContentProvider::ContentProviderImplementation;

    ~ProviderTestBase() override;

    /// From the registry, as the manager makes it, with the name "The Library" and the id "library".
    std::unique_ptr<Implementation> makeProvider(const QString& iid, const std::string& url,
                                                 const Settings& settings = {});

    /// Runs the event loop. False when the condition does not come true in good time.
    static bool waitUntil(const std::function<bool()>& condition);
    /// Waits for the future, and fails the test unless it completes.
    template <class T>
    static T resultOf(const qts::FuturePtr<T>& future) {
        EXPECT_EQ(endOf(*future), qts::FutureBase::Completed);
        return future->result;
    }
    static bool endsCanceled(const QSharedPointer<qts::FutureBase>& future);
    /// Starts the download and waits for its end.
    static bool completes(bs::FileDownload& download);

    TempFolder work;
    TempFolder data;
    // These go into the providers that are made.
    int regionCode = 0;
    QVector<bs::ContentProvider::Category> subCategories;
    bs::DebugOutput traceSink;

private:
    static qts::FutureBase::State endOf(const qts::FutureBase& future);

    int argumentCount_ = 0;
    QCoreApplication application_{argumentCount_, nullptr};
};

} // namespace test
